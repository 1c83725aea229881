#include "monitor/Snapshot.h"

DWORD SnapshotPeriod(int nImagesPerSec)
{
    return DWORD(1000 / (nImagesPerSec > 0 ? nImagesPerSec : 1));
}

CString MakeSnapshotFileName(int nCameraNo, const CString& strCameraName, const SYSTEMTIME& st)
{
    CString name = strCameraName;
    name.Remove(' ');
    if (name.IsEmpty()) return CString();
    // A separator in the name would put the file outside the camera's folder.
    name.Replace('/', '_');
    name.Replace('\\', '_');
    CString file;
    // Widened so a damaged camera number cannot overflow.
    file.Format("Camera%lld_%s_%d%02d%02d_%02d%02d%02d_%03d.jpg", (long long)nCameraNo + 1, name.GetString(),
                st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
    return file;
}

CString JoinPath(const CString& strFolder, const CString& strName)
{
    CString path;
    path.Format("%s/%s", strFolder.GetString(), strName.GetString());
    return path;
}
