#include "ui/controls/SystemTray.h"

#include <cstdint>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QSystemTrayIcon>
#include <QWidget>

#include "platform/ui/Menu.h"
#include "platform/ui/QtInterop.h"
#include "platform/ui/WinApp.h"

namespace {
// Cuts text to at most n bytes without leaving half a UTF-8 character at the end.
CString CutBytes(const char* text, int n)
{
    CString s(text ? text : "");
    if (s.GetLength() <= n) return s;
    int end = n;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
    return s.Left(end);
}
// A button press or release as the X server sends it (the protocol's fixed layouts):
// the core event, and the input extension's, which Qt asks for where it can.
struct XButtonEventWire {
    uint8_t responseType;
    uint8_t button;
    uint16_t sequence;
    uint32_t time;
    uint32_t root;
    uint32_t window;
};
struct XInputButtonEventWire {
    uint8_t responseType;
    uint8_t extension;
    uint16_t sequence;
    uint32_t length;
    uint16_t eventType;
    uint16_t deviceId;
    uint32_t time;
    uint32_t button;
    uint32_t root;
    uint32_t window;
};
constexpr uint8_t kXButtonPress = 4;
constexpr uint8_t kXButtonRelease = 5;
constexpr uint8_t kXGenericEvent = 35;

struct ButtonEvent {
    bool press = false;
    uint32_t button = 0;
    uint32_t time = 0;
    bool operator==(const ButtonEvent&) const = default;
};

// A press or release of a button in window; FALSE when the event is neither.
bool ReadButtonEvent(const void* message, uint32_t window, ButtonEvent& out)
{
    const auto* core = static_cast<const XButtonEventWire*>(message);
    uint8_t kind = core->responseType & 0x7F;
    if ((kind == kXButtonPress || kind == kXButtonRelease) && core->window == window) {
        out = ButtonEvent{kind == kXButtonPress, core->button, core->time};
        return true;
    }
    const auto* xi = static_cast<const XInputButtonEventWire*>(message);
    if (kind == kXGenericEvent && (xi->eventType == kXButtonPress || xi->eventType == kXButtonRelease)
        && xi->window == window) {
        out = ButtonEvent{xi->eventType == kXButtonPress, xi->button, xi->time};
        return true;
    }
    return false;
}

} // namespace

// While a modal dialog runs, Qt keeps every other window from input, the tray icon's
// too; the icon is to answer at all times. This filter sees the X events of the
// icon's own window and hands the clicks that Qt would drop to the icon's callback.
class CSystemTray::ModalClickFilter : public QAbstractNativeEventFilter {
public:
    explicit ModalClickFilter(CSystemTray* pTray) : m_pTray(pTray) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t" || !QApplication::activeModalWidget()) return false;
        QWidget* icon = IconWindow();
        ButtonEvent e;
        if (!icon || !ReadButtonEvent(message, uint32_t(icon->winId()), e)) return false;
        // One click can come once per input device that reports it.
        if (e == m_last[0] || e == m_last[1]) return false;
        m_last[1] = m_last[0];
        m_last[0] = e;
        if (!e.press && e.button == 3) {
            m_pTray->PostMessage(m_pTray->m_uCallbackMessage, m_pTray->m_uID, WM_RBUTTONUP);
        } else if (e.press && e.button == 1) {
            bool second = m_lastPress.isValid() && m_lastPress.elapsed() <= QApplication::doubleClickInterval();
            if (second) m_pTray->PostMessage(m_pTray->m_uCallbackMessage, m_pTray->m_uID, WM_LBUTTONDBLCLK);
            if (second) m_lastPress.invalidate();
            else m_lastPress.start();
        }
        return false;
    }

private:
    // Qt's window for the icon in an X notification area.
    static QWidget* IconWindow()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("QSystemTrayIconSys")) return w;
        return nullptr;
    }
    CSystemTray* m_pTray;
    QElapsedTimer m_lastPress;
    ButtonEvent m_last[2];
};

