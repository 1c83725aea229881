// Dialog template 158: a model name and its RTSP address template, with help texts.
#include "res/dlg_158_regmodel.h"

#include "platform/ui/Resource.h"
#include "res/Templates.h"

namespace {

// Single-line edit that scrolls sideways and takes Tab focus.
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_TABSTOP;

} // namespace

namespace res {

// Every help line is a plain static: the examples and the keyword list are text only and bind to
// no field. The two example lines are 20 units tall, room for two lines of the 8-point font, so
// their long text wraps. The name and URL fields run 295 units wide from x 14, and Save is the
// default button on Enter.
const DialogTemplate kRegModel{
    IDD_REG_MODEL, "Add Model & RTSP URL", 323, 228,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, "MS Shell Dlg", 8,
    {
        // kind, id, text, x, y, cx, cy, style
        {DLG_STATIC, IDC_STATIC, "Camera Model Name", 14, 12, 295, 10, SS_LEFT},
        {DLG_EDIT, IDC_REG_MODEL_NAME, "", 14, 24, 295, 14, kEdit},
        {DLG_STATIC, IDC_STATIC, "RTSP URL", 14, 48, 295, 10, SS_LEFT},
        {DLG_EDIT, IDC_REG_MODEL_URL, "", 14, 60, 295, 14, kEdit},
        {DLG_STATIC, IDC_STATIC, "Example:", 14, 88, 295, 10, SS_LEFT},
        {DLG_STATIC, IDC_STATIC,
         "If it's not required authenticate, please type like this rtsp://{%ip}:{%port}/video0.sdp", 24, 101,
         285, 20, SS_LEFT},
        {DLG_STATIC, IDC_STATIC,
         "If it's required authenticate, please type like this "
         "rtsp://{%name}:{%password}@{%ip}:{%port}/video0.sdp",
         24, 124, 285, 20, SS_LEFT},
        {DLG_STATIC, IDC_STATIC, "Keyword:", 14, 152, 295, 10, SS_LEFT},
        {DLG_STATIC, IDC_STATIC, "{%name}, {%password}, {%port} , {%ch}, {%st}, {%cust}", 24, 165, 285, 10,
         SS_LEFT},
        {DLG_STATIC, IDC_STATIC, "", 10, 188, 303, 1, SS_ETCHEDHORZ},
        {DLG_BUTTON, IDOK, "Save", 179, 200, 62, 16, BS_DEFPUSHBUTTON | WS_TABSTOP},
        {DLG_BUTTON, IDCANCEL, "Cancel", 249, 200, 62, 16, BS_PUSHBUTTON | WS_TABSTOP},
    }};

} // namespace res
