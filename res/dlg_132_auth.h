// Dialog template 132: the administrator login.
#pragma once

constexpr unsigned IDD_DLG_AUTH = 132;
constexpr int IDC_AUTH_NAME = 1033;
constexpr int IDC_AUTH_PASSWORD = 1034;
constexpr int IDC_AUTH_TITLE = 1044;
