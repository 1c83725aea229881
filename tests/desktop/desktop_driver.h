// Helpers for the tests that need a real desktop (tests/desktop/with-desktop.sh): the
// X window manager's view of a window, real input through xdotool, and the main window
// run modally as the program runs it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "platform/ui/Wnd.h"
#include "platform/ui/WndBridge.h"
#include "tests/common/WaitFor.h"
#include "tests/ui/mainwnd_driver.h"
#include "ui/QuelmarkApp.h"

namespace desktop_test {

// Output of a shell command (empty when it fails).
inline std::string Output(const std::string& cmd)
{
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        if (pclose(p) != 0) out.clear();
    }
    return out;
}

inline bool Shell(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0; }

inline std::string WinId(QWidget* w) { return std::to_string(quint64(w->winId())); }

// The window manager may still place a window after it first shows: waits until its
// frame has held still for half a second (at most 10 s), however long a busy machine
// keeps the window manager from it.
inline void WaitForPlaced(QWidget* w)
{
    QRect last = w->frameGeometry();
    auto still = std::chrono::steady_clock::now();
    WaitFor(
        [&] {
            if (const QRect now = w->frameGeometry(); now != last) {
                last = now;
                still = std::chrono::steady_clock::now();
            }
            return std::chrono::steady_clock::now() - still >= std::chrono::milliseconds(500);
        },
        10000);
}

// The window manager's state for a top-level window (_NET_WM_STATE).
inline bool WmMaximised(QWidget* w)
{
    std::string s = Output("xprop -id " + WinId(w) + " _NET_WM_STATE");
    return s.find("_NET_WM_STATE_MAXIMIZED_VERT") != std::string::npos
           && s.find("_NET_WM_STATE_MAXIMIZED_HORZ") != std::string::npos;
}

// The tray icon's own X window, embedded in the tray host, once there is one.
inline QWidget* TrayIconWidget()
{
    for (QWidget* w : QApplication::allWidgets())
        if (w->inherits("QSystemTrayIconSys") && w->isVisible()) return w;
    return nullptr;
}

// Clicks into the middle of an X window with the real pointer.
inline bool ClickWindow(QWidget* w, int button, int count = 1)
{
    QSize s = w->size();
    return Shell("xdotool mousemove --window " + WinId(w) + " " + std::to_string(s.width() / 2) + " "
               + std::to_string(s.height() / 2) + " click --repeat " + std::to_string(count)
               + " --delay 80 " + std::to_string(button));
}

inline bool ClickScreen(QPoint p, int button)
{
    return Shell("xdotool mousemove " + std::to_string(p.x()) + " " + std::to_string(p.y()) + " click "
               + std::to_string(button));
}

// Fails outside the desktop harness when CI is set, and is skipped otherwise.
#define REQUIRE_DESKTOP()                                                                                 \
    do {                                                                                                  \
        if (!std::getenv("NORVANTA_DESKTOP")) {                                                           \
            if (std::getenv("CI")) FAIL() << "run this test under tests/desktop/with-desktop.sh";         \
            GTEST_SKIP() << "needs a desktop: run under tests/desktop/with-desktop.sh";                   \
        }                                                                                                 \
    } while (0)

// The main window with the places its controls had when the anchor layout took them
// (after the data exchange, which fits the links to their texts), and every command
// it received.
class ObservedMainDlg : public CQuelmarkDlg {
public:
    explicit ObservedMainDlg(CWnd* pParent) : CQuelmarkDlg(pParent) {}
    void DoDataExchange(CDataExchange* pDX) override
    {
        CQuelmarkDlg::DoDataExchange(pDX);
        if (!m_template.empty()) return;
        for (QObject* o : GetWidget()->children())
            if (auto* c = qobject_cast<QWidget*>(o))
                if (CWnd::FromWidget(c)) m_template[platform::WidgetId(c)] = c->geometry();
    }
    BOOL OnInitDialog() override
    {
        // Title and button hints would bring a frame back: none of them.
        if (m_bFrameless) GetWidget()->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        return CQuelmarkDlg::OnInitDialog();
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        m_commands.push_back(LOWORD(wParam));
        return CQuelmarkDlg::OnCommand(wParam, lParam);
    }
    // A desktop without a notification area.
    BOOL CanHideToTray() override { return m_bNoTray ? FALSE : CQuelmarkDlg::CanHideToTray(); }
    std::map<int, QRect> m_template;
    std::vector<UINT> m_commands;
    bool m_bNoTray = false;
    bool m_bFrameless = false;
};

// The main window run as the program runs it: modal, owned by a hidden frame, with
// the steps inside its loop. Run ends the window when the steps return and gives
// DoModal's result.
class MainWindowRun {
public:
    MainWindowRun() { m_frame.Create(nullptr, nullptr); }
    ~MainWindowRun()
    {
        theApp.m_pMainWnd = nullptr;
        m_frame.DestroyWindow();
    }
    INT_PTR Run(const std::function<void(ObservedMainDlg&)>& steps)
    {
        theApp.m_pMainWnd = &dlg;
        QTimer::singleShot(0, qApp, [this, &steps] {
            steps(dlg);
            if (dlg.GetSafeHwnd()) dlg.EndDialog(IDCANCEL);  // still in its loop
        });
        INT_PTR result = dlg.DoModal();
        theApp.m_pMainWnd = nullptr;
        return result;
    }

private:
    CFrameWnd m_frame;

public:
    ObservedMainDlg dlg{&m_frame};
};

} // namespace desktop_test
