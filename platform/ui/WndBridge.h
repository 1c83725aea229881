// Internal to the window layer: the QObject that carries a widget's events, timers and
// posted messages to its CWnd.
#pragma once

#include <deque>
#include <mutex>

#include <QObject>

#include "platform/ui/QtInterop.h"
#include "platform/ui/Wnd.h"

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void customEvent(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam, bool* pDefault);
    CWnd* m_pWnd;
    QWidget* m_pWidget;
    std::shared_ptr<PostQueue> m_queue;
};

// Property names on the widgets the layer makes.
inline constexpr const char* kWndProperty = "nvWnd";
inline constexpr const char* kIdProperty = "nvId";
inline constexpr const char* kGroupProperty = "nvGroup";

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
// > 0 while the layer is delivering an event; widgets are then deleted later.
extern int g_dispatchDepth;

} // namespace platform
