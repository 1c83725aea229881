// Device and media requests end to end against the device simulator.
#include <chrono>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "DeviceSimulator.h"
#include "DiscoveryResponder.h"
#include "OnvifCalls.h"
#include "XmlText.h"
#include "onvif/FailureText.h"

namespace {

using Strings = std::list<std::string>;

// Namespace of media version 1.0. The services call takes an address only from an entry with
// exactly this namespace.
const char kMedia10[] = "http://www.onvif.org/ver10/media/wsdl";

// Builds one service entry for a services answer. An empty xaddr leaves out the XAddr element
// altogether.
std::string Service(const std::string& ns, const std::string& xaddr)
{
    return "<tds:Service><tds:Namespace>" + ns + "</tds:Namespace>" +
           (xaddr.empty() ? "" : "<tds:XAddr>" + xaddr + "</tds:XAddr>") +
           "<tds:Version><tt:Major>2</tt:Major><tt:Minor>0</tt:Minor></tds:Version></tds:Service>";
}

// A device address on a port where nothing listens any more.
std::string ClosedPortUrl()
{
    // The simulator is destroyed when this returns, which closes its listening port, so the URL
    // names a port where connections are refused.
    DeviceSimulator gone;
    return gone.Url();
}

} // namespace

TEST(Requests, AllFourReadTheDeviceWithoutCredentials)
{
    // A simulator with its built-in answers and no credentials required. It records each call
    // below in the order made.
    DeviceSimulator device;
    auto info = CallDeviceInformation(device.Url());
    ASSERT_EQ(info->GetCode(), 0) << info->GetMsg();
    EXPECT_EQ(info->GetMsg(), "");
    EXPECT_EQ(info->GetValueMap(), (std::map<std::string, std::string>{{"FirmwareVersion", "1.2.3"},
                                                                       {"HardwareId", "HW-7"},
                                                                       {"Manufacturer", "Norvanta Labs"},
                                                                       {"Model", "SIM-1"},
                                                                       {"SerialNumber", "SN0001"}}));

    auto services = CallServices(device.Url());
    ASSERT_EQ(services->GetCode(), 0) << services->GetMsg();
    EXPECT_EQ(services->GetValueMap(),
              (std::map<std::string, std::string>{{"media", "http://127.0.0.1/onvif/media_service"}}));

    // The media calls use the simulator's own URL with the media path, not the address the
    // services answer reports.
    auto profiles = CallProfiles(device.Url("/onvif/media_service"));
    ASSERT_EQ(profiles->GetCode(), 0) << profiles->GetMsg();
    EXPECT_EQ(profiles->GetStringList(), (Strings{"main", "sub"}));

    // The simulator's answer does not depend on the token, so the stream address reads main while
    // the request must still carry sub.
    auto url = CallStreamUrl(device.Url("/onvif/media_service"), "sub");
    ASSERT_EQ(url->GetCode(), 0) << url->GetMsg();
    EXPECT_EQ(url->GetStringValue(), "rtsp://127.0.0.1:8554/main");
    EXPECT_EQ(url->GetMsg(), "");

    auto requests = device.Requests();
    // Exactly one recorded request per call, in call order: 0 information, 1 services, 2 profiles,
    // 3 stream address.
    ASSERT_EQ(requests.size(), 4u);
    // A brace-wrapped GUID in upper-case hex, as the MessageID element must carry it.
    const std::regex guid("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}");
    std::set<std::string> ids;
    for (const auto& r : requests) {
        SCOPED_TRACE(r.operation);
        EXPECT_FALSE(r.hasSecurity);
        // The SOAP 1.2 envelope namespace must appear, quoted, in every request.
        EXPECT_NE(r.body.find("\"http://www.w3.org/2003/05/soap-envelope\""), std::string::npos);
        std::string id = ElementText(r.body, "MessageID");
        EXPECT_TRUE(std::regex_match(id, guid)) << id;
        ids.insert(id);
        // Starts true, so the check fails unless ElementText itself reports the element missing;
        // tunnel below starts true for the same reason.
        bool found = true;
        ElementText(r.body, "To", &found);
        EXPECT_FALSE(found) << "requests carry no wsa:To";
    }
    EXPECT_EQ(ids.size(), 4u) << "every request has its own message identifier";
    EXPECT_EQ(ElementText(requests[1].body, "IncludeCapability"), "false");
    EXPECT_EQ(ElementText(requests[3].body, "ProfileToken"), "sub");
    // Stream setup is requested as RTP unicast over UDP, with no Tunnel element at all.
    EXPECT_EQ(ElementText(requests[3].body, "Stream"), "RTP-Unicast");
    EXPECT_EQ(ElementText(requests[3].body, "Protocol"), "UDP");
    bool tunnel = true;
    ElementText(requests[3].body, "Tunnel", &tunnel);
    EXPECT_FALSE(tunnel);
}

