// A camera found by the ONVIF search becomes a camera that streams: the camera dialog
// takes the found address apart into host and port and picks, or adds, the model
// whose template gives that address.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "DeviceSimulator.h"
#include "common/Servers.h"
#include "monitor/CamMonitor.h"
#include "res/dlg_129_addcam.h"
#include "res/dlg_135_findonvif.h"
#include "tests/ui/options_driver.h"
#include "ui/dialogs/DlgAddCam.h"
#include "ui/dialogs/DlgFindOnvif.h"

using options_test::Click;
using options_test::Control;
using options_test::Text;
using options_test::Type;

namespace {

constexpr char kFoundPath[] = "/Live/Main?profile=Profile_1";

// What the search dialog hands over.
struct Found {
    std::string url;
    std::string user;
    std::string password;
    std::string maker = "Norvanta Labs";
    std::string model = "SIM-1";
};

class FoundCameraTest : public options_test::ProgramFolder {
protected:
    void SetUp() override
    {
        ProgramFolder::SetUp();
        OpenCamera();
    }

    // ownLogin: what the camera dialog's login fields hold before the search.
    void OpenCamera(const std::string& ownLogin = "keep")
    {
        m_cam = std::make_unique<CDlgAddCam>();
        ASSERT_TRUE(m_cam->Create(129, nullptr));
        m_cam->ShowWindow(SW_SHOW);
        m_cam->ShowSearchButton(TRUE);
        if (!ownLogin.empty()) {
            Type(*m_cam, IDC_LOGIN_ID, ownLogin);
            Type(*m_cam, IDC_LOGIN_PASSWORD, ownLogin + "-pw");
        }
        Type(*m_cam, IDC_HOST, "keep-host");
    }

    static void AddModel(const char* name, const char* url)
    {
        CAMERAMODEL m{};
        StoreFieldText(m.szModel, name);
        StoreFieldText(m.szUrl, url);
        ASSERT_TRUE(theSetting.AddModel(m));
    }

    // Types what the search found into its fields and saves it.
    void Find(const Found& f)
    {
        options_test::OnNextModal<CDlgFindOnvif>([&](CDlgFindOnvif& find) {
            Type(find, IDC_CAMERA_URL, f.url);
            Type(find, IDC_USER_ID, f.user);
            Type(find, IDC_USER_PASSWORD, f.password);
            // As a device's answer fills them, control characters included.
            Control<QLineEdit>(find, IDC_MANUFACTURER)->setText(QString::fromStdString(f.maker));
            Control<QLineEdit>(find, IDC_MODEL_NAME)->setText(QString::fromStdString(f.model));
            Click(find, IDOK);
        });
        Click(*m_cam, IDC_SEARCH_CAMERA);
    }

    std::string Model() const { return Control<QComboBox>(*m_cam, IDC_MODEL)->currentText().toStdString(); }
    std::vector<std::string> StoredModels() const
    {
        theSetting.LoadModelList();
        std::vector<std::string> models;
        for (const CAMERAMODEL& m : theSetting.m_arrModel) models.push_back(std::string(m.szModel) + "||" + m.szUrl);
        return models;
    }

