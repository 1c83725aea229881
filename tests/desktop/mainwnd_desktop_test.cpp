// The main window under a real window manager and tray host: where its anchored
// controls sit as the window manager frames, maximises, restores and resizes it, and
// the tray icon while the window is shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <QMenu>
#include <QScreen>

#include "res/resource.h"
#include "ui/AboutDlg.h"
#include "tests/desktop/desktop_driver.h"

using namespace desktop_test;
using namespace mainwnd_test;

namespace {

class DesktopMainWindow : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        REQUIRE_DESKTOP();
    }
};

QRect Available(QWidget* w) { return w->screen()->availableGeometry(); }

// The frame the window manager puts around the window: left, right, top, bottom.
QMargins FrameExtents(QWidget* w)
{
    int l = 0, r = 0, t = 0, b = 0;
    std::string s = Output("xprop -id " + WinId(w) + " _NET_FRAME_EXTENTS");
    size_t eq = s.find('=');
    if (eq == std::string::npos || sscanf(s.c_str() + eq + 1, " %d, %d, %d, %d", &l, &r, &t, &b) != 4) return {};
    return QMargins(l, t, r, b);
}

// Maximised as the window manager sees it, the client area filling the work area
// inside the frame.
bool SettledMaximised(QWidget* w)
{
    if (!w->isVisible() || !w->isMaximized() || !WmMaximised(w)) return false;
    QMargins m = FrameExtents(w);
    return w->size() == Available(w).size().shrunkBy(m);
}

// Waits until the window's size has not changed for a moment.
void WaitSteady(QWidget* w)
{
    QSize last;
    int same = 0;
    WaitFor([&] {
        same = w->size() == last ? same + 1 : 0;
        last = w->size();
        return same >= 30;
    });
}

// Every control the anchor layout keeps sits where its flags put it for the client
// area it has now, measured from where the template put it, and inside that area.
void ExpectAnchored(ObservedMainDlg& dlg, const std::string& when)
{
    SCOPED_TRACE(when);
    const QSize client = dlg.GetWidget()->size();
    int maxRight = 0, maxBottom = 0;
    for (int i = 0; i < dlg.m_layout.GetCount(); ++i) {
        QRect t = dlg.m_template[dlg.m_layout.GetEntry(i).nId];
        maxRight = std::max(maxRight, t.x() + t.width());
        maxBottom = std::max(maxBottom, t.y() + t.height());
    }
    const double dx = client.width() - maxRight, dy = client.height() - maxBottom;
    ASSERT_GT(dlg.m_layout.GetCount(), 0);
    for (int i = 0; i < dlg.m_layout.GetCount(); ++i) {
        const ANCHORENTRY& e = dlg.m_layout.GetEntry(i);
        QRect t = dlg.m_template[e.nId];
        double left = t.x(), right = t.x() + t.width(), top = t.y(), bottom = t.y() + t.height();
        switch (e.nFlags & (ANCHOR_LEFT | ANCHOR_RIGHT)) {
        case ANCHOR_LEFT: break;
        case ANCHOR_RIGHT: left += dx; right += dx; break;
        case ANCHOR_LEFT | ANCHOR_RIGHT: right += dx; break;
        default: left += dx / 2; right += dx / 2; break;
        }
        switch (e.nFlags & (ANCHOR_TOP | ANCHOR_BOTTOM)) {
        case ANCHOR_TOP: break;
        case ANCHOR_BOTTOM: top += dy; bottom += dy; break;
        case ANCHOR_TOP | ANCHOR_BOTTOM: bottom += dy; break;
        default: top += dy / 2; bottom += dy / 2; break;
        }
        QRect r = dlg.GetDlgItem(e.nId)->GetWidget()->geometry();
        // Half moves are truncated after they add up: a pixel either way.
        EXPECT_NEAR(r.x(), left, 1) << "control " << e.nId;
        EXPECT_NEAR(r.y(), top, 1) << "control " << e.nId;
        EXPECT_NEAR(r.x() + r.width(), right, 1) << "control " << e.nId;
        EXPECT_NEAR(r.y() + r.height(), bottom, 1) << "control " << e.nId;
        EXPECT_TRUE(QRect(QPoint(0, 0), client).contains(r)) << "control " << e.nId << " outside the client area";
    }
    QRect box = dlg.GetDlgItem(IDC_GRP_LIVE)->GetWidget()->rect();
    for (CDlgCam& cell : dlg.m_grid)
        EXPECT_TRUE(box.contains(cell.GetWidget()->geometry())) << "a grid cell runs out of its box";
}

