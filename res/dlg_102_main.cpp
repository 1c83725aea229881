// Dialog template 102: the main window.
#include "platform/ui/Resource.h"
#include "res/resource.h"

namespace {

constexpr DWORD kMainStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME
                             | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

const DialogTemplate kMain{
    102, "Norvanta", 733, 410, kMainStyle, WS_EX_APPWINDOW, "MS Shell Dlg", 8,
    {
        {DLG_BUTTON, 1004, "Start All Cameras", 10, 9, 101, 19, BS_PUSHBUTTON | WS_TABSTOP},
        {DLG_BUTTON, 1005, "Stop All Cameras", 115, 9, 101, 19, BS_PUSHBUTTON | WS_TABSTOP},
        {DLG_BUTTON, 1000, "Add Camera", 238, 9, 75, 19, BS_PUSHBUTTON | WS_TABSTOP},
        {DLG_BUTTON, 1001, "Delete Camera", 317, 9, 75, 19, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED},
        {DLG_BUTTON, 1002, "Edit Camera", 396, 9, 75, 19, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED},
        {DLG_BUTTON, 1003, "Settings", 475, 9, 75, 19, BS_PUSHBUTTON | WS_TABSTOP},
        {DLG_BUTTON, 1006, "Security", 553, 9, 75, 19, BS_PUSHBUTTON | WS_TABSTOP},
        {DLG_STATIC, 1059, "Norvanta v1.29", 588, 10, 66, 8, SS_RIGHT},
        {DLG_STATIC, 1058, "norvanta.example", 553, 23, 101, 8, SS_RIGHT},
        {DLG_STATIC, 1061, "", 661, 1, 63, 34, SS_BITMAP | SS_NOTIFY, IDB_LOGO},
        {DLG_STATIC, 1060, "", 719, 4, 8, 8, SS_LEFT | NOT_VISIBLE},
        {DLG_LISTVIEW, 1045, "", 5, 33, 230, 361,
         LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP},
        {DLG_BUTTON, 1034, "Live Camera(s)", 238, 32, 487, 363, BS_GROUPBOX},
        {DLG_STATIC, 1062, "Norvanta watches up to nine network cameras and keeps snapshots of what moves.",
         7, 398, 716, 10, SS_CENTER},
        {DLG_STATIC, 1070, "DD/MM/YYYY HH:MM:SS ", 586, 398, 138, 10, SS_RIGHT},
        {DLG_STATIC, 1033, "", 0, 402, 8, 8, SS_LEFT | NOT_VISIBLE},
    }};
const DialogTemplateRegistration kReg(kMain);

} // namespace
