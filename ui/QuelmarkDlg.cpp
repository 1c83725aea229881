#include "ui/QuelmarkDlg.h"

#include <cstdio>

#include <QSystemTrayIcon>
#include <QWidget>

#include "platform/ui/DC.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Resource.h"
#include "platform/ui/Shell.h"
#include "res/resource.h"
#include "store/InterfaceSetting.h"
#include "ui/AboutDlg.h"
#include "ui/DlgAuth.h"
#include "ui/Warning.h"
#include "ui/dialogs/DlgAddCam.h"

namespace {

constexpr int kAddressWidth = 200;
constexpr int kMinTrackWidth = 1300;
constexpr int kMinTrackHeight = 800;

struct Anchor {
    int nId;
    UINT nFlags;
};
constexpr Anchor kAnchors[] = {
    {IDC_BTN_ADD_CAMERA, ANCHOR_TOP},
    {IDC_BTN_EDIT_CAMERA, ANCHOR_TOP},
    {IDC_BTN_DELETE_CAMERA, ANCHOR_TOP},
    {IDC_BTN_SETTINGS, ANCHOR_TOP},
    {IDC_BTN_SECURITY, ANCHOR_TOP},
    {IDC_PIC_LOGO, ANCHOR_TOP | ANCHOR_RIGHT},
    {IDC_LINK_VERSION, ANCHOR_TOP | ANCHOR_RIGHT},
    {IDC_LINK_SITE, ANCHOR_TOP | ANCHOR_RIGHT},
    {IDC_MARK_TOPRIGHT, ANCHOR_TOP | ANCHOR_RIGHT},
    {IDC_LST_CAMERA, ANCHOR_TOP | ANCHOR_BOTTOM | ANCHOR_LEFT},
    {IDC_GRP_LIVE, ANCHOR_TOP | ANCHOR_BOTTOM | ANCHOR_LEFT | ANCHOR_RIGHT},
    {IDC_TXT_NOTICE, ANCHOR_BOTTOM | ANCHOR_LEFT | ANCHOR_RIGHT},
    {IDC_TXT_CLOCK, ANCHOR_BOTTOM | ANCHOR_RIGHT},
    {IDC_MARK_BOTTOMLEFT, ANCHOR_BOTTOM},
};

CString CameraNoText(int nCameraNo)
{
    CString s;
    s.Format("Camera (%d)", nCameraNo + 1);
    return s;
}

} // namespace

CQuelmarkDlg::CQuelmarkDlg(CWnd* pParent) : CDialog(IDD_QUELMARK_DIALOG, pParent)
{
    m_hIcon = LoadIconResource(IDR_MAINFRAME);
}

CQuelmarkDlg::~CQuelmarkDlg()
{
    m_grid.StopAll();
}

void CQuelmarkDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LST_CAMERA, m_lstCamera);
    DDX_Control(pDX, IDC_LINK_SITE, m_linkSite);
    DDX_Control(pDX, IDC_LINK_VERSION, m_linkVersion);
}

