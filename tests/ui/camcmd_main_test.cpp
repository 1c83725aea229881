// The main window's commands on one camera: add, edit, delete, start and stop, with
// their logins, questions and messages, and the cells that follow the table.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "common/Servers.h"
#include "common/Unprivileged.h"
#include "platform/ui/Menu.h"
#include "res/dlg_129_addcam.h"
#include "res/resource.h"
#include "tests/ui/mainwnd_driver.h"
#include "ui/DlgAuth.h"
#include "ui/QuelmarkApp.h"
#include "ui/dialogs/DlgAddCam.h"

using namespace mainwnd_test;
using namespace options_test;

namespace {

// Short local names for the camera dialog's controls. Each is the resource id it stands for, so
// the steps below read as the fields they fill.
enum {
    kCamSearch = IDC_SEARCH_CAMERA,
    kCamNumber = IDC_CAMERA_NO,
    kCamModel = IDC_MODEL,
    kCamResolution = IDC_RESOLUTION,
    kCamName = IDC_CAMERA_NAME,
    kCamHost = IDC_HOST,
    kCamLogin = IDC_LOGIN_ID,
    kCamPassword = IDC_LOGIN_PASSWORD,
    kCamFolder = IDC_IMAGE_FOLDER,
    kCamPort = IDC_PORT,
    kCamChannel = IDC_CHANNEL,
};

// Setting the index alone does not emit activated, which Qt sends only on a user's choice. The
// signal is therefore emitted by hand, so any handler connected to activated runs as it would
// after a real pick. A missing control fails the ASSERT, which names the id and returns from this
// void helper.
void Choose(CWnd& dlg, int id, int index)
{
    auto* c = Control<QComboBox>(dlg, id);
    ASSERT_NE(c, nullptr) << id;
    c->setCurrentIndex(index);
    emit c->activated(index);
}

// isVisible is true only while the control and every parent are shown. The answer also reflects
// whether the dialog itself is up, not just the control's own flag.
bool Shown(CWnd& dlg, int id) { return Control<QWidget>(dlg, id)->isVisible(); }

// Adds to MainWindowTest the mouse work on the camera list, the answering of logins and pop-up
// menus, and a view of the stored records.
class CameraCommandTest : public MainWindowTest {
protected:
    void TearDown() override
    {
        // The setting block goes back to a value-initialised SETTINGINFO before the base
        // tear-down. Without this, flags a test turns on, such as nRequireAuthCam, would carry
        // into the next test.
        theSetting.m_setting = SETTINGINFO{};
        MainWindowTest::TearDown();
    }

    QPoint RowCenter(CQuelmarkDlg& dlg, int row)
    {
        QTableWidget* list = List(dlg);
        // Column 1 of the row, in viewport coordinates, which is where QTest must aim its clicks
        // on the table.
        return list->visualRect(list->model()->index(row, 1)).center();
    }
    void SelectRow(CQuelmarkDlg& dlg, int row)
    {
        QTest::mouseClick(List(dlg)->viewport(), Qt::LeftButton, Qt::NoModifier, RowCenter(dlg, row));
    }
    // Answers the next login: confirmed, cancelled, or just noted when it opens.
    void OnLogin(int answer, std::string* title)
    {
        // Queued with no delay, this runs inside the modal loop that the caller's next click
        // opens. If no CDlgAuth is the active modal widget, it returns without touching title, so
        // title keeps whatever it held before.
        QTimer::singleShot(0, qApp, [answer, title] {
            QWidget* w = QApplication::activeModalWidget();
            auto* auth = w ? dynamic_cast<CDlgAuth*>(CWnd::FromWidget(w)) : nullptr;
            if (!auth) return;
            *title = TitleOf(*auth);
            auth->EndDialog(answer);
        });
    }
    // Chooses an item of the list's pop-up menu, shown by a right click on row.
    void PopupCommand(CQuelmarkDlg& dlg, int row, const QString& item)
    {
        bool shown = false;
        // Runs once the right click's menu has its own event loop going. It marks the action whose
        // text equals item as active, and Return then triggers that action.
        QTimer::singleShot(0, qApp, [&] {
            auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(m, nullptr);
            shown = true;
            for (QAction* a : m->actions())
                if (a->text() == item) m->setActiveAction(a);
            QTest::keyClick(m, Qt::Key_Return);
        });
        QTest::mouseClick(List(dlg)->viewport(), Qt::RightButton, Qt::NoModifier, RowCenter(dlg, row));
        // Fails the test when no pop-up menu was active as the queued step ran.
        EXPECT_TRUE(shown);
        // Lets work queued by the chosen command finish before the caller checks its effect.
        QCoreApplication::processEvents();
    }
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        // Reads the stored records, not the list rows, so tests can compare the two.
        for (const CAMERAINFO& c : theSetting.m_arrCamera) names.push_back(c.szCameraName);
        return names;
    }
};

