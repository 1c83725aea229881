// Dialog template 156: the model table with its three commands. It has no OK or
// Cancel button: the close box, Escape and Enter end it.
#include "res/dlg_156_modelmgr.h"

#include "platform/ui/Resource.h"
#include "res/Templates.h"

namespace res {

const DialogTemplate kModelMgr{
    IDD_MODEL_MGR, "Model & RTSP Management", 629, 336,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, "MS Shell Dlg", 8,
    {
        // kind, id, text, x, y, cx, cy, style
        {DLG_STATIC, IDC_STATIC, "Model(s)", 10, 12, 120, 10, SS_LEFT},
        {DLG_BUTTON, IDC_MODEL_ADD, "Add...", 441, 7, 56, 16, BS_PUSHBUTTON | WS_TABSTOP},
        {DLG_BUTTON, IDC_MODEL_MODIFY, "Modify...", 502, 7, 56, 16, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED},
        {DLG_BUTTON, IDC_MODEL_DELETE, "Delete", 563, 7, 56, 16, BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED},
        {DLG_LISTVIEW, IDC_MODEL_LIST, "", 10, 28, 609, 298, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP},
    }};

} // namespace res
