// CSliderCtrl over QSlider: its paint and release hooks, range and position.
#include "platform/ui/SliderCtrl.h"

#include <QMouseEvent>
#include <QSlider>

#include "platform/ui/WndBridge.h"

using namespace platform;

namespace {

bool SliderPaint(QWidget* w)
{
    // Only the header and dwDrawStage are filled. The parent receives the struct by address.
    NMCUSTOMDRAW nm;
    nm.hdr.hwndFrom = CWnd::FromWidget(w);
    nm.hdr.idFrom = UINT_PTR(WidgetId(w));
    nm.hdr.code = NM_CUSTOMDRAW;
    nm.dwDrawStage = CDDS_PREPAINT;
    NotifyParent(w, WM_NOTIFY, WPARAM(nm.hdr.idFrom), LPARAM(&nm));
    return false;
}

bool SliderMouse(WndBridge& bridge, QMouseEvent* e, UINT message, bool* pConsumed)
{
    // Only the button release is handled here, and every other mouse message goes on unchanged.
    if (message != WM_LBUTTONUP) return false;
    // Let the slider finish its drag first, then report the released capture.
    QWidget* w = bridge.Widget();
    // SendPast hands the event to the slider first, so a parent reading GetPos on
    // NM_RELEASEDCAPTURE sees the final value. Nothing is reported when SendPast returns false.
    if (bridge.SendPast(e)) NotifyCode(w, NM_RELEASEDCAPTURE);
    *pConsumed = true;
    return true;
}

const WidgetHooks kSliderHooks{SliderPaint, SliderMouse};

} // namespace

void platform::HookSliderWidget(QWidget* w) { SetWidgetHooks(w, &kSliderHooks); }

static QSlider* Slider(const CWnd* w) { return qobject_cast<QSlider*>(w->GetWidget()); }

// bRedraw only forces a repaint, because the range itself takes effect either way.
void CSliderCtrl::SetRange(int nMin, int nMax, BOOL bRedraw)
{
    if (QSlider* s = Slider(this)) {
        s->setRange(nMin, nMax);
        if (bRedraw) s->update();
    }
}

// Gives 0 when the control has no QSlider.
int CSliderCtrl::GetPos() const { return Slider(this) ? Slider(this)->value() : 0; }
void CSliderCtrl::SetPos(int nPos) { if (QSlider* s = Slider(this)) s->setValue(nPos); }
