// The ONVIF search dialog against the project's device simulator on 127.0.0.1, and
// WS-Discovery inside a private network namespace made by the test.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "DeviceSimulator.h"
#include "DiscoveryResponder.h"
#include "common/TempDir.h"
#include "onvif/Device.h"
#include "platform/core/AppContext.h"
#include "res/dlg_129_addcam.h"
#include "res/dlg_135_findonvif.h"
#include "store/InterfaceSetting.h"
#include "ui/WarningRecorder.h"
#include "ui/dialogs/DlgAddCam.h"
#include "ui/dialogs/DlgFindOnvif.h"

namespace {

// Controls of the search dialog and the camera dialog fields it fills.
enum {
    kUrl = IDC_CAMERA_URL,
    kUserId = IDC_USER_ID,
    kUserPassword = IDC_USER_PASSWORD,
    kManufacturer = IDC_MANUFACTURER,
    kModelName = IDC_MODEL_NAME,
    kDevices = IDC_DEVICE_LIST,
    kSearch = IDC_SEARCH_DEVICES,
    kPick = IDC_SELECT_DEVICE,
    kAddress = IDC_SERVICE_ADDRESS,
    kGetInfo = IDC_GET_DEVICE_INFO,
    kTokens = IDC_PROFILE_TOKEN,
    kScopes = IDC_SCOPES,
    kGetUrl = IDC_GET_STREAM_URL,
    kCamName = IDC_CAMERA_NAME,
    kCamLogin = IDC_LOGIN_ID,
    kCamPassword = IDC_LOGIN_PASSWORD,
    kCamHost = IDC_HOST,
    kCamSearch = IDC_SEARCH_CAMERA,
};

const char kStreamUri[] = "rtsp://127.0.0.1:8554/main";

template <typename W>
W* Get(CWnd& dlg, int id)
{
    CWnd* c = dlg.GetDlgItem(id);
    return c ? qobject_cast<W*>(c->GetWidget()) : nullptr;
}

QLineEdit* Edit(CWnd& dlg, int id)
{
    if (auto* c = Get<QComboBox>(dlg, id)) return c->lineEdit();
    return Get<QLineEdit>(dlg, id);
}

void Type(CWnd& dlg, int id, const std::string& text)
{
    QLineEdit* e = Edit(dlg, id);
    ASSERT_NE(e, nullptr) << id;
    e->clear();
    QTest::keyClicks(e, QString::fromStdString(text));
}

std::string Text(CWnd& dlg, int id) { return Edit(dlg, id)->text().toStdString(); }

void Click(CWnd& dlg, int id) { QTest::mouseClick(Get<QPushButton>(dlg, id), Qt::LeftButton); }

std::vector<std::string> Items(CWnd& dlg, int id)
{
    std::vector<std::string> items;
    if (auto* c = Get<QComboBox>(dlg, id))
        for (int i = 0; i < c->count(); ++i) items.push_back(c->itemText(i).toStdString());
    if (auto* l = Get<QListWidget>(dlg, id))
        for (int i = 0; i < l->count(); ++i) items.push_back(l->item(i)->text().toStdString());
    return items;
}

std::vector<std::string> Rows(CDlgFindOnvif& dlg)
{
    std::vector<std::string> rows;
    for (int i = 0; i < dlg.m_lstDevices.GetItemCount(); ++i) rows.push_back(dlg.m_lstDevices.GetItemText(i, 0).GetString());
    return rows;
}

std::vector<std::string> Operations(const DeviceSimulator& sim)
{
    std::vector<std::string> ops;
    for (const auto& r : sim.Requests()) ops.push_back(r.operation);
    return ops;
}

// The services of the simulator, with the media service on the simulator itself.
std::string ServicesBody(const DeviceSimulator& sim, bool withMedia = true)
{
    std::string body = "<tds:GetServicesResponse><tds:Service><tds:Namespace>http://www.onvif.org/ver10/device/wsdl"
                       "</tds:Namespace><tds:XAddr>" + sim.Url() + "</tds:XAddr><tds:Version><tt:Major>2</tt:Major>"
                       "<tt:Minor>60</tt:Minor></tds:Version></tds:Service>";
    if (withMedia)
        body += "<tds:Service><tds:Namespace>http://www.onvif.org/ver10/media/wsdl</tds:Namespace><tds:XAddr>" +
                sim.Url("/onvif/media_service") +
                "</tds:XAddr><tds:Version><tt:Major>2</tt:Major><tt:Minor>60</tt:Minor></tds:Version></tds:Service>";
    return body + "</tds:GetServicesResponse>";
}

const char kProfilesOutOfOrder[] =
    "<trt:GetProfilesResponse><trt:Profiles token=\"zeta\"><tt:Name>z</tt:Name></trt:Profiles>"
    "<trt:Profiles token=\"alpha\"><tt:Name>a</tt:Name></trt:Profiles>"
    "<trt:Profiles token=\"Mid\"><tt:Name>m</tt:Name></trt:Profiles></trt:GetProfilesResponse>";

// Runs body on the search dialog that the camera dialog's "Search camera" opens.
void WithSearchDialog(CDlgAddCam& cam, const std::function<void(CDlgFindOnvif&)>& body)
{
    bool ran = false;
    QTimer::singleShot(0, [&] {
        auto* find = dynamic_cast<CDlgFindOnvif*>(CWnd::FromWidget(QApplication::activeModalWidget()));
        ASSERT_NE(find, nullptr);
        ran = true;
        EXPECT_FALSE(cam.IsWindowVisible()) << "the camera dialog hides meanwhile";
        // The body closes the dialog; a body that failed half-way must not hang the test.
        QTimer::singleShot(60000, find->GetWidget(), [find] { find->EndDialog(IDCANCEL); });
        body(*find);
    });
    cam.OnSearchCamera();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(cam.IsWindowVisible());
}

class FindOnvifTest : public testing::Test {
protected:
    void SetUp() override
    {
        platform::SetAppDir(m_dir.dir().c_str());
        m_sim.SetBody("GetServices", ServicesBody(m_sim));
        m_sim.SetBody("GetProfiles", kProfilesOutOfOrder);
        ASSERT_TRUE(m_dlg.Create(135, nullptr));
        m_dlg.ShowWindow(SW_SHOW);
    }

