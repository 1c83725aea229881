// Dialog template 154: the FTP settings dialog.
#pragma once

// IDC_FTP_TEST is 3, next to IDOK (1) and IDCANCEL (2) rather than in the 1000s.
constexpr unsigned IDD_FTP_INFO = 154;
constexpr int IDC_FTP_TEST = 3;
constexpr int IDC_FTP_USER = 1033;
constexpr int IDC_FTP_PASSWORD = 1034;
constexpr int IDC_FTP_FOLDER = 1035;
constexpr int IDC_FTP_SERVER = 1036;
constexpr int IDC_FTP_PORT = 1076;
constexpr int IDC_FTP_TRANSFER = 1084;
