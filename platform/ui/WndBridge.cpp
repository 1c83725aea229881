// Window messages over Qt's event queue: the bridge's event filter, posted messages,
// timers and the WindowProc dispatch.
#include <functional>

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
#include <QTimerEvent>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include "platform/ui/Dialog.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/WndBridge.h"

namespace platform {

// Depth of nested Dispatch calls; DestroyWindow defers deleting the widget while it is above 0.
int g_dispatchDepth = 0;
namespace {
// Carries nothing: each event only wakes the bridge, which takes the next item from the shared
// queue.
constexpr QEvent::Type kPostedEvent = QEvent::Type(QEvent::User + 101);
// Written by SetKeyModifiers and read by GetKeyState, both on the user-interface thread.
Qt::KeyboardModifiers g_keyMods;
} // namespace

void SetKeyModifiers(Qt::KeyboardModifiers mods) { g_keyMods = mods; }

LRESULT NotifyParent(QWidget* pControl, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The control's own object is asked first through OnChildNotify; TRUE ends the notification
    // with its result, otherwise the nearest ancestor that has a window object gets the message,
    // and the answer is 0 when there is none.
    if (!pControl) return 0;
    LRESULT result = 0;
    if (CWnd* self = CWnd::FromWidget(pControl))
        if (self->OnChildNotify(message, wParam, lParam, &result)) return result;
    CWnd* parent = OwningWnd(pControl->parentWidget());
    return parent ? parent->SendMessage(message, wParam, lParam) : 0;
}

LRESULT NotifyCommand(QWidget* pControl, WORD code)
{
    // Id in the low half and code in the high half: control 1001 giving EN_CHANGE sends
    // 0x030003E9; lParam is the control's window object, null if it has none.
    return NotifyParent(pControl, WM_COMMAND, MAKEWPARAM(UINT(WidgetId(pControl)), code),
                        LPARAM(CWnd::FromWidget(pControl)));
}

LRESULT NotifyCode(QWidget* pControl, UINT code, int iItem)
{
    // The record lives on this stack frame, so a handler may read it only while the message is
    // being sent; fields not set keep their defaults.
    NMLISTVIEW nm;
    nm.hdr.hwndFrom = CWnd::FromWidget(pControl);
    nm.hdr.idFrom = UINT_PTR(WidgetId(pControl));
    nm.hdr.code = code;
    nm.iItem = iItem;
    return NotifyParent(pControl, WM_NOTIFY, WPARAM(nm.hdr.idFrom), LPARAM(&nm));
}

WndBridge::WndBridge(CWnd* pWnd, QWidget* pWidget, std::shared_ptr<PostQueue> queue)
    : QObject(pWidget), m_pWnd(pWnd), m_pWidget(pWidget), m_queue(std::move(queue))
{
    pWidget->installEventFilter(this);
    // Under the lock that posters take, so no post lands between taking over the queue and
    // emptying it.
    std::lock_guard<std::mutex> lock(m_queue->lock);
    m_queue->target = this;
    m_queue->items.clear();
    m_queue->invalidatePending = false;
}

WndBridge::~WndBridge()
{
    {
        std::lock_guard<std::mutex> lock(m_queue->lock);
        // A newer bridge may already own the queue; only a target that is still this one is
        // cleared.
        if (m_queue->target == this) m_queue->target = nullptr;
    }
    // The widget is going away with us still hooked: the window object lets go of it.
    if (m_pWnd) m_pWnd->HandleDestroyed();
}

void WndBridge::Unhook()
{
    if (m_pWidget) m_pWidget->removeEventFilter(this);
    std::lock_guard<std::mutex> lock(m_queue->lock);
    if (m_queue->target == this) m_queue->target = nullptr;
    // With m_pWnd null, the event filter, posted events and timers all ignore this bridge from now
    // on.
    m_pWnd = nullptr;
}

bool WndBridge::SendPast(QEvent* event)
{
    // The event goes to the widget with the filter removed, so it doesn't loop back through
    // eventFilter; the filter is put back only if the widget survived, and the return tells the
    // caller whether it did.
    QPointer<QWidget> alive(m_pWidget);
    m_pWidget->removeEventFilter(this);
    QCoreApplication::sendEvent(m_pWidget, event);
    if (alive) m_pWidget->installEventFilter(this);
    return !alive.isNull();
}

LRESULT WndBridge::Dispatch(UINT message, WPARAM wParam, LPARAM lParam, bool* pDefault)
{
    CWnd* wnd = m_pWnd;
    // The Default flag is saved and restored, so a handler that sends a message to its own window
    // doesn't overwrite the flag of the outer dispatch; callers make sure m_pWnd is set.
    bool savedDefault = wnd->m_bDefault;
    wnd->m_bDefault = false;
    ++g_dispatchDepth;
    LRESULT r = wnd->WindowProc(message, wParam, lParam);
    --g_dispatchDepth;
    if (pDefault) *pDefault = wnd->m_bDefault;
    // The handler may have destroyed the window; the object itself still lives.
    wnd->m_bDefault = savedDefault;
    return r;
}

void SetWidgetHooks(QWidget* w, const WidgetHooks* hooks)
{
    // Only the pointer is stored, so the hooks must stay alive as long as the widget uses them.
    w->setProperty(kHooksProperty, QVariant::fromValue(quintptr(hooks)));
}

static const WidgetHooks* HooksOf(const QWidget* w)
{
    // A widget without hooks gives a null pointer, since an empty property converts to 0.
    return reinterpret_cast<const WidgetHooks*>(w->property(kHooksProperty).value<quintptr>());
}

static UINT MouseFlags(const QMouseEvent* e)
{
    // Buttons held during the event, not the one that changed.
    UINT f = 0;
    if (e->buttons() & Qt::LeftButton) f |= MK_LBUTTON;
    if (e->buttons() & Qt::RightButton) f |= MK_RBUTTON;
    if (e->modifiers() & Qt::ShiftModifier) f |= MK_SHIFT;
    if (e->modifiers() & Qt::ControlModifier) f |= MK_CONTROL;
    return f;
}

// A window that a modal dialog blocks takes no command, not even from its frame, and
// a modal dialog that belongs to a window goes wherever its owner goes: neither is left
// minimised on its own, which would show a window that takes no input or hide the one
// that does. The window manager minimised it already; it is given back at once.
bool UndoMinimise(QWidget* w, Qt::WindowStates before)
{
    // Nothing is undone while no modal window is up; a modal without an owner may still be
    // minimised on its own.
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return false;
    bool blocked = modal != w;
    bool ownedDialog = modal == w && w->windowType() == Qt::Dialog && w->parentWidget() && IsModalDialogWidget(w);
    if (!blocked && !ownedDialog) return false;
    QPointer<QWidget> window(w), top(modal);
    // Back to the state it had, so a maximised window stays maximised.
    QTimer::singleShot(0, w, [window, top, before] {
        // Only the minimised flag is taken off the old state: a window that was maximised comes
        // back maximised.
        if (window && window->isMinimized()) window->setWindowState(before & ~Qt::WindowMinimized);
        if (top && top->isVisible()) {
            if (top->isMinimized()) top->setWindowState(top->windowState() & ~Qt::WindowMinimized);
            top->raise();
            top->activateWindow();
        }
    });
    return true;
}

namespace {
// Runs a step once a window is on the screen (exposed, its place and size as the
// window manager gave them), or after half a second at the latest; once.
class WhenExposed : public QObject {
public:
    // A child of the widget, so it dies with it; the 500 ms timer is the fallback, and without a
    // native window handle it is the only trigger.
    WhenExposed(QWidget* w, std::function<void(QWidget*)> step) : QObject(w), m_widget(w), m_step(std::move(step))
    {
        if (QWindow* win = w->windowHandle()) win->installEventFilter(this);
        QTimer::singleShot(500, this, [this] { Run(); });
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        auto* win = qobject_cast<QWindow*>(o);
        // After the events that came with it, so the window is above its owner.
        if (e->type() == QEvent::Expose && win && win->isExposed()) QTimer::singleShot(0, this, [this] { Run(); });
        return false;
    }

private:
    void Run()
    {
        // Whichever trigger comes first runs the step; the second finds m_done set.
        if (m_done) return;
        m_done = true;
        if (m_widget) m_step(m_widget);
        deleteLater();
    }
    QPointer<QWidget> m_widget;
    std::function<void(QWidget*)> m_step;
    bool m_done = false;
};
} // namespace

// The main window shown again takes back the blocking windows that came while it was
// away, once it is on the screen: they are centred on it as it then is, and above it.
void WndBridge::MainWindowBack()
{
    CWnd* main = AfxGetMainWnd();
    // Only the application's main window, as a top-level window, and only while a modal window is
    // up.
    if (!main || main != m_pWnd || !m_pWidget->isWindow() || !QApplication::activeModalWidget()) return;
    new WhenExposed(m_pWidget, [](QWidget* w) { ReturnModalWindows(w); });
}

bool WndBridge::eventFilter(QObject* watched, QEvent* event)
{
    // Events of other objects, and all events after Unhook, go to Qt untouched.
    if (watched != m_pWidget || !m_pWnd) return false;
    // def stays true unless a handler skips Default(); the event is consumed only when the handler
    // did not ask for Qt's behaviour.
    bool def = true;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        // Widget coordinates, so the point is in client coordinates; MAKELPARAM keeps 16 bits of
        // each.
        QPoint p = me->position().toPoint();
        UINT msg = 0;
        if (event->type() == QEvent::MouseMove) msg = WM_MOUSEMOVE;
        else if (me->button() == Qt::LeftButton)
            msg = event->type() == QEvent::MouseButtonPress     ? WM_LBUTTONDOWN
                  : event->type() == QEvent::MouseButtonRelease ? WM_LBUTTONUP
                                                                : WM_LBUTTONDBLCLK;
        else if (me->button() == Qt::RightButton && event->type() != QEvent::MouseButtonDblClick)
            msg = event->type() == QEvent::MouseButtonPress ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        // The middle button and a right double-click get no message and go to Qt as they are.
        if (!msg) return false;
        QPointer<QWidget> alive(m_pWidget);
        Dispatch(msg, MouseFlags(me), MAKELPARAM(p.x(), p.y()), &def);
        // The handler may have deleted the widget or detached the object; then the event is
        // consumed so Qt doesn't deliver it further.
        if (!alive || !m_pWnd) return true;
        // Hooks run after the handler; a hook that returns true decides by itself whether the
        // event is consumed.
        if (const WidgetHooks* hooks = HooksOf(m_pWidget); hooks && hooks->mouse) {
            bool consumed = false;
            if (hooks->mouse(*this, me, msg, &consumed)) return consumed;
        }
        return !def;
    }
    case QEvent::Paint: {
        // A paint hook replaces WM_PAINT entirely; the window's OnPaint is not called.
        if (const WidgetHooks* hooks = HooksOf(m_pWidget); hooks && hooks->paint) return hooks->paint(m_pWidget);
        Dispatch(WM_PAINT, 0, 0, &def);
        return !def;
    }
    case QEvent::Resize: {
        auto* re = static_cast<QResizeEvent*>(event);
        UINT type = m_pWidget->isMinimized() ? SIZE_MINIMIZED
                    : m_pWidget->isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED;
        // Resize is never consumed, so Qt's own layout still runs after OnSize.
        Dispatch(WM_SIZE, type, MAKELPARAM(re->size().width(), re->size().height()), nullptr);
        // Un-maximised, the window goes back where the window manager kept it, which
        // may no longer lie inside the screen's available area (a panel came while it
        // was maximised); looked at once this size change has been handled.
        if (m_pWidget->isWindow() && type == SIZE_RESTORED && m_nLastSizeType == SIZE_MAXIMIZED) {
            QWidget* w = m_pWidget;
            QTimer::singleShot(0, w, [w] {
                // The object is looked up again when the timer fires, so nothing runs if the
                // window has lost its object by then.
                if (CWnd* self = CWnd::FromWidget(w)) self->KeepInsideScreen();
            });
        }
        m_nLastSizeType = type;
        return false;
    }
    case QEvent::Close:
        // Qt's close is refused; the window goes only if SC_CLOSE leads to DestroyWindow
        // (OnSysCommand sends WM_CLOSE, whose default is DestroyWindow).
        event->ignore();
        Dispatch(WM_SYSCOMMAND, SC_CLOSE, 0, nullptr);
        return true;
    case QEvent::WindowStateChange: {
        auto* se = static_cast<QWindowStateChangeEvent*>(event);
        // Only the step into the minimised state counts; when UndoMinimise takes it back, no
        // SC_MINIMIZE is sent.
        if (m_pWidget->isMinimized() && !(se->oldState() & Qt::WindowMinimized)) {
            if (UndoMinimise(m_pWidget, se->oldState())) return false;
            Dispatch(WM_SYSCOMMAND, SC_MINIMIZE, 0, nullptr);
        } else if (!m_pWidget->isMinimized() && (se->oldState() & Qt::WindowMinimized)) {
            // Coming back from minimised lets the main window take back the modal windows.
            MainWindowBack();
        }
        return false;
    }
    case QEvent::Show:
        MainWindowBack();
        return false;
    default:
        return false;
    }
}

