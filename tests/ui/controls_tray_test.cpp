// The notification-area icon: its tip, menu and default command. The tests run without
// a notification area, as on a bare X server.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "platform/ui/Resource.h"
#include "platform/ui/WinApp.h"
#include "ui/controls/SystemTray.h"

namespace {

// Notify message the tray was created with. Every test sends it with the icon id as wParam and the
// mouse message as lParam.
constexpr UINT kTrayNotify = 0x3400;

// Records every command id it receives, in order, so a test can compare exactly what the tray
// delivered.
class MainWnd : public CWnd {
public:
    std::vector<UINT> commands;
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        // Only the low word is kept: the command id, without any notification code.
        commands.push_back(LOWORD(wParam));
        return TRUE;
    }
};

struct TrayFixture {
    CWinApp app;
    MainWnd main;
    CSystemTray tray;
    TrayFixture()
    {
        app.Register();
        main.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 10, 10, nullptr, 0);
        // The tests expect the tray's commands to arrive at this window.
        app.m_pMainWnd = &main;
        // 146 is the icon id that later messages must carry; a message with 147 is refused.
        tray.CreateTrayIcon(nullptr, kTrayNotify, "Norvanta", LoadIconResource(128), 146, FALSE, nullptr, nullptr, 2, 20);
    }
};

} // namespace

TEST(SystemTray, WithoutANotificationAreaTheProgramRunsOn)
{
    TrayFixture f;
    // With no notification area the icon is not shown, yet the tray keeps its tip.
    EXPECT_FALSE(f.tray.IsShown());
    EXPECT_EQ(f.tray.GetTip(), "Norvanta");
    EXPECT_TRUE(f.tray.RemoveTrayIcon());
    EXPECT_TRUE(f.tray.RemoveTrayIcon()) << "a second removal is harmless";
    EXPECT_TRUE(f.tray.IsDeleted());
}

TEST(SystemTray, LongTipsAreCutTo127Bytes)
{
    CSystemTray tray;
    std::string tip(200, 'x');
    tray.CreateTrayIcon(nullptr, kTrayNotify, tip.c_str(), nullptr, 146);
    // A 200-byte tip is cut to 127 bytes.
    EXPECT_EQ(tray.GetTip().GetLength(), 127);
    CSystemTray utf;
    // 126 bytes of x plus the two-byte é make 128 bytes. A cut at 127 would split é, so both of
    // its bytes go and 126 remain.
    std::string accented = std::string(126, 'x') + "\xc3\xa9"; // é would straddle the cut
    utf.CreateTrayIcon(nullptr, kTrayNotify, accented.c_str(), nullptr, 146);
    EXPECT_EQ(utf.GetTip(), std::string(126, 'x')) << "no half character is left";
}

TEST(SystemTray, RightClickMenuSendsTheChosenCommandToTheMainWindow)
{
    // Item 1 is the separator, so only the two commands are chosen.
    for (int item : {0, 2}) {
        TrayFixture f;
        QStringList shown;
        bool bold = false;
        // The menu is open while SendMessage runs, and this zero timer fires inside the menu's own
        // loop.
        QTimer::singleShot(0, qApp, [&] {
            auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(m, nullptr);
            for (QAction* a : m->actions()) shown << (a->isSeparator() ? QStringLiteral("-") : a->text());
            bold = m->actions()[0]->font().bold();
            m->setActiveAction(m->actions()[item]);
            QTest::keyClick(m, Qt::Key_Return);
        });
        EXPECT_EQ(f.tray.SendMessage(kTrayNotify, 146, WM_RBUTTONUP), 1);
        QCoreApplication::processEvents();
        EXPECT_EQ(shown, (QStringList{"Show Window", "-", "Exit "}));
        EXPECT_TRUE(bold) << "\"Show Window\" is the default";
        // The first item gives the same command that a double click posts.
        EXPECT_EQ(f.main.commands, std::vector<UINT>{item == 0 ? 32775u : 32776u});
    }
}

TEST(SystemTray, DoubleClickPostsTheDefaultCommandAndOtherCallbacksDoNothing)
{
    TrayFixture f;
    EXPECT_EQ(f.tray.SendMessage(kTrayNotify, 146, WM_LBUTTONDBLCLK), 1);
    // The command is posted, so it arrives only once events are processed.
    EXPECT_TRUE(f.main.commands.empty()) << "posted, not sent";
    QCoreApplication::processEvents();
    EXPECT_EQ(f.main.commands, std::vector<UINT>{32775});

    f.main.commands.clear();
    EXPECT_EQ(f.tray.SendMessage(kTrayNotify, 146, WM_LBUTTONUP), 1) << "a single click does nothing";
    EXPECT_EQ(f.tray.SendMessage(kTrayNotify, 147, WM_LBUTTONDBLCLK), 0) << "another icon's id";
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.main.commands.empty());
}
