#include "ui/dialogs/DlgSetting.h"

#include "res/dlg_130_setting.h"
#include "store/InterfaceSetting.h"
#include "ui/QuelmarkApp.h"
#include "ui/Warning.h"

CDlgSetting::CDlgSetting(CWnd* pParent) : CDialog(IDD_SETTING, pParent) {}

void CDlgSetting::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_SETTING_AUTO_CAMERA, m_nAutoCamera);
    DDX_Check(pDX, IDC_SETTING_AUTO_START, m_nAutoStart);
    DDX_Check(pDX, IDC_SETTING_AUTO_TRAY, m_nAutoTray);
    DDX_Radio(pDX, IDC_SETTING_AUTH_APP_YES, m_nAuthAppRadio);
    DDX_Radio(pDX, IDC_SETTING_AUTH_CAM_YES, m_nAuthCamRadio);
}

BOOL CDlgSetting::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The flags as the file has them now; this reload stays even when cancelled.
    theSetting.LoadSetting();
    const SETTINGINFO& s = theSetting.m_setting;
    // The program acts on any non-zero start flag, so the box shows any such value
    // checked (a hand-edited 2 would otherwise show as a third state or unchecked).
    m_nAutoCamera = s.nAutoCamera != 0 ? 1 : 0;
    m_nAutoStart = s.nAutoStart != 0 ? 1 : 0;
    m_nAutoTray = s.nAutoTray != 0 ? 1 : 0;
    m_nAuthAppRadio = s.nRequireAuthApp == 0 ? 1 : 0;
    m_nAuthCamRadio = s.nRequireAuthCam == 0 ? 1 : 0;
    UpdateData(FALSE);
    return TRUE;
}

void CDlgSetting::OnOK()
{
    UpdateData(TRUE);
    SETTINGINFO info{};
    info.nAutoCamera = m_nAutoCamera;
    info.nAutoStart = m_nAutoStart;
    info.nAutoTray = m_nAutoTray;
    info.nRequireAuthApp = m_nAuthAppRadio == 0 ? 1 : 0;
    info.nRequireAuthCam = m_nAuthCamRadio == 0 ? 1 : 0;
    // Nothing changes, the autostart entry included, unless the flags are stored.
    if (!theSetting.SaveSetting(info)) {
        ShowWarning(this, theSetting.GetFileError(), 1);
        return;
    }
    theApp.SetAutoStart(m_nAutoStart);
    EndDialog(IDOK);
}
