// Dialog template 136: the security setting dialog.
#pragma once

constexpr unsigned IDD_REG_USER = 136;
constexpr int IDC_REG_USER_NAME = 1064;
constexpr int IDC_REG_USER_PASSWORD = 1065;
constexpr int IDC_REG_USER_CONFIRM = 1066;
