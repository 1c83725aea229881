// When a snapshot is due and what its file is called.
#pragma once

#include <cstdint>

#include "platform/core/CString.h"
#include "platform/core/DateTime.h"
#include "platform/core/Types.h"
#include "store/Records.h"

// Milliseconds between snapshots: 1000 / nImagesPerSec, with 0 or less taken as 1.
DWORD SnapshotPeriod(int nImagesPerSec);

// The snapshot clock holds the time the last snapshot was due from. Unsigned 32-bit
// arithmetic throughout, so the tick count's wrap-around is harmless.
inline bool IsSnapshotDue(DWORD now, DWORD clock, DWORD period)
{
    return DWORD(now - clock) >= period;
}

// The clock after a due pass: the next snapshot is due one period after this one was
// due, so passes that come a little late or early still keep the rate on average.
// The clock may lag up to two periods behind, so that a pass coming a little early,
// which is then not due, costs no snapshot when passes come once a period: the next
// pass makes it up. Further behind (passes slower than the period, or a stall) the
// clock restarts from now, so at most one lost snapshot is ever made up.
inline DWORD NextSnapshotClock(DWORD now, DWORD clock, DWORD period)
{
    const DWORD due = clock + period; // when this snapshot was due
    return uint64_t(DWORD(now - due)) > 2 * uint64_t(period) ? now : due;
}

// "Camera<no + 1>_<name without spaces>_<yyyymmdd>_<hhmmss>_<mmm>.jpg", where "/", "\"
// and control characters of the name become "_"; empty when the name has nothing but
// spaces (no snapshot is made then).
CString MakeSnapshotFileName(int nCameraNo, const CString& strCameraName, const SYSTEMTIME& st);

// Removes what snapshot writes of this camera (by its number and name) that were cut
// short by a crash left hidden in its image folder; nothing else there is touched.
void RemoveSnapshotLeftovers(const CAMERAINFO& info);

// The folder and the name joined by one separator.
CString JoinPath(const CString& strFolder, const CString& strName);