TEST_F(CameraCommandTest, AddThenEditThroughTheCameraDialog)
{
    // A local RTSP server gives the new camera a port that answers, so its cell can really stream.
    RtspTestServer rtsp;
    ASSERT_TRUE(rtsp.ok()) << rtsp.error();
    StoreCameras({Camera(0, "Yard", "127.0.0.1", rtsp.port())});
    CQuelmarkDlg dlg;
    Open(dlg);
    // With the accelerators loaded and the main window set on theApp, Ctrl+Alt keys pressed in the
    // camera dialog go through the application's accelerator table.
    theApp.m_hAccel = LoadAccelerators(IDR_ACCELERATOR);
    theApp.m_pMainWnd = &dlg;
    const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;

    bool sawDialog = false;
    OnNextModal<CDlgAddCam>([&](CDlgAddCam& cam) {
        // True only if the main window pointed m_pAddCamDlg at this very dialog while it was open.
        sawDialog = dlg.m_pAddCamDlg == &cam;
        // The accelerators act on the open dialog.
        QTest::keyClick(cam.GetWidget(), Qt::Key_S, ctrlAlt);
        EXPECT_TRUE(Shown(cam, kCamSearch));
        QTest::keyClick(cam.GetWidget(), Qt::Key_M, ctrlAlt);
        EXPECT_TRUE(Shown(cam, kCamChannel));
        Type(cam, kCamName, "Gate");
        // Index 4 of the number list becomes item data 4 and the title "Camera (5)" below: index n
        // is camera number n+1.
        Choose(cam, kCamNumber, 4);
        Choose(cam, kCamModel, 0);
        Choose(cam, kCamResolution, 0);
        Type(cam, kCamHost, "127.0.0.1");
        Type(cam, kCamLogin, "viewer");
        Type(cam, kCamPassword, "pw");
        Type(cam, kCamPort, std::to_string(rtsp.port()));
        Type(cam, kCamFolder, m_dir.file("gate"));
        Click(cam, IDOK);
    });
    Click(dlg, IDC_BTN_ADD_CAMERA);
    EXPECT_TRUE(sawDialog);
    // The pointer is cleared once the dialog closes, so the toggles below have no dialog to act
    // on.
    EXPECT_EQ(dlg.m_pAddCamDlg, nullptr);
    EXPECT_TRUE(m_warnings.Texts().empty());

    // Row 0 is the stored Yard and row 1 the added camera, as records are listed in stored order.
    ASSERT_EQ(dlg.m_lstCamera.GetItemCount(), 2);
    EXPECT_EQ(std::string(dlg.m_lstCamera.GetItemText(1, 1)), "Camera (5)");
    EXPECT_EQ(std::string(dlg.m_lstCamera.GetItemText(1, 2)), "Gate");
    EXPECT_EQ(std::string(dlg.m_lstCamera.GetItemText(1, 3)), "127.0.0.1");
    EXPECT_EQ(dlg.m_lstCamera.GetItemData(1), 4u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Yard", "Gate"}));
    EXPECT_EQ(std::string(Cell(dlg, 1).m_strTitle), "Gate");
    // The new camera streams in its cell at once; the first stays stopped.
    EXPECT_TRUE(WaitFor([&] { return Cell(dlg, 1).m_wndMonitor.IsStreaming() != 0; }));
    EXPECT_FALSE(Running(Cell(dlg, 0)));

    // Edit by double click: the number is locked, the name can change. The search
    // button's flag is still on from the last dialog, so the first Ctrl+Alt+S hides it.
    OnNextModal<CDlgAddCam>([&](CDlgAddCam& cam) {
        EXPECT_EQ(cam.GetWidget()->windowTitle().toStdString(), "Modify Camera");
        // While editing, the camera number cannot be changed; only the other fields can.
        EXPECT_FALSE(Control<QComboBox>(cam, kCamNumber)->isEnabled());
        EXPECT_FALSE(Shown(cam, kCamSearch));
        QTest::keyClick(cam.GetWidget(), Qt::Key_S, ctrlAlt);
        EXPECT_FALSE(Shown(cam, kCamSearch));
        QTest::keyClick(cam.GetWidget(), Qt::Key_S, ctrlAlt);
        EXPECT_TRUE(Shown(cam, kCamSearch));
        Type(cam, kCamName, "Gate Two");
        Click(cam, IDOK);
    });
    // The double click alone is not relied on to pick the row, so row 1 is selected first.
    SelectRow(dlg, 1);
    QTest::mouseDClick(List(dlg)->viewport(), Qt::LeftButton, Qt::NoModifier, RowCenter(dlg, 1));
    EXPECT_TRUE(m_warnings.Texts().empty());
    EXPECT_EQ(std::string(dlg.m_lstCamera.GetItemText(1, 2)), "Gate Two");
    EXPECT_EQ(Names(), (std::vector<std::string>{"Yard", "Gate Two"}));
    EXPECT_EQ(std::string(Cell(dlg, 1).m_cameraInfo.szCameraName), "Gate Two");
    // The edit leaves the cell's monitor thread in place.
    EXPECT_TRUE(Cell(dlg, 1).m_wndMonitor.HasThread());
    EXPECT_EQ(dlg.m_pAddCamDlg, nullptr);

    // With no camera dialog open the toggles do nothing.
    int search = dlg.m_bShowSearch;
    QTest::keyClick(dlg.m_lstCamera.GetWidget(), Qt::Key_S, ctrlAlt);
    EXPECT_EQ(dlg.m_bShowSearch, search);
}

TEST_F(CameraCommandTest, NineCamerasAreTheLimitAfterTheLogin)
{
    std::vector<CAMERAINFO> nine;
    // Port 1 is only a placeholder; nothing here streams.
    for (int i = 0; i < 9; ++i) nine.push_back(Camera(i, ("Cam" + std::to_string(i)).c_str(), "127.0.0.1", 1));
    StoreCameras(nine);
    // With this flag set, adding, and as the delete test shows, deleting, first open a login.
    theSetting.m_setting.nRequireAuthCam = 1;
    CQuelmarkDlg dlg;
    Open(dlg);

    std::string title;
    OnLogin(IDCANCEL, &title);
    Click(dlg, IDC_BTN_ADD_CAMERA);
    // The login's title is the name of the command that asked for it.
    EXPECT_EQ(title, "Add Camera");
    EXPECT_TRUE(m_warnings.Texts().empty()) << "a cancelled login drops the command";

    title.clear();
    OnLogin(IDOK, &title);
    Click(dlg, IDC_BTN_ADD_CAMERA);
    EXPECT_EQ(title, "Add Camera");
    // The limit is checked only after a confirmed login, and it adds nothing: the list and the
    // records stay at nine.
    EXPECT_EQ(m_warnings.Texts(), std::vector<std::string>{"It supports 9 cameras."});
    EXPECT_EQ(m_warnings.Entries()[0].type, 1);
    EXPECT_EQ(dlg.m_lstCamera.GetItemCount(), 9);
    EXPECT_EQ(theSetting.m_arrCamera.GetSize(), 9);
}

TEST_F(CameraCommandTest, DeleteAsksThenLogsInAndTheCellsFollowTheTable)
{
    // A port with no server: cells get monitor threads, but those never stream.
    const int dead = testservers::UnusedLocalPort();
    StoreCameras({Camera(0, "A", "127.0.0.1", dead), Camera(1, "B", "127.0.0.1", dead),
                  Camera(2, "C", "127.0.0.1", dead)});
    theSetting.m_setting.nRequireAuthCam = 1;
    CQuelmarkDlg dlg;
    Open(dlg);
    Click(dlg, IDC_BTN_START_ALL);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Cell(dlg, i).m_wndMonitor.HasThread()) << i;

    // With no row selected, the command stops at its message before any question or login.
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(ID_DELETE_CAMERA, 0), 0);
    EXPECT_EQ(m_warnings.Texts(), std::vector<std::string>{"Please select camera to delete."});

    // No: no login is asked and nothing changes.
    m_warnings.Clear();
    // The test's message box answers No to the next question instead of waiting for a user.
    m_warnings.SetAnswer(IDNO);
    std::string title;
    // This login answer is queued, yet No ends the command before any login opens. The
    // processEvents below runs the queued step, which finds no CDlgAuth and leaves title empty.
    OnLogin(IDOK, &title);
    SelectRow(dlg, 0);
    EXPECT_TRUE(dlg.GetDlgItem(IDC_BTN_DELETE_CAMERA)->IsWindowEnabled());
    Click(dlg, IDC_BTN_DELETE_CAMERA);
    EXPECT_EQ(m_warnings.Texts(), std::vector<std::string>{"Do you want to delete camera?"});
    QCoreApplication::processEvents();
    EXPECT_EQ(title, "");
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C"}));

    // Yes, then a cancelled login: nothing changes either.
    m_warnings.SetAnswer(IDYES);
    // title need not be cleared: the queued step overwrites it once the login opens.
    OnLogin(IDCANCEL, &title);
    Click(dlg, IDC_BTN_DELETE_CAMERA);
    EXPECT_EQ(title, "Delete Camera");
    EXPECT_EQ(dlg.m_lstCamera.GetItemCount(), 3);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C"}));

    OnLogin(IDOK, &title);
    Click(dlg, IDC_BTN_DELETE_CAMERA);
    EXPECT_EQ(Names(), (std::vector<std::string>{"B", "C"}));
    ASSERT_EQ(dlg.m_lstCamera.GetItemCount(), 2);
    EXPECT_EQ(std::string(dlg.m_lstCamera.GetItemText(0, 2)), "B");
    // After a delete no row is selected, so Delete and Edit act on nothing until the user picks
    // one.
    EXPECT_EQ(dlg.m_lstCamera.GetNextItem(-1, LVNI_SELECTED), -1) << "the next camera is not selected for the user";
    EXPECT_FALSE(dlg.GetDlgItem(IDC_BTN_DELETE_CAMERA)->IsWindowEnabled());

    // Each later camera moved up one cell with its running state; the freed cell is
    // empty and stopped, so no camera runs twice or without a record.
    EXPECT_EQ(std::string(Cell(dlg, 0).m_cameraInfo.szCameraName), "B");
    EXPECT_EQ(std::string(Cell(dlg, 1).m_cameraInfo.szCameraName), "C");
    EXPECT_TRUE(Cell(dlg, 0).m_wndMonitor.HasThread());
    EXPECT_TRUE(Cell(dlg, 1).m_wndMonitor.HasThread());
    EXPECT_EQ(std::string(Cell(dlg, 2).m_cameraInfo.szCameraName), "");
    // Stopping the freed cell may take time, so the check waits for it.
    EXPECT_TRUE(WaitFor([&] { return !Running(Cell(dlg, 2)); }));
    EXPECT_FALSE(Cell(dlg, 2).m_wndMonitor.HasThread());

    // Stopping the selected row now reaches the cell of its record.
    SelectRow(dlg, 1);
    // Row 1 now holds record C. Its Stop reaches cell 1, not cell 2 where C sat before the delete.
    PopupCommand(dlg, 1, "Stop Camera");
    EXPECT_FALSE(Cell(dlg, 1).m_wndMonitor.HasThread());
    EXPECT_TRUE(Cell(dlg, 0).m_wndMonitor.HasThread());
}

