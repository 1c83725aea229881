// The main window's commands that open the option dialogs: settings, security, FTP
// and the model table.
#include "ui/QuelmarkDlg.h"

void CQuelmarkDlg::OnSettings() {}

void CQuelmarkDlg::OnSecurity() {}

void CQuelmarkDlg::OnFtpSettings() {}

void CQuelmarkDlg::OnModelManagement() {}