// The window with the frame the window manager put around it, in screen coordinates.
QRect Outer(QWidget* w) { return w->geometry().marginsAdded(FrameExtents(w)); }

void ExpectInside(QWidget* w, const QRect& area, const std::string& when)
{
    const QRect outer = Outer(w);
    EXPECT_TRUE(area.contains(outer)) << when << ": frame at " << outer.x() << "," << outer.y() << " size "
                                      << outer.width() << "x" << outer.height() << " runs out of the work area "
                                      << area.x() << "," << area.y() << " " << area.width() << "x" << area.height();
}

void WaitMaximised(QWidget* w, const std::string& when)
{
    EXPECT_TRUE(WaitFor([w] { return SettledMaximised(w); }, 10000))
        << when << ": maximised " << w->isMaximized() << "/" << WmMaximised(w) << ", client "
        << w->width() << "x" << w->height() << " in a work area of "
        << Available(w).width() << "x" << Available(w).height();
}

// Takes the maximised state away as the window manager's restore button does.
void RestoreWithWindowManager(QWidget* w)
{
    ASSERT_TRUE(Shell("wmctrl -i -r " + WinId(w) + " -b remove,maximized_vert,maximized_horz"));
    EXPECT_TRUE(WaitFor([w] { return !w->isMaximized() && !WmMaximised(w); }, 10000));
    WaitSteady(w);
}

// The tray host's panel made taller at the bottom of the screen, as a panel that
// starts after the program does; the one it had comes back at the end.
class TallerPanel {
public:
    explicit TallerPanel(int height)
    {
        std::istringstream ids(Output("xdotool search --class trayer"));
        for (std::string id; ids >> id && m_id.empty();) {
            std::string strut = Output("xprop -id " + id + " _NET_WM_STRUT_PARTIAL");
            size_t eq = strut.find('=');
            if (eq == std::string::npos) continue;
            std::replace(strut.begin(), strut.end(), ',', ' ');
            std::istringstream in(strut.substr(eq + 1));
            for (int v; in >> v;) m_strut.push_back(v);
            m_id = id;
        }
        if (m_strut.size() != 12) return;
        std::vector<int> taller = m_strut;
        taller[3] = height; // the bottom edge
        m_set = Set(taller);
    }
    ~TallerPanel()
    {
        if (m_set) Set(m_strut);
    }
    bool ok() const { return m_set; }

private:
    bool Set(const std::vector<int>& strut)
    {
        std::string text;
        for (int v : strut) text += (text.empty() ? "" : ",") + std::to_string(v);
        return Shell("xprop -id " + m_id + " -f _NET_WM_STRUT_PARTIAL 32c -set _NET_WM_STRUT_PARTIAL " + text);
    }
    std::string m_id;
    std::vector<int> m_strut;
    bool m_set = false;
};

} // namespace

TEST_F(DesktopMainWindow, AnchoredControlsStayInTheClientArea)
{
    MainWindowRun run;
    run.Run([](ObservedMainDlg& dlg) {
        QWidget* w = dlg.GetWidget();
        WaitMaximised(w, "at start");
        EXPECT_GT(FrameExtents(w).top(), 0) << "the window manager framed the window";
        ExpectAnchored(dlg, "opened maximised");

        ASSERT_NO_FATAL_FAILURE(RestoreWithWindowManager(w));
        ExpectAnchored(dlg, "restored");

        for (QSize size : {QSize(1500, 900), QSize(1700, 950), QSize(1320, 810)}) {
            ASSERT_TRUE(Shell("xdotool windowsize " + WinId(w) + " " + std::to_string(size.width()) + " "
                            + std::to_string(size.height())));
            EXPECT_TRUE(WaitFor([w, size] { return w->size() == size; }, 10000))
                << "resized to " << w->width() << "x" << w->height();
            ExpectAnchored(dlg, "resized to " + std::to_string(size.width()) + "x" + std::to_string(size.height()));
        }

        ASSERT_TRUE(Shell("wmctrl -i -r " + WinId(w) + " -b add,maximized_vert,maximized_horz"));
        WaitMaximised(w, "maximised again");
        ExpectAnchored(dlg, "maximised again");
    });
}