// A camera file of the older program holds Windows-1252 names: the list and the cell
// show them readably, an edit that leaves the name alone keeps its bytes, and Delete
// removes the record.
TEST_F(CameraCommandTest, Windows1252CameraNamesAreShownEditedAndDeleted)
{
    const int dead = testservers::UnusedLocalPort();
    // The literal is split because a hex escape takes every hex digit that follows it. Unsplit,
    // the d would be read into the escape.
    const std::string ansi = "Einfahrt S\xfc" "d";
    // The same name in UTF-8, the form the list and the name field are expected to show.
    const QString shown = QString::fromUtf8("Einfahrt S\xc3\xbc" "d");
    CAMERAMODEL model{};
    // A model name that is not valid UTF-8 tests that choosing the model from the dialog's list
    // keeps its bytes.
    strcpy(model.szModel, "Cam\xe9ra");
    strcpy(model.szUrl, "rtsp://{%ip}:{%port}/x");
    theSetting.AddModel(model);
    CAMERAINFO gate = Camera(0, ansi.c_str(), "127.0.0.1", dead);
    strcpy(gate.szModel, model.szModel);
    strcpy(gate.szLoginId, "P\xf6rtner");
    strcpy(gate.szPassword, "Kennw\xf6rt");
    // At most one byte less than the field is copied, so the copy cannot run past it.
    strncpy(gate.szImageFolder, m_dir.file("gate").c_str(), sizeof gate.szImageFolder - 1);
    StoreCameras({gate, Camera(1, "Hof", "127.0.0.1", dead)});
    CQuelmarkDlg dlg;
    Open(dlg);
    // The list shows the stored bytes converted, not the raw bytes.
    EXPECT_EQ(List(dlg)->item(0, 2)->text(), shown);

    OnNextModal<CDlgAddCam>([&](CDlgAddCam& cam) {
        EXPECT_EQ(Edit(cam, kCamName)->text(), shown);
        // Only the host changes; every other field is left as the dialog filled it.
        Type(cam, kCamHost, "127.0.0.2");
        Click(cam, IDOK);
    });
    SelectRow(dlg, 0);
    Click(dlg, IDC_BTN_EDIT_CAMERA);
    EXPECT_TRUE(m_warnings.Texts().empty());
    // The record keeps the name's original bytes, not the UTF-8 shown in the dialog.
    EXPECT_EQ(Names(), (std::vector<std::string>{ansi, "Hof"}));
    const CAMERAINFO& edited = theSetting.m_arrCamera[0];
    EXPECT_EQ(std::string(edited.szHost), "127.0.0.2");
    EXPECT_EQ(std::string(edited.szModel), model.szModel) << "the model chosen in the list keeps its bytes";
    EXPECT_EQ(std::string(edited.szLoginId), gate.szLoginId);
    EXPECT_EQ(std::string(edited.szPassword), gate.szPassword);
    EXPECT_EQ(List(dlg)->item(0, 2)->text(), shown);

    SelectRow(dlg, 0);
    // No login opens here: TearDown cleared nRequireAuthCam, and this test does not set it. The
    // question is asked and, with the answer the fixture leaves, the delete goes ahead.
    Click(dlg, IDC_BTN_DELETE_CAMERA);
    EXPECT_EQ(m_warnings.Texts(), std::vector<std::string>{"Do you want to delete camera?"});
    EXPECT_EQ(Names(), std::vector<std::string>{"Hof"});
    ASSERT_EQ(dlg.m_lstCamera.GetItemCount(), 1);
    EXPECT_EQ(std::string(dlg.m_lstCamera.GetItemText(0, 2)), "Hof");
}

