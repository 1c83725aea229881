// CEdit: an edit field over QLineEdit.
#pragma once

#include "platform/ui/Wnd.h"

class CEdit : public CWnd {
public:
    void SetLimitText(UINT nMax);
};