// Runs on the 1920x1080 and on the 1366x768 screen: the window opens maximised wholly
// inside the available area with its controls in place, and comes back wholly inside
// it when un-maximised, although its minimum is larger than where it was first put.
// Moved to either corner of the area, maximised and restored, it is back in that
// corner. Dragged as small as it goes it keeps 1300 x 800, or about the available
// area of a smaller screen.
TEST_F(DesktopMainWindow, FitsSmallScreens)
{
    MainWindowRun run;
    run.Run([](ObservedMainDlg& dlg) {
        QWidget* w = dlg.GetWidget();
        WaitMaximised(w, "at start");
        const QRect area = Available(w);
        ExpectInside(w, area, "opened maximised");
        ExpectAnchored(dlg, "opened maximised");

        ASSERT_NO_FATAL_FAILURE(RestoreWithWindowManager(w));
        ExpectInside(w, area, "restored");
        ExpectAnchored(dlg, "restored");

        const QSize size = Outer(w).size();
        const QPoint corners[] = {area.topLeft(),
                                  area.bottomRight() + QPoint(1, 1) - QPoint(size.width(), size.height())};
        for (QPoint corner : corners) {
            const std::string at = std::to_string(corner.x()) + "," + std::to_string(corner.y());
            SCOPED_TRACE("moved to " + at);
            // Gravity 0: the window's own, north-west, so the frame's corner goes there.
            ASSERT_TRUE(Shell("wmctrl -i -r " + WinId(w) + " -e 0," + at + ",-1,-1"));
            EXPECT_TRUE(WaitFor([w, corner] { return Outer(w).topLeft() == corner; }, 10000))
                << "frame at " << Outer(w).x() << "," << Outer(w).y();
            const QRect moved = Outer(w);
            ExpectInside(w, area, "moved");

            ASSERT_TRUE(Shell("wmctrl -i -r " + WinId(w) + " -b add,maximized_vert,maximized_horz"));
            WaitMaximised(w, "maximised after the move");
            ASSERT_NO_FATAL_FAILURE(RestoreWithWindowManager(w));
            EXPECT_TRUE(WaitFor([w, moved] { return Outer(w) == moved; }, 10000))
                << "restored at " << Outer(w).x() << "," << Outer(w).y() << " size " << Outer(w).width() << "x"
                << Outer(w).height();
            ExpectAnchored(dlg, "restored after the move");
        }

        ASSERT_TRUE(Shell("xdotool windowsize " + WinId(w) + " 200 100"));
        WaitSteady(w);
        const QRect outer = Outer(w);
        // On a smaller screen the limit leaves room for a frame guessed before mapping.
        EXPECT_GE(outer.width(), std::min(1300, area.width() * 9 / 10));
        EXPECT_GE(outer.height(), std::min(800, area.height() * 9 / 10));
        ExpectInside(w, area, "dragged to its smallest");
        ExpectAnchored(dlg, "dragged to its smallest");
    });
}

// Both screens: a panel that grows after the window opened takes room from the
// maximised window, from the place it is un-maximised to, and from the window while
// it is not maximised.
TEST_F(DesktopMainWindow, FollowsAGrowingPanelOnSmallScreens)
{
    MainWindowRun run;
    run.Run([](ObservedMainDlg& dlg) {
        QWidget* w = dlg.GetWidget();
        WaitMaximised(w, "at start");
        const QRect screen = w->screen()->geometry();
        {
            TallerPanel panel(120);
            ASSERT_TRUE(panel.ok()) << "no panel with a strut";
            ASSERT_TRUE(WaitFor([&] { return Available(w).bottom() == screen.bottom() - 120; }, 10000));
            WaitMaximised(w, "maximised under a taller panel");
            ExpectAnchored(dlg, "maximised under a taller panel");
            ASSERT_NO_FATAL_FAILURE(RestoreWithWindowManager(w));
            EXPECT_TRUE(WaitFor([w] { return Available(w).contains(Outer(w)); }, 10000));
            ExpectInside(w, Available(w), "restored under a taller panel");
            ExpectAnchored(dlg, "restored under a taller panel");

            TallerPanel taller(240);
            ASSERT_TRUE(taller.ok());
            ASSERT_TRUE(WaitFor([&] { return Available(w).bottom() == screen.bottom() - 240; }, 10000));
            EXPECT_TRUE(WaitFor([w] { return Available(w).contains(Outer(w)); }, 10000));
            ExpectInside(w, Available(w), "not maximised as the panel grew");
            WaitSteady(w);
            ExpectAnchored(dlg, "not maximised as the panel grew");
        }
        EXPECT_TRUE(WaitFor([&] { return Available(w).bottom() > screen.bottom() - 120; }, 10000))
            << "the panel is back as it was";
    });
}