TEST(Requests, EnvelopeDeclaresTheNamespaceTableInOrder)
{
    DeviceSimulator device;
    ASSERT_EQ(CallDeviceInformation(device.Url())->GetCode(), 0);
    ASSERT_EQ(device.Requests().size(), 1u);
    const std::string body = device.Requests()[0].body;
    // Only the opening Envelope tag, up to its first '>', is searched, so declarations made deeper
    // in the body do not count.
    const std::string envelope = body.substr(0, body.find('>', body.find("Envelope")));
    std::vector<std::pair<std::string, std::string>> declared;
    // Captures the prefix and URI of each prefixed declaration; a default xmlns without a prefix
    // is not matched.
    const std::regex xmlns("xmlns:([\\w-]+)=\"([^\"]*)\"");
    for (std::sregex_iterator it(envelope.begin(), envelope.end(), xmlns), end; it != end; ++it)
        declared.emplace_back((*it)[1], (*it)[2]);
    const std::vector<std::pair<std::string, std::string>> table = {
        {"SOAP-ENV", "http://www.w3.org/2003/05/soap-envelope"},
        {"SOAP-ENC", "http://www.w3.org/2003/05/soap-encoding"},
        {"xsi", "http://www.w3.org/2001/XMLSchema-instance"},
        {"xsd", "http://www.w3.org/2001/XMLSchema"},
        {"c14n", "http://www.w3.org/2001/10/xml-exc-c14n#"},
        {"wsu", "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd"},
        {"xenc", "http://www.w3.org/2001/04/xmlenc#"},
        {"wsc", "http://schemas.xmlsoap.org/ws/2005/02/sc"},
        {"ds", "http://www.w3.org/2000/09/xmldsig#"},
        {"wsse", "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd"},
        {"wsa", "http://schemas.xmlsoap.org/ws/2004/08/addressing"},
        {"wsdd", "http://schemas.xmlsoap.org/ws/2005/04/discovery"},
        {"chan", "http://schemas.microsoft.com/ws/2005/02/duplex"},
        {"wsa5", "http://www.w3.org/2005/08/addressing"},
        {"xmime", "http://tempuri.org/xmime.xsd"},
        {"xop", "http://www.w3.org/2004/08/xop/include"},
        {"tt", "http://www.onvif.org/ver10/schema"},
        {"wsnt", "http://docs.oasis-open.org/wsn/b-2"},
        {"wsrfbf", "http://docs.oasis-open.org/wsrf/bf-2"},
        {"wstop", "http://docs.oasis-open.org/wsn/t-1"},
        {"dn", "http://www.onvif.org/ver10/network/wsdl"},
        {"tds", "http://www.onvif.org/ver10/device/wsdl"},
        {"timg", "http://www.onvif.org/ver20/imaging/wsdl"},
        {"tptz", "http://www.onvif.org/ver20/ptz/wsdl"},
        {"trt", "http://www.onvif.org/ver10/media/wsdl"},
    };
    // Comparing vectors checks the same pairs, in the same order, with no extras.
    EXPECT_EQ(declared, table);
}

