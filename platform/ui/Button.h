// CButton: a push button, check box or radio button over QAbstractButton.
#pragma once

#include "platform/ui/Wnd.h"

class CButton : public CWnd {};