void WndBridge::customEvent(QEvent* event)
{
    if (event->type() != kPostedEvent) return;
    PostedMsg m{};
    {
        std::lock_guard<std::mutex> lock(m_queue->lock);
        // The queue may have been emptied by a newer bridge; a wake-up with nothing behind it does
        // nothing.
        if (m_queue->items.empty()) return;
        m = m_queue->items.front();
        m_queue->items.pop_front();
        // Cleared under the lock, so an InvalidateFromAnyThread made after this point queues a new
        // repaint.
        if (m.invalidate) m_queue->invalidatePending = false;
    }
    // After Unhook the item is still taken off the queue but dropped.
    if (!m_pWnd) return;
    if (m.invalidate) {
        m_pWidget->update();
        return;
    }
    Dispatch(m.message, m.wParam, m.lParam, nullptr);
}

void WndBridge::timerEvent(QTimerEvent* event)
{
    if (!m_pWnd) return;
    // Timer ids are searched one by one; an event for a timer already killed matches nothing and
    // is ignored.
    for (const auto& [id, qtId] : m_pWnd->m_timers) {
        if (qtId == event->timerId()) {
            Dispatch(WM_TIMER, WPARAM(id), 0, nullptr);
            return;
        }
    }
}

} // namespace platform

using namespace platform;

