#include "monitor/Snapshot.h"

#include <string>
#include <string_view>

#include "monitor/UrlTemplate.h"
#include "platform/core/FileUtil.h"

DWORD SnapshotPeriod(int nImagesPerSec)
{
    return DWORD(1000 / (nImagesPerSec > 0 ? nImagesPerSec : 1));
}

namespace {

// "Camera<no + 1>_<name without spaces>_", which begins every snapshot of the camera;
// empty when the name has nothing but spaces.
CString SnapshotNamePrefix(int nCameraNo, const CString& strCameraName)
{
    CString name = strCameraName;
    name.Remove(' ');
    if (name.IsEmpty()) return CString();
    // A separator in the name would put the file outside the camera's folder; a
    // control character (a pasted line break) makes a name that tools and FTP servers
    // refuse.
    std::string clean = name.str();
    for (char& c : clean)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '/' || c == '\\') c = '_';
    CString prefix;
    // Widened so a damaged camera number cannot overflow.
    prefix.Format("Camera%lld_%s_", (long long)nCameraNo + 1, clean.c_str());
    return prefix;
}

// "<date of 8 or more digits>_<hhmmss>_<ms>.jpg", as MakeSnapshotFileName ends a name.
bool IsSnapshotStamp(std::string_view rest)
{
    auto digits = [&rest](size_t least, bool more) {
        size_t n = 0;
        while (n < rest.size() && rest[n] >= '0' && rest[n] <= '9') ++n;
        if (n < least || (!more && n != least)) return false;
        rest.remove_prefix(n);
        return true;
    };
    auto literal = [&rest](std::string_view text) {
        if (!rest.starts_with(text)) return false;
        rest.remove_prefix(text.size());
        return true;
    };
    return digits(8, true) && literal("_") && digits(6, false) && literal("_") && digits(3, false) &&
           literal(".jpg") && rest.empty();
}

} // namespace

CString MakeSnapshotFileName(int nCameraNo, const CString& strCameraName, const SYSTEMTIME& st)
{
    CString file = SnapshotNamePrefix(nCameraNo, strCameraName);
    if (file.IsEmpty()) return file;
    file.AppendFormat("%d%02d%02d_%02d%02d%02d_%03d.jpg", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
                      st.wSecond, st.wMilliseconds);
    return file;
}

void RemoveSnapshotLeftovers(const CAMERAINFO& info)
{
    const CString prefix = SnapshotNamePrefix(info.nCameraNo, FieldText(info.szCameraName));
    const CString folder = FieldText(info.szImageFolder);
    if (prefix.IsEmpty() || folder.IsEmpty()) return;
    // The rest of the name must be the time stamp: camera "Gate" must not take the
    // leftovers of camera "Gate_2".
    platform::RemoveLeftoverCopiesIn(folder, [&prefix](std::string_view name) {
        return name.starts_with(prefix.str()) && IsSnapshotStamp(name.substr(prefix.GetLength()));
    });
}

CString JoinPath(const CString& strFolder, const CString& strName)
{
    CString path;
    path.Format("%s/%s", strFolder.GetString(), strName.GetString());
    return path;
}
