/*
 * AfxWinMain creates the QApplication, installs the log writer, key filter and warning presenter,
 * and then runs InitInstance, the loop and ExitInstance of the registered CWinApp. The key filter
 * turns each Qt key press into a virtual-key MSG. It offers the MSG first to the app's
 * ProcessMessageFilter, then to PreTranslateMessage of each window from the focus up to its
 * top-level window. After that it handles Alt+Space as the system menu and Enter and Escape as
 * dialog keys. g_app and each app's m_pPrevApp form a stack of registered apps.
 */
#include "platform/ui/WinApp.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QThread>

#include "platform/core/AppContext.h"
#include "platform/core/DiagLog.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Resource.h"
#include "platform/ui/WndBridge.h"

namespace {
// Holds the most recently registered app. Each destructor restores the app that was registered
// before it.
CWinApp* g_app = nullptr;

UINT VirtualKey(int key)
{
    // Qt's codes for A to Z and 0 to 9 are the same ASCII values as the virtual keys. F keys map
    // by offset, so F5 becomes VK_F1 + 4. Keys that are not mapped give 0 and are left to Qt.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) return UINT(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return VK_F1 + UINT(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Tab:
        return VK_TAB;
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    default:
        return 0;
    }
}

} // namespace

// Enter and Escape of a dialog; TRUE when the key was a dialog key.
bool DialogKey(CDialog* dlg, UINT vk, QWidget* focus)
{
    // Escape always sends IDCANCEL, whether or not the dialog has a Cancel button.
    if (vk == VK_ESCAPE) {
        dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return true;
    }
    if (vk != VK_RETURN) return false;
    // A focused push button of this dialog is clicked itself, so Enter goes to it and not to the
    // default button.
    if (auto* b = qobject_cast<QPushButton*>(focus); b && b->window() == dlg->GetWidget()) {
        b->click();
        return true;
    }
    int id = dlg->m_nDefID;
    CWnd* button = dlg->GetDlgItem(id);
    // A disabled default button swallows Enter without any command. When no control has the id,
    // the command is sent with lParam 0.
    if (button && !button->IsWindowEnabled()) return true;
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(UINT(id), BN_CLICKED), LPARAM(button));
    return true;
}

namespace {

class KeyFilter : public QObject {
protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress) return false;
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || QApplication::activePopupWidget()) return false;
        auto* ke = static_cast<QKeyEvent*>(e);
        // A key a child ignores comes again to each parent: handle it once.
        if (ke == m_last && m_lastReceiver && m_lastReceiver != w && m_lastReceiver->window() == w->window()
            && w->isAncestorOf(m_lastReceiver))
            return false;
        // The same event object reaches each ancestor when a child ignores it. The check above
        // skips it where the earlier receiver is a descendant in the same window, and the QPointer
        // clears if that receiver is deleted.
        m_last = ke;
        m_lastReceiver = w;
        return Handle(w, ke);
    }

private:
    bool Handle(QWidget* w, QKeyEvent* ke)
    {
        // Recorded before anything else, so GetKeyState inside any handler sees this key's
        // modifiers.
        platform::SetKeyModifiers(ke->modifiers());
        UINT vk = VirtualKey(ke->key());
        if (!vk) return false;
        Qt::KeyboardModifiers mods = ke->modifiers();
        MSG msg;
        msg.hwnd = platform::OwningWnd(w);
        bool alt = mods & Qt::AltModifier, ctrl = mods & Qt::ControlModifier;
        msg.message = alt && !ctrl ? WM_SYSKEYDOWN : WM_KEYDOWN;
        msg.wParam = vk;
        // The app's filter sees every mapped key first, even on widgets that have no CWnd.
        if (CWinApp* app = AfxGetApp(); app && app->ProcessMessageFilter(MSGF_DIALOGBOX, &msg)) return true;
        if (!msg.hwnd) return false;
        // From the focus window up to its top-level window.
        QWidget* top = w->window();
        for (QWidget* p = w; p; p = p->isWindow() ? nullptr : p->parentWidget()) {
            CWnd* wnd = CWnd::FromWidget(p);
            if (wnd && wnd->PreTranslateMessage(&msg)) return true;
            if (p == top) break;
        }
        CWnd* topWnd = CWnd::FromWidget(top);
        // Alt+Space opens the system menu at the client origin. The key counts as handled even
        // when there is no system menu.
        if (topWnd && vk == VK_SPACE && alt && !ctrl) {
            if (CMenu* sys = topWnd->GetSystemMenu(FALSE)) {
                POINT pt{0, 0};
                topWnd->ClientToScreen(&pt);
                UINT id = UINT(sys->TrackPopupMenu(TPM_RETURNCMD, pt.x, pt.y, topWnd));
                if (id) topWnd->SendMessage(WM_SYSCOMMAND, id, 0);
            }
            return true;
        }
        // Any modifier other than the keypad ends handling here, so Shift+Enter does not press the
        // default button.
        if (mods & ~(Qt::KeypadModifier)) return false;
        if (auto* dlg = dynamic_cast<CDialog*>(topWnd)) return DialogKey(dlg, vk, w);
        return false;
    }

    QKeyEvent* m_last = nullptr;
    QPointer<QWidget> m_lastReceiver;
};

} // namespace

