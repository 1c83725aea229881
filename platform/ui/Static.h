// CStatic: a static text, picture or group box over QLabel or QGroupBox.
#pragma once

#include "platform/ui/Wnd.h"

namespace platform {
// Gives a static's QLabel the control's own mouse handling; the template builder calls
// it for each one it makes.
void HookStaticWidget(QWidget* w);
} // namespace platform

// With SS_NOTIFY a static tells its parent STN_CLICKED when the left button goes down
// and comes up on it.
class CStatic : public CWnd {
public:
    // Shows a bitmap (SS_BITMAP) or icon (SS_ICON) scaled to the control.
    void SetIcon(HICON hIcon);
};
