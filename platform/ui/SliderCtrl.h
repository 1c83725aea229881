// CSliderCtrl: a horizontal trackbar over QSlider.
#pragma once

#include "platform/ui/Wnd.h"

namespace platform {
// Gives a slider's QSlider the control's own paint and mouse handling; the template
// builder calls it for each one it makes.
void HookSliderWidget(QWidget* w);
} // namespace platform

// It tells its parent NM_CUSTOMDRAW (stage CDDS_PREPAINT) each time it paints, and
// NM_RELEASEDCAPTURE when the mouse button comes up on it.
class CSliderCtrl : public CWnd {
public:
    void SetRange(int nMin, int nMax, BOOL bRedraw = FALSE);
    int GetPos() const;
    void SetPos(int nPos);
};
