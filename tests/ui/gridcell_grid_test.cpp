// The camera grid: cell placement, the cell itself, Start/Stop All Cameras on live
// streams, records beyond the ninth and a shut-down with running cameras.
#include <gtest/gtest.h>

#include "tests/common/Servers.h"
#include "tests/ui/mainwnd_driver.h"

using namespace mainwnd_test;

namespace {

// Turns a cell's geometry, given relative to the group box, into a CRect whose right and bottom
// are left plus width and top plus height, so it compares directly with the rectangles the test
// builds from an origin and a size.
CRect CellRect(CQuelmarkDlg& dlg, int i)
{
    QRect g = Cell(dlg, i).GetWidget()->geometry(); // in the group box
    return CRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
}

} // namespace

TEST_F(MainWindowTest, GridSplitsTheGroupBoxIntoNineCells)
{
    CQuelmarkDlg dlg;
    Open(dlg);
    CWnd* group = dlg.GetDlgItem(IDC_GRP_LIVE);
    struct Case {
        // W and H size the group box; w and h are the cell size expected for it. The cases show
        // that one more pixel may leave a cell unchanged (1500 and 1501 both give 493), while 1502
        // gives 494.
        int W, H, w, h;
    } cases[] = {{1500, 930, 493, 300}, {1501, 930, 493, 300}, {1502, 931, 494, 300}, {1502, 933, 494, 301}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.W) + " x " + std::to_string(c.H));
        // Layout is called after the move, so the cells are measured from the group box's new
        // size.
        group->MoveWindow(0, 0, c.W, c.H, TRUE);
        dlg.m_grid.Layout(group);
        for (int i = 0; i < CAMERA_CELLS; ++i) {
            // Cells fill row by row: cell 8 is column 2, row 2, so for 1500 x 930 it spans x 996
            // to 1489 (6 + 2 * 495) and y 624 to 924.
            int col = i % 3, row = i / 3;
            EXPECT_EQ(CellRect(dlg, i), CRect(6 + col * (c.w + 2), 20 + row * (c.h + 2), 6 + col * (c.w + 2) + c.w,
                                              20 + row * (c.h + 2) + c.h))
                << "cell " << i;
        }
    }
    // The monitor always covers its whole cell.
    QWidget* monitor = Cell(dlg, 8).m_wndMonitor.GetWidget();
    EXPECT_EQ(monitor->geometry(), QRect(QPoint(0, 0), Cell(dlg, 8).GetWidget()->size()));
}

TEST_F(MainWindowTest, CellTakesARecordAndTitleWithoutStarting)
{
    CQuelmarkDlg dlg;
    Open(dlg);
    CDlgCam& cell = Cell(dlg, 3);
    CAMERAINFO info = Camera(3, "Porch", "127.0.0.1", 554);
    cell.SetCameraInfo(info);
    cell.SetTitle("Porch");
    // The record must come back unchanged, both in the cell and in the monitor it hands it to.
    EXPECT_EQ(memcmp(&cell.m_cameraInfo, &info, sizeof info), 0);
    CAMERAINFO seen = cell.m_wndMonitor.GetCameraInfo();
    EXPECT_EQ(memcmp(&seen, &info, sizeof info), 0);
    // Taking a record starts no capture thread.
    EXPECT_FALSE(cell.m_wndMonitor.HasThread());
    CString title;
    cell.GetDlgItem(IDC_CAM_TITLE)->GetWindowText(title);
    EXPECT_EQ(title, "Porch");
    EXPECT_FALSE(cell.GetDlgItem(IDC_CAM_TITLE)->IsWindowVisible()) << "the title is never shown";
}

TEST_F(MainWindowTest, StopAllWithoutCamerasEmptiesEveryCell)
{
    CQuelmarkDlg dlg;
    Open(dlg);
    Cell(dlg, 5).SetTitle("stale");
    Cell(dlg, 5).SetCameraInfo(Camera(5, "stale", "127.0.0.1", 554));
    // The command goes through the dialog's message handling, as a click on the button would.
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BTN_STOP_ALL, BN_CLICKED), 0);
    // A cleared cell must hold a record equal to this zero-filled one.
    CAMERAINFO zero{};
    for (CDlgCam& cell : dlg.m_grid) {
        EXPECT_TRUE(cell.m_strTitle.IsEmpty());
        EXPECT_EQ(memcmp(&cell.m_cameraInfo, &zero, sizeof zero), 0);
        EXPECT_FALSE(cell.m_wndMonitor.HasThread());
    }
}

