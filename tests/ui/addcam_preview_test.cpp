// "Test camera" of the camera dialog against the test RTSP server.
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "common/Servers.h"
#include "common/TempDir.h"
#include "platform/core/AppContext.h"
#include "res/dlg_129_addcam.h"
#include "store/InterfaceSetting.h"
#include "tests/ui/options_driver.h"
#include "ui/WarningRecorder.h"
#include "ui/dialogs/DlgAddCam.h"

namespace {

enum {
    kTest = IDC_TEST_CAMERA,
    kFps = IDC_FPS,
    kLogin = IDC_LOGIN_ID,
    kPassword = IDC_LOGIN_PASSWORD,
    kHost = IDC_HOST,
    kModel = IDC_MODEL,
    kNumber = IDC_CAMERA_NO,
    kResolution = IDC_RESOLUTION,
    kName = IDC_CAMERA_NAME,
    kSlider = IDC_SENSITIVITY,
    kPort = IDC_PORT,
};

// One model whose template uses the login, host and port fields. The dialog is created only after
// the model is added so that its list holds it. Members are destroyed in reverse order: the dialog
// and its preview go before the server and the recorder.
class PreviewTest : public testing::Test {
protected:
    void SetUp() override
    {
        platform::SetAppDir(m_dir.dir().c_str());
        theSetting.m_arrCamera = {};
        theSetting.m_arrModel = {};
        CAMERAMODEL m{};
        strcpy(m.szModel, "Test Server");
        strcpy(m.szUrl, "rtsp://{%name}:{%password}@{%ip}:{%port}/secure720");
        theSetting.AddModel(m);
        ASSERT_TRUE(m_dlg.Create(129, nullptr));
        m_dlg.ShowWindow(SW_SHOW);
    }
    // Cameras are not cleared here; the next SetUp empties them.
    void TearDown() override { theSetting.m_arrModel = {}; }

    template <typename W>
    W* Get(int id) { return options_test::Control<W>(m_dlg, id); }
    void Type(int id, const std::string& text) { options_test::Type(m_dlg, id, text); }
    // activated is emitted by hand because setCurrentIndex does not send it, and the dialog reacts
    // to that signal.
    void Choose(int id, int index)
    {
        Get<QComboBox>(id)->setCurrentIndex(index);
        emit Get<QComboBox>(id)->activated(index);
    }
    void Click(int id) { options_test::Click(m_dlg, id); }
    // The wait polls while running the event loop, for up to 20 seconds, so the connection thread
    // can report in.
    bool WaitStreaming()
    {
        return QTest::qWaitFor([&] { return m_dlg.m_wndPreview.IsStreaming() != 0; }, 20000);
    }

    TempDir m_dir;
    WarningRecorder m_warnings;
    RtspTestServer m_rtsp;
    CDlgAddCam m_dlg;
};

TEST_F(PreviewTest, ChecksInOrderThenStreamsWithoutStoringAnything)
{
    // Without the server every later check would only time out.
    ASSERT_TRUE(m_rtsp.ok()) << m_rtsp.error();
    struct Step {
        std::function<void()> act;
        const char* message;
    };
    // Test checks fewer fields than Save, in its own order, and words the host message
    // differently.
    std::vector<Step> steps = {
        {[] {}, "Please type camera name."},
        {[&] { Type(kName, "Bench"); }, "Please select camera no."},
        {[&] { Choose(kNumber, 6); }, "Please confirm onvif model."},
        {[&] { Choose(kModel, 0); }, "Please type camera ip address or hostname."},
        {[&] { Type(kHost, "127.0.0.1"); }, "Please type login id."},
        {[&] { Type(kLogin, RtspTestServer::kUser); }, "Please type password."},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        m_warnings.Clear();
        steps[i].act();
        Click(kTest);
        EXPECT_EQ(m_warnings.Texts(), std::vector<std::string>{steps[i].message}) << "step " << i;
        // A refused Test starts no thread.
        EXPECT_FALSE(m_dlg.m_wndPreview.HasThread()) << "step " << i;
    }

    // No resolution, folder or save mode is needed; the record always asks for 720p.
    m_warnings.Clear();
    Type(kPassword, RtspTestServer::kPassword);
    Type(kPort, std::to_string(m_rtsp.port()));
    // Resolution 1 is chosen, yet the running record has 0 below.
    Choose(kResolution, 1);
    Click(kTest);
    EXPECT_TRUE(m_warnings.Texts().empty());
    ASSERT_TRUE(WaitStreaming()) << m_dlg.m_wndPreview.GetStatusText().GetString();
    CAMERAINFO running = m_dlg.m_wndPreview.GetCameraInfo();
    EXPECT_EQ(running.nResolution, 0);
    EXPECT_EQ(running.nPort, m_rtsp.port());
    // Slider 40 gives 101 - 40 = 61 in the running record and in the preview alike.
    EXPECT_EQ(running.nSensitivity, 101 - 40);
    EXPECT_EQ(m_dlg.m_wndPreview.GetPreviewSensitivity(), 101 - 40);
    // Testing writes no camera file.
    EXPECT_FALSE(std::filesystem::exists(m_dir.file("Camera.dat")));

    // Releasing the slider changes the running preview's sensitivity.
    QSlider* slider = Get<QSlider>(kSlider);
    slider->setValue(85);
    // After a click near the right end, the value handed over is computed from the position that
    // results.
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() - 2, slider->height() / 2));
    EXPECT_EQ(m_dlg.m_wndPreview.GetPreviewSensitivity(), 101 - slider->value());
    EXPECT_TRUE(m_dlg.m_wndPreview.IsStreaming());
    EXPECT_EQ(m_dlg.m_wndPreview.GetRunningThreads(), 1);
}

TEST_F(PreviewTest, SecondPressWhileConnectingLeavesOneThreadWithTheNewFields)
{
    ASSERT_TRUE(m_rtsp.ok()) << m_rtsp.error();
    Type(kName, "Bench");
    Choose(kNumber, 0);
    Choose(kModel, 0);
    Type(kHost, "127.0.0.1");
    Type(kLogin, RtspTestServer::kUser);
    Type(kPassword, RtspTestServer::kPassword);
    Type(kPort, std::to_string(m_rtsp.port()));

    // The first press starts a thread that is still connecting when the test continues.
    Click(kTest);
    ASSERT_TRUE(m_dlg.m_wndPreview.HasThread());
    EXPECT_FALSE(m_dlg.m_wndPreview.IsStreaming());
    Type(kFps, "12");
    Click(kTest);
    // A second press while connecting must not add a second thread.
    EXPECT_LE(m_dlg.m_wndPreview.GetRunningThreads(), 1);

    ASSERT_TRUE(WaitStreaming()) << m_dlg.m_wndPreview.GetStatusText().GetString();
    EXPECT_EQ(m_dlg.m_wndPreview.GetRunningThreads(), 1);
    // The thread that streams uses the fields read at the second press.
    EXPECT_EQ(m_dlg.m_wndPreview.GetCameraInfo().nFps, 12);
    EXPECT_TRUE(m_warnings.Texts().empty());
}

} // namespace
