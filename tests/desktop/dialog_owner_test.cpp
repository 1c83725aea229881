// The dialogs that block the main window, opened from it under a real window manager:
// each belongs to the window that opened it (transient for it, centred on it), and
// minimising the dialog or its owner never leaves the owner on the screen without the
// dialog that blocks it. The login shown before any window stays a window of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <vector>
#include <string>

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "res/dlg_132_auth.h"
#include "res/dlg_156_modelmgr.h"
#include "platform/ui/DialogFit.h"
#include "res/dlg_102_main.h"
#include "res/dlg_129_addcam.h"
#include "res/resource.h"
#include "tests/desktop/desktop_driver.h"
#include "tests/ui/options_driver.h"
#include "ui/DlgAuth.h"
#include "ui/dialogs/DlgAddCam.h"

using namespace desktop_test;
using namespace mainwnd_test;

namespace {

// The window WM_TRANSIENT_FOR names, 0 for none.
quint64 TransientFor(QWidget* w)
{
    std::string s = Output("xprop -id " + WinId(w) + " WM_TRANSIENT_FOR");
    size_t hash = s.find("# ");
    return hash == std::string::npos ? 0 : std::stoull(s.substr(hash + 2), nullptr, 16);
}

// Mapped and not iconic, as the X server and the window manager see it.
bool Shown(QWidget* w)
{
    return Output("xwininfo -id " + WinId(w)).find("IsViewable") != std::string::npos
           && Output("xprop -id " + WinId(w) + " WM_STATE").find("Normal") != std::string::npos;
}

bool Framed(QWidget* w)
{
    bool frameless = w->windowFlags() & Qt::FramelessWindowHint;
    return w->windowHandle() && w->windowHandle()->isExposed()
           && (frameless || !w->windowHandle()->frameMargins().isNull());
}

// One dialog a test waits for: what it is, and what to do with it once it is framed.
struct Expected {
    std::string what;
    std::function<void(CDialog&)> look;
    bool seen = false;
};

class DesktopDialogOwner : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        REQUIRE_DESKTOP();
    }

    // Waits, without blocking the event loop, for the next modal dialog that is none
    // of the windows looked at so far; once the window manager has framed it, hands it
    // to e.look, which ends it. One that never comes in time leaves e.seen false, and
    // a dialog that came but did not frame is cancelled.
    void Watch(Expected& e)
    {
        auto* poll = new QTimer(qApp);
        auto started = std::chrono::steady_clock::now();
        QObject::connect(poll, &QTimer::timeout, poll, [this, &e, poll, started] {
            QWidget* m = QApplication::activeModalWidget();
            auto* dlg = dynamic_cast<CDialog*>(CWnd::FromWidget(m));
            bool fresh = dlg && std::none_of(m_looked.begin(), m_looked.end(), [m](const QPointer<QWidget>& p) { return p == m; });
            if (fresh && Framed(m)) {
                poll->stop();
                poll->deleteLater();
                m_looked.emplace_back(m);
                e.seen = true;
                WaitForPlaced(m);
                SCOPED_TRACE(e.what);
                e.look(*dlg);
            } else if (std::chrono::steady_clock::now() - started > std::chrono::seconds(10)) {
                poll->stop();
                poll->deleteLater();
                if (fresh) dlg->EndDialog(IDCANCEL);
            }
        });
        poll->start(50);
    }

    // The dialog belongs to `opener`: transient for it and centred on it; minimised, it
    // comes back together with the main window, and so it does when the main window is
    // minimised under it.
    static void ExpectOwned(CDialog& dlg, QWidget* opener, QWidget* main)
    {
        QWidget* w = dlg.GetWidget();
        EXPECT_EQ(TransientFor(w), quint64(opener->winId())) << "not transient for the window that opened it";
        // Centred on the owner as far as the available area lets it be; placed before the
        // window manager's frame is known, so by as much as half a frame either way.
        QRect frame = w->frameGeometry();
        QPoint want = platform::PlaceFrame(frame.size(), opener->frameGeometry(), w->screen()->availableGeometry());
        QPoint off = frame.topLeft() - want;
        EXPECT_TRUE(std::abs(off.x()) <= 20 && std::abs(off.y()) <= 20)
            << "not centred on its owner: off by " << off.x() << "," << off.y();
        const bool maximised = WmMaximised(main);
        for (QWidget* minimised : {w, main}) {
            ASSERT_TRUE(Shell("xdotool windowminimize " + WinId(minimised)));
            WaitFor([] { return false; }, 500);
            EXPECT_TRUE(WaitFor([&] { return Shown(w) && Shown(main); }, 5000))
                << (minimised == w ? "the dialog" : "the main window") << " minimised: main window "
                << (Shown(main) ? "shown" : "not shown") << ", dialog " << (Shown(w) ? "shown" : "not shown");
            // Given back as it was: a maximised main window stays maximised.
            EXPECT_TRUE(WaitFor([&] { return WmMaximised(main) == maximised; }, 5000))
                << (minimised == w ? "the dialog" : "the main window") << " minimised: the main window "
                << (maximised ? "lost" : "took") << " its maximised state";
        }
    }

    // Windows looked at so far; a window that is gone drops out (its address may return).
    std::vector<QPointer<QWidget>> m_looked;
};

