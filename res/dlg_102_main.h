// Dialog template 102: the main window.
#pragma once

// The template id that kMain carries as its first field.
constexpr unsigned IDD_QUELMARK_DIALOG = 102;
// Control ids only need to differ among the controls of one dialog, so 1033, 1034 and 1070 recur
// in the other dialog headers.
constexpr int IDC_BTN_ADD_CAMERA = 1000;
constexpr int IDC_BTN_DELETE_CAMERA = 1001;
constexpr int IDC_BTN_EDIT_CAMERA = 1002;
constexpr int IDC_BTN_SETTINGS = 1003;
constexpr int IDC_BTN_START_ALL = 1004;
constexpr int IDC_BTN_STOP_ALL = 1005;
constexpr int IDC_BTN_SECURITY = 1006;
constexpr int IDC_MARK_BOTTOMLEFT = 1033;
constexpr int IDC_GRP_LIVE = 1034;
constexpr int IDC_LST_CAMERA = 1045;
constexpr int IDC_LINK_SITE = 1058;
constexpr int IDC_LINK_VERSION = 1059;
constexpr int IDC_MARK_TOPRIGHT = 1060;
constexpr int IDC_PIC_LOGO = 1061;
constexpr int IDC_TXT_NOTICE = 1062;
constexpr int IDC_TXT_CLOCK = 1070;