// Only Add keeps the table at nine; a longer file is listed whole, but no record from
// the tenth on ever reaches a cell.
TEST_F(MainWindowTest, RecordsBeyondTheNinthHaveNoCell)
{
    // A port nothing listens on lets cameras start without any server answering.
    int closedPort = testservers::UnusedLocalPort();
    std::vector<CAMERAINFO> cameras;
    // The camera numbers run 0 to 8 and then repeat 0 and 1, so the tenth and eleventh records
    // share their numbers with the first two.
    for (int i = 0; i < 11; ++i) cameras.push_back(Camera(i % 9, ("cam" + std::to_string(i)).c_str(), "127.0.0.1", closedPort));
    StoreCameras(cameras);
    CQuelmarkDlg dlg;
    Open(dlg);
    EXPECT_EQ(dlg.m_lstCamera.GetItemCount(), 11);
    // Indexes outside 0 to 8, on either side, give no cell.
    EXPECT_EQ(dlg.m_grid.CellAt(9), nullptr);
    EXPECT_EQ(dlg.m_grid.CellAt(-1), nullptr);
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BTN_START_ALL, BN_CLICKED), 0);
    for (int i = 0; i < CAMERA_CELLS; ++i) {
        // After Start All, each of the nine cells holds the record in the same position, so the
        // two extra records displace none of them.
        EXPECT_STREQ(Cell(dlg, i).m_cameraInfo.szCameraName, cameras[i].szCameraName);
        EXPECT_TRUE(Cell(dlg, i).m_wndMonitor.HasThread());
    }
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BTN_STOP_ALL, BN_CLICKED), 0);
    for (CDlgCam& cell : dlg.m_grid) EXPECT_FALSE(cell.m_wndMonitor.HasThread());
}

// A cell whose record left the table (its row was deleted) must not run on.
TEST_F(MainWindowTest, StartAllStopsACellThatLostItsRecord)
{
    int closedPort = testservers::UnusedLocalPort();
    StoreCameras({Camera(0, "A", "127.0.0.1", closedPort), Camera(1, "B", "127.0.0.1", closedPort)});
    CQuelmarkDlg dlg;
    Open(dlg);
    dlg.OnStartAllCameras();
    ASSERT_TRUE(Cell(dlg, 1).m_wndMonitor.HasThread());
    // The stored list now lacks B, so the next Start All must stop cell 1 and clear its title.
    StoreCameras({Camera(0, "A", "127.0.0.1", closedPort)});
    dlg.OnStartAllCameras();
    EXPECT_TRUE(Cell(dlg, 0).m_wndMonitor.HasThread());
    EXPECT_FALSE(Cell(dlg, 1).m_wndMonitor.HasThread());
    EXPECT_TRUE(Cell(dlg, 1).m_strTitle.IsEmpty());
}

TEST_F(MainWindowTest, StartAllStreamsStoredCamerasAndShutDownEndsEveryThread)
{
    RtspTestServer rtsp;
    ASSERT_TRUE(rtsp.ok()) << rtsp.error();
    StoreCameras({Camera(2, "Front", "127.0.0.1", rtsp.port()), Camera(0, "Back", "127.0.0.1", rtsp.port()),
                  Camera(7, "Side", "127.0.0.1", rtsp.port())});
    auto dlg = std::make_unique<CQuelmarkDlg>();
    Open(*dlg);
    for (CDlgCam& cell : dlg->m_grid) EXPECT_FALSE(Running(cell)) << "opening the window starts nothing";

    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BTN_START_ALL, BN_CLICKED), 0);
    // The camera numbers are 2, 0 and 7, yet the names land in cells 0, 1 and 2 in the order of
    // the records.
    const char* names[] = {"Front", "Back", "Side"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Cell(*dlg, i).m_strTitle, names[i]);
        EXPECT_TRUE(WaitFor([&] { return Cell(*dlg, i).m_wndMonitor.IsStreaming() != 0; })) << "cell " << i;
    }
    for (int i = 3; i < CAMERA_CELLS; ++i) {
        EXPECT_TRUE(Cell(*dlg, i).m_strTitle.IsEmpty());
        EXPECT_FALSE(Running(Cell(*dlg, i)));
    }

    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BTN_STOP_ALL, BN_CLICKED), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(Cell(*dlg, i).m_wndMonitor.HasThread());
        EXPECT_EQ(Cell(*dlg, i).m_strTitle, names[i]) << "stopping keeps the cells' cameras";
    }

    // Shut-down with the cameras streaming: the window tells every capture thread to
    // stop, and they end within the wait that the program's shut-down allows.
    dlg->SendMessage(WM_START_ALL_CAMERAS);
    // Waiting for a live stream makes the shut-down below meet a capture thread that is actually
    // running.
    ASSERT_TRUE(WaitFor([&] { return Cell(*dlg, 2).m_wndMonitor.IsStreaming() != 0; }));
    dlg->DestroyWindow();
    // Once DestroyWindow returns, no monitor counts a running thread; the wait that follows checks
    // that the threads themselves end within 5000 ms.
    for (CDlgCam& cell : dlg->m_grid) EXPECT_EQ(cell.m_wndMonitor.GetRunningThreads(), 0);
    EXPECT_TRUE(CCamMonitor::WaitForCaptureThreads(5000));
    dlg.reset();
}
