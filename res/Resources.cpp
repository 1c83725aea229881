// Menus 140 and 146, accelerator table 148 and the string table.
#include "platform/ui/Menu.h"
#include "platform/ui/Resource.h"
#include "res/resource.h"

namespace {

const MenuRegistration kListMenu(IDR_LIST_MENU, {
    {MF_POPUP, 0, "Camera", {
        {MF_STRING, ID_DELETE_CAMERA, "Delete Camera", {}},
        {MF_STRING, ID_EDIT_CAMERA, "Edit Camera ...", {}},
        {MF_SEPARATOR, 0, "", {}},
        {MF_STRING, ID_START_CAMERA, "Start Camera", {}},
        {MF_STRING, ID_STOP_CAMERA, "Stop Camera", {}},
    }},
});

const MenuRegistration kTrayMenu(IDR_TRAY_MENU, {
    {MF_POPUP, 0, "Tray", {
        {MF_STRING, ID_TRAY_SHOW, "Show Window", {}},
        {MF_SEPARATOR, 0, "", {}},
        {MF_STRING, ID_TRAY_EXIT, "Exit ", {}},
    }},
});

constexpr BYTE kCtrlAlt = FVIRTKEY | FNOINVERT | FCONTROL | FALT;
const AccelRegistration kAccel(IDR_ACCELERATOR, {
    {kCtrlAlt, 'S', ID_TOGGLE_SEARCH},
    {kCtrlAlt, 'F', ID_FTP_SETTINGS},
    {kCtrlAlt | FSHIFT, 'M', ID_MODEL_MANAGEMENT},
    {kCtrlAlt, 'P', ID_TOGGLE_PORT},
    {kCtrlAlt, 'U', ID_TOGGLE_ADDRESS},
    {kCtrlAlt, 'M', ID_TOGGLE_EXTRA},
});

const StringRegistration kStrings({
    {IDS_ABOUTBOX, "&About Norvanta"},
});

} // namespace