TEST(Requests, MissingDeviceInformationElementReadsAsEmptyText)
{
    DeviceSimulator device;
    // SetBody takes only the response element, and the simulator wraps it in an envelope. This one
    // leaves out SerialNumber.
    device.SetBody("GetDeviceInformation",
                   "<tds:GetDeviceInformationResponse><tds:Manufacturer>Acme</tds:Manufacturer>"
                   "<tds:Model>M</tds:Model><tds:FirmwareVersion>1</tds:FirmwareVersion>"
                   "<tds:HardwareId>H</tds:HardwareId></tds:GetDeviceInformationResponse>");
    auto info = CallDeviceInformation(device.Url());
    ASSERT_EQ(info->GetCode(), 0) << info->GetMsg();
    // All five keys exist even so, and the missing one reads as empty text.
    EXPECT_EQ(info->GetValueMap().size(), 5u);
    EXPECT_EQ(info->GetValue("SerialNumber"), "");
    EXPECT_EQ(info->GetValue("Manufacturer"), "Acme");
}

TEST(Requests, ServicesGiveTheFirstUsableMediaVersion10Address)
{
    // The first of two media entries is kept. Version 2.0 and a namespace differing only in letter
    // case do not match. An entry without an address is passed over for a later one. An answer
    // with no services still succeeds.
    struct Case {
        const char* name;
        std::string services;
        const char* media; // nullptr: no "media" key
    } cases[] = {
        {"two media services", Service(kMedia10, "http://first/media") + Service(kMedia10, "http://second/media"),
         "http://first/media"},
        {"only version 2.0", Service("http://www.onvif.org/ver20/media/wsdl", "http://m2/media"), nullptr},
        {"namespace differs in case", Service("http://www.onvif.org/ver10/Media/wsdl", "http://x/media"), nullptr},
        {"first entry without address", Service(kMedia10, "") + Service(kMedia10, "http://later/media"),
         "http://later/media"},
        {"no services", "", nullptr},
    };
    // One simulator serves all cases, and each SetBody replaces the services answer before the
    // call.
    DeviceSimulator device;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        device.SetBody("GetServices", "<tds:GetServicesResponse>" + c.services + "</tds:GetServicesResponse>");
        auto services = CallServices(device.Url());
        ASSERT_EQ(services->GetCode(), 0) << services->GetMsg();
        // When nothing matches, there is no "media" key at all, not a key with empty text.
        if (c.media) EXPECT_EQ(services->GetValueMap(), (std::map<std::string, std::string>{{"media", c.media}}));
        else EXPECT_TRUE(services->GetValueMap().empty());
    }
}

TEST(Requests, ProfilesKeepResponseOrderAndPassOverProfilesWithoutToken)
{
    struct Case {
        const char* name;
        std::string profiles;
        // Tokens come in answer order. A profile without a token attribute is passed over, and the
        // rest keep their places, with no sorting.
        Strings tokens;
    } cases[] = {
        {"none", "", {}},
        {"second without token",
         "<trt:Profiles token=\"p1\"><tt:Name>a</tt:Name></trt:Profiles><trt:Profiles><tt:Name>b</tt:Name>"
         "</trt:Profiles><trt:Profiles token=\"p3\"><tt:Name>c</tt:Name></trt:Profiles>",
         {"p1", "p3"}},
        {"out of alphabetical order",
         "<trt:Profiles token=\"zeta\"><tt:Name>z</tt:Name></trt:Profiles><trt:Profiles token=\"alpha\">"
         "<tt:Name>a</tt:Name></trt:Profiles><trt:Profiles token=\"Mid\"><tt:Name>m</tt:Name></trt:Profiles>",
         {"zeta", "alpha", "Mid"}},
    };
    DeviceSimulator device;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        device.SetBody("GetProfiles", "<trt:GetProfilesResponse>" + c.profiles + "</trt:GetProfilesResponse>");
        auto profiles = CallProfiles(device.Url());
        ASSERT_EQ(profiles->GetCode(), 0) << profiles->GetMsg();
        EXPECT_EQ(profiles->GetStringList(), c.tokens);
    }
}

