// Dialog template 156: the model management dialog.
#pragma once

constexpr unsigned IDD_MODEL_MGR = 156;
constexpr int IDC_MODEL_LIST = 1078;
constexpr int IDC_MODEL_ADD = 1082;
constexpr int IDC_MODEL_MODIFY = 1083;
constexpr int IDC_MODEL_DELETE = 1084;
