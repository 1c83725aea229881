// Dialog template 135: the ONVIF search dialog, found devices on the left and the
// chosen device's details on the right.
#include "res/dlg_135_findonvif.h"

#include "platform/ui/Resource.h"
#include "res/Templates.h"

namespace {

// Right-aligned, vertically centred labels that end at x 349 (279 + 70), four units left of their
// fields at x 353.
constexpr DWORD kLabel = SS_RIGHT | SS_CENTERIMAGE;
// Single-line edits that scroll sideways and take Tab focus.
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_TABSTOP;
// Push button in the Tab order.
constexpr DWORD kPush = BS_PUSHBUTTON | WS_TABSTOP;

} // namespace

namespace res {

// Service Address and Profile Token are CBS_DROPDOWN combos, so a value can be typed as well as
// picked, and CBS_SORT keeps their items sorted. The scopes list box is sorted too, and LBS_NOTIFY
// makes it report clicks to the dialog. Each Get button sits at x 538, five units right of its
// combo (353 + 180 = 533). The >> button sits about halfway down between the device list and the
// group (y 148, within the list's 7 to 307). Unlike the list views of dialogs 102 and 156, the
// device list has no WS_BORDER.
const DialogTemplate kFindOnvif{
    IDD_FIND_ONVIF, "Search camera(s)", 590, 347, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, "MS Shell Dlg", 8,
    {
        // kind, id, text, x, y, cx, cy, style
        {DLG_LISTVIEW, IDC_DEVICE_LIST, "", 7, 7, 230, 300, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP},
        {DLG_BUTTON, IDC_SEARCH_DEVICES, "Search Camera Devices", 7, 313, 230, 18, kPush},
        {DLG_BUTTON, IDC_SELECT_DEVICE, ">>", 243, 148, 24, 16, kPush},
        {DLG_BUTTON, IDC_STATIC, "Camera Information", 273, 7, 310, 300, BS_GROUPBOX},
        {DLG_STATIC, IDC_STATIC, "Service Address :", 279, 24, 70, 13, kLabel},
        {DLG_COMBOBOX, IDC_SERVICE_ADDRESS, "", 353, 24, 180, 100, CBS_DROPDOWN | CBS_SORT | WS_TABSTOP},
        {DLG_BUTTON, IDC_GET_DEVICE_INFO, "Get", 538, 23, 38, 15, kPush},
        {DLG_STATIC, IDC_STATIC, "Scopes :", 279, 44, 70, 13, kLabel},
        {DLG_LISTBOX, IDC_SCOPES, "", 353, 44, 223, 110, LBS_SORT | LBS_NOTIFY | WS_TABSTOP},
        {DLG_STATIC, IDC_STATIC, "User ID :", 279, 162, 70, 13, kLabel},
        {DLG_EDIT, IDC_USER_ID, "", 353, 162, 223, 13, kEdit},
        {DLG_STATIC, IDC_STATIC, "Password :", 279, 180, 70, 13, kLabel},
        {DLG_EDIT, IDC_USER_PASSWORD, "", 353, 180, 223, 13, kEdit | ES_PASSWORD},
        {DLG_STATIC, IDC_STATIC, "Manufacture :", 279, 198, 70, 13, kLabel},
        {DLG_EDIT, IDC_MANUFACTURER, "", 353, 198, 223, 13, kEdit},
        {DLG_STATIC, IDC_STATIC, "Model :", 279, 216, 70, 13, kLabel},
        {DLG_EDIT, IDC_MODEL_NAME, "", 353, 216, 223, 13, kEdit},
        {DLG_STATIC, IDC_STATIC, "Profile Token :", 279, 234, 70, 13, kLabel},
        {DLG_COMBOBOX, IDC_PROFILE_TOKEN, "", 353, 234, 180, 100, CBS_DROPDOWN | CBS_SORT | WS_TABSTOP},
        {DLG_BUTTON, IDC_GET_STREAM_URL, "Get", 538, 233, 38, 15, kPush},
        {DLG_STATIC, IDC_STATIC, "Camera URL :", 279, 252, 70, 13, kLabel},
        {DLG_EDIT, IDC_CAMERA_URL, "", 353, 252, 223, 13, kEdit},
        {DLG_BUTTON, IDOK, "Save", 437, 320, 70, 18, BS_DEFPUSHBUTTON | WS_TABSTOP},
        {DLG_BUTTON, IDCANCEL, "Cancel", 513, 320, 70, 18, kPush},
    }};

} // namespace res