TEST(Requests, StreamUriWithoutAddressIsAFailure)
{
    // A missing MediaUri and a MediaUri without Uri give different messages, and an empty MediaUri
    // counts as one without Uri.
    struct Case {
        const char* name;
        std::string body;
        const char* message;
    } cases[] = {
        {"no MediaUri", "<trt:GetStreamUriResponse/>", "get mediauri is null"},
        {"MediaUri without Uri",
         "<trt:GetStreamUriResponse><trt:MediaUri><tt:InvalidAfterConnect>false</tt:InvalidAfterConnect>"
         "<tt:InvalidAfterReboot>false</tt:InvalidAfterReboot><tt:Timeout>PT0S</tt:Timeout></trt:MediaUri>"
         "</trt:GetStreamUriResponse>",
         "get media uri is null"},
        {"empty MediaUri", "<trt:GetStreamUriResponse><trt:MediaUri/></trt:GetStreamUriResponse>",
         "get media uri is null"},
    };
    DeviceSimulator device;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        device.SetBody("GetStreamUri", c.body);
        auto url = CallStreamUrl(device.Url(), "main");
        // The HTTP exchange itself succeeded, yet a missing address gives -8 and leaves the value
        // empty.
        EXPECT_EQ(url->GetCode(), -8);
        EXPECT_EQ(url->GetMsg(), c.message);
        EXPECT_EQ(url->GetStringValue(), "");
    }
}

TEST(Requests, EmptyAddressOrTokenFailsWithoutTraffic)
{
    DeviceSimulator device;
    // An empty address is refused before any request. The call with both empty reports the
    // address, so the address is checked before the token.
    auto info = CallDeviceInformation("");
    auto services = CallServices("");
    auto profiles = CallProfiles("");
    auto both = CallStreamUrl("", "");
    for (const CBaseRetInfo* r : {static_cast<CBaseRetInfo*>(info.get()), static_cast<CBaseRetInfo*>(services.get()),
                                  static_cast<CBaseRetInfo*>(profiles.get()), static_cast<CBaseRetInfo*>(both.get())}) {
        EXPECT_EQ(r->GetCode(), -14);
        EXPECT_EQ(r->GetMsg(), "no service address");
    }
    // A valid address with an empty token is refused without traffic too, as the empty request log
    // below shows.
    auto noToken = CallStreamUrl(device.Url(), "");
    EXPECT_EQ(noToken->GetCode(), -14);
    EXPECT_EQ(noToken->GetMsg(), "no media profile");
    EXPECT_TRUE(device.Requests().empty());
}

TEST(Requests, AddressWithoutHostNeverTalksOverStandardStreams)
{
    // Two addresses pair a host-less endpoint with a real closed port. The no-host text still wins
    // over a refused connection, in either order.
    const std::string closed = ClosedPortUrl();
    // The toolkit tries blank-separated endpoints in turn; each must name a host.
    for (const std::string& address : {std::string("http://"), std::string("http:// http://"), closed + " http://",
                                      "http://  " + closed}) {
        SCOPED_TRACE(address);
        // Captures standard output to show that the failure prints nothing there.
        testing::internal::CaptureStdout();
        auto info = CallDeviceInformation(address);
        auto url = CallStreamUrl(address, "main");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(info->GetCode(), -12);
        EXPECT_EQ(url->GetCode(), -12);
        EXPECT_EQ(info->GetMsg(), "The service address names no host.");
    }
}

