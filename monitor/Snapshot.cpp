#include "monitor/Snapshot.h"

#include <regex>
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
    // A separator in the name would put the file outside the camera's folder.
    name.Replace('/', '_');
    name.Replace('\\', '_');
    CString prefix;
    // Widened so a damaged camera number cannot overflow.
    prefix.Format("Camera%lld_%s_", (long long)nCameraNo + 1, name.GetString());
    return prefix;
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
    static const std::regex stamp(R"(\d{8,}_\d{6}_\d{3}\.jpg)");
    platform::RemoveLeftoverCopiesIn(folder, [&prefix](std::string_view name) {
        return name.starts_with(prefix.str()) && std::regex_match(name.begin() + prefix.GetLength(), name.end(), stamp);
    });
}

CString JoinPath(const CString& strFolder, const CString& strName)
{
    CString path;
    path.Format("%s/%s", strFolder.GetString(), strName.GetString());
    return path;
}
