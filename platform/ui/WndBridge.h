// Internal to the window layer: the QObject that carries a widget's events, timers and
// posted messages to its CWnd.
#pragma once

#include <deque>
#include <mutex>

#include <QObject>

#include "platform/ui/QtInterop.h"
#include "platform/ui/Wnd.h"

class QMouseEvent;
class QWidget;

namespace platform {

struct PostedMsg {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool invalidate;
};

struct PostQueue {
    std::mutex lock;
    std::deque<PostedMsg> items;
    QObject* target = nullptr; // the bridge while the window exists
    bool invalidatePending = false;
};

class WndBridge : public QObject {
public:
    WndBridge(CWnd* pWnd, QWidget* pWidget, std::shared_ptr<PostQueue> queue);
    ~WndBridge() override;
    void Unhook();
    QWidget* Widget() const { return m_pWidget; }
    // Hands the event to the widget itself, past this filter (a control that finishes
    // its own handling before it tells its parent). FALSE when the widget is gone.
    bool SendPast(QEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void customEvent(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam, bool* pDefault);
    void MainWindowBack();
    CWnd* m_pWnd;
    QWidget* m_pWidget;
    std::shared_ptr<PostQueue> m_queue;
    UINT m_nLastSizeType = SIZE_RESTORED;
};

// Property names on the widgets the layer makes.
inline constexpr const char* kWndProperty = "nvWnd";
inline constexpr const char* kIdProperty = "nvId";
inline constexpr const char* kGroupProperty = "nvGroup";
inline constexpr const char* kHooksProperty = "nvHooks";
inline constexpr const char* kAreaWatchProperty = "nvAreaWatch";

// What a kind of control adds to its widget's events. The control's own file installs
// them on each widget of its kind; the bridge runs them knowing no kind.
struct WidgetHooks {
    // Runs instead of WM_PAINT; the answer is the event filter's (true: Qt never sees it).
    bool (*paint)(QWidget* w) = nullptr;
    // Runs after a mouse message was handled, the window still there. True when the hook
    // took the event, *pConsumed then telling whether Qt is kept from it.
    bool (*mouse)(WndBridge& bridge, QMouseEvent* e, UINT message, bool* pConsumed) = nullptr;
};
// hooks must live as long as the widget: a constant of the control's file.
void SetWidgetHooks(QWidget* w, const WidgetHooks* hooks);

// Tells a control's notification: first the control itself (reflection), then its parent.
LRESULT NotifyParent(QWidget* pControl, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT NotifyCommand(QWidget* pControl, WORD code);
LRESULT NotifyCode(QWidget* pControl, UINT code, int iItem = -1);
// The control ids of widgets.
int WidgetId(const QWidget* w);
// Nearest ancestor (or the widget itself) that has a window object.
CWnd* OwningWnd(QWidget* w);
// Text of a widget, whatever its kind.
CString WidgetText(const QWidget* w);
void SetWidgetText(QWidget* w, const CString& text);
// A window that a modal dialog blocks, or a modal window that belongs to a window, was
// minimised by the window manager: given back at once (TRUE). FALSE for any other.
bool UndoMinimise(QWidget* w, Qt::WindowStates before);
// > 0 while the layer is delivering an event; widgets are then deleted later.
extern int g_dispatchDepth;

} // namespace platform