// Messages

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A direct call on the caller's stack, not through Dispatch, so g_dispatchDepth is not raised.
    return WindowProc(message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Queue item and wake-up are added under the same lock, so items and wake-ups stay in the same
    // order and each wake-up takes the oldest item.
    std::lock_guard<std::mutex> lock(m_queue->lock);
    if (!m_queue->target) return FALSE;
    m_queue->items.push_back(PostedMsg{message, wParam, lParam, false});
    // One wake-up per message keeps the order of posts across windows too.
    QCoreApplication::postEvent(m_queue->target, new QEvent(kPostedEvent));
    return TRUE;
}

void CWnd::InvalidateFromAnyThread()
{
    std::lock_guard<std::mutex> lock(m_queue->lock);
    // While a repaint is pending, further requests return at once: three calls before the repaint
    // leave one item.
    if (!m_queue->target || m_queue->invalidatePending) return;
    m_queue->invalidatePending = true;
    m_queue->items.push_back(PostedMsg{WM_PAINT, 0, 0, true});
    QCoreApplication::postEvent(m_queue->target, new QEvent(kPostedEvent));
}

// Only sets the flag; Dispatch reads it after WindowProc returns to decide whether Qt handles the
// event too.
void CWnd::Default() { m_bDefault = true; }

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        return OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_SIZE:
        // The size halves are masked to 16 bits, so OnSize gets width and height from 0 to 65535.
        OnSize(UINT(wParam), GET_X_LPARAM(lParam) & 0xFFFF, (lParam >> 16) & 0xFFFF);
        return 0;
    case WM_TIMER:
        OnTimer(UINT_PTR(wParam));
        return 0;
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_SYSCOMMAND:
        OnSysCommand(UINT(wParam), lParam);
        return 0;
    case WM_GETMINMAXINFO:
        OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
        return 0;
    case WM_COMMAND:
        // An unhandled command falls to DefWindowProc, which calls Default().
        if (!OnCommand(wParam, lParam)) return DefWindowProc(message, wParam, lParam);
        return 0;
    case WM_NOTIFY: {
        LRESULT r = 0;
        // The handler's result is returned only when OnNotify handled the record; otherwise the
        // answer is 0.
        if (!OnNotify(wParam, lParam, &r)) return DefWindowProc(message, wParam, lParam);
        return r;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MOUSEMOVE: {
        // Read signed, so during a drag the points left of or above the window come out negative.
        CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        UINT flags = UINT(wParam);
        if (message == WM_LBUTTONDOWN) OnLButtonDown(flags, pt);
        else if (message == WM_LBUTTONUP) OnLButtonUp(flags, pt);
        else if (message == WM_LBUTTONDBLCLK) OnLButtonDblClk(flags, pt);
        else if (message == WM_RBUTTONDOWN) OnRButtonDown(flags, pt);
        else if (message == WM_RBUTTONUP) OnRButtonUp(flags, pt);
        else OnMouseMove(flags, pt);
        return 0;
    }
    default:
        return DefWindowProc(message, wParam, lParam);
    }
}