BOOL CQuelmarkDlg::OnInitDialog()
{
    CDialog::OnInitDialog();

    CString strAbout;
    if (AfxLoadString(IDS_ABOUTBOX, strAbout) && !strAbout.IsEmpty()) {
        if (CMenu* pSysMenu = GetSystemMenu(FALSE)) {
            pSysMenu->AppendMenu(MF_SEPARATOR);
            pSysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, strAbout);
        }
    }
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    // Owned by the hidden frame, the window then has no taskbar entry of its own.
    ModifyStyleEx(WS_EX_APPWINDOW, 0);
    // Its modal loop is the program's loop, and the hidden frame the only window it
    // keeps from input: blocking the rest would leave the tray icon deaf while the
    // window is shown.
    if (QWidget* w = GetWidget()) w->setWindowModality(Qt::NonModal);

    for (const Anchor& a : kAnchors) m_layout.AddAnchor(a.nId, a.nFlags);
    m_layout.Init(GetSafeHwnd(), LAYOUT_MINSIZE);
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    m_layout.Relayout(&rcWindow);

    m_imageList.Create(24, 24, ILC_COLOR32 | ILC_MASK, 0, 0);
    m_imageList.SetBkColor(RGB(255, 255, 255));
    m_imageList.Add(m_hIcon);

    m_lstCamera.InsertColumn(0, "", LVCFMT_CENTER, 30);
    m_lstCamera.InsertColumn(1, "Camera No", LVCFMT_CENTER, 90);
    m_lstCamera.InsertColumn(2, "Camera Name", LVCFMT_CENTER, 110);
    m_lstCamera.InsertColumn(3, " IP Address", LVCFMT_LEFT, kAddressWidth);
    m_lstCamera.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_ONECLICKACTIVATE);
    m_lstCamera.SetImageList(&m_imageList, LVSIL_SMALL);

    m_grid.Create(GetDlgItem(IDC_GRP_LIVE));

    // What cannot be read is said once here; its table stays as stored and unsaved.
    if (!theSetting.LoadCameraList()) ShowWarning(GetSafeHwnd(), theSetting.GetFileError(), 1);
    if (!theSetting.LoadModelList()) ShowWarning(GetSafeHwnd(), theSetting.GetFileError(), 1);
    m_grid.SetGaps(2, 2);

    for (int i = 0; i < theSetting.m_arrCamera.GetSize(); ++i) {
        CAMERAINFO info = theSetting.m_arrCamera[i];
        CString strNo = CameraNoText(info.nCameraNo);
        m_lstCamera.InsertItem(i, "", 0);
        m_lstCamera.SetItemText(i, 1, strNo);
        m_lstCamera.SetItemText(i, 2, FieldText(info.szCameraName));
        m_lstCamera.SetItemText(i, 3, FieldText(info.szHost));
        m_lstCamera.SetItemData(i, DWORD_PTR(info.nCameraNo));
        m_grid.Assign(i, info, strNo);
    }

    m_linkSite.EnableUrlOpening(TRUE);
    m_linkSite.SetLinkUrl(kSiteUrl);
    m_linkSite.ShowWindow(SW_SHOW);
    m_linkSite.Invalidate(TRUE);
    m_linkVersion.EnableUrlOpening(FALSE);
    m_linkVersion.ShowWindow(SW_SHOW);
    m_linkVersion.Invalidate(TRUE);

    m_tray.SetNotifyTarget(this);
    m_tray.CreateTrayIcon(nullptr, WM_TRAY_NOTIFY, "Norvanta", m_hIcon, IDR_TRAY_MENU, FALSE, nullptr, nullptr,
                          2, 20);

    SetTimer(IDT_CLOCK, 1000);
    UpdateClock();

    if (theSetting.m_setting.nAutoTray) PostMessage(WM_HIDE_TO_TRAY);
    if (theSetting.m_setting.nAutoCamera) PostMessage(WM_START_ALL_CAMERAS);

    // The minimum size goes in before the window is shown: set later, it grows the
    // window to it, which a window manager takes as the end of the maximised state.
    ApplyMinTrackSize();
    QWidget* w = GetWidget();
    if (theSetting.m_setting.nAutoTray && !CanHideToTray() && w) {
        // Nowhere to hide: shown minimised at once, maximised underneath. Minimised
        // later, a window just handed to the window manager stays on the screen, and
        // Qt asks it to drop the maximised state on the way.
        w->setWindowState(Qt::WindowMaximized | Qt::WindowMinimized);
        w->show();
    } else {
        ShowWindow(SW_MAXIMIZE);
    }
    return TRUE;
}

LRESULT CQuelmarkDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_HIDE_TO_TRAY:
        HideToTray();
        return 1;
    case WM_START_ALL_CAMERAS:
        m_grid.RestartAll(TRUE);
        return 1;
    case WM_APP_IGNORE:
        return 1;
    default:
        return CDialog::WindowProc(message, wParam, lParam);
    }
}

BOOL CQuelmarkDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE))
        return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