    // Rows as a search leaves them, each owning a copy of its device.
    void AddRow(const std::vector<std::string>& xaddrs, const std::string& scopes)
    {
        auto* device = new CDevice();
        device->SetXAddrs(xaddrs);
        device->SetScopes(scopes);
        int row = m_dlg.m_lstDevices.InsertItem(m_dlg.m_lstDevices.GetItemCount(), device->GetPreferredXAddr().c_str());
        m_dlg.m_lstDevices.SetItemData(row, reinterpret_cast<DWORD_PTR>(device));
    }

    TempDir m_dir;
    WarningRecorder m_warnings;
    DeviceSimulator m_sim;
    CDlgFindOnvif m_dlg;
};

TEST_F(FindOnvifTest, GetsInformationSortedTokensAndTheStreamAddress)
{
    EXPECT_EQ(m_dlg.GetWidget()->windowTitle().toStdString(), "Search camera(s)");
    Type(m_dlg, kAddress, m_sim.Url());
    Click(m_dlg, kGetInfo);
    EXPECT_TRUE(m_warnings.Texts().empty());
    EXPECT_EQ(Text(m_dlg, kManufacturer), "Norvanta Labs");
    EXPECT_EQ(Text(m_dlg, kModelName), "SIM-1");
    EXPECT_EQ(Items(m_dlg, kTokens), (std::vector<std::string>{"alpha", "Mid", "zeta"}));
    EXPECT_EQ(Text(m_dlg, kTokens), "alpha");
    EXPECT_EQ(Operations(m_sim), (std::vector<std::string>{"GetDeviceInformation", "GetServices", "GetProfiles"}));
    for (const auto& r : m_sim.Requests()) EXPECT_FALSE(r.hasSecurity);

    Click(m_dlg, kGetUrl);
    EXPECT_EQ(Text(m_dlg, kUrl), kStreamUri);
    ASSERT_EQ(m_sim.Requests().back().operation, "GetStreamUri");
    EXPECT_NE(m_sim.Requests().back().body.find("alpha"), std::string::npos);

    // A typed token goes out as typed.
    Type(m_dlg, kTokens, "typed-token");
    Click(m_dlg, kGetUrl);
    EXPECT_NE(m_sim.Requests().back().body.find("typed-token"), std::string::npos);

    // A later successful first "Get" empties the stream address before filling the rest.
    Click(m_dlg, kGetInfo);
    EXPECT_EQ(Text(m_dlg, kUrl), "");
    EXPECT_TRUE(m_warnings.Texts().empty());
}

TEST_F(FindOnvifTest, CredentialsGoAsDigestWheneverAUserIdIsGiven)
{
    m_sim.RequireCredentials("admin", "pw");
    Type(m_dlg, kAddress, m_sim.Url());
    Type(m_dlg, kUserId, "admin");
    Type(m_dlg, kUserPassword, "pw");
    Click(m_dlg, kGetInfo);
    EXPECT_TRUE(m_warnings.Texts().empty());
    EXPECT_EQ(Text(m_dlg, kManufacturer), "Norvanta Labs");
    for (const auto& r : m_sim.Requests()) EXPECT_TRUE(r.hasSecurity && r.digestValid) << r.operation;

    // A user id with an empty password still sends a digest, which this device
    // refuses: one warning in plain words, and nothing of the earlier answers stays.
    Type(m_dlg, kUserPassword, "");
    Click(m_dlg, kGetInfo);
    EXPECT_TRUE(m_sim.Requests().back().hasSecurity);
    EXPECT_FALSE(m_sim.Requests().back().digestValid);
    EXPECT_EQ(m_warnings.Texts(),
              std::vector<std::string>{"The device refused the user name or password.\nSender not authorized"});
    EXPECT_EQ(Text(m_dlg, kManufacturer), "");
    EXPECT_TRUE(Items(m_dlg, kTokens).empty());

    // No user id, no header.
    Type(m_dlg, kUserId, "");
    Type(m_dlg, kUserPassword, "pw");
    Click(m_dlg, kGetInfo);
    EXPECT_FALSE(m_sim.Requests().back().hasSecurity);
}

TEST_F(FindOnvifTest, FactoryLoginWithoutPasswordIsAnswered)
{
    m_sim.RequireCredentials("viewer", "");
    Type(m_dlg, kAddress, m_sim.Url());
    Type(m_dlg, kUserId, "viewer");
    Click(m_dlg, kGetInfo);
    Click(m_dlg, kGetUrl);
    EXPECT_TRUE(m_warnings.Texts().empty());
    EXPECT_EQ(Text(m_dlg, kManufacturer), "Norvanta Labs");
    EXPECT_EQ(Text(m_dlg, kUrl), kStreamUri);
    EXPECT_EQ(Operations(m_sim), (std::vector<std::string>{"GetDeviceInformation", "GetServices", "GetProfiles",
                                                           "GetServices", "GetStreamUri"}));
    for (const auto& r : m_sim.Requests()) EXPECT_TRUE(r.hasSecurity && r.digestValid) << r.operation;
}

TEST_F(FindOnvifTest, FailedRequestsShowTheirRecordsMessages)
{
    // No service address at all.
    Click(m_dlg, kGetInfo);
    EXPECT_EQ(m_warnings.Texts(), std::vector<std::string>{"no service address"});

    // Without the GetServices lookup reaching a media service, both "Get" buttons end
    // with the media request's own message; the first shows what the device told.
    m_warnings.Clear();
    Type(m_dlg, kManufacturer, "old");
    m_sim.SetBody("GetServices", ServicesBody(m_sim, false));
    Type(m_dlg, kAddress, m_sim.Url());
    Click(m_dlg, kGetInfo);
    EXPECT_EQ(m_warnings.Texts(), std::vector<std::string>{"no service address"});
    EXPECT_EQ(Text(m_dlg, kManufacturer), "Norvanta Labs");
    EXPECT_EQ(Text(m_dlg, kModelName), "SIM-1");

    // When the services cannot be read, each "Get" stops at that one warning.
    m_warnings.Clear();
    Type(m_dlg, kAddress, "");
    Click(m_dlg, kGetUrl);
    EXPECT_EQ(m_warnings.Texts(), std::vector<std::string>{"no service address"});
    m_warnings.Clear();
    Type(m_dlg, kAddress, m_sim.Url());
    m_sim.SetRawAnswer("GetServices", "<html><body>Not Found</body></html>", 404, "text/html");
    const std::string noService = "The device has no ONVIF service at this address (HTTP 404).";
    Click(m_dlg, kGetInfo);
    EXPECT_EQ(m_warnings.Texts(), std::vector<std::string>{noService});
    Click(m_dlg, kGetUrl);
    EXPECT_EQ(m_warnings.Texts(), (std::vector<std::string>{noService, noService}));
    EXPECT_EQ(Operations(m_sim).back(), "GetServices") << "nothing asked after the failed lookup";

    // A SOAP fault shows plain words with the device's reason; without a user name
    // typed, a refusal asks for one.
    m_warnings.Clear();
    m_sim.SetRawAnswer("GetDeviceInformation", DeviceSimulator::Fault("Sender not authorized"), 400);
    Click(m_dlg, kGetInfo);
    EXPECT_EQ(m_warnings.Texts(),
              std::vector<std::string>{"The device asks for a user name and password.\nSender not authorized"});
}

// What the dialog shows at the moment a warning appears.
struct Seen {
    std::string text, manufacturer, model, url;
    std::size_t tokens;
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Seen& s)
{
    return os << "{" << s.text << " | " << s.manufacturer << " | " << s.model << " | " << s.url << " | " << s.tokens
              << " tokens}";
}

TEST_F(FindOnvifTest, FailedGetLeavesNothingOfTheEarlierAnswersAndShowsPartialOnes)
{
    std::vector<Seen> seen;
    platform::SetWarningPresenter([&](void*, const char* text, int) {
        seen.push_back({text, Text(m_dlg, kManufacturer), Text(m_dlg, kModelName), Text(m_dlg, kUrl),
                        Items(m_dlg, kTokens).size()});
        return IDOK;
    });
    auto getBoth = [&] {
        Click(m_dlg, kGetInfo);
        Click(m_dlg, kGetUrl);
        ASSERT_EQ(Text(m_dlg, kUrl), kStreamUri);
    };
    const std::string refused = "The device refused the user name or password.\nSender not authorized";
    const std::string labs = "Norvanta Labs";
    m_sim.RequireCredentials("admin", "pw");
    Type(m_dlg, kAddress, m_sim.Url());
    Type(m_dlg, kUserId, "admin");
    Type(m_dlg, kUserPassword, "pw");
    getBoth();

    // Another login refused by the first "Get": nothing of the earlier answers stays.
    Type(m_dlg, kUserId, "other");
    Click(m_dlg, kGetInfo);
    // The second "Get" refused at its first request, the same.
    Type(m_dlg, kUserId, "admin");
    getBoth();
    Type(m_dlg, kUserPassword, "wrong");
    Click(m_dlg, kGetUrl);
    // A profile the device will not stream: the other profiles stay to try.
    Type(m_dlg, kUserPassword, "pw");
    getBoth();
    m_sim.SetRawAnswer("GetStreamUri", DeviceSimulator::Fault("No such profile", "ter:InvalidArgVal"), 400);
    Click(m_dlg, kGetUrl);
    // The information answered, the services not: what came shows, then one warning.
    m_sim.SetRawAnswer("GetServices", "<html><body>Not Found</body></html>", 404, "text/html");
    Click(m_dlg, kGetInfo);
    EXPECT_EQ(seen, (std::vector<Seen>{
                        {refused, "", "", "", 0},
                        {refused, "", "", "", 0},
                        {"The device reported an error.\nNo such profile", labs, "SIM-1", "", 3},
                        {"The device has no ONVIF service at this address (HTTP 404).", labs, "SIM-1", "", 0},
                    }));
    EXPECT_EQ(Text(m_dlg, kManufacturer), labs);
    platform::SetWarningPresenter(nullptr);
}

TEST_F(FindOnvifTest, OneGetAgainstASlowDeviceEndsWithinItsBound)
{
    // Each answer takes 6 s: the requests of one click cannot all be answered in 10 s.
    m_sim.SetAnswerDelay(std::chrono::seconds(6));
    Type(m_dlg, kAddress, m_sim.Url());
    Type(m_dlg, kTokens, "alpha");
    for (int button : {kGetInfo, kGetUrl}) {
        auto start = std::chrono::steady_clock::now();
        Click(m_dlg, button);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Without the one bound the three answers would take 18 s.
        EXPECT_LT(seconds, 15.0) << button << ": one click, one bound";
    }
    // The first "Get" had the information, not the services; the second had the
    // services, not the stream address.
    EXPECT_EQ(Text(m_dlg, kManufacturer), "Norvanta Labs");
    EXPECT_EQ(m_warnings.Texts(),
              (std::vector<std::string>{"The device did not send its list of services within 10 seconds.",
                                        "The device did not send the stream address within 10 seconds."}));
}

TEST_F(FindOnvifTest, PickingADeviceShowsItsAddressesAndScopes)
{
    AddRow({"https://10.0.0.1/onvif/device_service", "http://[fe80::1]/onvif/device_service",
            "http://169.254.1.1/onvif/device_service", "http://192.0.2.7/onvif/device_service"},
           "b a  c\n");
    AddRow({""}, "");
    EXPECT_EQ(Rows(m_dlg), (std::vector<std::string>{"http://192.0.2.7/onvif/device_service", ""}));

    Click(m_dlg, kPick);
    EXPECT_EQ(m_warnings.Texts(), std::vector<std::string>{"Please select any a device."});

    // A double click picks the row under it; typed credentials are emptied.
    m_warnings.Clear();
    Type(m_dlg, kUserId, "someone");
    Type(m_dlg, kUserPassword, "secret");
    auto* table = Get<QTableWidget>(m_dlg, kDevices);
    QRect first = table->visualRect(table->model()->index(0, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, first.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, first.center());
    EXPECT_TRUE(m_warnings.Texts().empty());
    EXPECT_EQ(Items(m_dlg, kAddress),
              (std::vector<std::string>{"http://169.254.1.1/onvif/device_service", "http://192.0.2.7/onvif/device_service",
                                        "http://[fe80::1]/onvif/device_service", "https://10.0.0.1/onvif/device_service"}));
    // Sorted, yet the plain-http routable address is the one selected.
    EXPECT_EQ(Text(m_dlg, kAddress), "http://192.0.2.7/onvif/device_service");
    EXPECT_EQ(Items(m_dlg, kScopes), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Text(m_dlg, kUserId), "");
    EXPECT_EQ(Text(m_dlg, kUserPassword), "");

    // A device with an empty service address gives one empty item, and "Get" says so.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                      table->visualRect(table->model()->index(1, 0)).center());
    Click(m_dlg, kPick);
    EXPECT_EQ(Items(m_dlg, kAddress), std::vector<std::string>{""});
    EXPECT_TRUE(Items(m_dlg, kScopes).empty());
    Click(m_dlg, kGetInfo);
    EXPECT_EQ(m_warnings.Texts(), std::vector<std::string>{"no service address"});
}

TEST_F(FindOnvifTest, CameraDialogTakesTheSearchResult)
{
    theSetting.m_arrModel = {};
    CDlgAddCam cam;
    ASSERT_TRUE(cam.Create(129, nullptr));
    cam.ShowWindow(SW_SHOW);
    cam.ShowSearchButton(TRUE);
    Type(cam, kCamName, "Porch");
    Type(cam, kCamLogin, "keep");
    Type(cam, kCamHost, "keep-host");

    // Cancel changes nothing.
    WithSearchDialog(cam, [&](CDlgFindOnvif& find) {
        Type(find, kUserId, "other");
        Click(find, IDCANCEL);
    });
    EXPECT_EQ(Text(cam, kCamLogin), "keep");
    EXPECT_EQ(Text(cam, kCamHost), "keep-host");

    // Enter in the user name field with nothing found keeps the search open.
    bool stillOpen = false;
    WithSearchDialog(cam, [&](CDlgFindOnvif& find) {
        Type(find, kUserId, "");
        QTest::keyClick(Edit(find, kUserId), Qt::Key_Return);
        // Runs only while the dialog's loop goes on.
        QTimer::singleShot(0, find.GetWidget(), [&] {
            stillOpen = true;
            Click(find, IDCANCEL);
        });
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(Text(cam, kCamLogin), "keep");
    EXPECT_EQ(Text(cam, kCamHost), "keep-host");

    // The whole road: address, first "Get", second "Get", then Enter saves.
    WithSearchDialog(cam, [&](CDlgFindOnvif& find) {
        Type(find, kAddress, m_sim.Url());
        Click(find, kGetInfo);
        Click(find, kGetUrl);
        Type(find, kUserId, "viewer");
        Type(find, kUserPassword, "pw");
        QTest::keyClick(Edit(find, kUserPassword), Qt::Key_Return);
    });
    EXPECT_TRUE(m_warnings.Texts().empty());
    EXPECT_EQ(Text(cam, kCamHost), kStreamUri);
    EXPECT_EQ(Text(cam, kCamLogin), "viewer");
    EXPECT_EQ(Text(cam, kCamPassword), "pw");
    EXPECT_EQ(Text(cam, kCamName), "Porch");

    // "Save" hands over only what it has: no empty text replaces a field's.
    WithSearchDialog(cam, [&](CDlgFindOnvif& find) { Click(find, IDOK); });
    EXPECT_EQ(Text(cam, kCamHost), kStreamUri);
    EXPECT_EQ(Text(cam, kCamLogin), "viewer");
    EXPECT_EQ(Text(cam, kCamPassword), "pw");
    WithSearchDialog(cam, [&](CDlgFindOnvif& find) {
        Type(find, kUserId, "admin");
        Click(find, IDOK);
    });
    EXPECT_EQ(Text(cam, kCamHost), kStreamUri);
    EXPECT_EQ(Text(cam, kCamLogin), "admin");
    EXPECT_EQ(Text(cam, kCamPassword), "pw");
    EXPECT_EQ(Text(cam, kCamName), "Porch");
}

// ---- WS-Discovery, only inside a private network namespace ----------------------------

constexpr char kPrivateNetEnv[] = "NORVANTA_UI_PRIVATE_NET";

std::string ProbeMatches(const std::vector<std::pair<std::string, std::string>>& devices)
{
    std::string body;
    int n = 0;
    for (const auto& [xaddrs, scopes] : devices)
        body += "<d:ProbeMatch><a:EndpointReference><a:Address>urn:uuid:dev-" + std::to_string(++n) +
                "</a:Address></a:EndpointReference><d:Types>dn:NetworkVideoTransmitter</d:Types><d:Scopes>" + scopes +
                "</d:Scopes><d:XAddrs>" + xaddrs + "</d:XAddrs><d:MetadataVersion>1</d:MetadataVersion></d:ProbeMatch>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\""
           " xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\""
           " xmlns:d=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\""
           " xmlns:dn=\"http://www.onvif.org/ver10/network/wsdl\"><s:Header>"
           "<a:MessageID>uuid:00000000-0000-4000-8000-0000000000b1</a:MessageID>"
           "<a:To>http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous</a:To>"
           "<a:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/ProbeMatches</a:Action>"
           "</s:Header><s:Body><d:ProbeMatches>" + body + "</d:ProbeMatches></s:Body></s:Envelope>";
}

// Runs in a copy of this program started inside the private network by the test below;
// disabled everywhere else, so no probe ever reaches the host's network.
TEST(FindOnvifNetwork, DISABLED_SearchRunInsideThePrivateNetwork)
{
    if (!std::getenv(kPrivateNetEnv)) GTEST_SKIP() << "runs only inside the test's private network";
    TempDir dir;
    platform::SetAppDir(dir.dir().c_str());
    WarningRecorder warnings;
    DeviceSimulator sim;
    sim.SetBody("GetServices", ServicesBody(sim));
    theSetting.m_arrModel = {};

    CDlgAddCam cam;
    ASSERT_TRUE(cam.Create(129, nullptr));
    cam.ShowWindow(SW_SHOW);
    const int socketsBefore = OpenSockets();
    // As real devices send it: wrapped over lines, a link-local and an https address
    // beside the working one, and a blank at the end.
    const std::string xaddrs = "\n    http://169.254.3.3/onvif/device_service https://127.0.0.1:1/onvif/device_service\n    " +
                               sim.Url() + "\n    http://[fe80::1]/onvif/device_service ";
    WithSearchDialog(cam, [&](CDlgFindOnvif& find) {
        {
            DiscoveryResponder responder({ProbeMatches({{xaddrs, "onvif://www.onvif.org/name/Sim "}}),
                                          ProbeMatches({{"http://127.0.0.2/onvif/device_service", ""}})});
            ASSERT_TRUE(responder.Ready());
            Click(find, kSearch);
            EXPECT_FALSE(responder.Probe().empty());
        }
        EXPECT_TRUE(warnings.Texts().empty());
        // A row names the address that picking it selects, not the link-local first one.
        EXPECT_EQ(Rows(find), (std::vector<std::string>{sim.Url(), "http://127.0.0.2/onvif/device_service"}));
        find.m_lstDevices.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        Click(find, kPick);
        EXPECT_EQ(Items(find, kAddress).size(), 4u);
        EXPECT_EQ(Text(find, kAddress), sim.Url()) << "the working address is selected";
        Click(find, kGetInfo);
        EXPECT_TRUE(warnings.Texts().empty());
        EXPECT_EQ(Text(find, kManufacturer), "Norvanta Labs");

        // A second answer replaces every row.
        {
            DiscoveryResponder responder({"not XML at all", ProbeMatches({{sim.Url(), "onvif://www.onvif.org/name/Sim"}})});
            ASSERT_TRUE(responder.Ready());
            Click(find, kSearch);
        }
        EXPECT_TRUE(warnings.Texts().empty());
        EXPECT_EQ(Rows(find), std::vector<std::string>{sim.Url()});

        find.m_lstDevices.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        Click(find, kPick);
        EXPECT_EQ(Items(find, kScopes), std::vector<std::string>{"onvif://www.onvif.org/name/Sim"});
        Click(find, kGetInfo);
        Click(find, kGetUrl);

        EXPECT_EQ(Text(find, kUrl), kStreamUri);

        // Nobody answers: the result's message, and nothing of the earlier search stays
        // beside the login now typed, which stays as typed.
        Type(find, kUserId, "typed");
        Click(find, kSearch);
        EXPECT_EQ(warnings.Texts(), std::vector<std::string>{"No ONVIF device answered the search."});
        EXPECT_TRUE(Rows(find).empty());
        EXPECT_TRUE(Items(find, kAddress).empty());
        EXPECT_TRUE(Items(find, kScopes).empty());
        EXPECT_EQ(Text(find, kManufacturer), "");
        EXPECT_EQ(Text(find, kUrl), "");
        EXPECT_EQ(Text(find, kUserId), "typed");
        Click(find, IDOK);
    });
    EXPECT_EQ(warnings.Texts().size(), 1u);
    EXPECT_EQ(Text(cam, kCamHost), "") << "a failed search hands no old address over";
    // Three searches, no socket left of any.
    EXPECT_EQ(OpenSockets(), socketsBefore);
}

TEST(FindOnvifNetwork, SearchPickAndSaveInsidePrivateNetwork)
{
    std::string output, why;
    auto run = [&]() -> std::string {
        setenv(kPrivateNetEnv, "1", 1);
        char filter[] = "--gtest_filter=FindOnvifNetwork.DISABLED_SearchRunInsideThePrivateNetwork";
        char disabled[] = "--gtest_also_run_disabled_tests";
        char self[] = "/proc/self/exe";
        char* argv[] = {self, filter, disabled, nullptr};
        execv(self, argv);
        return "exec failed";
    };
    NetworkRun result = RunInPrivateNetwork(run, &output, &why);
    if (result == NetworkRun::NoNamespace) GTEST_SKIP() << why;
    // The copy's exit status is its tests' verdict; its report went to this output.
    EXPECT_EQ(result, NetworkRun::Ran) << why;
    EXPECT_EQ(output, "");
}

} // namespace
