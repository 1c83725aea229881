/*
 * One cell of the grid: it keeps its own copy of a camera record for the monitor and a title text,
 * swallows Enter and Escape, and creates the monitor in OnInitDialog over the rectangle the layout
 * leaves, moving it on each resize.
 */
#include "ui/DlgCam.h"

#include <cstring>

CDlgCam::CDlgCam() : CDialog(IDD_DLG_CAM, nullptr) {}

CDlgCam::~CDlgCam() = default;

void CDlgCam::SetCameraInfo(const CAMERAINFO& info)
{
    memcpy(&m_cameraInfo, &info, sizeof m_cameraInfo);
    m_wndMonitor.SetCameraInfo(m_cameraInfo);
}

void CDlgCam::SetTitle(const char* pszTitle)
{
    // A null title is stored as empty; before the window exists only the string is kept.
    m_strTitle = pszTitle ? pszTitle : "";
    if (GetSafeHwnd()) SetDlgItemText(IDC_CAM_TITLE, m_strTitle);
}

BOOL CDlgCam::PreTranslateMessage(MSG* pMsg)
{
    // Swallowed so that neither key ends the cell's dialog.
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
    // A resize can come before OnInitDialog has created the monitor.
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