BOOL CQuelmarkDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case IDC_BTN_ADD_CAMERA: OnAddCamera(); return TRUE;
    case IDC_BTN_DELETE_CAMERA:
    case ID_DELETE_CAMERA: OnDeleteCamera(); return TRUE;
    case IDC_BTN_EDIT_CAMERA:
    case ID_EDIT_CAMERA: OnEditCamera(); return TRUE;
    case IDC_BTN_SETTINGS: OnSettings(); return TRUE;
    case IDC_BTN_START_ALL: OnStartAllCameras(); return TRUE;
    case IDC_BTN_STOP_ALL: OnStopAllCameras(); return TRUE;
    case IDC_BTN_SECURITY: OnSecurity(); return TRUE;
    case IDC_PIC_LOGO: OnLogoClicked(); return TRUE;
    case ID_START_CAMERA: OnStartCamera(); return TRUE;
    case ID_STOP_CAMERA: OnStopCamera(); return TRUE;
    case ID_TRAY_SHOW: OnTrayShowWindow(); return TRUE;
    case ID_TRAY_EXIT: OnTrayExit(); return TRUE;
    case ID_TOGGLE_SEARCH: OnToggleSearchButton(); return TRUE;
    case ID_TOGGLE_ADDRESS: OnToggleAddressColumn(); return TRUE;
    case ID_FTP_SETTINGS: OnFtpSettings(); return TRUE;
    case ID_MODEL_MANAGEMENT: OnModelManagement(); return TRUE;
    case ID_TOGGLE_PORT: OnTogglePortFields(); return TRUE;
    case ID_TOGGLE_EXTRA: OnToggleExtraFields(); return TRUE;
    default: return CDialog::OnCommand(wParam, lParam);
    }
}

BOOL CQuelmarkDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
    if (pNMHDR && pNMHDR->idFrom == UINT_PTR(IDC_LST_CAMERA)) {
        switch (pNMHDR->code) {
        case LVN_ITEMCHANGED:
        case NM_CLICK: OnListSelChange(pNMHDR, pResult); return TRUE;
        case NM_DBLCLK: OnListDblClk(pNMHDR, pResult); return TRUE;
        case NM_RCLICK: OnListRClick(pNMHDR, pResult); return TRUE;
        default: break;
        }
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

BOOL CQuelmarkDlg::ConfirmLogin(BOOL bRequired, const char* pszTitle)
{
    if (!bRequired) return TRUE;
    CDlgAuth dlg;
    dlg.m_strTitle = pszTitle;
    return dlg.DoModal() == IDOK;
}

void CQuelmarkDlg::OnSysCommand(UINT nID, LPARAM lParam)
{
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg dlg;
        dlg.DoModal();
    } else if (nID == SC_CLOSE) {
        if (!ConfirmLogin(theSetting.IsAppAuthRequired(), "Exit Application")) return;
        CDialog::OnSysCommand(nID, lParam);
    } else if (nID == SC_MINIMIZE && !CanHideToTray()) {
        CDialog::OnSysCommand(nID, lParam);
    } else if (nID == SC_MINIMIZE) {
        // Qt has minimised the window already: take that back so "Show Window"
        // returns it as it was (maximised), and hide it instead.
        if (QWidget* w = GetWidget()) w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        HideToTray();
    } else {
        CDialog::OnSysCommand(nID, lParam);
    }
}

void CQuelmarkDlg::OnPaint()
{
    if (!IsIconic()) {
        CDialog::OnPaint();
        return;
    }
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    const int cxIcon = 32, cyIcon = 32;
    dc.DrawIcon((rc.Width() - cxIcon + 1) / 2, (rc.Height() - cyIcon + 1) / 2, m_hIcon);
}

HICON CQuelmarkDlg::OnQueryDragIcon() { return m_hIcon; }

void CQuelmarkDlg::OnGetMinMaxInfo(MINMAXINFO* lpMMI)
{
    lpMMI->ptMinTrackSize.x = kMinTrackWidth;
    lpMMI->ptMinTrackSize.y = kMinTrackHeight;
    CDialog::OnGetMinMaxInfo(lpMMI);
}