TEST(Requests, AddressIsTrimmedAndMustBePlainHttp)
{
    DeviceSimulator device;
    const std::string hostAndPath = device.Url().substr(7);
    struct Case {
        const char* name;
        std::string address;
        int code;
        const char* message;
    } cases[] = {
        {"blanks around", " \t" + device.Url() + " \r\n", 0, ""},
        {"only blanks", " \t\n ", -14, "no service address"},
        {"no scheme", hostAndPath, -14, "The service address must start with http://"},
        {"no scheme with blanks", "  " + hostAndPath + " ", -14, "The service address must start with http://"},
        {"https", "https://" + hostAndPath, -14, "The service address must start with http://"},
        {"second endpoint without scheme", device.Url() + " " + hostAndPath, -14,
         "The service address must start with http://"},
        {"upper-case scheme", "HTTP://" + hostAndPath, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Requests are counted before each case: a success adds two (information and stream
        // address), and a refusal adds none.
        auto before = device.Requests().size();
        auto start = std::chrono::steady_clock::now();
        auto info = CallDeviceInformation(c.address);
        auto url = CallStreamUrl(c.address, "main");
        // Refused at once, not after a request's 10 s bound, even on a busy machine.
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
        EXPECT_EQ(info->GetCode(), c.code) << info->GetMsg();
        EXPECT_EQ(info->GetMsg(), c.message);
        EXPECT_EQ(url->GetCode(), c.code) << url->GetMsg();
        EXPECT_EQ(url->GetMsg(), c.message);
        EXPECT_EQ(device.Requests().size(), before + (c.code == 0 ? 2 : 0));
    }
}

TEST(Requests, IPv6HostIsReached)
{
    // Constructing with true asks for an IPv6 listener. An exception means the machine cannot open
    // one, and the test skips.
    std::unique_ptr<DeviceSimulator> device;
    try {
        device = std::make_unique<DeviceSimulator>(true);
    } catch (const std::exception& e) {
        GTEST_SKIP() << e.what();
    }
    // Blanks around the URL are trimmed here as well, so the IPv6 host is reached.
    auto info = CallDeviceInformation(" " + device->Url() + " ");
    ASSERT_EQ(info->GetCode(), 0) << info->GetMsg();
    EXPECT_EQ(info->GetValue("Model"), "SIM-1");
}

TEST(Requests, FailuresReadAsPlainWords)
{
    const std::string refused = kRefused;
    const std::string notOnvif = "The answer from this address is not an ONVIF answer.";
    const std::string html404 = "<!DOCTYPE html><html><head><title>404 Not Found</title></head><body><h1>Not Found</h1>"
                                "<p>The requested URL was not found on this server.</p></body></html>";
    // A SOAP 1.1 fault carries its reason in faultstring, and it reads the same way as a 1.2
    // fault.
    const std::string soap11Fault =
        "<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\""
        " xmlns:ter=\"http://www.onvif.org/ver10/error\"><s:Body><s:Fault><faultcode>ter:NotAuthorized</faultcode>"
        "<faultstring>Wrong password</faultstring></s:Fault></s:Body></s:Envelope>";
    // A not-authorized fault reads as refused plus its reason under 400, 401, 403 or 500. A 401
    // with no fault reads as refused alone. Any other fault reads as a device error, with its
    // reason flattened to one line. A 404, non-ONVIF answers at 200 and a 500 page each have a
    // fixed sentence. A cut answer and a silent hang-up get different texts.
    struct Case {
        const char* name;
        std::string body;
        int status;
        const char* contentType;
        DeviceSimulator::Mode mode;
        std::string message;
    } cases[] = {
        {"NotAuthorized fault with 400", DeviceSimulator::Fault("Sender not authorized"), 400, nullptr,
         DeviceSimulator::Mode::Normal, refused + "\nSender not authorized"},
        {"NotAuthorized fault with 500", DeviceSimulator::Fault("Sender not Authorized"), 500, nullptr,
         DeviceSimulator::Mode::Normal, refused + "\nSender not Authorized"},
        {"NotAuthorized fault of SOAP 1.1", soap11Fault, 500, nullptr, DeviceSimulator::Mode::Normal,
         refused + "\nWrong password"},
        {"401 without a body", "", 401, "text/html", DeviceSimulator::Mode::Normal, refused},
        {"401 with a page", "<html><body>401 Unauthorized</body></html>", 401, "text/html",
         DeviceSimulator::Mode::Normal, refused},
        {"401 with a fault", DeviceSimulator::Fault("Sender not authorized"), 401, nullptr,
         DeviceSimulator::Mode::Normal, refused + "\nSender not authorized"},
        {"403 with a fault", DeviceSimulator::Fault("Locked &amp; out &lt;5 minutes&gt;"), 403, nullptr,
         DeviceSimulator::Mode::Normal, refused + "\nLocked & out 5 minutes"},
        {"other fault", DeviceSimulator::Fault("The requested\n   token does not exist", "ter:InvalidArgVal"), 400,
         nullptr, DeviceSimulator::Mode::Normal, "The device reported an error.\nThe requested token does not exist"},
        {"404 with a page", html404, 404, "text/html", DeviceSimulator::Mode::Normal,
         "The device has no ONVIF service at this address (HTTP 404)."},
        {"200 with a page", "<html><body>Welcome</body></html>", 200, "text/html", DeviceSimulator::Mode::Normal,
         notOnvif},
        {"200 with garbage", "", 200, nullptr, DeviceSimulator::Mode::Garbage, notOnvif},
        {"200 with another answer", DeviceSimulator::Envelope("<tds:GetHostnameResponse/>"), 200, nullptr,
         DeviceSimulator::Mode::Normal, notOnvif},
        {"500 with a page", "<html><body>Internal error</body></html>", 500, "text/html",
         DeviceSimulator::Mode::Normal, "The device answered with HTTP status 500 instead of an ONVIF answer."},
        {"answer cut short",
         DeviceSimulator::Envelope("<tds:GetDeviceInformationResponse><tds:Manufacturer>Norvanta Labs"
                                   "</tds:Manufacturer><tds:Model>SIM-1</tds:Model></tds:GetDeviceInformationResponse>"),
         200, nullptr, DeviceSimulator::Mode::Truncated,
         "The device closed the connection before its answer was complete."},
        {"no answer", "", 200, nullptr, DeviceSimulator::Mode::Hangup,
         "The device closed the connection without answering."},
    };
    // One simulator serves all cases. Mode and answer are set on every pass, so no case inherits
    // those of the case before.
    DeviceSimulator device;
    const CBaseSoapSecurityInfo login = Credentials("admin", "wrong");
    for (const auto& c : cases) {
        // A refusal of a request that carried no user name asks for one.
        for (const CBaseSoapSecurityInfo* security : {&login, static_cast<const CBaseSoapSecurityInfo*>(nullptr)}) {
            SCOPED_TRACE(std::string(c.name) + (security ? " with" : " without") + " a login");
            device.SetMode(c.mode);
            // Cases without their own content type are served as SOAP.
            device.SetRawAnswer("GetDeviceInformation", c.body, c.status,
                                c.contentType ? c.contentType : DeviceSimulator::kSoapType);
            auto info = CallDeviceInformation(device.Url(), security);
            EXPECT_EQ(info->GetCode(), -12);
            EXPECT_EQ(info->GetMsg(), security ? c.message : AskedForLogin(c.message));
            // The search dialog tells a turned-away login by its text.
            EXPECT_EQ(IsLoginRefusal(info->GetMsg()), c.message.rfind(refused, 0) == 0);
            ExpectPlainFailure(info->GetMsg());
            EXPECT_TRUE(info->GetValueMap().empty());
        }
    }

    const std::string closed = ClosedPortUrl();
    const std::string hostAndPort = closed.substr(7, closed.find('/', 7) - 7);
    auto refusedPort = CallDeviceInformation(closed);
    EXPECT_EQ(refusedPort->GetCode(), -12);
    EXPECT_EQ(refusedPort->GetMsg(), "Nothing answers at " + hostAndPort + " (connection refused).");
}

TEST(Requests, LongReasonIsCutAtAWord)
{
    DeviceSimulator device;
    std::string reason;
    // Forty words, "word0 " to "word39 ": ten of six bytes and thirty of seven, 270 bytes in all.
    for (int i = 0; i < 40; ++i) reason += "word" + std::to_string(i) + " ";
    device.SetRawAnswer("GetDeviceInformation", DeviceSimulator::Fault(reason), 400);
    auto info = CallDeviceInformation(device.Url());
    EXPECT_EQ(info->GetCode(), -12);
    ExpectPlainFailure(info->GetMsg());
    // No security record was passed, so the full text starts with the asks-for-login sentence
    // rather than the refusal one.
    const std::string full = std::string(kAsksForLogin) + "\n" + reason;
    const std::string& shown = info->GetMsg();
    ASSERT_GT(shown.size(), 3u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    const std::string kept = shown.substr(0, shown.size() - 3);
    // What is kept must be a prefix of the full text and be followed in it by a blank, so the cut
    // falls between words.
    EXPECT_EQ(full.rfind(kept, 0), 0u) << shown;
    EXPECT_EQ(full[kept.size()], ' ') << "cut between words: " << shown;
}

TEST(Requests, UnknownHostIsNamed)
{
    // No resolver sends a name with a label over 63 bytes anywhere, and inside a
    // network of its own none could.
    const std::string host = std::string(64, 'c') + ".invalid";
    // RunInPrivateNetwork runs the lambda inside a network of its own and hands back the returned
    // text in output, with why explaining other outcomes. NoNamespace leads to a skip.
    std::string output, why;
    auto run = [&] {
        auto info = CallDeviceInformation("http://" + host + ":8080/onvif/device_service");
        // Code and message are joined in one string, so one comparison covers both.
        return std::to_string(info->GetCode()) + " " + info->GetMsg();
    };
    NetworkRun result = RunInPrivateNetwork(run, &output, &why);
    if (result == NetworkRun::NoNamespace) GTEST_SKIP() << why;
    ASSERT_EQ(result, NetworkRun::Ran) << why;
    EXPECT_EQ(output, "-12 The host name " + host + " cannot be found.");
}

TEST(Requests, LinkLocalAddressWithoutInterfaceSaysSo)
{
    // Passed over before any connect, and inside a network of its own all the same.
    std::string output, why;
    auto run = [] {
        auto info = CallDeviceInformation("http://[fe80::1]:8080/onvif/device_service");
        return std::to_string(info->GetCode()) + " " + info->GetMsg();
    };
    NetworkRun result = RunInPrivateNetwork(run, &output, &why);
    if (result == NetworkRun::NoNamespace) GTEST_SKIP() << why;
    ASSERT_EQ(result, NetworkRun::Ran) << why;
    EXPECT_EQ(output, "-12 The link-local address fe80::1 needs its network interface, as in [fe80::1%eth0].");
}

TEST(Requests, DrippingDeviceIsCutOffAtTheBound)
{
    DeviceSimulator device;
    device.SetMode(DeviceSimulator::Mode::Drip);
    auto start = std::chrono::steady_clock::now();
    auto info = CallDeviceInformation(device.Url());
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(info->GetCode(), -12);
    // The message names what was being fetched, here the device information.
    EXPECT_EQ(info->GetMsg(), "The device did not send its information within 10 seconds.");
    EXPECT_GE(seconds, 9.0);
    // A byte comes every 6 s: a bound on each byte would never end the exchange.
    EXPECT_LT(seconds, 12.5) << "the whole exchange is bounded, not each byte";
}

TEST(Requests, DigestIsCheckedByTheDevice)
{
    // An empty user name sends no security header at all, the same as no record, and both fail. A
    // wrong user or password sends the header, and the device refuses it.
    struct Case {
        const char* name;
        const char* user; // nullptr: no security record
        const char* password;
        int code;
        bool headerSent;
    } cases[] = {
        {"right password", "admin", "s3cret!", 0, true},
        {"wrong password", "admin", "guess", -12, true},
        {"wrong user", "root", "s3cret!", -12, true},
        {"no credentials", nullptr, nullptr, -12, false},
        {"empty user name", "", "s3cret!", -12, false},
    };
    DeviceSimulator device;
    device.RequireCredentials("admin", "s3cret!");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The record is built for every case but handed to the call only when the case has a user.
        CBaseSoapSecurityInfo security = Credentials(c.user ? c.user : "", c.password ? c.password : "");
        const CBaseSoapSecurityInfo* sec = c.user ? &security : nullptr;
        // The count before each call shows that each call makes exactly one request, with no retry
        // after a refusal.
        auto before = device.Requests().size();
        auto info = CallDeviceInformation(device.Url(), sec);
        EXPECT_EQ(info->GetCode(), c.code);
        if (c.code == 0) {
            EXPECT_EQ(info->GetValue("Model"), "SIM-1");
        } else {
            // The failure text carries the device's own refusal reason.
            EXPECT_NE(info->GetMsg().find("Sender not authorized"), std::string::npos) << info->GetMsg();
            EXPECT_TRUE(info->GetValueMap().empty());
        }
        auto requests = device.Requests();
        ASSERT_EQ(requests.size(), before + 1);
        EXPECT_EQ(requests.back().hasSecurity, c.headerSent);
    }
    // All four requests carry a digest the device accepts.
    CBaseSoapSecurityInfo good = Credentials("admin", "s3cret!");
    EXPECT_EQ(CallServices(device.Url(), &good)->GetCode(), 0);
    EXPECT_EQ(CallProfiles(device.Url(), &good)->GetCode(), 0);
    EXPECT_EQ(CallStreamUrl(device.Url(), "main", &good)->GetCode(), 0);
}

TEST(Requests, UserWithEmptyPasswordStillSendsADigest)
{
    DeviceSimulator device;
    device.RequireCredentials("viewer", "");
    CBaseSoapSecurityInfo security = Credentials("viewer", "");
    auto info = CallDeviceInformation(device.Url(), &security);
    EXPECT_EQ(info->GetCode(), 0) << info->GetMsg();
    ASSERT_EQ(device.Requests().size(), 1u);
    // digestValid is the simulator's verdict on the digest it received, checked beyond the call's
    // success.
    EXPECT_TRUE(device.Requests()[0].digestValid);
}

TEST(Requests, SilentDeviceTimesOutAfterTenSeconds)
{
    DeviceSimulator device;
    // In Slow mode no answer arrives within the bound.
    device.SetMode(DeviceSimulator::Mode::Slow);
    auto start = std::chrono::steady_clock::now();
    auto url = CallStreamUrl(device.Url(), "main");
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(url->GetCode(), -12);
    // Here the message names the stream address, where the dripping case named the device
    // information: the text follows the call.
    EXPECT_EQ(url->GetMsg(), "The device did not send the stream address within 10 seconds.");
    // The receive time-out, neither a quick failure nor a hang.
    EXPECT_GE(seconds, 9.0);
    EXPECT_LT(seconds, 12.5);
}

TEST(Requests, Soap11AnswerIsRead)
{
    DeviceSimulator device;
    // A SOAP 1.1 envelope with a self-closing Profiles element, whose token attribute alone makes
    // the one profile.
    device.SetRawAnswer("GetProfiles",
                        "<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\""
                        " xmlns:trt=\"http://www.onvif.org/ver10/media/wsdl\"><s:Body><trt:GetProfilesResponse>"
                        "<trt:Profiles token=\"old\"/></trt:GetProfilesResponse></s:Body></s:Envelope>");
    auto profiles = CallProfiles(device.Url());
    ASSERT_EQ(profiles->GetCode(), 0) << profiles->GetMsg();
    EXPECT_EQ(profiles->GetStringList(), Strings{"old"});
}
