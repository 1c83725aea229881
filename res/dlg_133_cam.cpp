// Dialog template 133: one cell of the main window's camera grid.
#include "platform/ui/Resource.h"

namespace {

const DialogTemplate kCam{
    133, "", 394, 226, WS_CHILD, 0, "MS Shell Dlg", 8,
    {
        {DLG_STATIC, 1044, "", 5, 6, 8, 8, SS_LEFT | NOT_VISIBLE},
    }};
const DialogTemplateRegistration kReg(kCam);

} // namespace