TEST_F(DesktopDialogOwner, EveryBlockingDialogBelongsToTheWindowThatOpenedIt)
{
    MainWindowRun run;
    QWidget* mw = nullptr;
    auto owned = [&](const char* what) {
        return Expected{what, [&mw](CDialog& d) {
                            ExpectOwned(d, mw, mw);
                            d.EndDialog(IDCANCEL);
                        }};
    };
    Expected settings = owned("settings"), security = owned("security"), ftp = owned("FTP"),
             about = owned("about box"), cameraLogin = owned("camera login"), search = owned("search dialog");
    // The camera dialog opens the search, hiding itself meanwhile: the main window holds
    // the search.
    Expected camera{"camera dialog", [&](CDialog& d) {
                        ExpectOwned(d, mw, mw);
                        static_cast<CDlgAddCam&>(d).ShowSearchButton(TRUE);
                        Watch(search);
                        options_test::Click(d, IDC_SEARCH_CAMERA);
                        d.EndDialog(IDCANCEL);
                    }};
    // The model manager's login, the manager it lets open, and the manager's model
    // editor, which the manager holds.
    Expected editor{"model editor", {}};
    Expected manager{"model manager", [&](CDialog& d) {
                         ExpectOwned(d, mw, mw);
                         editor.look = [&, mgr = d.GetWidget()](CDialog& e) {
                             ExpectOwned(e, mgr, mw);
                             e.EndDialog(IDCANCEL);
                         };
                         Watch(editor);
                         options_test::Click(d, IDC_MODEL_ADD);
                         d.EndDialog(IDCANCEL);
                     }};
    Expected modelLogin{"model login", [&](CDialog& d) {
                            ExpectOwned(d, mw, mw);
                            options_test::Type(d, IDC_AUTH_NAME, "modelkeeper");
                            options_test::Type(d, IDC_AUTH_PASSWORD, "admin");
                            Watch(manager);
                            options_test::Click(d, IDOK);
                        }};

    run.Run([&](ObservedMainDlg& main) {
        mw = main.GetWidget();
        m_looked.emplace_back(main.GetWidget());
        ASSERT_TRUE(WaitFor([&] { return Framed(mw) && WmMaximised(mw); }, 10000));
        EXPECT_EQ(TransientFor(mw), 0u) << "the main window is a window of its own";
        auto command = [&](UINT id, Expected& e) {
            Watch(e);
            main.SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
        };
        command(IDC_BTN_SETTINGS, settings);
        command(IDC_BTN_SECURITY, security);
        command(ID_FTP_SETTINGS, ftp);
        Watch(about);
        main.SendMessage(WM_SYSCOMMAND, IDM_ABOUTBOX);
        theSetting.m_setting.nRequireAuthCam = 1;
        command(IDC_BTN_ADD_CAMERA, cameraLogin);
        theSetting.m_setting.nRequireAuthCam = 0;
        command(IDC_BTN_ADD_CAMERA, camera);
        command(ID_MODEL_MANAGEMENT, modelLogin);
        WaitFor([] { return false; }, 200);
    });
    for (const Expected* e : {&settings, &security, &ftp, &about, &cameraLogin, &camera, &search, &modelLogin,
                              &manager, &editor})
        EXPECT_TRUE(e->seen) << e->what << " did not open";
}

// Before the main window exists the start-up login has no window to belong to.
TEST_F(DesktopDialogOwner, LoginBeforeAnyWindowIsAWindowOfItsOwn)
{
    ASSERT_EQ(AfxGetMainWnd(), nullptr);
    CDlgAuth auth;
    auth.m_strTitle = "User Login";
    Expected login{"start-up login", [](CDialog& d) {
                       EXPECT_EQ(TransientFor(d.GetWidget()), 0u);
                       EXPECT_EQ(d.GetWidget()->windowType(), Qt::Window);
                       d.EndDialog(IDCANCEL);
                   }};
    Watch(login);
    auth.DoModal();
    EXPECT_TRUE(login.seen);
}

} // namespace
