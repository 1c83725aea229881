// Dialog template 136: administrator name, password and its confirmation.
#include "res/dlg_136_reguser.h"

#include "platform/ui/Resource.h"
#include "res/Templates.h"

namespace {

// Single-line edit that scrolls sideways and takes Tab focus; the two password fields add
// ES_PASSWORD.
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_TABSTOP;

} // namespace

namespace res {

// Three label-and-field pairs are spaced 38 units apart (labels at y 20, 58 and 96), all 217 units
// wide from x 30. The confirmation field is a separate edit, and the template does not tie it to
// the password field. Register is the default button on Enter.
const DialogTemplate kRegUser{
    IDD_REG_USER, "Security Setting", 277, 189,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, "MS Shell Dlg", 8,
    {
        // kind, id, text, x, y, cx, cy, style
        {DLG_STATIC, IDC_STATIC, "Administrator Name:", 30, 20, 217, 10, SS_LEFT},
        {DLG_EDIT, IDC_REG_USER_NAME, "", 30, 32, 217, 14, kEdit},
        {DLG_STATIC, IDC_STATIC, "Password:", 30, 58, 217, 10, SS_LEFT},
        {DLG_EDIT, IDC_REG_USER_PASSWORD, "", 30, 70, 217, 14, kEdit | ES_PASSWORD},
        {DLG_STATIC, IDC_STATIC, "Confirm Password:", 30, 96, 217, 10, SS_LEFT},
        {DLG_EDIT, IDC_REG_USER_CONFIRM, "", 30, 108, 217, 14, kEdit | ES_PASSWORD},
        {DLG_STATIC, IDC_STATIC, "", 12, 140, 253, 1, SS_ETCHEDHORZ},
        {DLG_BUTTON, IDOK, "Register", 125, 158, 62, 16, BS_DEFPUSHBUTTON | WS_TABSTOP},
        {DLG_BUTTON, IDCANCEL, "Cancel", 195, 158, 62, 16, BS_PUSHBUTTON | WS_TABSTOP},
    }};

} // namespace res