TEST_F(DesktopMainWindow, WithoutFrameTheControlsFillTheWholeWindow)
{
    MainWindowRun run;
    run.dlg.m_bFrameless = true;
    run.Run([](ObservedMainDlg& dlg) {
        QWidget* w = dlg.GetWidget();
        WaitMaximised(w, "at start");
        EXPECT_EQ(FrameExtents(w).top(), 0) << "the window has no frame";
        ExpectAnchored(dlg, "maximised without a frame");
        ASSERT_NO_FATAL_FAILURE(RestoreWithWindowManager(w));
        ExpectAnchored(dlg, "restored without a frame");
    });
}

TEST_F(DesktopMainWindow, TrayIconAnswersWhileTheWindowIsShown)
{
    MainWindowRun run;
    std::vector<std::string> items;
    std::string defaultItem;
    INT_PTR result = run.Run([&](ObservedMainDlg& dlg) {
        QWidget* w = dlg.GetWidget();
        WaitMaximised(w, "at start");
        QWidget* tray = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (tray = TrayIconWidget()) != nullptr && tray->isVisible(); }, 10000))
            << "no tray icon in the notification area";

        // A double click while shown: "Show Window" arrives; the window stays maximised.
        ASSERT_TRUE(ClickWindow(tray, 1, 2));
        EXPECT_TRUE(WaitFor([&] { return std::count(dlg.m_commands.begin(), dlg.m_commands.end(), ID_TRAY_SHOW) > 0; },
                            10000));
        EXPECT_TRUE(SettledMaximised(w));

        // Minimised with the window manager's button, the window goes to the tray; a
        // double click brings it back maximised, every control in place.
        ASSERT_TRUE(Shell("xdotool windowminimize " + WinId(w)));
        EXPECT_TRUE(WaitFor([w] { return !w->isVisible(); }, 10000)) << "the window was not hidden";
        ASSERT_TRUE(ClickWindow(tray, 1, 2));
        WaitMaximised(w, "after a double click on the tray icon");
        WaitSteady(w);
        ExpectAnchored(dlg, "back from the tray");

        // The menu while shown; its "Exit " ends the program's loop.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible() || !items.empty()) return;
            for (QAction* a : menu->actions()) items.push_back(a->text().toStdString());
            if (menu->defaultAction()) defaultItem = menu->defaultAction()->text().toStdString();
            for (QAction* a : menu->actions())
                if (a->text() == "Exit ") ClickScreen(menu->mapToGlobal(menu->actionGeometry(a).center()), 1);
        });
        poll.start(50);
        ASSERT_TRUE(ClickWindow(tray, 3));
        EXPECT_TRUE(WaitFor([&] { return std::count(dlg.m_commands.begin(), dlg.m_commands.end(), ID_TRAY_EXIT) > 0; },
                            10000));
    });
    EXPECT_EQ(items, (std::vector<std::string>{"Show Window", "", "Exit "}));
    EXPECT_EQ(defaultItem, "Show Window");
    EXPECT_EQ(result, -1) << "\"Exit \" ends the main window's loop";
}

TEST_F(DesktopMainWindow, TrayIconAnswersWhileADialogIsOpen)
{
    MainWindowRun run;
    std::vector<std::string> items;
    INT_PTR result = run.Run([&](ObservedMainDlg& dlg) {
        WaitMaximised(dlg.GetWidget(), "at start");
        QWidget* tray = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (tray = TrayIconWidget()) != nullptr; }, 10000));

        // With the about box open (and modal), the tray menu's "Exit " still ends the
        // program; a box still open after a while is closed, so a failure cannot hang.
        QTimer poll;
        bool clicked = false;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!clicked && dynamic_cast<CAboutDlg*>(CWnd::FromWidget(QApplication::activeModalWidget()))) {
                clicked = true;
                ClickWindow(tray, 3);
            }
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible() || !items.empty()) return;
            for (QAction* a : menu->actions()) items.push_back(a->text().toStdString());
            for (QAction* a : menu->actions())
                if (a->text() == "Exit ") ClickScreen(menu->mapToGlobal(menu->actionGeometry(a).center()), 1);
        });
        poll.start(50);
        QTimer::singleShot(15000, qApp, [] {
            if (auto* about = dynamic_cast<CAboutDlg*>(CWnd::FromWidget(QApplication::activeModalWidget())))
                about->EndDialog(IDCANCEL);
        });
        dlg.SendMessage(WM_SYSCOMMAND, IDM_ABOUTBOX);
        EXPECT_TRUE(clicked) << "the about box did not open";
        EXPECT_TRUE(WaitFor([&] { return std::count(dlg.m_commands.begin(), dlg.m_commands.end(), ID_TRAY_EXIT) > 0; },
                            5000));
    });
    EXPECT_EQ(items, (std::vector<std::string>{"Show Window", "", "Exit "}));
    EXPECT_EQ(result, -1) << "\"Exit \" ends the main window's loop from inside the dialog's";
}

