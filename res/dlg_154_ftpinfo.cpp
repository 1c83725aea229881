// Dialog template 154: FTP server, port, login, the transfer switch and the connection
// test. The remote folder's label and field stay hidden and disabled.
#include "res/dlg_154_ftpinfo.h"

#include "platform/ui/Resource.h"
#include "res/Templates.h"

namespace {

constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_TABSTOP;
constexpr DWORD kHidden = NOT_VISIBLE | WS_DISABLED;

} // namespace

namespace res {

const DialogTemplate kFtpInfo{
    IDD_FTP_INFO, "FTP Server ", 213, 142,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, "MS Shell Dlg", 8,
    {
        // kind, id, text, x, y, cx, cy, style
        {DLG_STATIC, IDC_STATIC, "FTP Server:", 14, 17, 54, 10, SS_LEFT},
        {DLG_EDIT, IDC_FTP_SERVER, "", 72, 14, 127, 14, kEdit},
        {DLG_STATIC, IDC_STATIC, "Port:", 14, 35, 54, 10, SS_LEFT},
        {DLG_EDIT, IDC_FTP_PORT, "", 72, 32, 127, 14, kEdit | ES_NUMBER},
        {DLG_STATIC, IDC_STATIC, "User ID:", 14, 53, 54, 10, SS_LEFT},
        {DLG_EDIT, IDC_FTP_USER, "", 72, 50, 127, 14, kEdit},
        {DLG_STATIC, IDC_STATIC, "Password:", 14, 71, 54, 10, SS_LEFT},
        {DLG_EDIT, IDC_FTP_PASSWORD, "", 72, 68, 127, 14, kEdit | ES_PASSWORD},
        {DLG_STATIC, IDC_STATIC, "Remote Image location:", 14, 89, 54, 10, SS_LEFT | kHidden},
        {DLG_EDIT, IDC_FTP_FOLDER, "", 72, 86, 127, 14, kEdit | kHidden},
        {DLG_BUTTON, IDC_FTP_TRANSFER, "Transfer to ftp server", 72, 90, 127, 12, BS_AUTOCHECKBOX | WS_TABSTOP},
        {DLG_STATIC, IDC_STATIC, "", 10, 110, 193, 1, SS_ETCHEDHORZ},
        {DLG_BUTTON, IDC_FTP_TEST, "Test Connection", 10, 118, 70, 16, BS_PUSHBUTTON | WS_TABSTOP},
        {DLG_BUTTON, IDOK, "OK", 95, 118, 50, 16, BS_DEFPUSHBUTTON | WS_TABSTOP},
        {DLG_BUTTON, IDCANCEL, "Cancel", 153, 118, 50, 16, BS_PUSHBUTTON | WS_TABSTOP},
    }};

} // namespace res
