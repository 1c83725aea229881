// Helpers for the main window's tests: stored cameras, an opened main window and
// waiting on the event loop.
#pragma once

#include <chrono>
#include <cstring>
#include <thread>

#include <QTableWidget>

#include "res/dlg_132_auth.h"
#include "tests/common/WaitFor.h"
#include "tests/ui/options_driver.h"
#include "ui/QuelmarkDlg.h"

namespace mainwnd_test {

using ::WaitFor;

// The title line a login shows.
inline std::string TitleOf(CWnd& auth)
{
    CString s;
    auth.GetDlgItem(IDC_AUTH_TITLE)->GetWindowText(s);
    return s.GetString();
}

inline CAMERAINFO Camera(int nCameraNo, const char* name, const char* host, int port)
{
    CAMERAINFO info;
    memset(&info, 0, sizeof info);
    info.nCameraNo = nCameraNo;
    strncpy(info.szCameraName, name, sizeof info.szCameraName - 1);
    strncpy(info.szHost, host, sizeof info.szHost - 1);
    strncpy(info.szModel, "TestCam", sizeof info.szModel - 1);
    info.nPort = port;
    info.nImagesPerSec = 1;
    info.nDeleteDays = -1; // no retention question during a test
    info.nSensitivity = 40;
    return info;
}

// The grid cell of a list row; the row must have one.
inline CDlgCam& Cell(CQuelmarkDlg& dlg, int nRow) { return *dlg.m_grid.CellAt(nRow); }

// A main window on a desktop with a notification area, which the offscreen tests
// lack: hiding it leaves a way back.
class TrayedMainDlg : public CQuelmarkDlg {
public:
    BOOL CanHideToTray() override { return TRUE; }
};

// A program folder whose option flags ask for nothing, with the model "TestCam" that
// reads the moving picture of the test RTSP server.
class MainWindowTest : public options_test::ProgramFolder {
protected:
    void SetUp() override
    {
        ProgramFolder::SetUp();
        theSetting.m_setting = SETTINGINFO{};
        CAMERAMODEL model;
        memset(&model, 0, sizeof model);
        strcpy(model.szModel, "TestCam");
        strcpy(model.szUrl, "rtsp://{%ip}:{%port}/moving720");
        theSetting.AddModel(model);
    }
    // A test that hands theApp a main window must not leave it behind when it fails.
    void TearDown() override
    {
        theApp.m_pMainWnd = nullptr;
        theApp.m_hAccel = nullptr;
        ProgramFolder::TearDown();
    }
    // Writes "Camera.dat" with these records, as the camera dialog would have.
    static void StoreCameras(const std::vector<CAMERAINFO>& cameras)
    {
        theSetting.m_arrCamera = {};
        for (CAMERAINFO c : cameras) theSetting.m_arrCamera.Add(c);
        theSetting.SaveCameraList();
    }
    // Opens the main window as the program does, but modeless.
    static void Open(CQuelmarkDlg& dlg)
    {
        ASSERT_TRUE(dlg.Create(IDD_QUELMARK_DIALOG, nullptr));
        QCoreApplication::processEvents();
    }
    static QTableWidget* List(CQuelmarkDlg& dlg) { return qobject_cast<QTableWidget*>(dlg.m_lstCamera.GetWidget()); }
    static bool Running(CDlgCam& cell) { return cell.m_wndMonitor.GetRunningThreads() > 0; }
};

} // namespace mainwnd_test
