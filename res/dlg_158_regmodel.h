// Dialog template 158: the model editor.
#pragma once

constexpr unsigned IDD_REG_MODEL = 158;
constexpr int IDC_REG_MODEL_URL = 1023;
constexpr int IDC_REG_MODEL_NAME = 1083;
