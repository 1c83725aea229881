// When a snapshot is due and what its file is called.
#pragma once

#include "platform/core/CString.h"
#include "platform/core/DateTime.h"
#include "platform/core/Types.h"
#include "store/Records.h"

// Milliseconds between snapshots: 1000 / nImagesPerSec, with 0 or less taken as 1.
DWORD SnapshotPeriod(int nImagesPerSec);

// Unsigned 32-bit arithmetic, so the tick count's wrap-around is harmless.
inline bool IsSnapshotDue(DWORD now, DWORD last, DWORD period)
{
    return DWORD(now - last) >= period;
}

// "Camera<no + 1>_<name without spaces>_<yyyymmdd>_<hhmmss>_<mmm>.jpg"; empty when the
// name has nothing but spaces (no snapshot is made then).
CString MakeSnapshotFileName(int nCameraNo, const CString& strCameraName, const SYSTEMTIME& st);

// Removes what snapshot writes of this camera (by its number and name) that were cut
// short by a crash left hidden in its image folder; nothing else there is touched.
void RemoveSnapshotLeftovers(const CAMERAINFO& info);

// The folder and the name joined by one separator.
CString JoinPath(const CString& strFolder, const CString& strName);
