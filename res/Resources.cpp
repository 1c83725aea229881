// Menus 140 and 146, accelerator table 148 and the string table; and the one call that
// registers them, the dialog templates and the pictures.
#include "res/Resources.h"

#include <QtCore/qglobal.h>

#include "platform/ui/Menu.h"
#include "platform/ui/Resource.h"
#include "res/Templates.h"
#include "res/resource.h"

namespace {

void RegisterMenus()
{
    platform::RegisterMenu(IDR_LIST_MENU, {
        {MF_POPUP, 0, "Camera", {
            {MF_STRING, ID_DELETE_CAMERA, "Delete Camera", {}},
            {MF_STRING, ID_EDIT_CAMERA, "Edit Camera ...", {}},
            {MF_SEPARATOR, 0, "", {}},
            {MF_STRING, ID_START_CAMERA, "Start Camera", {}},
            {MF_STRING, ID_STOP_CAMERA, "Stop Camera", {}},
        }},
    });
    platform::RegisterMenu(IDR_TRAY_MENU, {
        {MF_POPUP, 0, "Tray", {
            {MF_STRING, ID_TRAY_SHOW, "Show Window", {}},
            {MF_SEPARATOR, 0, "", {}},
            {MF_STRING, ID_TRAY_EXIT, "Exit ", {}},
        }},
    });
}

void RegisterAccelerators()
{
    constexpr BYTE kCtrlAlt = FVIRTKEY | FNOINVERT | FCONTROL | FALT;
    platform::RegisterAccelerators(IDR_ACCELERATOR, {
        {kCtrlAlt, 'S', ID_TOGGLE_SEARCH},
        {kCtrlAlt, 'F', ID_FTP_SETTINGS},
        {kCtrlAlt | FSHIFT, 'M', ID_MODEL_MANAGEMENT},
        {kCtrlAlt, 'P', ID_TOGGLE_PORT},
        {kCtrlAlt, 'U', ID_TOGGLE_ADDRESS},
        {kCtrlAlt, 'M', ID_TOGGLE_EXTRA},
    });
}

} // namespace

// The pictures' resource file is compiled into this static library: its data is
// registered by name, from outside any namespace.
static void RegisterPictures() { Q_INIT_RESOURCE(norvanta); }

void RegisterResources()
{
    static bool registered = false;
    if (registered) return;
    registered = true;
    RegisterPictures();
    for (const DialogTemplate* t : {&res::kAbout, &res::kMain, &res::kAddCam, &res::kSetting, &res::kAuth,
                                    &res::kCam, &res::kFindOnvif, &res::kRegUser, &res::kFtpInfo,
                                    &res::kModelMgr, &res::kRegModel})
        platform::RegisterDialogTemplate(*t);
    RegisterMenus();
    RegisterAccelerators();
    platform::RegisterStrings({
        {IDS_ABOUTBOX, "&About Norvanta"},
    });
}
