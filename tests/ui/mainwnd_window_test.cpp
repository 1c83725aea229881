// The main window: what it shows at start, its list columns, clock, private messages,
// tray commands, accelerators, keys that must not close it, and the login at exit.
#include <gtest/gtest.h>

#include <QScreen>

#include <QRegularExpression>

#include "platform/ui/Menu.h"
#include "res/resource.h"
#include "tests/common/Servers.h"
#include "tests/ui/mainwnd_driver.h"
#include "ui/AboutDlg.h"
#include "ui/UrlCatcher.h"
#include "ui/DlgAuth.h"
#include "ui/QuelmarkApp.h"

using namespace mainwnd_test;
using namespace options_test;

namespace {

std::string ClockText(CQuelmarkDlg& dlg)
{
    CString s;
    dlg.GetDlgItem(IDC_TXT_CLOCK)->GetWindowText(s);
    return s.GetString();
}

} // namespace

TEST_F(MainWindowTest, OpensEmptyWithoutDataFiles)
{
    CQuelmarkDlg dlg;
    Open(dlg);
    QWidget* w = dlg.GetWidget();
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->isMaximized());
    // ModifyStyleEx returns FALSE when the style already lacks the bit, so this checks that the
    // window was never given WS_EX_APPWINDOW.
    EXPECT_FALSE(dlg.ModifyStyleEx(WS_EX_APPWINDOW, 0)) << "no WS_EX_APPWINDOW to remove";

    QTableWidget* list = List(dlg);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->rowCount(), 0);
    // Column 0 has an empty header and the address header starts with a space; the widths 30, 90,
    // 110 and 200 are the defaults that the address toggle later restores.
    const char* headers[] = {"", "Camera No", "Camera Name", " IP Address"};
    const int widths[] = {30, 90, 110, 200};
    ASSERT_EQ(list->columnCount(), 4);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(list->horizontalHeaderItem(c)->text().toStdString(), headers[c]);
        EXPECT_EQ(List(dlg)->columnWidth(c), widths[c]);
    }
    EXPECT_FALSE(dlg.GetDlgItem(IDC_BTN_EDIT_CAMERA)->IsWindowEnabled());
    EXPECT_FALSE(dlg.GetDlgItem(IDC_BTN_DELETE_CAMERA)->IsWindowEnabled());

    // Each cell's record must equal a value-initialised CAMERAINFO byte for byte, so no cell is
    // bound to a camera while the list is empty.
    CAMERAINFO zero{};
    for (CDlgCam& cell : dlg.m_grid) {
        ASSERT_TRUE(cell.GetSafeHwnd());
        EXPECT_TRUE(cell.GetWidget()->isVisible());
        EXPECT_EQ(memcmp(&cell.m_cameraInfo, &zero, sizeof zero), 0);
        EXPECT_TRUE(cell.m_strTitle.IsEmpty());
        EXPECT_FALSE(Running(cell));
    }
    // The clock puts the month first, then a 12-hour time with AM or PM and two trailing spaces,
    // for example "07/03/2024 02:05:09 PM  ".
    EXPECT_TRUE(QRegularExpression("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d [AP]M  $")
                    .match(QString::fromStdString(ClockText(dlg)))
                    .hasMatch())
        << ClockText(dlg);

    // Dragged as small as it goes, the window keeps 1300 x 800, or the whole available
    // area of a smaller screen (the offscreen one is 800 x 600).
    w->showNormal();
    // Asking for 200 x 100 must not shrink the frame below its minimum; on the 800 x 600 offscreen
    // screen that minimum becomes the available area, so the lower and upper bounds both hold.
    w->resize(200, 100);
    const QSize area = w->screen()->availableGeometry().size();
    EXPECT_GE(w->frameGeometry().width(), std::min(1300, area.width()));
    EXPECT_GE(w->frameGeometry().height(), std::min(800, area.height()));
    EXPECT_LE(w->frameGeometry().width(), area.width());
    EXPECT_LE(w->frameGeometry().height(), area.height());

    // The system menu carries an About item under IDM_ABOUTBOX; the loop keeps the text of the
    // last item with that id.
    CMenu* sys = dlg.GetSystemMenu(FALSE);
    ASSERT_NE(sys, nullptr);
    CString about;
    for (const CMenu::Item& item : sys->Items())
        if (item.nId == IDM_ABOUTBOX) about = item.strText;
    EXPECT_EQ(about, "&About Norvanta");
}

