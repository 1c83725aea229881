// Dialog template 130: the settings dialog.
#pragma once

// Ids for kSetting. 1039 also names IDC_MODEL in dialog 129; ids need only be distinct within one
// dialog.
constexpr unsigned IDD_SETTING = 130;
constexpr int IDC_SETTING_AUTH_APP_YES = 1014;
constexpr int IDC_SETTING_AUTH_APP_NO = 1015;
constexpr int IDC_SETTING_AUTO_START = 1037;
constexpr int IDC_SETTING_AUTO_TRAY = 1038;
constexpr int IDC_SETTING_AUTH_CAM_YES = 1039;
constexpr int IDC_SETTING_AUTH_CAM_NO = 1040;
constexpr int IDC_SETTING_AUTO_CAMERA = 1041;