namespace platform {

void InstallKeyFilter()
{
    // The filter is installed once, and only after a QApplication exists. Parenting it to qApp
    // deletes it with the application.
    static KeyFilter* filter = nullptr;
    if (filter || !qApp) return;
    filter = new KeyFilter;
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
}

void InstallQtMessageWriter()
{
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        DiagWriteLine(qFormatLogMessage(type, context, message).toStdString());
    });
}

int MessageBoxPresenter(void* owner, const char* text, int type)
{
    // Answers 0 when there is no QApplication or when called off the GUI thread, because the box
    // is a widget.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())
        || QThread::currentThread() != QCoreApplication::instance()->thread())
        return 0;
    CWnd* wnd = static_cast<CWnd*>(owner);
    // An owner in the tray would hold the box where no one sees it: the box is then a
    // window of its own until the main window comes back (ReturnModalWindows).
    QWidget* parent = wnd && wnd->GetWidget() ? ShownOwner(wnd->GetWidget()) : nullptr;
    // Type 2 gives Yes and No buttons, and any other type gives only OK.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"), ToQ(text),
                    type == 2 ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    // Enter answers Yes, as on Windows, whichever button the style puts first.
    if (type == 2) box.setDefaultButton(QMessageBox::Yes);
    RunModalWindow(&box);
    // A box closed without pressing a button counts as No.
    if (type == 2) return box.clickedButton() && box.standardButton(box.clickedButton()) == QMessageBox::Yes ? IDYES : IDNO;
    return IDOK;
}

} // namespace platform

CWinApp::CWinApp(LPCTSTR lpszAppName) : m_pszAppName(lpszAppName) {}

void CWinApp::Register()
{
    // Qt takes it before or after the QApplication is made.
    if (m_pszAppName) QCoreApplication::setApplicationName(QString::fromUtf8(m_pszAppName));
    // Registering the same app again changes only the name and does not push it a second time.
    if (g_app == this) return;
    m_pPrevApp = g_app;
    g_app = this;
}

CWinApp::~CWinApp()
{
    if (g_app == this) g_app = m_pPrevApp;
}

BOOL CWinApp::InitInstance() { return TRUE; }
int CWinApp::ExitInstance() { return 0; }
BOOL CWinApp::ProcessMessageFilter(int, MSG*) { return FALSE; }

CWinApp* AfxGetApp() { return g_app; }
CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }

int AfxWinMain(int argc, char** argv)
{
    platform::InstallQtMessageWriter();
    QApplication app(argc, argv);
    // The loop keeps running when the last window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    platform::InstallKeyFilter();
    platform::SetWarningPresenter(platform::MessageBoxPresenter);
    CWinApp* theApp = AfxGetApp();
    // Returns 1 when no app was registered.
    if (!theApp) return 1;
    if (HICON icon = LoadIconResource(128)) QApplication::setWindowIcon(platform::IconOf(icon));
    if (theApp->InitInstance()) platform::RunAppLoop();
    // ExitInstance runs even when InitInstance fails.
    int code = theApp->ExitInstance();
    // Objects queued with deleteLater are deleted here, while the QApplication still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return code;
}
