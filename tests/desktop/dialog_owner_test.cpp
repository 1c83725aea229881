// The dialogs that block the main window, opened from it under a real window manager:
// each belongs to the window that opened it (transient for it, centred on it), and
// minimising the dialog or its owner never leaves the owner on the screen without the
// dialog that blocks it. The login shown before any window stays a window of its own;
// one that comes while the main window is in the tray comes back with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>
#include <string>

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "res/dlg_132_auth.h"
#include "res/dlg_156_modelmgr.h"
#include "platform/ui/DialogFit.h"
#include "platform/ui/WinApp.h"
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

bool Viewable(QWidget* w) { return Output("xwininfo -id " + WinId(w)).find("IsViewable") != std::string::npos; }

// Mapped and not iconic, as the X server and the window manager see it.
bool Shown(QWidget* w)
{
    return Viewable(w) && Output("xprop -id " + WinId(w) + " WM_STATE").find("Normal") != std::string::npos;
}

bool Framed(QWidget* w)
{
    bool frameless = w->windowFlags() & Qt::FramelessWindowHint;
    return w->windowHandle() && w->windowHandle()->isExposed()
           && (frameless || !w->windowHandle()->frameMargins().isNull());
}

// Clicks a point of a widget with the real pointer, in the X server's pixels (a scaled
// program's are larger).
bool ClickAt(QWidget* w, QPoint p)
{
    return ClickScreen(w->mapToGlobal(p) * w->devicePixelRatioF(), 1);
}

