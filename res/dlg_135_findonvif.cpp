// Dialog template 135: the ONVIF search dialog, found devices on the left and the
// chosen device's details on the right.
#include "platform/ui/Resource.h"

namespace {

constexpr DWORD kLabel = SS_RIGHT | SS_CENTERIMAGE;
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_TABSTOP;
constexpr DWORD kPush = BS_PUSHBUTTON | WS_TABSTOP;

const DialogTemplate kFindOnvif{
    135, "Search camera(s)", 590, 347, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, "MS Shell Dlg", 8,
    {
        // kind, id, text, x, y, cx, cy, style
        {DLG_LISTVIEW, 1051, "", 7, 7, 230, 300, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP},
        {DLG_BUTTON, 1052, "Search Camera Devices", 7, 313, 230, 18, kPush},
        {DLG_BUTTON, 1053, ">>", 243, 148, 24, 16, kPush},
        {DLG_BUTTON, IDC_STATIC, "Camera Information", 273, 7, 310, 300, BS_GROUPBOX},
        {DLG_STATIC, IDC_STATIC, "Service Address :", 279, 24, 70, 13, kLabel},
        {DLG_COMBOBOX, 1054, "", 353, 24, 180, 100, CBS_DROPDOWN | CBS_SORT | WS_TABSTOP},
        {DLG_BUTTON, 1055, "Get", 538, 23, 38, 15, kPush},
        {DLG_STATIC, IDC_STATIC, "Scopes :", 279, 44, 70, 13, kLabel},
        {DLG_LISTBOX, 1057, "", 353, 44, 223, 110, LBS_SORT | LBS_NOTIFY | WS_TABSTOP},
        {DLG_STATIC, IDC_STATIC, "User ID :", 279, 162, 70, 13, kLabel},
        {DLG_EDIT, 1033, "", 353, 162, 223, 13, kEdit},
        {DLG_STATIC, IDC_STATIC, "Password :", 279, 180, 70, 13, kLabel},
        {DLG_EDIT, 1034, "", 353, 180, 223, 13, kEdit | ES_PASSWORD},
        {DLG_STATIC, IDC_STATIC, "Manufacture :", 279, 198, 70, 13, kLabel},
        {DLG_EDIT, 1035, "", 353, 198, 223, 13, kEdit},
        {DLG_STATIC, IDC_STATIC, "Model :", 279, 216, 70, 13, kLabel},
        {DLG_EDIT, 1036, "", 353, 216, 223, 13, kEdit},
        {DLG_STATIC, IDC_STATIC, "Profile Token :", 279, 234, 70, 13, kLabel},
        {DLG_COMBOBOX, 1056, "", 353, 234, 180, 100, CBS_DROPDOWN | CBS_SORT | WS_TABSTOP},
        {DLG_BUTTON, 1058, "Get", 538, 233, 38, 15, kPush},
        {DLG_STATIC, IDC_STATIC, "Camera URL :", 279, 252, 70, 13, kLabel},
        {DLG_EDIT, 1023, "", 353, 252, 223, 13, kEdit},
        {DLG_BUTTON, IDOK, "Save", 437, 320, 70, 18, BS_DEFPUSHBUTTON | WS_TABSTOP},
        {DLG_BUTTON, IDCANCEL, "Cancel", 513, 320, 70, 18, kPush},
    }};
const DialogTemplateRegistration kReg(kFindOnvif);

} // namespace
