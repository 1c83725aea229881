// Dialog template 100: the about box, one picture filling a caption-less box.
#include "platform/ui/Resource.h"
#include "res/Templates.h"
#include "res/resource.h"

namespace res {

const DialogTemplate kAbout{
    IDD_ABOUTBOX, "", 597, 322, WS_POPUP | WS_BORDER | WS_SYSMENU, 0, "MS Shell Dlg", 8,
    {
        {DLG_STATIC, IDC_STATIC, "", 0, 0, 600, 323, SS_BITMAP, IDB_ABOUT},
    }};

} // namespace res
