#include "ui/DlgCam.h"

#include <cstring>

#include "store/InterfaceSetting.h"
#include "ui/QuelmarkDlg.h"

CDlgCam::CDlgCam() : CDialog(IDD_DLG_CAM, nullptr) {}

CDlgCam::~CDlgCam() = default;

void CDlgCam::SetCameraInfo(const CAMERAINFO& info)
{
    memcpy(&m_cameraInfo, &info, sizeof m_cameraInfo);
    m_wndMonitor.SetCameraInfo(m_cameraInfo);
}

void CDlgCam::SetTitle(const char* pszTitle)
{
    m_strTitle = pszTitle ? pszTitle : "";
    if (GetSafeHwnd()) SetDlgItemText(IDC_CAM_TITLE, m_strTitle);
}

BOOL CDlgCam::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE))
        return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

BOOL CDlgCam::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_layout.Init(GetSafeHwnd(), LAYOUT_MINSIZE);
    CRect rc;
    GetWindowRect(&rc);
    m_layout.Relayout(&rc);
    ScreenToClient(&rc);
    m_wndMonitor.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rc, this, IDC_CAM_MONITOR);
    return TRUE;
}

void CDlgCam::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    if (!GetSafeHwnd()) return;
    CRect rc;
    GetWindowRect(&rc);
    m_layout.Relayout(&rc);
    if (m_wndMonitor.GetSafeHwnd()) {
        ScreenToClient(&rc);
        m_wndMonitor.MoveWindow(&rc, TRUE);
    }
    Invalidate(TRUE);
}

void CDlgCam::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    CDialog::OnLButtonDblClk(nFlags, point);
}

// ---- the main window's grid ------------------------------------------------------

CDlgCam* CQuelmarkDlg::CellAt(int nIndex)
{
    return nIndex >= 0 && nIndex < CAMERA_CELLS ? &m_dlgCam[nIndex] : nullptr;
}

void CQuelmarkDlg::LayoutCameraGrid()
{
    CWnd* pGroup = GetDlgItem(IDC_GRP_LIVE);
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
    Invalidate(TRUE);
}

void CQuelmarkDlg::RestartAllCameras(BOOL bStart)
{
    const int count = theSetting.m_arrCamera.GetSize();
    // A cell that gets no record must not go on running: stop it before it is emptied.
    bool bHasRecord[CAMERA_CELLS] = {};
    for (int k = 0; k < count; ++k) {
        const CAMERAINFO& info = theSetting.m_arrCamera[k];
        int index = theSetting.FindCameraIndex(info.nCameraNo, info.szCameraName);
        if (CellAt(index)) bHasRecord[index] = true;
    }
    for (int i = 0; i < CAMERA_CELLS; ++i) {
        CCamMonitor& monitor = m_dlgCam[i].m_wndMonitor;
        if (!bHasRecord[i] && (monitor.HasThread() || monitor.IsStreaming())) monitor.Stop();
    }

    CAMERAINFO empty;
    memset(&empty, 0, sizeof empty);
    for (int i = 0; i < CAMERA_CELLS; ++i) {
        m_dlgCam[i].SetCameraInfo(empty);
        m_dlgCam[i].SetTitle("");
    }
    for (int k = 0; k < count; ++k) {
        CAMERAINFO info = theSetting.m_arrCamera[k];
        CDlgCam* pCell = CellAt(theSetting.FindCameraIndex(info.nCameraNo, info.szCameraName));
        if (!pCell) continue;
        pCell->SetTitle(info.szCameraName);
        pCell->SetCameraInfo(info);
        pCell->m_wndMonitor.Restart(bStart);
    }
}

void CQuelmarkDlg::StopAllMonitors()
{
    // A stop only asks: the threads wind down side by side, on their own; the
    // program's shut-down waits for them (CCamMonitor::WaitForCaptureThreads).
    for (int i = CAMERA_CELLS - 1; i >= 0; --i) m_dlgCam[i].m_wndMonitor.Stop();
}
