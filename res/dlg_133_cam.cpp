// Dialog template 133: one cell of the main window's camera grid.
#include "res/dlg_133_cam.h"

#include "platform/ui/Resource.h"
#include "res/Templates.h"

namespace res {

const DialogTemplate kCam{
    IDD_DLG_CAM, "", 394, 226, WS_CHILD, 0, "MS Shell Dlg", 8,
    {
        {DLG_STATIC, IDC_CAM_TITLE, "", 5, 6, 8, 8, SS_LEFT | NOT_VISIBLE},
    }};

} // namespace res
