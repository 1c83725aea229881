// Dialog template 135: the ONVIF search dialog.
#pragma once

// Ids for kFindOnvif. 1033 and 1034 again name the user and password fields, as in dialogs 129,
// 132 and 154. 1023 also names IDC_REG_MODEL_URL.
constexpr unsigned IDD_FIND_ONVIF = 135;
constexpr int IDC_CAMERA_URL = 1023;
constexpr int IDC_USER_ID = 1033;
constexpr int IDC_USER_PASSWORD = 1034;
constexpr int IDC_MANUFACTURER = 1035;
constexpr int IDC_MODEL_NAME = 1036;
constexpr int IDC_DEVICE_LIST = 1051;
constexpr int IDC_SEARCH_DEVICES = 1052;
constexpr int IDC_SELECT_DEVICE = 1053;
constexpr int IDC_SERVICE_ADDRESS = 1054;
constexpr int IDC_GET_DEVICE_INFO = 1055;
constexpr int IDC_PROFILE_TOKEN = 1056;
constexpr int IDC_SCOPES = 1057;
constexpr int IDC_GET_STREAM_URL = 1058;