// The window manager keeps Alt+Space for its own menu; the version link is the way to
// the about box that always works. A real click on it opens the box, which the window
// manager names after the program, as it does the main window, and a click closes it.
TEST_F(DesktopMainWindow, VersionLinkOpensTheAboutBoxNamedAfterTheProgram)
{
    MainWindowRun run;
    bool opened = false, closed = false;
    run.Run([&](ObservedMainDlg& dlg) {
        WaitMaximised(dlg.GetWidget(), "at start");
        auto names = [](QWidget* w) { return Output("xprop -id " + WinId(w) + " _NET_WM_NAME WM_CLASS"); };
        EXPECT_NE(names(dlg.GetWidget()).find("_NET_WM_NAME(UTF8_STRING) = \"Norvanta\""), std::string::npos);
        // Polled, not waited for: the box runs its own loop on top of this one.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!opened) {
                auto* about = dynamic_cast<CAboutDlg*>(CWnd::FromWidget(QApplication::activeModalWidget()));
                if (!about || !about->GetWidget()->windowHandle()->isExposed()) return;
                opened = true;
                std::string seen = names(about->GetWidget());
                EXPECT_NE(seen.find("_NET_WM_NAME(UTF8_STRING) = \"Norvanta\""), std::string::npos) << seen;
                EXPECT_NE(seen.find(", \"Norvanta\""), std::string::npos) << "window class: " << seen;
                ClickWindow(about->GetWidget(), 1);
            } else if (!dynamic_cast<CAboutDlg*>(CWnd::FromWidget(QApplication::activeModalWidget()))) {
                closed = true;
                poll.stop();
            }
        });
        poll.start(50);
        // A box still open after a while is closed, so a failure cannot hang.
        QTimer rescue;
        rescue.setSingleShot(true);
        QObject::connect(&rescue, &QTimer::timeout, [] {
            if (auto* open = dynamic_cast<CAboutDlg*>(CWnd::FromWidget(QApplication::activeModalWidget())))
                open->EndDialog(IDCANCEL);
        });
        rescue.start(15000);
        QWidget* link = dlg.m_linkVersion.GetWidget();
        ASSERT_TRUE(ClickScreen(link->mapToGlobal(link->rect().center()), 1));
        WaitFor([&] { return closed; }, 16000);
        poll.stop();
        rescue.stop();
    });
    EXPECT_TRUE(opened) << "a click on the version link opened no about box";
    EXPECT_TRUE(closed) << "a click on the about box did not close it";
}

TEST_F(DesktopMainWindow, AutoTrayWithoutNotificationAreaMinimises)
{
    theSetting.m_setting.nAutoTray = 1;
    WritePrivateProfileStringA("information", "autotray", "1", SettingFile().c_str());
    MainWindowRun run;
    run.dlg.m_bNoTray = true;
    run.Run([](ObservedMainDlg& dlg) {
        QWidget* w = dlg.GetWidget();
        EXPECT_TRUE(WaitFor(
            [w] { return w->isMinimized() && Output("xprop -id " + WinId(w) + " _NET_WM_STATE").find("HIDDEN") != std::string::npos; },
            10000))
            << "the window stays on the screen";
        EXPECT_TRUE(w->isVisible()) << "without a tray, hiding would leave no way back";

        dlg.SendMessage(WM_COMMAND, ID_TRAY_SHOW);
        WaitMaximised(w, "after Show Window");
        ExpectAnchored(dlg, "after Show Window");
    });
}