CSystemTray::CSystemTray() = default;

CSystemTray::~CSystemTray()
{
    if (m_pModalFilter && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(m_pModalFilter.get());
    RemoveTrayIcon();
    if (GetSafeHwnd()) DestroyWindow();
}

BOOL CSystemTray::CreateTrayIcon(CWnd*, UINT uCallbackMessage, LPCSTR pszTip, HICON hIcon, UINT uID, BOOL,
                                 LPCSTR, LPCSTR, DWORD, UINT)
{
    if (!GetSafeHwnd() && !CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 0, 0, nullptr, 0)) return FALSE;
    m_uCallbackMessage = uCallbackMessage;
    m_strTip = CutBytes(pszTip, kMaxTip);
    m_uID = uID;
    m_pIcon = std::make_unique<QSystemTrayIcon>(platform::IconOf(hIcon));
    m_pIcon->setToolTip(platform::ToQ(m_strTip));
    QObject::connect(m_pIcon.get(), &QSystemTrayIcon::activated, m_pIcon.get(),
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         UINT mouse = reason == QSystemTrayIcon::Context       ? WM_RBUTTONUP
                                      : reason == QSystemTrayIcon::DoubleClick ? WM_LBUTTONDBLCLK
                                                                               : WM_LBUTTONUP;
                         SendMessage(m_uCallbackMessage, m_uID, LPARAM(mouse));
                     });
    // Qt puts the icon in as soon as a notification area appears, and again whenever
    // the area is made anew, so the icon needs no re-adding of its own.
    m_pIcon->show();
    if (!m_pModalFilter && QCoreApplication::instance()) {
        m_pModalFilter = std::make_unique<ModalClickFilter>(this);
        QCoreApplication::instance()->installNativeEventFilter(m_pModalFilter.get());
    }
    m_bNotShown = !QSystemTrayIcon::isSystemTrayAvailable();
    m_bDeleted = m_bNotShown;
    return !m_bNotShown;
}

BOOL CSystemTray::RemoveTrayIcon()
{
    if (m_pIcon) m_pIcon->hide();
    m_bNotShown = TRUE;
    m_bDeleted = TRUE;
    return TRUE;
}

LRESULT CSystemTray::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_uCallbackMessage && message == m_uCallbackMessage) return OnTrayNotify(wParam, lParam);
    return CWnd::WindowProc(message, wParam, lParam);
}

void CSystemTray::PrepareTrayMenu(CMenu*) {}

LRESULT CSystemTray::OnTrayNotify(WPARAM wParam, LPARAM lParam)
{
    if (wParam != m_uID) return 0;
    CWnd* target = m_pNotifyTarget ? m_pNotifyTarget : AfxGetMainWnd();
    if (!target) return 0;
    UINT mouse = LOWORD(lParam);
    if (mouse == WM_RBUTTONUP) {
        CMenu menu;
        if (!menu.LoadMenu(m_uID)) return 0;
        CMenu* popup = menu.GetSubMenu(0);
        if (!popup) return 0;
        popup->SetDefaultItem(m_nDefaultItem, m_bDefaultByPos);
        PrepareTrayMenu(popup);
        target->SetForegroundWindow();
        CPoint pt;
        GetCursorPos(&pt);
        popup->TrackPopupMenu(TPM_LEFTBUTTON, pt.x, pt.y, target);
        target->PostMessage(WM_NULL, 0, 0);
        menu.DestroyMenu();
    } else if (mouse == WM_LBUTTONDBLCLK) {
        target->SetForegroundWindow();
        UINT id = m_nDefaultItem;
        if (m_bDefaultByPos) {
            CMenu menu;
            if (!menu.LoadMenu(m_uID)) return 0;
            CMenu* popup = menu.GetSubMenu(0);
            if (!popup) return 0;
            id = popup->GetMenuItemID(int(m_nDefaultItem));
            menu.DestroyMenu();
        }
        target->PostMessage(WM_COMMAND, id, 0);
    }
    return 1;
}