TEST_F(MainWindowTest, ListsStoredCamerasWithoutStartingThem)
{
    // Another program's file may fill a name and a host to the field's end, with no NUL.
    CAMERAINFO full = Camera(2, "", "", 554);
    // Both fields are filled to their last byte with no terminating NUL, so the list must read
    // each one only up to its end.
    memset(full.szCameraName, 'n', sizeof full.szCameraName);
    memset(full.szHost, 'h', sizeof full.szHost);
    StoreCameras({Camera(4, "Gate", "10.1.2.3", 554), Camera(0, "Yard", "cam.local", 8554), full});
    CQuelmarkDlg dlg;
    Open(dlg);
    ASSERT_EQ(dlg.m_lstCamera.GetItemCount(), 3);
    const std::string fullName(32, 'n'), fullHost(32, 'h');
    // Rows keep file order; the number column shows nCameraNo plus one (4 gives "Camera (5)"),
    // while the item data keeps nCameraNo itself.
    struct Row {
        const char* no;
        const char* name;
        const char* host;
        int data;
    } rows[] = {{"Camera (5)", "Gate", "10.1.2.3", 4},
                {"Camera (1)", "Yard", "cam.local", 0},
                {"Camera (3)", fullName.c_str(), fullHost.c_str(), 2}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(dlg.m_lstCamera.GetItemText(i, 1), rows[i].no);
        EXPECT_EQ(dlg.m_lstCamera.GetItemText(i, 2), rows[i].name);
        EXPECT_EQ(dlg.m_lstCamera.GetItemText(i, 3), rows[i].host);
        EXPECT_EQ(int(dlg.m_lstCamera.GetItemData(i)), rows[i].data);
        EXPECT_EQ(Cell(dlg, i).m_strTitle, rows[i].no);
        EXPECT_EQ(FieldText(Cell(dlg, i).m_cameraInfo.szCameraName), rows[i].name);
        // Listing a camera only gives its cell a record and a title; no monitor thread starts.
        EXPECT_FALSE(Running(Cell(dlg, i)));
    }
}

// Hours after noon lose twelve and hour 12 shows as 00, so 14 gives "02 ... PM" and 12 gives "00
// ... PM", while midnight gives "00 ... AM".
TEST(MainWindowClock, FormatsMonthFirstWithoutMappingTheHourToTwelve)
{
    struct Case {
        WORD year, month, day, hour, minute, second;
        const char* text;
    } cases[] = {
        {2024, 7, 3, 0, 0, 5, "07/03/2024 00:00:05 AM  "},
        {2024, 7, 3, 12, 0, 5, "07/03/2024 00:00:05 PM  "},
        {2024, 7, 3, 14, 5, 9, "07/03/2024 02:05:09 PM  "},
        {2025, 12, 31, 23, 59, 59, "12/31/2025 11:59:59 PM  "},
        {2025, 1, 1, 11, 30, 0, "01/01/2025 11:30:00 AM  "},
    };
    for (const Case& c : cases) {
        SYSTEMTIME st;
        st.wYear = c.year;
        st.wMonth = c.month;
        st.wDay = c.day;
        st.wHour = c.hour;
        st.wMinute = c.minute;
        st.wSecond = c.second;
        EXPECT_EQ(CQuelmarkDlg::FormatClock(st), c.text);
    }
}

