// Dialog template 129: the camera dialog, a column of fields on the left and the
// preview frame on the right.
#include "res/dlg_129_addcam.h"

#include "platform/ui/Resource.h"
#include "res/Templates.h"

namespace {

// Labels are right-aligned and centred vertically so their text meets the field beside it. Each
// label spans x 8 to 120, and its field starts five units later at x 125.
constexpr DWORD kLabel = SS_RIGHT | SS_CENTERIMAGE;
// Single-line fields that scroll sideways once the text outgrows them, and that take Tab focus.
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_TABSTOP;
// ES_NUMBER limits typing to digits, so Port, Channel, Stream, Custom, FPS, images per second and
// the day count accept no letters or minus sign from the keyboard.
constexpr DWORD kNumber = ES_AUTOHSCROLL | ES_NUMBER | WS_TABSTOP;
// Drop-down lists whose value must be one of their items. The combo's cy (120 or 60) is the height
// of the opened list, not of the closed box.
constexpr DWORD kList = CBS_DROPDOWNLIST | WS_TABSTOP;

} // namespace

namespace res {

// Port, Channel, Stream and Custom start hidden together with their labels, and Search camera
// starts hidden and disabled; they appear only when code shows them. The field rows run 18 units
// apart from y 47 (47, 65, 83 … 191), so a hidden row leaves its gap in the column. The two radio
// buttons form one group: WS_GROUP on the first opens it and WS_GROUP on Save closes it. The
// trackbar's ends are labelled 1 and 100 and its value text starts as 50, but the trackbar's own
// range is not set here. The preview frame spans x 322 to 958.
const DialogTemplate kAddCam{
    IDD_ADD_CAM, "Add Camera", 965, 478, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, "MS Shell Dlg", 8,
    {
        // kind, id, text, x, y, cx, cy, style
        {DLG_STATIC, IDC_STATIC, "Camera Name:", 8, 10, 112, 13, kLabel},
        {DLG_EDIT, IDC_CAMERA_NAME, "", 125, 10, 185, 13, kEdit},
        {DLG_BUTTON, IDC_SEARCH_CAMERA, "Search camera", 125, 28, 185, 14, BS_PUSHBUTTON | WS_TABSTOP | NOT_VISIBLE | WS_DISABLED},
        {DLG_STATIC, IDC_STATIC, "Camera No:", 8, 47, 112, 13, kLabel},
        {DLG_COMBOBOX, IDC_CAMERA_NO, "", 125, 47, 185, 120, kList},
        {DLG_STATIC, IDC_STATIC, "Model :", 8, 65, 112, 13, kLabel},
        {DLG_COMBOBOX, IDC_MODEL, "", 125, 65, 185, 120, kList},
        {DLG_STATIC, IDC_PORT_LABEL, "Port:", 8, 83, 112, 13, kLabel | NOT_VISIBLE},
        {DLG_EDIT, IDC_PORT, "", 125, 83, 185, 13, kNumber | NOT_VISIBLE},
        {DLG_STATIC, IDC_CHANNEL_LABEL, "Channel:", 8, 101, 112, 13, kLabel | NOT_VISIBLE},
        {DLG_EDIT, IDC_CHANNEL, "", 125, 101, 185, 13, kNumber | NOT_VISIBLE},
        {DLG_STATIC, IDC_STREAM_LABEL, "Stream:", 8, 119, 112, 13, kLabel | NOT_VISIBLE},
        {DLG_EDIT, IDC_STREAM, "", 125, 119, 185, 13, kNumber | NOT_VISIBLE},
        {DLG_STATIC, IDC_CUSTOM_LABEL, "Custom:", 8, 137, 112, 13, kLabel | NOT_VISIBLE},
        {DLG_EDIT, IDC_CUSTOM, "", 125, 137, 185, 13, kNumber | NOT_VISIBLE},
        {DLG_STATIC, IDC_HOST_LABEL, "IP or Host name:", 8, 155, 112, 13, kLabel},
        {DLG_EDIT, IDC_HOST, "", 125, 155, 185, 13, kEdit},
        {DLG_STATIC, IDC_STATIC, "Login ID:", 8, 173, 112, 13, kLabel},
        {DLG_EDIT, IDC_LOGIN_ID, "", 125, 173, 185, 13, kEdit},
        {DLG_STATIC, IDC_STATIC, "Password:", 8, 191, 112, 13, kLabel},
        {DLG_EDIT, IDC_LOGIN_PASSWORD, "", 125, 191, 185, 13, kEdit | ES_PASSWORD},
        {DLG_BUTTON, IDC_TEST_CAMERA, "Test camera", 125, 209, 185, 16, BS_PUSHBUTTON | WS_TABSTOP},
        {DLG_STATIC, IDC_STATIC, "FPS:", 8, 233, 112, 13, kLabel},
        {DLG_EDIT, IDC_FPS, "", 125, 233, 60, 13, kNumber},
        {DLG_STATIC, IDC_STATIC, "Motion sensitivity:", 8, 252, 112, 13, kLabel},
        {DLG_TRACKBAR, IDC_SENSITIVITY, "", 125, 250, 185, 18, TBS_AUTOTICKS | WS_TABSTOP},
        {DLG_STATIC, IDC_STATIC, "1", 127, 269, 20, 9, SS_LEFT},
        {DLG_STATIC, IDC_SENSITIVITY_VALUE, "50", 150, 269, 135, 9, SS_CENTER},
        {DLG_STATIC, IDC_STATIC, "100", 288, 269, 20, 9, SS_RIGHT},
        {DLG_STATIC, IDC_STATIC, "Number of images per second:", 8, 284, 112, 13, kLabel},
        {DLG_EDIT, IDC_IMAGES_PER_SEC, "", 125, 284, 60, 13, kNumber},
        {DLG_STATIC, IDC_STATIC, "Image resolution:", 8, 302, 112, 13, kLabel},
        {DLG_COMBOBOX, IDC_RESOLUTION, "", 125, 302, 185, 60, kList},
        {DLG_STATIC, IDC_STATIC, "Image location:", 8, 320, 112, 13, kLabel},
        {DLG_EDIT, IDC_IMAGE_FOLDER, "", 125, 320, 160, 13, kEdit},
        {DLG_BUTTON, IDC_BROWSE_FOLDER, "...", 289, 320, 21, 13, BS_PUSHBUTTON | WS_TABSTOP},
        {DLG_STATIC, IDC_STATIC, "Delete images after", 8, 338, 112, 13, kLabel},
        {DLG_EDIT, IDC_DELETE_DAYS, "", 125, 338, 40, 13, kNumber},
        {DLG_STATIC, IDC_STATIC, "days", 170, 338, 40, 13, SS_LEFT | SS_CENTERIMAGE},
        {DLG_BUTTON, IDC_SAVE_ON_MOTION, "Saves images only when motion is detected", 20, 360, 290, 12,
         BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
        {DLG_BUTTON, IDC_SAVE_ALWAYS, "Always save images", 20, 376, 290, 12, BS_AUTORADIOBUTTON},
        {DLG_BUTTON, IDOK, "Save", 125, 452, 88, 18, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP},
        {DLG_BUTTON, IDCANCEL, "Cancel", 222, 452, 88, 18, BS_PUSHBUTTON | WS_TABSTOP},
        {DLG_STATIC, IDC_STATIC, "Preview Cameara :", 322, 10, 200, 10, SS_LEFT},
        {DLG_STATIC, IDC_PREVIEW, "", 322, 25, 636, 440, SS_ETCHEDFRAME},
    }};

} // namespace res
