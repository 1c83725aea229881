// Dialog template 133: one cell of the main window's camera grid.
#pragma once

constexpr unsigned IDD_DLG_CAM = 133;
constexpr int IDC_CAM_TITLE = 1044;