TEST_F(MainWindowTest, AddressColumnToggleRestoresTheColumnWidths)
{
    CQuelmarkDlg dlg;
    Open(dlg);
    // These dragged widths are what the toggle must not keep.
    dlg.m_lstCamera.SetColumnWidth(1, 40); // dragged by the user
    dlg.m_lstCamera.SetColumnWidth(2, 300);
    // A high word of 1 marks the command as coming from an accelerator; the first toggle hides the
    // address column by giving it width 0 and puts columns 1 and 2 back to 90 and 110.
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(ID_TOGGLE_ADDRESS, 1), 0);
    EXPECT_EQ(List(dlg)->columnWidth(1), 90);
    EXPECT_EQ(List(dlg)->columnWidth(2), 110);
    EXPECT_EQ(List(dlg)->columnWidth(3), 0);
    dlg.m_lstCamera.SetColumnWidth(1, 40);
    // The second toggle shows the address column again at 200 and once more resets column 1 from
    // the dragged 40.
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(ID_TOGGLE_ADDRESS, 1), 0);
    EXPECT_EQ(List(dlg)->columnWidth(1), 90);
    EXPECT_EQ(List(dlg)->columnWidth(3), 200);
}

TEST_F(MainWindowTest, CameraDialogTogglesWaitForTheDialog)
{
    CQuelmarkDlg dlg;
    Open(dlg);
    // With no camera dialog open, the three toggles leave their flags at 0.
    for (UINT id : {ID_TOGGLE_SEARCH, ID_TOGGLE_PORT, ID_TOGGLE_EXTRA})
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, 1), 0);
    EXPECT_EQ(dlg.m_bShowSearch, 0);
    EXPECT_EQ(dlg.m_bShowPort, 0);
    EXPECT_EQ(dlg.m_bShowExtra, 0);
}

TEST_F(MainWindowTest, PrivateMessagesAndTrayShowWindow)
{
    TrayedMainDlg dlg;
    Open(dlg);
    QWidget* w = dlg.GetWidget();
    // WM_APP_IGNORE is answered with 1 whatever its parameters, and the window stays shown.
    EXPECT_EQ(dlg.SendMessage(WM_APP_IGNORE, 7, 9), 1);
    EXPECT_TRUE(w->isVisible());

    // TrayedMainDlg reports a notification area, so WM_HIDE_TO_TRAY really hides the window and
    // ID_TRAY_SHOW brings it back maximised.
    EXPECT_EQ(dlg.SendMessage(WM_HIDE_TO_TRAY), 1);
    EXPECT_FALSE(w->isVisible());
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(ID_TRAY_SHOW, 0), 0);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->isMaximized());

    // The minimise button hides the window instead; it comes back as it was.
    w->showMinimized();
    // The minimise is handled through the event loop, so events are processed before checking that
    // the window ended hidden and not minimised.
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->isMinimized());
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(ID_TRAY_SHOW, 0), 0);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->isMaximized());
}

// Hidden with no notification area, the window could never be shown again (and a
// second start is refused): it is minimised instead.
TEST_F(MainWindowTest, WithoutANotificationAreaTheWindowIsMinimisedNotHidden)
{
    // Auto-tray asks the window to hide itself after opening, but the plain CQuelmarkDlg finds no
    // notification area here.
    theSetting.m_setting.nAutoTray = 1;
    CQuelmarkDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_QUELMARK_DIALOG, nullptr));
    ASSERT_FALSE(dlg.CanHideToTray()) << "the offscreen tests have no notification area";
    QWidget* w = dlg.GetWidget();
    // The minimise comes after Create returns, so the test waits on the event loop for it.
    ASSERT_TRUE(WaitFor([&] { return w->isMinimized(); }));
    EXPECT_TRUE(w->isVisible());

    w->showMaximized();
    // A minimise command on the shown window likewise minimises it and leaves it visible.
    dlg.SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->isMinimized());
    EXPECT_TRUE(w->isVisible());
}