// Right-clicks the tray icon and chooses `item` from its menu with the real pointer.
// Polled: the menu runs a loop of its own. The click is made again while no menu
// comes (an icon just put into the tray may miss it); a menu still open after a while
// is closed.
void ChooseFromTray(const QString& item)
{
    QWidget* tray = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (tray = TrayIconWidget()) != nullptr && Viewable(tray); }, 10000))
        << "no tray icon";
    auto* poll = new QTimer(qApp);
    auto started = std::chrono::steady_clock::now();
    auto clicked = started;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, item, started, clicked, tray]() mutable {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        auto now = std::chrono::steady_clock::now();
        bool late = now - started > std::chrono::seconds(15);
        if (!late && !(menu && menu->isVisible())) {
            if (now - clicked > std::chrono::seconds(3)) {
                clicked = now;
                ClickWindow(tray, 3);
            }
            return;
        }
        poll->stop();
        poll->deleteLater();
        if (late) {
            ADD_FAILURE() << "no tray menu with \"" << item.toStdString() << "\"";
            if (menu) menu->close();
            return;
        }
        for (QAction* a : menu->actions())
            if (a->text() == item) ClickAt(menu, menu->actionGeometry(a).center());
    });
    poll->start(50);
    ASSERT_TRUE(ClickWindow(tray, 3));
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

    // Waits, without blocking the event loop, for the next modal window that is none
    // of the windows looked at so far; once the window manager has framed it, hands it
    // to look, which ends it. One that never comes in time leaves seen false, and a
    // window that came but did not frame is cancelled.
    void WatchWindow(const std::string& what, bool& seen, std::function<void(QWidget*)> look)
    {
        auto* poll = new QTimer(qApp);
        auto started = std::chrono::steady_clock::now();
        QObject::connect(poll, &QTimer::timeout, poll, [this, what, &seen, look, poll, started] {
            QWidget* m = QApplication::activeModalWidget();
            bool fresh = m && std::none_of(m_looked.begin(), m_looked.end(), [m](const QPointer<QWidget>& p) { return p == m; });
            if (fresh && Framed(m)) {
                poll->stop();
                poll->deleteLater();
                m_looked.emplace_back(m);
                seen = true;
                WaitForPlaced(m);
                SCOPED_TRACE(what);
                look(m);
            } else if (std::chrono::steady_clock::now() - started > std::chrono::seconds(10)) {
                poll->stop();
                poll->deleteLater();
                if (!fresh) return;
                if (auto* dlg = dynamic_cast<CDialog*>(CWnd::FromWidget(m))) dlg->EndDialog(IDCANCEL);
                else if (auto* box = qobject_cast<QMessageBox*>(m)) box->reject();
            }
        });
        poll->start(50);
    }
    void Watch(Expected& e)
    {
        WatchWindow(e.what, e.seen, [&e](QWidget* m) {
            if (auto* dlg = dynamic_cast<CDialog*>(CWnd::FromWidget(m))) e.look(*dlg);
            else ADD_FAILURE() << "a modal window that is no dialog of the program";
        });
    }

    // The window belongs to `opener`: transient for it and centred on it; minimised, it
    // comes back together with the main window, and so it does when the main window is
    // minimised under it.
    static void ExpectOwned(QWidget* w, QWidget* opener, QWidget* main)
    {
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
                            ExpectOwned(d.GetWidget(), mw, mw);
                            d.EndDialog(IDCANCEL);
                        }};
    };
    Expected settings = owned("settings"), security = owned("security"), ftp = owned("FTP"),
             about = owned("about box"), cameraLogin = owned("camera login"), search = owned("search dialog");
    // The camera dialog opens the search, hiding itself meanwhile: the main window holds
    // the search.
    Expected camera{"camera dialog", [&](CDialog& d) {
                        ExpectOwned(d.GetWidget(), mw, mw);
                        static_cast<CDlgAddCam&>(d).ShowSearchButton(TRUE);
                        Watch(search);
                        options_test::Click(d, IDC_SEARCH_CAMERA);
                        d.EndDialog(IDCANCEL);
                    }};
    // The model manager's login, the manager it lets open, and the manager's model
    // editor, which the manager holds.
    Expected editor{"model editor", {}};
    Expected manager{"model manager", [&](CDialog& d) {
                         ExpectOwned(d.GetWidget(), mw, mw);
                         editor.look = [&, mgr = d.GetWidget()](CDialog& e) {
                             ExpectOwned(e.GetWidget(), mgr, mw);
                             e.EndDialog(IDCANCEL);
                         };
                         Watch(editor);
                         options_test::Click(d, IDC_MODEL_ADD);
                         d.EndDialog(IDCANCEL);
                     }};
    Expected modelLogin{"model login", [&](CDialog& d) {
                            ExpectOwned(d.GetWidget(), mw, mw);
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

// A blocking window that came while the main window was in the tray is a window of
// its own, which the window manager lets be minimised. "Show Window" brings it back with
// the main window: shown, on top, belonging to the main window from then on and taking
// the keyboard and the pointer; once it is answered, the main window's buttons work.
class DesktopDialogOwnerInTray : public DesktopDialogOwner {
protected:
    // Minimises the window, brings the main window back (from the tray menu unless
    // said otherwise), and expects the window back with it and owned by it.
    void MinimiseThenShowMain(QWidget* w, const std::function<void()>& showMain = [] { ChooseFromTray("Show Window"); })
    {
        ASSERT_TRUE(Shell("xdotool windowminimize " + WinId(w)));
        ASSERT_TRUE(WaitFor([&] { return !Shown(w); }, 5000)) << "the window could not be minimised";
        showMain();
        ASSERT_TRUE(WaitFor([&] { return Shown(m_main); }, 10000)) << "the main window did not come back";
        EXPECT_TRUE(WaitFor([&] { return Shown(w); }, 5000)) << "the blocking window stays minimised";
        WaitForPlaced(w);
        ExpectOwned(w, m_main, m_main);
    }
    // A real click on the main window's "Settings" opens the settings.
    void ExpectMainWindowTakesCommands(ObservedMainDlg& main)
    {
        Expected settings{"settings", [](CDialog& d) { d.EndDialog(IDCANCEL); }};
        Watch(settings);
        QWidget* button = main.GetDlgItem(IDC_BTN_SETTINGS)->GetWidget();
        ASSERT_TRUE(ClickAt(button, button->rect().center()));
        EXPECT_TRUE(WaitFor([&] { return settings.seen; }, 10000)) << "the main window took no command";
        WaitFor([] { return !QApplication::activeModalWidget(); }, 10000);
    }
    // Ends a window left open (its answer never reached it), so a failure cannot hang.
    static void Rescue(QPointer<QWidget> w, bool& rescued)
    {
        QTimer::singleShot(8000, qApp, [w, &rescued] {
            if (!w || !w->isVisible()) return;
            rescued = true;
            if (auto* dlg = dynamic_cast<CDialog*>(CWnd::FromWidget(w))) dlg->EndDialog(IDCANCEL);
            else if (auto* box = qobject_cast<QMessageBox*>(w.data())) box->reject();
        });
    }
    void Track(ObservedMainDlg& main)
    {
        m_main = main.GetWidget();
        m_looked.emplace_back(m_main);
    }
    void WaitHidden()
    {
        ASSERT_TRUE(WaitFor([&] { return !m_main->isVisible() && TrayIconWidget(); }, 10000))
            << "the main window did not go to the tray";
    }
    QWidget* m_main = nullptr;
};

TEST_F(DesktopDialogOwnerInTray, ExitLoginFromTheTrayMenu)
{
    theSetting.m_setting.nRequireAuthApp = 1;
    theSetting.m_setting.nAutoTray = 1;
    MainWindowRun run;
    bool seen = false, rescued = false;
    run.Run([&](ObservedMainDlg& main) {
        Track(main);
        WaitHidden();
        if (HasFailure()) return;
        WatchWindow("Exit login", seen, [&](QWidget* w) {
            EXPECT_EQ(TitleOf(*CWnd::FromWidget(w)), "Exit Application");
            MinimiseThenShowMain(w);
            // Answered from the keyboard: the login has it.
            Rescue(w, rescued);
            Shell("xdotool key Escape");
        });
        ChooseFromTray("Exit ");
        WaitFor([&] { return seen && !QApplication::activeModalWidget(); }, 60000);
        EXPECT_FALSE(rescued) << "Escape did not reach the login";
        ExpectMainWindowTakesCommands(main);
    });
    EXPECT_TRUE(seen) << "the tray menu's \"Exit \" asked for no login";
}

// The same at a start without a notification area, where the main window starts
// minimised and the window manager brings it back.
TEST_F(DesktopDialogOwnerInTray, RetentionQuestionAtAStartInTheTray)
{
    CAMERAINFO camera = Camera(0, "Door", "127.0.0.1", 9); // nothing answers: it only has to start
    camera.nDeleteDays = 0;                                 // the question comes at once
    const std::string images = m_dir.file("images");
    strncpy(camera.szImageFolder, images.c_str(), sizeof camera.szImageFolder - 1);
    std::filesystem::create_directories(images);
    std::fclose(std::fopen((images + "/kept.jpg").c_str(), "w"));
    StoreCameras({camera});
    platform::SetWarningPresenter(platform::MessageBoxPresenter);
    for (bool tray : {true, false}) {
        SCOPED_TRACE(tray ? "in the tray" : "minimised, without a notification area");
        // Each time: the settings dialog opened last time read the flags from the file.
        theSetting.m_setting.nAutoTray = 1;
        theSetting.m_setting.nAutoCamera = 1;
        MainWindowRun run;
        run.dlg.m_bNoTray = !tray;
        bool seen = false, rescued = false;
        run.Run([&](ObservedMainDlg& main) {
            Track(main);
            WatchWindow("retention question", seen, [&](QWidget* w) {
                auto* box = qobject_cast<QMessageBox*>(w);
                ASSERT_TRUE(box) << "not the warning box";
                EXPECT_FALSE(Shown(m_main)) << "the question came with the main window shown";
                if (tray) MinimiseThenShowMain(w);
                else MinimiseThenShowMain(w, [this] { Shell("xdotool windowactivate " + WinId(m_main)); });
                // Answered with the pointer.
                Rescue(w, rescued);
                QAbstractButton* no = box->button(QMessageBox::No);
                ASSERT_TRUE(no);
                ClickAt(no, no->rect().center());
            });
            WaitFor([&] { return seen && !QApplication::activeModalWidget(); }, 60000);
            EXPECT_FALSE(rescued) << "the click on \"No\" did not reach the question";
            ExpectMainWindowTakesCommands(main);
        });
        EXPECT_TRUE(seen) << "no retention question came";
        EXPECT_TRUE(std::filesystem::exists(images + "/kept.jpg")) << "\"No\" deleted the snapshots";
    }
}

} // namespace
