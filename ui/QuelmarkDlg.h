// The main window: camera list, the 3 x 3 live grid, the command buttons, the clock,
// the tray icon, the accelerators and the private messages of the application. The
// grid (CCameraGrid) keeps list row i, record i and cell i on the same camera.
#pragma once

#include "platform/core/DateTime.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ListCtrl.h"
#include "res/dlg_102_main.h"
#include "ui/CameraGrid.h"
#include "ui/QuelmarkApp.h"
#include "ui/controls/AnchorLayout.h"
#include "ui/controls/HyperLink.h"
#include "ui/controls/SystemTray.h"

class CDlgAddCam;

constexpr UINT_PTR IDT_CLOCK = 5000;

// The product's web site, opened by the logo and the site link (whose text, the
// host name, is in the template).
inline constexpr const char* kSiteUrl = "https://norvanta.example/";

class CQuelmarkDlg : public CDialog {
public:
    explicit CQuelmarkDlg(CWnd* pParent = nullptr);
    ~CQuelmarkDlg() override;

    // The clock text for a local time ("MM/DD/YYYY hh:mm:ss AM  ", hour not mapped
    // to 12: noon prints as 00 PM).
    static CString FormatClock(const SYSTEMTIME& st);
    void UpdateClock();

    // TRUE while a notification area exists to show the program's icon, the only way
    // back to a hidden window. Without one the window is minimised instead of hidden.
    virtual BOOL CanHideToTray();
    // Hides the window to the tray (WM_HIDE_TO_TRAY, the minimise command), or
    // minimises it where there is no tray; remembers whether it was maximised.
    void HideToTray();

    // Camera commands (QuelmarkDlgCamera.cpp)
    void OnAddCamera();
    void OnDeleteCamera();
    void OnEditCamera();
    void OnStartCamera();
    void OnStopCamera();
    void UpdateCameraButtons();
    void OnListSelChange(NMHDR* pNMHDR, LRESULT* pResult);
    void OnListDblClk(NMHDR* pNMHDR, LRESULT* pResult);
    void OnListRClick(NMHDR* pNMHDR, LRESULT* pResult);

    // Option dialogs (QuelmarkDlgOptions.cpp)
    void OnSettings();
    void OnSecurity();
    void OnFtpSettings();
    void OnModelManagement();

    // Commands of this window (QuelmarkDlg.cpp)
    void OnStartAllCameras();
    void OnStopAllCameras();
    void OnLogoClicked();
    void OnTrayShowWindow();
    void OnTrayExit();
    void OnToggleSearchButton();
    void OnToggleAddressColumn();
    void OnTogglePortFields();
    void OnToggleExtraFields();
    HICON OnQueryDragIcon();

    // Messages
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnSysCommand(UINT nID, LPARAM lParam) override;
    void OnPaint() override;
    void OnGetMinMaxInfo(MINMAXINFO* lpMMI) override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnDestroy() override;

    CAnchorLayout m_layout;
    CListCtrl m_lstCamera;
    CHyperLink m_linkSite;
    CHyperLink m_linkVersion;
    HICON m_hIcon = nullptr;
    CImageList m_imageList;
    int m_bShowAddress = 1;
    int m_bShowSearch = 0;
    int m_bShowPort = 0;
    int m_bShowExtra = 0;
    CSystemTray m_tray;
    CCameraGrid m_grid;
    CDlgAddCam* m_pAddCamDlg = nullptr;
    // Whether the window was maximised when it was last hidden or minimised: "Show
    // Window" brings it back so.
    BOOL m_bHiddenZoomed = TRUE;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // Asks for the login titled pszTitle when bRequired; TRUE to go on.
    BOOL ConfirmLogin(BOOL bRequired, const char* pszTitle);
};