TEST_F(MainWindowTest, AutoTrayAndAutoCameraHideAndStartAfterOpening)
{
    // A port nobody listens on lets the monitors start without reaching any camera; the test
    // checks only that their threads exist.
    int closedPort = testservers::UnusedLocalPort();
    StoreCameras({Camera(0, "One", "127.0.0.1", closedPort), Camera(1, "Two", "127.0.0.1", closedPort)});
    theSetting.m_setting.nAutoTray = 1;
    theSetting.m_setting.nAutoCamera = 1;
    TrayedMainDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_QUELMARK_DIALOG, nullptr));
    // Right after Create no thread exists yet; both the hide and the camera start come later from
    // the event loop.
    EXPECT_TRUE(dlg.GetWidget()->isVisible()) << "shown first, hidden by the posted message";
    EXPECT_FALSE(Cell(dlg, 0).m_wndMonitor.HasThread());
    ASSERT_TRUE(WaitFor([&] { return !dlg.GetWidget()->isVisible(); }));
    ASSERT_TRUE(WaitFor([&] { return Cell(dlg, 1).m_wndMonitor.HasThread(); }));
    EXPECT_TRUE(Cell(dlg, 0).m_wndMonitor.HasThread());
    // Only the two stored cameras start; the third cell has no record.
    EXPECT_FALSE(Cell(dlg, 2).m_wndMonitor.HasThread());
}

TEST_F(MainWindowTest, EnterAndEscapeNeverCloseTheWindow)
{
    StoreCameras({Camera(0, "One", "127.0.0.1", 554)});
    CQuelmarkDlg dlg;
    Open(dlg);
    // Each key pair goes to a different child widget: the list, a monitor cell and a button, and
    // the main window must be shown after every pair.
    QWidget* targets[] = {dlg.m_lstCamera.GetWidget(), Cell(dlg, 0).m_wndMonitor.GetWidget(),
                          dlg.GetDlgItem(IDC_BTN_SETTINGS)->GetWidget()};
    for (QWidget* target : targets) {
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, Qt::Key_Escape);
        QTest::keyClick(target, Qt::Key_Return);
        EXPECT_TRUE(dlg.GetWidget()->isVisible());
    }
}

TEST_F(MainWindowTest, CloseAsksForTheExitLoginWhenRequired)
{
    // With the exit login required, a close opens a CDlgAuth titled "Exit Application", and
    // cancelling it keeps the window.
    theSetting.m_setting.nRequireAuthApp = 1;
    CQuelmarkDlg dlg;
    Open(dlg);
    std::string title;
    OnNextModal<CDlgAuth>([&title](CDlgAuth& auth) {
        title = TitleOf(auth);
        Click(auth, IDCANCEL);
    });
    dlg.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(title, "Exit Application");
    EXPECT_TRUE(dlg.GetWidget()->isVisible()) << "a cancelled exit login keeps the program";

    theSetting.m_setting.nRequireAuthApp = 0;
    dlg.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    // GetWidget is checked first because the closed window may have no widget left.
    EXPECT_FALSE(dlg.GetWidget() && dlg.GetWidget()->isVisible());
}

TEST_F(MainWindowTest, TrayExitEndsTheModalLoopAfterItsLogin)
{
    theSetting.m_setting.nRequireAuthApp = 1;
    CQuelmarkDlg dlg;
    bool keptAfterCancel = false;
    // The timer fires inside DoModal's loop, so the first tray exit is sent while the modal loop
    // runs and is cancelled at its login.
    QTimer::singleShot(0, qApp, [&] {
        OnNextModal<CDlgAuth>([](CDlgAuth& auth) { Click(auth, IDCANCEL); });
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(ID_TRAY_EXIT, 0), 0);
        // Kept: the window's own loop goes on to the next event (a loop that ended
        // destroys the window, and the timer with it).
        if (QWidget* w = dlg.GetWidget())
            QTimer::singleShot(0, w, [&] {
                // The second exit is posted, not sent, so the modal loop handles it after this
                // callback returns, which ends DoModal.
                keptAfterCancel = dlg.GetWidget()->isVisible();
                theSetting.m_setting.nRequireAuthApp = 0;
                dlg.PostMessage(WM_COMMAND, MAKEWPARAM(ID_TRAY_EXIT, 0), 0);
            });
    });
    dlg.DoModal();
    // Reset here as well, in case a timer never ran and left the requirement on.
    theSetting.m_setting.nRequireAuthApp = 0;
    EXPECT_TRUE(keptAfterCancel);
    // Once DoModal returns the window has been destroyed and has no handle.
    EXPECT_FALSE(dlg.GetSafeHwnd());
}

