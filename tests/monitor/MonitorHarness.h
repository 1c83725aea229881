// Shared set-up of the monitor tests: a program directory of its own, the model table,
// FTP settings, a recorded warning box and monitors in real windows.
#pragma once

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>

#include "monitor/CamMonitor.h"
#include "platform/core/AppContext.h"
#include "platform/core/Profile.h"
#include "store/InterfaceSetting.h"
#include "tests/common/TempDir.h"
#include "tests/common/WaitFor.h"
#include "tests/monitor/TestRecord.h"

namespace fs = std::filesystem;


// Lists only the folder's regular files whose extension is exactly ".jpg", without descending into
// subfolders; a missing folder sets ec and gives an empty list instead of throwing.
inline std::vector<fs::path> JpegFiles(const fs::path& folder)
{
    std::vector<fs::path> out;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file() && e.path().extension() == ".jpg") out.push_back(e.path());
    return out;
}

// A TCP port that accepts connections (through the backlog) and never answers: a
// camera that has frozen.
class SilentServer {
public:
    SilentServer()
    {
        // Binding with port 0 lets the system pick a free port, which getsockname reads back into
        // m_port. The backlog of 16 lets connects complete though nothing ever calls accept.
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_fd, 16);
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
    }
    ~SilentServer() { ::close(m_fd); }
    std::string url() const { return "rtsp://127.0.0.1:" + std::to_string(m_port) + "/live"; }

private:
    int m_fd = -1;
    int m_port = 0;
};

class MonitorTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Points the program directory at this test's temporary folder, where SetModels and Stamp
        // read and write their files.
        platform::SetAppDir(m_app.dir().c_str());
        platform::SetHostResolver(nullptr);
        // Records each warning text and answers with m_answer, IDNO unless a test changes it
        // first.
        platform::SetWarningPresenter([this](void*, const char* text, int) {
            m_questions.push_back(text);
            return m_answer;
        });
        fs::create_directories(m_images);
        SetModels({});
        theSetting.SaveFtpInfo("", "", "", "", "", 0);
        m_parent.Create(nullptr, "monitor test", WS_OVERLAPPEDWINDOW, CRect(0, 0, 320, 240), nullptr, 0);
    }
    void TearDown() override
    {
        m_monitors.clear(); // only asks the capture threads to stop
        EXPECT_TRUE(CCamMonitor::WaitForCaptureThreads(10000));
        platform::SetWarningPresenter(nullptr);
    }

    // Replaces the model table: every entry under the model name "Cam".
    void SetModels(const std::vector<std::string>& urls)
    {
        // Opening with "wb" truncates the table to zero bytes. LoadModelList then loads it empty,
        // so earlier entries are gone before the new ones are added.
        FILE* f = fopen((m_app.dir() + "Camera2.dat").c_str(), "wb");
        if (f) fclose(f);
        theSetting.LoadModelList();
        for (const auto& u : urls) {
            CAMERAMODEL m{};
            StoreFieldText(m.szModel, "Cam");
            StoreFieldText(m.szUrl, u.c_str());
            theSetting.AddModel(m);
        }
    }

    CAMERAINFO Record(const char* name = "Test Cam") const { return TestRecord(name, m_images.string()); }

    CCamMonitor& NewMonitor(const CAMERAINFO& info, bool preview = false, CRect rect = CRect(0, 0, 320, 240))
    {
        // Each monitor is held through unique_ptr, so the returned reference stays valid as the
        // vector grows, until the vector is cleared.
        m_monitors.push_back(std::make_unique<CCamMonitor>());
        CCamMonitor& m = *m_monitors.back();
        m.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rect, &m_parent, IDC_CAM_MONITOR);
        m.SetPreview(preview);
        m.SetCameraInfo(info);
        return m;
    }

    CString Stamp() const
    {
        char buf[64] = "";
        // Gives an empty string when Setting.dat has no "removetimer" key under "information", so
        // IsEmpty means it was never written.
        GetPrivateProfileStringA("information", "removetimer", "", buf, sizeof buf,
                                 (m_app.dir() + "Setting.dat").c_str());
        return buf;
    }

    TempDir m_app;
    // Initialised from m_app, which works only because m_app is declared before it.
    fs::path m_images = m_app.path() / "images";
    std::vector<std::string> m_questions;
    int m_answer = IDNO;
    CWnd m_parent;
    // Declared after m_parent, so the monitors, which are child windows of m_parent, are destroyed
    // before their parent.
    std::vector<std::unique_ptr<CCamMonitor>> m_monitors;
};