// A file longer than nine: a deletion among the first nine brings the tenth record into
// the last cell (stopped, as it had no cell before); one beyond them moves no cell.
TEST_F(CameraCommandTest, DeleteBringsTheTenthRecordIntoTheLastCell)
{
    std::vector<CAMERAINFO> cameras;
    // Numbers run 0 to 8 and then wrap: record 9 gets number 0 and record 10 gets number 1. Eleven
    // records are more than the nine cells.
    for (int i = 0; i < 11; ++i) cameras.push_back(Camera(i % 9, ("cam" + std::to_string(i)).c_str(), "127.0.0.1", 1));
    StoreCameras(cameras);
    CQuelmarkDlg dlg;
    Open(dlg);
    auto cellNames = [&dlg] {
        std::vector<std::string> names;
        for (CDlgCam& cell : dlg.m_grid) names.push_back(cell.m_cameraInfo.szCameraName);
        return names;
    };

    // Row 10 has no cell, so deleting it leaves all nine cells as they were.
    SelectRow(dlg, 10);
    Click(dlg, IDC_BTN_DELETE_CAMERA);
    EXPECT_EQ(dlg.m_lstCamera.GetItemCount(), 10);
    EXPECT_EQ(cellNames(), (std::vector<std::string>{"cam0", "cam1", "cam2", "cam3", "cam4", "cam5", "cam6",
                                                     "cam7", "cam8"}));

    // Deleting row 2 moves cells 3 to 8 up by one and pulls record 9 into cell 8.
    SelectRow(dlg, 2);
    Click(dlg, IDC_BTN_DELETE_CAMERA);
    ASSERT_EQ(Names().size(), 9u);
    EXPECT_EQ(Names()[8], "cam9");
    EXPECT_EQ(cellNames(), (std::vector<std::string>{"cam0", "cam1", "cam3", "cam4", "cam5", "cam6", "cam7",
                                                     "cam8", "cam9"}));
    EXPECT_EQ(std::string(Cell(dlg, 8).m_wndMonitor.GetCameraInfo().szCameraName), "cam9");
    EXPECT_FALSE(Cell(dlg, 8).m_wndMonitor.HasThread());
}