LRESULT CWnd::DefWindowProc(UINT, WPARAM, LPARAM)
{
    // Sets the Default flag, so unhandled messages leave the event to Qt; the answer is always 0.
    Default();
    return 0;
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }
int CWnd::OnCreate(LPCREATESTRUCT) { return 0; }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
// The default close destroys the window; an override that does not call it keeps the window open.
void CWnd::OnClose() { DestroyWindow(); }

void CWnd::OnSysCommand(UINT nID, LPARAM)
{
    if (!m_pWidget) return;
    // The low four bits are ignored: 0xF061 counts as SC_CLOSE; without a widget nothing happens.
    switch (nID & 0xFFF0) {
    case SC_CLOSE:
        SendMessage(WM_CLOSE);
        break;
    case SC_MINIMIZE:
        // The check keeps the SC_MINIMIZE that the bridge sends after a window-manager minimise
        // from minimising again.
        if (!m_pWidget->isMinimized()) m_pWidget->showMinimized();
        break;
    case SC_MAXIMIZE:
        m_pWidget->showMaximized();
        break;
    case SC_RESTORE:
        m_pWidget->showNormal();
        break;
    default:
        break;
    }
}

void CWnd::OnGetMinMaxInfo(MINMAXINFO*) {}
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
BOOL CWnd::OnCommand(WPARAM, LPARAM) { return FALSE; }
BOOL CWnd::OnNotify(WPARAM, LPARAM, LRESULT*) { return FALSE; }
BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }

