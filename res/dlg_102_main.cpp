// Dialog template 102: the main window.
#include "res/dlg_102_main.h"

#include "platform/ui/Resource.h"
#include "res/Templates.h"
#include "res/resource.h"

namespace {

// The main window's frame: a caption, a resizable border, and minimize and maximize boxes.
// WS_VISIBLE shows it as soon as it is made, and the WS_EX_APPWINDOW given in kMain gives it a
// taskbar button.
constexpr DWORD kMainStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME
                             | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

} // namespace

namespace res {

// The toolbar row sits at y 9. Delete Camera and Edit Camera start disabled, so they stay greyed
// until code enables them. The camera list spans x 5 to 235, and the Live Camera(s) group starts
// three units to its right at x 238. The notice and the clock share the bottom line at y 398. The
// two NOT_VISIBLE statics in the top-right and bottom-left corners hold no text and take no input.
const DialogTemplate kMain{
    IDD_QUELMARK_DIALOG, "Norvanta", 733, 410, kMainStyle, WS_EX_APPWINDOW, "MS Shell Dlg", 8,
    {
        {DLG_BUTTON, IDC_BTN_START_ALL, "Start All Cameras", 10, 9, 101, 19, BS_PUSHBUTTON | WS_TABSTOP},
        {DLG_BUTTON, IDC_BTN_STOP_ALL, "Stop All Cameras", 115, 9, 101, 19, BS_PUSHBUTTON | WS_TABSTOP},
        {DLG_BUTTON, IDC_BTN_ADD_CAMERA, "Add Camera", 238, 9, 75, 19, BS_PUSHBUTTON | WS_TABSTOP},
        {DLG_BUTTON, IDC_BTN_DELETE_CAMERA, "Delete Camera", 317, 9, 75, 19, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED},
        {DLG_BUTTON, IDC_BTN_EDIT_CAMERA, "Edit Camera", 396, 9, 75, 19, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED},
        {DLG_BUTTON, IDC_BTN_SETTINGS, "Settings", 475, 9, 75, 19, BS_PUSHBUTTON | WS_TABSTOP},
        {DLG_BUTTON, IDC_BTN_SECURITY, "Security", 553, 9, 75, 19, BS_PUSHBUTTON | WS_TABSTOP},
        {DLG_STATIC, IDC_LINK_VERSION, "Norvanta v1.29", 588, 10, 66, 8, SS_RIGHT},
        {DLG_STATIC, IDC_LINK_SITE, "norvanta.example", 553, 23, 101, 8, SS_RIGHT},
        {DLG_STATIC, IDC_PIC_LOGO, "", 661, 1, 63, 34, SS_BITMAP | SS_NOTIFY, IDB_LOGO},
        {DLG_STATIC, IDC_MARK_TOPRIGHT, "", 719, 4, 8, 8, SS_LEFT | NOT_VISIBLE},
        {DLG_LISTVIEW, IDC_LST_CAMERA, "", 5, 33, 230, 361,
         LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP},
        {DLG_BUTTON, IDC_GRP_LIVE, "Live Camera(s)", 238, 32, 487, 363, BS_GROUPBOX},
        {DLG_STATIC, IDC_TXT_NOTICE, "Norvanta watches up to nine network cameras and keeps snapshots of what moves.",
         7, 398, 716, 10, SS_CENTER},
        {DLG_STATIC, IDC_TXT_CLOCK, "DD/MM/YYYY HH:MM:SS ", 586, 398, 138, 10, SS_RIGHT},
        {DLG_STATIC, IDC_MARK_BOTTOMLEFT, "", 0, 402, 8, 8, SS_LEFT | NOT_VISIBLE},
    }};

} // namespace res
