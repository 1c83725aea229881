// The main window's commands that open the option dialogs: settings, security, FTP
// and the model table.
#include "ui/QuelmarkDlg.h"

#include "ui/DlgAuth.h"
#include "ui/dialogs/DlgFtpInfo.h"
#include "ui/dialogs/DlgModelMgr.h"
#include "ui/dialogs/DlgRegUser.h"
#include "ui/dialogs/DlgSetting.h"

// No login: the password questions themselves can be switched off from here.
void CQuelmarkDlg::OnSettings()
{
    CDlgSetting dlg;
    dlg.DoModal();
}

void CQuelmarkDlg::OnSecurity()
{
    CDlgRegUser dlg;
    dlg.DoModal();
}

void CQuelmarkDlg::OnFtpSettings()
{
    CDlgFtpInfo dlg;
    dlg.DoModal();
}

// The hidden command: always behind the administrator login, whatever the flags say.
void CQuelmarkDlg::OnModelManagement()
{
    CDlgAuth auth;
    auth.SetMode(2);
    auth.m_strTitle = "Administrator Authentication";
    if (auth.DoModal() != IDOK) return;
    CDlgModelMgr dlg;
    dlg.DoModal();
}