void CQuelmarkDlg::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    if (!GetSafeHwnd()) return;
    // Told after the fact that the window was minimised, the handlers still know how
    // it was shown before. A window manager may drop the maximised state on the way
    // to minimised; that is not the user's choice.
    if (nType == SIZE_MAXIMIZED) m_bHiddenZoomed = TRUE;
    else if (nType == SIZE_RESTORED && IsWindowVisible() && !IsIconic()) m_bHiddenZoomed = FALSE;
    CRect rc;
    GetWindowRect(&rc);
    m_layout.Relayout(&rc);
    m_grid.Layout(GetDlgItem(IDC_GRP_LIVE));
    Invalidate(TRUE);
}

void CQuelmarkDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == IDT_CLOCK) UpdateClock();
    CDialog::OnTimer(nIDEvent);
}

void CQuelmarkDlg::OnDestroy()
{
    KillTimer(IDT_CLOCK);
    // No capture thread may outlive the windows it paints into.
    m_grid.StopAll();
    CDialog::OnDestroy();
}

CString CQuelmarkDlg::FormatClock(const SYSTEMTIME& st)
{
    const bool pm = st.wHour >= 12;
    CString s;
    s.Format("%02d/%02d/%d %02d:%02d:%02d %s  ", st.wMonth, st.wDay, st.wYear, pm ? st.wHour - 12 : st.wHour,
             st.wMinute, st.wSecond, pm ? "PM" : "AM");
    return s;
}

void CQuelmarkDlg::UpdateClock()
{
    SYSTEMTIME st;
    GetLocalTime(&st);
    SetDlgItemText(IDC_TXT_CLOCK, FormatClock(st));
}

// Asked each time: a notification area may come or go while the program runs, and the
// icon goes into one as soon as it appears.
BOOL CQuelmarkDlg::CanHideToTray() { return QSystemTrayIcon::isSystemTrayAvailable(); }

void CQuelmarkDlg::OnStartAllCameras() { m_grid.RestartAll(TRUE); }

void CQuelmarkDlg::OnStopAllCameras() { m_grid.RestartAll(FALSE); }

void CQuelmarkDlg::OnLogoClicked() { platform::OpenUrl(kSiteUrl); }

void CQuelmarkDlg::HideToTray()
{
    QWidget* w = GetWidget();
    if (!w) return;
    if (!IsIconic()) m_bHiddenZoomed = IsZoomed();
    if (CanHideToTray()) {
        ShowWindow(SW_HIDE);
        return;
    }
    // Without a notification area the window is minimised instead, the only way
    // back; at the start it was shown so already (OnInitDialog).
    if (!IsIconic()) ShowWindow(SW_MINIMIZE);
}

void CQuelmarkDlg::OnTrayShowWindow()
{
    QWidget* w = GetWidget();
    if (!w) return;
    if (IsIconic() || !IsWindowVisible()) {
        // Back as it was put away: maximised, unless the user had restored it first.
        Qt::WindowStates state = w->windowState() & ~Qt::WindowMinimized;
        if (m_bHiddenZoomed) state |= Qt::WindowMaximized;
        w->setWindowState(state);
        w->show();
    }
    BringWindowToTop();
    SetForegroundWindow();
}

void CQuelmarkDlg::OnTrayExit()
{
    if (!ConfirmLogin(theSetting.IsAppAuthRequired(), "Exit Application")) return;
    PostQuitMessage(18);
}

void CQuelmarkDlg::OnToggleAddressColumn()
{
    m_bShowAddress = !m_bShowAddress;
    m_lstCamera.SetColumnWidth(1, 90);
    m_lstCamera.SetColumnWidth(2, 110);
    m_lstCamera.SetColumnWidth(3, m_bShowAddress ? kAddressWidth : 0);
}

void CQuelmarkDlg::OnToggleSearchButton()
{
    if (!m_pAddCamDlg) return;
    m_bShowSearch = !m_bShowSearch;
    m_pAddCamDlg->ShowSearchButton(m_bShowSearch);
}

void CQuelmarkDlg::OnTogglePortFields()
{
    if (!m_pAddCamDlg) return;
    m_bShowPort = !m_bShowPort;
    m_pAddCamDlg->ShowPortFields(m_bShowPort);
}

void CQuelmarkDlg::OnToggleExtraFields()
{
    if (!m_pAddCamDlg) return;
    m_bShowExtra = !m_bShowExtra;
    m_pAddCamDlg->ShowExtraFields(m_bShowExtra);
}