// A delete in the middle of a full grid: each later cell moves up one with its own
// title and running state, and the tenth record comes into the last cell, stopped.
TEST_F(CameraCommandTest, DeleteMovesEachLaterCellWithItsTitleAndState)
{
    const int dead = testservers::UnusedLocalPort();
    std::vector<CAMERAINFO> cameras;
    for (int i = 0; i < 10; ++i) cameras.push_back(Camera(i, ("cam" + std::to_string(i)).c_str(), "127.0.0.1", dead));
    StoreCameras(cameras);
    CQuelmarkDlg dlg;
    Open(dlg);
    // Only cells 3, 5 and 8 are started, so the running pattern after the move can be traced cell
    // by cell.
    for (int row : {3, 5, 8}) dlg.m_grid.Restart(row, TRUE);

    // Row 4 (cam4) is deleted. Cells 4 to 7 take cam5 to cam8 with their titles and state, and
    // cell 8 takes cam9.
    SelectRow(dlg, 4);
    Click(dlg, IDC_BTN_DELETE_CAMERA);
    ASSERT_EQ(Names().size(), 9u);
    const char* names[] = {"cam0", "cam1", "cam2", "cam3", "cam5", "cam6", "cam7", "cam8", "cam9"};
    // Moved cells keep their own titles, so cell 4 shows "Camera (6)". The last cell, newly filled
    // from record 9, shows that record's name.
    const char* titles[] = {"Camera (1)", "Camera (2)", "Camera (3)", "Camera (4)", "Camera (6)",
                            "Camera (7)", "Camera (8)", "Camera (9)", "cam9"};
    // cam3 stays in cell 3, cam5 moves to cell 4 and cam8 to cell 7, all running. cam9 comes into
    // cell 8 stopped.
    const bool running[] = {false, false, false, true, true, false, false, true, false};
    for (int i = 0; i < CAMERA_CELLS; ++i) {
        CDlgCam& cell = Cell(dlg, i);
        EXPECT_EQ(std::string(cell.m_cameraInfo.szCameraName), names[i]) << "cell " << i;
        EXPECT_EQ(std::string(cell.m_wndMonitor.GetCameraInfo().szCameraName), names[i]) << "cell " << i;
        EXPECT_EQ(std::string(cell.m_strTitle), titles[i]) << "cell " << i;
        // HasThread returns a BOOL, so it is compared with FALSE to turn it into a bool.
        EXPECT_EQ(cell.m_wndMonitor.HasThread() != FALSE, running[i]) << "cell " << i;
    }
}