    std::unique_ptr<CDlgAddCam> m_cam;
};

TEST_F(FoundCameraTest, PicksTheModelWhoseTemplateGivesTheFoundAddress)
{
    AddModel("Other path", "rtsp://{%ip}:{%port}/video0.sdp");
    AddModel("Lower case", "rtsp://{%ip}:{%port}/live/main?profile=profile_1");
    AddModel("Login", "RTSP://{%NAME}:{%PASSWORD}@{%IP}:{%PORT}/Live/Main?profile=Profile_1");
    AddModel("Open", "rtsp://{%ip}:{%port}/Live/Main?profile=Profile_1");
    AddModel("Fixed port", "rtsp://{%ip}:10554/main");
    AddModel("Login only", "rtsp://{%name}:{%password}@{%ip}:{%port}/x");
    const std::vector<std::string> models = StoredModels();

    struct Case {
        Found found;
        std::string ownLogin; // the camera dialog's own, kept when the search gives none
        const char* host;
        const char* port;
        const char* model;
    } cases[] = {
        {{"rtsp://127.0.0.1:8640/Live/Main?profile=Profile_1", "", ""}, "", "127.0.0.1", "8640", "Open"},
        {{"rtsp://127.0.0.1:8640/Live/Main?profile=Profile_1", "admin", "pw"}, "", "127.0.0.1", "8640", "Login"},
        // The dialog's own login (the search gave none, or one the device refused) counts.
        {{"rtsp://127.0.0.1:8640/Live/Main?profile=Profile_1", "", ""}, "keep", "127.0.0.1", "8640", "Login"},
        // A login in the address is a login too; no port is 554.
        {{"rtsp://admin:pw@127.0.0.1/Live/Main?profile=Profile_1", "", ""}, "", "127.0.0.1", "554", "Login"},
        {{"RTSP://CAM.local:10554/main", "", ""}, "", "CAM.local", "10554", "Fixed port"},
        // Without a login given, a model with one still serves when it alone fits.
        {{"rtsp://127.0.0.2/x", "", ""}, "", "127.0.0.2", "554", "Login only"},
    };
    for (const Case& c : cases) {
        OpenCamera(c.ownLogin);
        m_warnings.Clear();
        Find(c.found);
        EXPECT_TRUE(m_warnings.Texts().empty()) << c.found.url;
        EXPECT_EQ(Text(*m_cam, IDC_HOST), c.host) << c.found.url;
        EXPECT_EQ(Text(*m_cam, IDC_PORT), c.port) << c.found.url;
        EXPECT_EQ(Model(), c.model) << c.found.url;
        EXPECT_EQ(Text(*m_cam, IDC_LOGIN_ID), c.found.user.empty() ? c.ownLogin : c.found.user) << c.found.url;
    }
    EXPECT_EQ(StoredModels(), models) << "nothing added";
}

TEST_F(FoundCameraTest, AsksToAddAModelMadeFromTheAddress)
{
    AddModel("norvanta labs SIM-1", "rtsp://{%ip}:{%port}/video0.sdp");
    std::vector<std::string> models = StoredModels();

    Find({"rtsp://127.0.0.1:8640/Live/Main?profile=Profile_1", "admin", "pw"});
    const std::string url = "rtsp://{%name}:{%password}@{%ip}:{%port}/Live/Main?profile=Profile_1";
    ASSERT_EQ(m_warnings.Entries().size(), 1u);
    EXPECT_EQ(m_warnings.Entries()[0].type, 2);
    EXPECT_EQ(m_warnings.Texts()[0], "No camera model gives the camera URL found. Add the camera model \"Norvanta "
                                     "Labs SIM-1 (2)\" with the RTSP URL " + url + ", and choose it?");
    models.push_back("Norvanta Labs SIM-1 (2)||" + url);
    EXPECT_EQ(StoredModels(), models);
    EXPECT_EQ(Model(), "Norvanta Labs SIM-1 (2)");
    EXPECT_TRUE(Control<QWidget>(*m_cam, IDC_PORT)->isVisible());
    EXPECT_EQ(Text(*m_cam, IDC_PORT), "8640");
    EXPECT_EQ(Text(*m_cam, IDC_HOST), "127.0.0.1");

    // No: nothing is added, the address is taken all the same. An IPv6 host goes into
    // the host field as the monitor puts it into brackets itself.
    OpenCamera("");
    m_warnings.Clear();
    m_warnings.SetAnswer(IDNO);
    Find({"rtsp://[::1]:8554/main", "", "", "", ""});
    EXPECT_EQ(m_warnings.Texts(), std::vector<std::string>{"No camera model gives the camera URL found. Add the "
                                                           "camera model \"ONVIF camera\" with the RTSP URL "
                                                           "rtsp://{%ip}:{%port}/main, and choose it?"});
    EXPECT_EQ(StoredModels(), models);
    EXPECT_EQ(Model(), "");
    EXPECT_EQ(Text(*m_cam, IDC_HOST), "::1");
    EXPECT_EQ(Text(*m_cam, IDC_PORT), "8554");
}

TEST_F(FoundCameraTest, AddedModelNamesFitACameraRecord)
{
    struct Case {
        const char* maker;
        const char* model;
        const char* name;
    } cases[] = {
        {"Acme|Cams\n", " Dome\t2 ", "Acme Cams Dome 2"},
        {"A very long manufacturer name indeed", "Model-X", "A very long manufacturer name i"},
        // Taken without regard to case: the number goes on, the name is cut before it.
        {"A VERY LONG manufacturer name", "indeed", "A VERY LONG manufacturer na (2)"},
        // A cut never splits a character.
        {"", "abcdefghijklmnopqrstuvwxyz1234\xC3\xA9", "abcdefghijklmnopqrstuvwxyz1234"},
        {"", "", "ONVIF camera"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        OpenCamera();
        Find({"rtsp://127.0.0.1/p" + std::to_string(i), "", "", cases[i].maker, cases[i].model});
        EXPECT_EQ(Model(), cases[i].name);
    }
    EXPECT_EQ(StoredModels().size(), std::size(cases));

    // The camera is saved with its new model.
    Type(*m_cam, IDC_CAMERA_NAME, "Porch");
    Control<QComboBox>(*m_cam, IDC_CAMERA_NO)->setCurrentIndex(0);
    Control<QComboBox>(*m_cam, IDC_RESOLUTION)->setCurrentIndex(0);
    Type(*m_cam, IDC_IMAGE_FOLDER, m_dir.file("snaps"));
    m_warnings.Clear();
    Click(*m_cam, IDOK);
    EXPECT_TRUE(m_warnings.Texts().empty());
    CAMERAINFO stored{};
    ASSERT_TRUE(theSetting.GetCameraInfo(0, "Porch", stored));
    EXPECT_EQ(FieldText(stored.szModel).str(), Model());
}

TEST_F(FoundCameraTest, AnAddressNoTemplateCanHoldChangesNothing)
{
    const std::string keep = " The camera's fields are left as they were.";
    const std::string notRtsp = "The camera URL found is no rtsp:// address with a host, which a camera model needs.";
    struct Case {
        std::string url;
        std::string message;
    } cases[] = {
        {"http://127.0.0.1/onvif/media", notRtsp},
        {"rtsp:///Live/Main", notRtsp},
        {"rtsp://127.0.0.1:99999/main", notRtsp},
        {"rtsp://127.0.0.1/" + std::string(111, 'a'), "The camera URL found has 128 characters; a camera model holds "
                                                        "at most 127."},
        // Fits, but the template made of it with the login does not.
        {"rtsp://127.0.0.1/" + std::string(100, 'a'),
         "No camera model gives the camera URL found, and its RTSP URL rtsp://{%name}:{%password}@{%ip}:{%port}/" +
             std::string(100, 'a') +
             " would have more than 127 characters. Choose a model, or add a shorter one in the model table."},
        {"rtsp://camera-in-the-back-garden.example:554/main",
         "The host name of the camera URL found, camera-in-the-back-garden.example, has more than 31 characters, more "
         "than the IP or host name field holds."},
    };
    for (const Case& c : cases) {
        m_warnings.Clear();
        Find({c.url, "admin", "pw"});
        EXPECT_EQ(m_warnings.Texts(), std::vector<std::string>{c.message + keep}) << c.url;
        EXPECT_EQ(Text(*m_cam, IDC_HOST), "keep-host");
        EXPECT_EQ(Text(*m_cam, IDC_PORT), "554");
        EXPECT_EQ(Text(*m_cam, IDC_LOGIN_ID), "keep");
        EXPECT_EQ(Text(*m_cam, IDC_LOGIN_PASSWORD), "keep-pw");
        EXPECT_EQ(Model(), "");
    }
    EXPECT_TRUE(StoredModels().empty());
}

// The whole road with real parts: the device simulator names a stream of the RTSP
// server; search, Get, Get, Save; the model is offered and added; "Test camera" shows
// the picture, and the saved camera streams. A second find of the same camera picks
// the added model without a question.
TEST_F(FoundCameraTest, FoundCameraStreams)
{
    RtspTestServer rtsp;
    ASSERT_TRUE(rtsp.ok()) << rtsp.error();
    DeviceSimulator sim;
    const std::string streamUrl = "rtsp://127.0.0.1:" + std::to_string(rtsp.port()) + kFoundPath;
    sim.SetBody("GetServices",
                "<tds:GetServicesResponse><tds:Service><tds:Namespace>http://www.onvif.org/ver10/media/wsdl"
                "</tds:Namespace><tds:XAddr>" + sim.Url("/onvif/media_service") +
                    "</tds:XAddr><tds:Version><tt:Major>2</tt:Major><tt:Minor>60</tt:Minor></tds:Version>"
                    "</tds:Service></tds:GetServicesResponse>");
    sim.SetBody("GetStreamUri", "<trt:GetStreamUriResponse><trt:MediaUri><tt:Uri>" + streamUrl +
                                    "</tt:Uri></trt:MediaUri></trt:GetStreamUriResponse>");
    AddModel("Plain stream", "rtsp://{%ip}:{%port}/video0.sdp");

    auto search = [&] {
        options_test::OnNextModal<CDlgFindOnvif>([&](CDlgFindOnvif& find) {
            QTest::keyClicks(Control<QComboBox>(find, IDC_SERVICE_ADDRESS)->lineEdit(),
                             QString::fromStdString(sim.Url()));
            Click(find, IDC_GET_DEVICE_INFO);
            Click(find, IDC_GET_STREAM_URL);
            EXPECT_EQ(Text(find, IDC_CAMERA_URL), streamUrl);
            Type(find, IDC_USER_ID, RtspTestServer::kUser);
            Type(find, IDC_USER_PASSWORD, RtspTestServer::kPassword);
            Click(find, IDOK);
        });
        Click(*m_cam, IDC_SEARCH_CAMERA);
    };
    search();
    ASSERT_EQ(m_warnings.Entries().size(), 1u);
    EXPECT_EQ(m_warnings.Entries()[0].type, 2);
    EXPECT_EQ(Model(), "Norvanta Labs SIM-1");
    EXPECT_EQ(Text(*m_cam, IDC_HOST), "127.0.0.1");
    EXPECT_EQ(Text(*m_cam, IDC_PORT), std::to_string(rtsp.port()));

    Type(*m_cam, IDC_CAMERA_NAME, "Found");
    Control<QComboBox>(*m_cam, IDC_CAMERA_NO)->setCurrentIndex(3);
    Control<QComboBox>(*m_cam, IDC_RESOLUTION)->setCurrentIndex(0);
    Type(*m_cam, IDC_IMAGE_FOLDER, m_dir.file("snaps"));
    Click(*m_cam, IDC_TEST_CAMERA);
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_cam->m_wndPreview.IsStreaming() != 0; }, 20000))
        << m_cam->m_wndPreview.GetStatusText().GetString();
    Click(*m_cam, IDOK);
    EXPECT_EQ(m_warnings.Texts().size(), 1u) << m_warnings.Texts().back();

    // The stored camera, read back from the file, streams in a monitor of its own.
    theSetting.LoadCameraList();
    CAMERAINFO stored{};
    ASSERT_TRUE(theSetting.GetCameraInfo(3, "Found", stored));
    CWnd parent;
    parent.Create(nullptr, "found camera", WS_OVERLAPPEDWINDOW, CRect(0, 0, 320, 240), nullptr, 0);
    {
        CCamMonitor monitor;
        monitor.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 320, 240), &parent, 1);
        monitor.SetCameraInfo(stored);
        monitor.Start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return monitor.IsStreaming() != 0; }, 20000))
            << monitor.GetStatusText().GetString();
    }

    // Found again: the added model gives the address, nothing is asked.
    OpenCamera();
    m_warnings.Clear();
    search();
    EXPECT_TRUE(m_warnings.Texts().empty());
    EXPECT_EQ(Model(), "Norvanta Labs SIM-1");
    EXPECT_EQ(StoredModels().size(), 2u);
    m_cam.reset();
    EXPECT_TRUE(CCamMonitor::WaitForCaptureThreads(10000));
}

} // namespace
