// CStatic over QLabel: its click hook and its icon.
#include "platform/ui/Static.h"

#include <QLabel>
#include <QMouseEvent>

#include "platform/ui/QtInterop.h"
#include "platform/ui/WndBridge.h"

using namespace platform;

namespace {

// Without SS_NOTIFY, or without a CWnd, the event keeps its default handling.
bool StaticMouse(WndBridge& bridge, QMouseEvent* e, UINT message, bool* pConsumed)
{
    QWidget* w = bridge.Widget();
    CWnd* wnd = CWnd::FromWidget(w);
    if (!wnd || !(wnd->GetStyle() & SS_NOTIFY)) return false;
    if (message == WM_LBUTTONDOWN) {
        *pConsumed = true; // keep the release for the click
        return true;
    }
    if (message == WM_LBUTTONUP) {
        // A click is reported only when the button comes up inside the control, so dragging off
        // and releasing sends nothing.
        if (w->rect().contains(e->position().toPoint())) NotifyCommand(w, STN_CLICKED);
        *pConsumed = true;
        return true;
    }
    return false;
}

const WidgetHooks kStaticHooks{nullptr, StaticMouse};

} // namespace

void platform::HookStaticWidget(QWidget* w) { SetWidgetHooks(w, &kStaticHooks); }

void CStatic::SetIcon(HICON hIcon)
{
    // A null handle gives a null icon and so an empty pixmap.
    if (auto* l = qobject_cast<QLabel*>(GetWidget())) l->setPixmap(IconOf(hIcon).pixmap(32, 32));
}