// The accelerators reach the main window whichever of its windows has the focus, with
// their exact modifiers.
TEST_F(MainWindowTest, AcceleratorsReachTheMainWindow)
{
    // The accelerators are given to theApp's fields, so theApp must be the application object that
    // AfxGetApp returns.
    ASSERT_EQ(AfxGetApp(), &theApp) << "an application object of another test is still registered";
    CQuelmarkDlg dlg;
    Open(dlg);
    // TearDown clears both fields again, so a failing test leaves no main window registered.
    theApp.m_hAccel = LoadAccelerators(IDR_ACCELERATOR);
    theApp.m_pMainWnd = &dlg;
    const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;

    // Ctrl+Alt+U toggles the address column from the list and again from a monitor cell; cell 4
    // means the grid holds at least five cells.
    QTest::keyClick(dlg.m_lstCamera.GetWidget(), Qt::Key_U, ctrlAlt);
    EXPECT_EQ(List(dlg)->columnWidth(3), 0);
    QTest::keyClick(Cell(dlg, 4).m_wndMonitor.GetWidget(), Qt::Key_U, ctrlAlt);
    EXPECT_EQ(List(dlg)->columnWidth(3), 200);
    // The modifiers must match exactly: Ctrl alone leaves the width at 200.
    QTest::keyClick(dlg.m_lstCamera.GetWidget(), Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(List(dlg)->columnWidth(3), 200) << "Ctrl+U alone is no accelerator";

    // Ctrl+Alt with S, P or M reaches the three camera dialog toggles, which with no dialog open
    // leave all flags at 0.
    for (Qt::Key key : {Qt::Key_S, Qt::Key_P, Qt::Key_M}) QTest::keyClick(dlg.m_lstCamera.GetWidget(), key, ctrlAlt);
    EXPECT_EQ(dlg.m_bShowSearch + dlg.m_bShowPort + dlg.m_bShowExtra, 0);

    int mode = -1;
    std::string title;
    OnNextModal<CDlgAuth>([&](CDlgAuth& auth) {
        mode = auth.m_nMode;
        title = TitleOf(auth);
        Click(auth, IDCANCEL);
    });
    // Adding Shift to Ctrl+Alt+M opens the administrator login instead, in mode 2.
    QTest::keyClick(dlg.m_lstCamera.GetWidget(), Qt::Key_M, ctrlAlt | Qt::ShiftModifier);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(title, "Administrator Authentication");
}

TEST_F(MainWindowTest, LogoOpensTheSiteAndTheSystemMenuTheAboutBox)
{
    // opener collects each URL the window asks to open, so the logo and the link each add kSiteUrl
    // once.
    UrlCatcher opener;
    CQuelmarkDlg dlg;
    Open(dlg);
    QTest::mouseClick(dlg.GetDlgItem(IDC_PIC_LOGO)->GetWidget(), Qt::LeftButton);
    QTest::mouseClick(dlg.m_linkSite.GetWidget(), Qt::LeftButton);
    EXPECT_EQ(opener.urls, (std::vector<std::string>{kSiteUrl, kSiteUrl}));

    bool aboutShown = false;
    OnNextModal<CAboutDlg>([&aboutShown](CAboutDlg& about) {
        aboutShown = true;
        about.EndDialog(IDOK);
    });
    // The About item arrives as a system command; the handler ends the box at once with IDOK.
    dlg.SendMessage(WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
    EXPECT_TRUE(aboutShown);
}