// Timers

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, void*)
{
    // KillTimer runs first, so the same id restarts its timer; 0 means failure (no bridge or no Qt
    // timer), which an id of 0 can't be told apart from.
    if (!m_pBridge) return 0;
    KillTimer(nIDEvent);
    int qtId = m_pBridge->startTimer(int(nElapse));
    if (qtId == 0) return 0;
    m_timers[nIDEvent] = qtId;
    return nIDEvent;
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent)
{
    // FALSE for an id that isn't running or when no bridge exists.
    auto it = m_timers.find(nIDEvent);
    if (it == m_timers.end() || !m_pBridge) return FALSE;
    m_pBridge->killTimer(it->second);
    m_timers.erase(it);
    return TRUE;
}

short GetKeyState(int nVirtKey)
{
    // Only Shift, Ctrl and Alt are known; any other key gives 0, and -128 has the sign bit set, so
    // a held key tests negative.
    Qt::KeyboardModifiers m = platform::g_keyMods;
    bool down = (nVirtKey == int(VK_SHIFT) && (m & Qt::ShiftModifier))
                || (nVirtKey == int(VK_CONTROL) && (m & Qt::ControlModifier))
                || (nVirtKey == int(VK_MENU) && (m & Qt::AltModifier));
    return down ? short(-128) : 0;
}
