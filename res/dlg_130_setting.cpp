// Dialog template 130: the start-up options and the two password questions.
#include "res/dlg_130_setting.h"

#include "platform/ui/Resource.h"
#include "res/Templates.h"

namespace {

// Check boxes that toggle themselves when clicked and take Tab focus.
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
// Auto radio buttons. WS_GROUP and WS_TABSTOP are added only to the first button of each pair.
constexpr DWORD kRadio = BS_AUTORADIOBUTTON;

} // namespace

namespace res {

// Each Yes/No pair is its own group. The Yes button opens the group with WS_GROUP, and the next
// WS_GROUP closes it: on the second question's label for the first pair, and on the lower
// separator for the second. Checking one button therefore unchecks only its partner. Apply is the
// default button on Enter.
const DialogTemplate kSetting{
    IDD_SETTING, "Settings", 299, 214,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, "MS Shell Dlg", 8,
    {
        // kind, id, text, x, y, cx, cy, style
        {DLG_BUTTON, IDC_SETTING_AUTO_TRAY, "Automatically minimize on system tray at start", 24, 16, 260, 12, kCheck},
        {DLG_BUTTON, IDC_SETTING_AUTO_START, "Automatically start as service", 24, 34, 260, 12, kCheck},
        {DLG_BUTTON, IDC_SETTING_AUTO_CAMERA, "Automatically start camera recording", 24, 52, 260, 12, kCheck},
        {DLG_STATIC, IDC_STATIC, "", 12, 76, 275, 1, SS_ETCHEDHORZ},
        {DLG_STATIC, IDC_STATIC, "Require password at the login or exit?", 24, 88, 260, 10, SS_LEFT},
        {DLG_BUTTON, IDC_SETTING_AUTH_APP_YES, "Yes", 40, 102, 60, 12, kRadio | WS_GROUP | WS_TABSTOP},
        {DLG_BUTTON, IDC_SETTING_AUTH_APP_NO, "No", 110, 102, 60, 12, kRadio},
        {DLG_STATIC, IDC_STATIC, "Require password to add, edit or delete camera(s)?", 24, 126, 260, 10,
         SS_LEFT | WS_GROUP},
        {DLG_BUTTON, IDC_SETTING_AUTH_CAM_YES, "Yes", 40, 140, 60, 12, kRadio | WS_GROUP | WS_TABSTOP},
        {DLG_BUTTON, IDC_SETTING_AUTH_CAM_NO, "No", 110, 140, 60, 12, kRadio},
        {DLG_STATIC, IDC_STATIC, "", 12, 166, 275, 1, SS_ETCHEDHORZ | WS_GROUP},
        {DLG_BUTTON, IDOK, "Apply", 155, 182, 62, 16, BS_DEFPUSHBUTTON | WS_TABSTOP},
        {DLG_BUTTON, IDCANCEL, "Cancel", 225, 182, 62, 16, BS_PUSHBUTTON | WS_TABSTOP},
    }};

} // namespace res
