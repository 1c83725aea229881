// Ids of the program's shared resources.
#pragma once

constexpr unsigned IDD_ABOUTBOX = 100;
constexpr unsigned IDS_ABOUTBOX = 101;
constexpr unsigned IDR_MAINFRAME = 128;   // the program's icon
constexpr unsigned IDB_PLACEHOLDER = 137; // the monitor's placeholder, 400 x 308
constexpr unsigned IDB_ABOUT = 139;       // the about box picture, 900 x 525
constexpr unsigned IDR_LIST_MENU = 140;   // the camera list's pop-up menu
constexpr unsigned IDB_LOGO = 141;        // the logo of the main window, 94 x 55
constexpr unsigned IDR_TRAY_MENU = 146;   // the tray menu; also the tray icon's id
constexpr unsigned IDR_ACCELERATOR = 148;
constexpr unsigned IDM_ABOUTBOX = 0x0010;

// Menu and accelerator commands
constexpr unsigned ID_EDIT_CAMERA = 32771;
constexpr unsigned ID_DELETE_CAMERA = 32772;
constexpr unsigned ID_START_CAMERA = 32773;
constexpr unsigned ID_STOP_CAMERA = 32774;
constexpr unsigned ID_TRAY_SHOW = 32775;
constexpr unsigned ID_TRAY_EXIT = 32776;
constexpr unsigned ID_TOGGLE_SEARCH = 32778;
constexpr unsigned ID_TOGGLE_ADDRESS = 32779;
constexpr unsigned ID_FTP_SETTINGS = 32784;
constexpr unsigned ID_MODEL_MANAGEMENT = 32785;
constexpr unsigned ID_TOGGLE_PORT = 32787;
constexpr unsigned ID_TOGGLE_EXTRA = 32789;