TEST_F(CameraCommandTest, StartAndStopFromThePopupMenu)
{
    StoreCameras({Camera(0, "A", "127.0.0.1", testservers::UnusedLocalPort())});
    CQuelmarkDlg dlg;
    Open(dlg);
    SelectRow(dlg, 0);
    PopupCommand(dlg, 0, "Start Camera");
    EXPECT_TRUE(Cell(dlg, 0).m_wndMonitor.HasThread());
    EXPECT_EQ(std::string(Cell(dlg, 0).m_cameraInfo.szCameraName), "A");
    PopupCommand(dlg, 0, "Stop Camera");
    EXPECT_FALSE(Cell(dlg, 0).m_wndMonitor.HasThread());
    EXPECT_TRUE(m_warnings.Texts().empty());
}

TEST_F(CameraCommandTest, NothingSelected)
{
    StoreCameras({Camera(0, "A", "127.0.0.1", 1)});
    CQuelmarkDlg dlg;
    Open(dlg);
    QTableWidget* list = List(dlg);
    // Five pixels above the viewport's bottom: with one row and a taller viewport, the point lies
    // below every row.
    const QPoint below(10, list->viewport()->height() - 5);

    // A right click shows no menu; start and stop do nothing.
    bool menu = false;
    // Any menu that did open is closed, so the test notes it and goes on instead of blocking.
    QTimer::singleShot(0, qApp, [&] {
        if (QWidget* m = QApplication::activePopupWidget()) {
            menu = true;
            m->close();
        }
    });
    QTest::mouseClick(list->viewport(), Qt::RightButton, Qt::NoModifier, below);
    QCoreApplication::processEvents();
    EXPECT_FALSE(menu);
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(ID_START_CAMERA, 0), 0);
    EXPECT_FALSE(Cell(dlg, 0).m_wndMonitor.HasThread());

    // A double click beside the rows, and the edit command, ask for a selection.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, below);
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(ID_EDIT_CAMERA, 0), 0);
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(ID_DELETE_CAMERA, 0), 0);
    EXPECT_EQ(m_warnings.Texts(), (std::vector<std::string>{"Please select camera to modify.",
                                                            "Please select camera to modify.",
                                                            "Please select camera to delete."}));
    // Type 1 is the message box kind these tests expect for each warning: only an OK button.
    for (const auto& e : m_warnings.Entries()) EXPECT_EQ(e.type, 1) << e.text << ": an OK box";
    EXPECT_FALSE(dlg.GetDlgItem(IDC_BTN_EDIT_CAMERA)->IsWindowEnabled());
    EXPECT_FALSE(dlg.GetDlgItem(IDC_BTN_DELETE_CAMERA)->IsWindowEnabled());
}

} // namespace

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep the first argument from being parsed as a function declaration.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

