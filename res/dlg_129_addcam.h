// Dialog template 129: the camera dialog.
#pragma once

// Ids for kAddCam. 1033 and 1034 name the login fields here, as they name the name and password
// fields of dialogs 132, 135 and 154.
constexpr unsigned IDD_ADD_CAM = 129;
// 1006 is also IDC_BTN_SECURITY in the main window; no clash arises because an id only has to be
// distinct within its own dialog.
constexpr int IDC_SEARCH_CAMERA = 1006;
constexpr int IDC_TEST_CAMERA = 1007;
constexpr int IDC_FPS = 1008;
constexpr int IDC_IMAGES_PER_SEC = 1009;
constexpr int IDC_IMAGE_FOLDER = 1010;
constexpr int IDC_BROWSE_FOLDER = 1011;
constexpr int IDC_SAVE_ON_MOTION = 1012;
constexpr int IDC_SAVE_ALWAYS = 1013;
constexpr int IDC_CAMERA_NO = 1016;
constexpr int IDC_DELETE_DAYS = 1017;
constexpr int IDC_LOGIN_ID = 1033;
constexpr int IDC_LOGIN_PASSWORD = 1034;
constexpr int IDC_HOST = 1036;
constexpr int IDC_MODEL = 1039;
constexpr int IDC_PREVIEW = 1055;
constexpr int IDC_RESOLUTION = 1068;
constexpr int IDC_HOST_LABEL = 1069;
constexpr int IDC_PORT_LABEL = 1070;
constexpr int IDC_CAMERA_NAME = 1071;
// The trackbar. IDC_SENSITIVITY_VALUE is the centred text beneath it.
constexpr int IDC_SENSITIVITY = 1072;
constexpr int IDC_CHANNEL_LABEL = 1073;
constexpr int IDC_STREAM_LABEL = 1074;
constexpr int IDC_CUSTOM_LABEL = 1075;
constexpr int IDC_PORT = 1076;
constexpr int IDC_CHANNEL = 1077;
constexpr int IDC_STREAM = 1078;
constexpr int IDC_CUSTOM = 1079;
constexpr int IDC_SENSITIVITY_VALUE = 1085;
