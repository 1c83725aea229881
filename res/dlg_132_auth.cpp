// Dialog template 132: the administrator login.
#include "res/dlg_132_auth.h"

#include "platform/ui/Resource.h"
#include "res/Templates.h"
#include "res/resource.h"

namespace res {

// The icon static shows IDR_MAINFRAME at the top right. The name and then the password field take
// Tab focus in that order, and the password field masks its text. The two buttons are stacked,
// each 200 units wide, with Admin Authorization as the default on Enter. The version line at the
// bottom is disabled, so it draws greyed.
const DialogTemplate kAuth{
    IDD_DLG_AUTH, "Norvanta", 230, 227, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, "MS Shell Dlg", 8,
    {
        {DLG_STATIC, IDC_AUTH_TITLE, "User Login", 15, 16, 160, 12, SS_LEFT},
        {DLG_STATIC, IDC_STATIC, "", 189, 10, 26, 26, SS_ICON, IDR_MAINFRAME},
        {DLG_STATIC, IDC_STATIC, "", 15, 42, 200, 1, SS_ETCHEDHORZ},
        {DLG_STATIC, IDC_STATIC, "Administrator", 15, 52, 200, 10, SS_LEFT},
        {DLG_EDIT, IDC_AUTH_NAME, "", 15, 63, 200, 14, ES_AUTOHSCROLL | WS_TABSTOP},
        {DLG_STATIC, IDC_STATIC, "Password", 15, 86, 200, 10, SS_LEFT},
        {DLG_EDIT, IDC_AUTH_PASSWORD, "", 15, 97, 200, 14, ES_PASSWORD | ES_AUTOHSCROLL | WS_TABSTOP},
        {DLG_BUTTON, IDOK, "Admin Authorization", 15, 127, 200, 22, BS_DEFPUSHBUTTON | WS_TABSTOP},
        {DLG_BUTTON, IDCANCEL, "Cancel ", 15, 155, 200, 22, BS_PUSHBUTTON | WS_TABSTOP},
        {DLG_STATIC, IDC_STATIC, "", 15, 195, 200, 1, SS_ETCHEDHORZ},
        {DLG_STATIC, IDC_STATIC, "Norvanta v1.29", 15, 204, 200, 10, SS_CENTER | WS_DISABLED},
    }};

} // namespace res