// Made unreadable as root too: a folder in the file's place, mode 000 for the
// ordinary user whose ids the test takes, or a file of 1 GB, refused on its size.
enum class CameraFileFault { Folder, NoPermission, FarTooLarge };

// Runs the same test once for each way the camera file can be unreadable.
class UnreadableCameraFile : public CameraCommandTest, public testing::WithParamInterface<CameraFileFault> {};

TEST_P(UnreadableCameraFile, IsSaidAtOpenAndNeverSavedOver)
{
    const CameraFileFault fault = GetParam();
    const bool folder = fault == CameraFileFault::Folder;
    const std::string file = m_dir.file("Camera.dat");
    // A folder at the file's path is what makes the read fail in this case.
    if (folder) std::filesystem::create_directory(file);
    else StoreCameras({Camera(0, "A", "127.0.0.1", 1), Camera(1, "B", "127.0.0.1", 1)});
    // The stored bytes are kept so the file can be checked as untouched later; a folder has none.
    const std::string stored = folder ? std::string() : ReadFile(file);
    // 1 << 30 is 1073741824 bytes, one GiB.
    const std::uintmax_t huge = std::uintmax_t(1) << 30;
    if (fault == CameraFileFault::FarTooLarge) std::filesystem::resize_file(file, huge);  // sparse
    // The records are emptied so that opening reads them only from the file, as at program start.
    theSetting.m_arrCamera = {};  // as at start
    // From here the test acts with the ordinary user's ids, until Restore.
    Unprivileged user(m_dir.path());
    if (fault == CameraFileFault::NoPermission) chmod(file.c_str(), 0);

    CQuelmarkDlg dlg;
    Open(dlg);
    // Each fault gives its own reason in parentheses inside one shared message.
    const char* reason = folder ? " (Is a directory)"
                         : fault == CameraFileFault::NoPermission ? " (Permission denied)"
                                                                   : " (it is far larger than any such file)";
    EXPECT_EQ(m_warnings.Texts(), std::vector<std::string>{"Cannot read " + file + reason +
                                                           ". The cameras it holds cannot be shown or changed until "
                                                           "it can be read."});
    EXPECT_EQ(dlg.m_lstCamera.GetItemCount(), 0);

    m_warnings.Clear();
    bool stayedOpen = false;
    OnNextModal<CDlgAddCam>([&](CDlgAddCam& cam) {
        Type(cam, kCamName, "New");
        Choose(cam, kCamNumber, 2);
        Choose(cam, kCamModel, 0);
        Choose(cam, kCamResolution, 0);
        Type(cam, kCamHost, "127.0.0.1");
        Type(cam, kCamLogin, "viewer");
        Type(cam, kCamPassword, "pw");
        Type(cam, kCamFolder, m_dir.file("new"));
        Click(cam, IDOK);
        // Read while still inside the dialog's loop: the dialog is still visible after OK because
        // the save was refused.
        stayedOpen = cam.GetWidget()->isVisible();
    });
    Click(dlg, IDC_BTN_ADD_CAMERA);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(m_warnings.Texts(), std::vector<std::string>{file + " could not be read, so it is not written over. "
                                                                  "The change was not saved."});
    EXPECT_EQ(dlg.m_lstCamera.GetItemCount(), 0);
    EXPECT_EQ(theSetting.m_arrCamera.GetSize(), 0);
    // Ids are restored before the checks, so the checks' own reads are not refused.
    user.Restore();
    if (folder) {
        EXPECT_TRUE(std::filesystem::is_directory(file));
    } else if (fault == CameraFileFault::NoPermission) {
        EXPECT_EQ(ReadFile(file), stored);
    } else {
        struct stat st{};
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        EXPECT_EQ(std::uintmax_t(st.st_size), huge);
        // On Linux st_blocks counts 512-byte units. Under 64 means under 32 KiB is allocated to a
        // file of 1 GiB.
        EXPECT_LT(st.st_blocks, 64) << "still sparse: nothing was written";
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, UnreadableCameraFile,
                         testing::Values(CameraFileFault::Folder, CameraFileFault::NoPermission,
                                         CameraFileFault::FarTooLarge),
                         [](const testing::TestParamInfo<CameraFileFault>& info) {
                             // Names each instance after its fault, so the test's full name shows
                             // which case failed.
                             return std::string(info.param == CameraFileFault::Folder         ? "FolderInPlace"
                                                : info.param == CameraFileFault::NoPermission ? "NoPermission"
                                                                                              : "FarTooLarge");
                         });

TEST_F(CameraCommandTest, DeleteThatCannotBeSavedKeepsRowCellAndRecord)
{
    // A name of Windows-1252 bytes, which no list text gives back byte for byte.
    StoreCameras({Camera(0, "Caf\xE9", "127.0.0.1", 1), Camera(1, "B", "127.0.0.1", 1)});
    const std::string file = m_dir.file("Camera.dat");
    const std::string stored = ReadFile(file);
    Unprivileged user(m_dir.path());
    // Write permission is taken from the folder, so the save fails with Permission denied, as the
    // second expected message shows.
    chmod(m_dir.path().c_str(), 0555);
    CQuelmarkDlg dlg;
    Open(dlg);
    SelectRow(dlg, 0);
    Click(dlg, IDC_BTN_DELETE_CAMERA);
    EXPECT_EQ(m_warnings.Texts(), (std::vector<std::string>{"Do you want to delete camera?",
                                                            "Cannot write " + file + " (Permission denied). The "
                                                                                     "change was not saved."}));
    // A refused save leaves the row, the record and the cell exactly as before.
    EXPECT_EQ(dlg.m_lstCamera.GetItemCount(), 2);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Caf\xE9", "B"}));
    EXPECT_EQ(std::string(Cell(dlg, 0).m_cameraInfo.szCameraName), "Caf\xE9");
    user.Restore();
    // The folder becomes writable again before the file is read back.
    chmod(m_dir.path().c_str(), 0700);
    EXPECT_EQ(ReadFile(file), stored);

    // Once the folder can be written the same row goes, and only it.
    m_warnings.Clear();
    // No SelectRow here: row 0 stays selected after the failed delete, so the same record is the
    // one removed.
    Click(dlg, IDC_BTN_DELETE_CAMERA);
    EXPECT_EQ(Names(), std::vector<std::string>{"B"});
    EXPECT_EQ(dlg.m_lstCamera.GetItemCount(), 1);
    EXPECT_EQ(std::string(Cell(dlg, 0).m_cameraInfo.szCameraName), "B");
    // The file now holds exactly one CAMERAINFO's worth of bytes, the single remaining record.
    EXPECT_EQ(ReadFile(file).size(), sizeof(CAMERAINFO));
}
