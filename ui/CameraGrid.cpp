#include "ui/CameraGrid.h"

#include <cstring>
#include <vector>

#include "store/InterfaceSetting.h"

namespace {

// The cell index of a record: the table index of the first record with its number and
// its name (without regard to case), so two such records share the earlier one's cell.
int CellIndexOf(const CAMERAINFO& info) { return theSetting.FindCameraIndex(info.nCameraNo, FieldText(info.szCameraName)); }

} // namespace

void CCameraGrid::Create(CWnd* pGroup)
{
    for (CDlgCam& cell : m_dlgCam) {
        cell.Create(IDD_DLG_CAM, pGroup);
        cell.ShowWindow(SW_SHOW);
    }
}

void CCameraGrid::SetGaps(int nGapX, int nGapY)
{
    m_nGapX = nGapX;
    m_nGapY = nGapY;
}

void CCameraGrid::Layout(CWnd* pGroup)
{
    if (!pGroup) return;
    CRect rc;
    pGroup->GetClientRect(&rc);
    const int n = 3;
    const int w = (rc.Width() - 20) / n;
    const int h = (rc.Height() - 30) / n;
    for (int i = 0; i < CAMERA_CELLS; ++i) {
        const int c = i % n;
        const int r = i / n;
        const int left = (c + 1) * m_nGapX + c * w + 4;
        const int top = (r + 1) * m_nGapY + r * h + 18;
        if (m_dlgCam[i].GetSafeHwnd()) m_dlgCam[i].MoveWindow(left, top, w, h, TRUE);
    }
}

CDlgCam* CCameraGrid::CellAt(int nRow)
{
    return nRow >= 0 && nRow < CAMERA_CELLS ? &m_dlgCam[nRow] : nullptr;
}

void CCameraGrid::Assign(int nRow, const CAMERAINFO& info, const char* pszTitle)
{
    CDlgCam* pCell = CellAt(nRow);
    if (!pCell) return;
    if (pszTitle) pCell->SetTitle(pszTitle);
    pCell->SetCameraInfo(info);
}

void CCameraGrid::Restart(int nRow, BOOL bStart)
{
    if (CDlgCam* pCell = CellAt(nRow)) pCell->m_wndMonitor.Restart(bStart);
}

void CCameraGrid::RestartCamera(const CAMERAINFO& info, BOOL bStart)
{
    const int index = CellIndexOf(info);
    if (!CellAt(index)) return;
    Assign(index, info);
    Restart(index, bStart);
}

void CCameraGrid::RemoveRow(int nRow)
{
    if (!CellAt(nRow)) return; // a record beyond the ninth: no cell moves
    // The records behind the deleted one moved up one index; their cells follow, each
    // with its running state, so that no camera runs in two cells and none runs in a
    // cell without a record.
    BOOL bRunning[CAMERA_CELLS] = {};
    for (int i = nRow; i < CAMERA_CELLS; ++i) {
        bRunning[i] = m_dlgCam[i].m_wndMonitor.HasThread();
        m_dlgCam[i].m_wndMonitor.Stop();
    }
    for (int i = nRow; i + 1 < CAMERA_CELLS; ++i) {
        const CDlgCam& next = m_dlgCam[i + 1];
        Assign(i, next.m_cameraInfo, next.m_strTitle);
        if (bRunning[i + 1]) m_dlgCam[i].m_wndMonitor.Start();
    }
    // The last cell takes the record that moved into its index from beyond the ninth,
    // stopped as it was; without one it is emptied.
    CAMERAINFO last;
    memset(&last, 0, sizeof last);
    if (theSetting.m_arrCamera.GetSize() >= CAMERA_CELLS) last = theSetting.m_arrCamera[CAMERA_CELLS - 1];
    Assign(CAMERA_CELLS - 1, last, FieldText(last.szCameraName));
}

void CCameraGrid::RestartAll(BOOL bStart)
{
    const int count = theSetting.m_arrCamera.GetSize();
    // Each record's cell, looked up once for both passes below.
    std::vector<int> cellOf;
    bool bHasRecord[CAMERA_CELLS] = {};
    for (int k = 0; k < count; ++k) {
        const int index = CellIndexOf(theSetting.m_arrCamera[k]);
        cellOf.push_back(index);
        if (CellAt(index)) bHasRecord[index] = true;
    }
    // A cell that gets no record must not go on running: stop it before it is emptied.
    for (int i = 0; i < CAMERA_CELLS; ++i) {
        CCamMonitor& monitor = m_dlgCam[i].m_wndMonitor;
        if (!bHasRecord[i] && (monitor.HasThread() || monitor.IsStreaming())) monitor.Stop();
    }

    CAMERAINFO empty;
    memset(&empty, 0, sizeof empty);
    for (CDlgCam& cell : m_dlgCam) {
        cell.SetCameraInfo(empty);
        cell.SetTitle("");
    }
    for (int k = 0; k < count; ++k) {
        const int index = cellOf[k];
        if (!CellAt(index)) continue;
        CAMERAINFO info = theSetting.m_arrCamera[k];
        Assign(index, info, FieldText(info.szCameraName));
        Restart(index, bStart);
    }
}

void CCameraGrid::StopAll()
{
    // A stop only asks: the threads wind down side by side, on their own; the
    // program's shut-down waits for them (CCamMonitor::WaitForCaptureThreads).
    for (int i = CAMERA_CELLS - 1; i >= 0; --i) m_dlgCam[i].m_wndMonitor.Stop();
}
