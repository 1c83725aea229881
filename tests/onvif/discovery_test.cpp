// WS-Discovery search over multicast, inside a private network namespace.
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DiscoveryResponder.h"
#include "Fixtures.h"
#include "OnvifCalls.h"
#include "XmlText.h"

namespace {

// The two WS-Discovery namespaces; the tests expect the search to pass over answers built with the
// 2009 one. kGarbage is a datagram that is not XML at all.
const char kWsdd2005[] = "http://schemas.xmlsoap.org/ws/2005/04/discovery";
const char kWsdd2009[] = "http://docs.oasis-open.org/ws-dd/ns/discovery/2009/01";
const char kGarbage[] = "<this is not> a SOAP envelope &";

// What a search gave, carried out of the child process.
struct Outcome {
    // code and message come from the search result, probe is the datagram the responder received,
    // and seconds is the time CallSearch alone took.
    int code = 0;
    std::string message;
    std::vector<CDevice> devices;
    std::string probe;
    double seconds = 0;
};

// Search sets this when no private network could be made, and SEARCH_OR_SKIP then skips with it;
// when it is empty, the failure has already been reported with ADD_FAILURE.
std::string g_skipReason;

// The ASCII unit and record separators pack an Outcome into the child's text: one record per head
// or device, one field per value. The packing holds only while no field contains either character.
const char kField = '\x1f';
const char kRecord = '\x1e';

// Always returns at least one part: "" gives {""} and "a\x1fb" gives {"a", "b"}, undoing Join.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0, end;
    while ((end = text.find(separator, start)) != std::string::npos) {
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

std::string Join(const std::vector<std::string>& parts, char separator)
{
    std::string text;
    // The separator goes only between parts, so Join({"a", "b"}) is "a\x1fb".
    for (std::size_t i = 0; i < parts.size(); ++i) text += (i ? std::string(1, separator) : "") + parts[i];
    return text;
}

// Runs one search against a responder that sends these answers; nullopt (with the
// test skipped) when no private network can be made.
std::optional<Outcome> Search(const std::vector<std::string>& answers, const CBaseSoapSecurityInfo* security = nullptr,
                              std::chrono::milliseconds gap = std::chrono::milliseconds(30))
{
    // The lambda runs in the forked child, so everything it learns must come back as text. The
    // responder is made before the call, so it is already listening when the probe goes out.
    std::string packed, why;
    auto run = [&]() -> std::string {
        DiscoveryResponder responder(answers, gap);
        // A bare word with no separator; the parent rejects it because the head then has one field
        // instead of four.
        if (!responder.Ready()) return "responder";
        auto start = std::chrono::steady_clock::now();
        auto result = CallSearch(security);
        // Timed around CallSearch alone; responder.Probe() below then waits for any answers still
        // being sent.
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // A braced list is evaluated left to right, so the code and message are read before
        // Probe() joins the responder thread.
        std::vector<std::string> records{
            Join({std::to_string(result->GetCode()), result->GetMsg(), responder.Probe(), std::to_string(seconds)},
                 kField)};
        IList<CDevice>* list = result->GetDeviceList();
        for (int i = 0; i < list->GetCount(); ++i) {
            const CDevice* d = list->GetAt(i);
            // Four fixed fields, then one field per XAddr, so a device with no XAddrs packs to
            // exactly four fields.
            std::vector<std::string> fields{d->GetEndpoint(), d->GetTypes(), d->GetMetadataVersion(), d->GetScopes()};
            for (const auto& x : d->GetXAddrs()) fields.push_back(x);
            records.push_back(Join(fields, kField));
        }
        return Join(records, kRecord);
    };
    // Ran means the child exited with 0. NoNamespace leads to a skip, and Failed reports the
    // child's status as a test failure.
    switch (RunInPrivateNetwork(run, &packed, &why)) {
    case NetworkRun::Ran:
        break;
    case NetworkRun::NoNamespace:
        g_skipReason = why;
        return std::nullopt;
    case NetworkRun::Failed:
        ADD_FAILURE() << why;
        return std::nullopt;
    }
    // The first record is the head (code, message, probe, seconds). Each later record is one
    // device, rebuilt in the order the search listed it.
    auto records = Split(packed, kRecord);
    auto head = Split(records[0], kField);
    if (head.size() != 4) {
        ADD_FAILURE() << "discovery responder could not start: " << packed;
        return std::nullopt;
    }
    Outcome out;
    out.code = std::stoi(head[0]);
    out.message = head[1];
    out.probe = head[2];
    out.seconds = std::stod(head[3]);
    for (std::size_t i = 1; i < records.size(); ++i) {
        auto f = Split(records[i], kField);
        CDevice d;
        d.SetEndpoint(f[0]);
        d.SetTypes(f[1]);
        d.SetMetadataVersion(f[2]);
        d.SetScopes(f[3]);
        // Fields past the fourth are the XAddrs.
        d.SetXAddrs(std::vector<std::string>(f.begin() + 4, f.end()));
        out.devices.push_back(d);
    }
    return out;
}

// Wraps a body in a SOAP 1.2 envelope that declares discovery under prefix d and addressing under
// a. The header always carries the 2005 ProbeMatches action, whichever namespace is given.
std::string Envelope(const std::string& body, const char* wsdd = kWsdd2005,
                     const char* wsa = "http://schemas.xmlsoap.org/ws/2004/08/addressing")
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                       "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" xmlns:a=\"") +
           wsa + "\" xmlns:d=\"" + wsdd +
           "\" xmlns:dn=\"http://www.onvif.org/ver10/network/wsdl\""
           " xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\"><s:Header>"
           "<a:MessageID>uuid:00000000-0000-4000-8000-00000000000a</a:MessageID>"
           "<a:To>http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous</a:To>"
           "<a:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/ProbeMatches</a:Action>"
           "</s:Header><s:Body>" + body + "</s:Body></s:Envelope>";
}

// The defaults describe one complete match. A null field leaves its element out, except metadata,
// which MatchXml always writes.
struct Match {
    const char* endpoint = "urn:uuid:a";
    const char* xaddrs = "http://127.0.0.1/onvif/device_service";
    const char* scopes = "onvif://www.onvif.org/type/video_encoder";
    const char* metadata = "1";
    const char* types = "dn:NetworkVideoTransmitter";
};

// Elements go out in a fixed order: EndpointReference, Types, Scopes, XAddrs, MetadataVersion.
std::string MatchXml(const Match& m)
{
    std::string x = "<d:ProbeMatch>";
    if (m.endpoint) x += std::string("<a:EndpointReference><a:Address>") + m.endpoint + "</a:Address></a:EndpointReference>";
    if (m.types) x += std::string("<d:Types>") + m.types + "</d:Types>";
    if (m.scopes) x += std::string("<d:Scopes>") + m.scopes + "</d:Scopes>";
    if (m.xaddrs) x += std::string("<d:XAddrs>") + m.xaddrs + "</d:XAddrs>";
    x += std::string("<d:MetadataVersion>") + m.metadata + "</d:MetadataVersion></d:ProbeMatch>";
    return x;
}

std::string ProbeMatches(const std::vector<Match>& matches, const char* wsdd = kWsdd2005)
{
    std::string body;
    for (const auto& m : matches) body += MatchXml(m);
    // This compares pointers, so only the constant kWsdd2005 itself selects the 2005 form. Any
    // other namespace is paired with the 2005/08 addressing namespace.
    return wsdd == kWsdd2005 ? Envelope("<d:ProbeMatches>" + body + "</d:ProbeMatches>")
                             : Envelope("<d:ProbeMatches>" + body + "</d:ProbeMatches>", wsdd,
                                        "http://www.w3.org/2005/08/addressing");
}

// Endpoints in the order the search returned its devices, duplicates kept.
std::vector<std::string> Endpoints(const Outcome& o)
{
    std::vector<std::string> e;
    for (const auto& d : o.devices) e.push_back(d.GetEndpoint());
    return e;
}

// A default match with only the endpoint changed; nullptr leaves out the EndpointReference.
Match Device(const char* endpoint)
{
    Match m;
    m.endpoint = endpoint;
    return m;
}

} // namespace

// Skips the test when no private network namespace can be made.
#define SEARCH_OR_SKIP(outcome, ...)                                  \
    auto outcome##Opt = Search(__VA_ARGS__);                          \
    if (!outcome##Opt) {                                              \
        if (!g_skipReason.empty()) GTEST_SKIP() << g_skipReason;      \
        return;                                                       \
    }                                                                 \
    const Outcome& outcome = *outcome##Opt

TEST(Discovery, EveryDatagramIsReadOnItsOwnAndOddOnesArePassedOver)
{
    // A SOAP fault carries no match, so it must add no device.
    const std::string fault =
        Envelope("<s:Fault><s:Code><s:Value>s:Sender</s:Value></s:Code><s:Reason><s:Text xml:lang=\"en\">no"
                 "</s:Text></s:Reason></s:Fault>");
    const std::string a = ProbeMatches({Device("urn:a")});
    // Broken text and 2009 answers before and after good ones, a fault, an empty
    // ProbeMatches, one message with two matches and a device answering twice.
    SEARCH_OR_SKIP(outcome, {kGarbage, ProbeMatches({Device("urn:x")}, kWsdd2009), a, kGarbage,
                             ProbeMatches({Device("urn:b"), Device("urn:c")}), fault, "", a,
                             Envelope("<d:ProbeMatches/>"), ProbeMatches({Device("urn:y")}, kWsdd2009),
                             ProbeMatches({Device("urn:d")})});
    EXPECT_EQ(outcome.code, 0);
    EXPECT_EQ(outcome.message, "");
    // Tracing the list: both kGarbage, the empty datagram, the fault, the empty ProbeMatches and
    // the 2009 answers for urn:x and urn:y add nothing. The two-match answer adds urn:b and then
    // urn:c, and urn:a appears twice because its answer was sent twice.
    EXPECT_EQ(Endpoints(outcome), (std::vector<std::string>{"urn:a", "urn:b", "urn:c", "urn:a", "urn:d"}));
    // Ended by the silence after the last datagram, not earlier.
    EXPECT_GE(outcome.seconds, 9.0);
    // The eleven answers leave within about a third of a second, so nearly all the measured time
    // is the closing silence.
    EXPECT_LT(outcome.seconds, 15.0);
}

TEST(Discovery, MatchFieldsAndMissingElements)
{
    Match two = Device("urn:two");
    // Two XAddrs in one blank-separated list, one of them IPv6 in brackets, must come back as two
    // entries.
    two.xaddrs = "http://10.0.0.5/onvif/device_service http://[fe80::1]/onvif/device_service";
    // The metadata version stays text and is compared exactly as sent.
    two.metadata = "4294967295";
    two.types = "dn:NetworkVideoTransmitter tds:Device";
    two.scopes = "onvif://www.onvif.org/name/A onvif://www.onvif.org/hardware/B";
    Match emptyXAddrs = Device("urn:empty");
    // An empty XAddrs element must give no XAddrs at all, not one empty entry.
    emptyXAddrs.xaddrs = "";
    Match noScopes = Device("urn:noscopes");
    // With the Scopes element left out, the scopes must read as "".
    noScopes.scopes = nullptr;
    // Real devices end the list with a blank or wrap it over lines.
    Match wrapped = Device("urn:wrapped");
    wrapped.xaddrs = "\n  http://10.0.0.7/onvif/device_service \n\t\n   http://10.0.0.8/onvif/device_service ";
    wrapped.scopes = "  onvif://www.onvif.org/name/A\n\n  onvif://www.onvif.org/type/B\t ";
    Match bare = Device(nullptr); // no address, types or XAddrs: still listed
    bare.types = nullptr;
    bare.xaddrs = nullptr;
    bare.metadata = "0";
    SEARCH_OR_SKIP(outcome, {ProbeMatches({two, emptyXAddrs, noScopes, bare, wrapped})});
    // These are assertions because the index reads below need all five devices, in the order sent.
    ASSERT_EQ(outcome.code, 0) << outcome.message;
    ASSERT_EQ(outcome.devices.size(), 5u);

    const CDevice& d = outcome.devices[0];
    EXPECT_EQ(d.GetXAddrs(), (std::vector<std::string>{"http://10.0.0.5/onvif/device_service",
                                                       "http://[fe80::1]/onvif/device_service"}));
    EXPECT_EQ(d.GetFirstXAddr(), "http://10.0.0.5/onvif/device_service");
    EXPECT_EQ(d.GetMetadataVersion(), "4294967295");
    EXPECT_EQ(d.GetTypes(), "dn:NetworkVideoTransmitter tds:Device");
    EXPECT_EQ(d.GetScopeList(),
              (std::vector<std::string>{"onvif://www.onvif.org/name/A", "onvif://www.onvif.org/hardware/B"}));

    EXPECT_TRUE(outcome.devices[1].GetXAddrs().empty());
    EXPECT_EQ(outcome.devices[1].GetFirstXAddr(), "");
    EXPECT_EQ(outcome.devices[2].GetScopes(), "");
    EXPECT_EQ(outcome.devices[2].GetEndpoint(), "urn:noscopes");
    EXPECT_EQ(outcome.devices[3].GetEndpoint(), "");
    EXPECT_EQ(outcome.devices[3].GetTypes(), "");
    EXPECT_TRUE(outcome.devices[3].GetXAddrs().empty());
    EXPECT_EQ(outcome.devices[3].GetMetadataVersion(), "0");
    // Leading, trailing and repeated whitespace of any kind, newlines and tabs included, separates
    // entries and produces no empty ones.
    EXPECT_EQ(outcome.devices[4].GetXAddrs(), (std::vector<std::string>{"http://10.0.0.7/onvif/device_service",
                                                                        "http://10.0.0.8/onvif/device_service"}));
    EXPECT_EQ(outcome.devices[4].GetScopeList(),
              (std::vector<std::string>{"onvif://www.onvif.org/name/A", "onvif://www.onvif.org/type/B"}));
}

TEST(Discovery, ProbeIsTheVersion2005MessageWithOptionalDigest)
{
    // No security, a user name left empty, and real credentials; only the last should add a
    // UsernameToken.
    CBaseSoapSecurityInfo security = Credentials("admin", "pw");
    CBaseSoapSecurityInfo noUser = Credentials("", "pw");
    struct Case {
        const char* name;
        const CBaseSoapSecurityInfo* security;
        bool token;
    } cases[] = {{"none", nullptr, false}, {"empty user", &noUser, false}, {"credentials", &security, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // On a skip, SEARCH_OR_SKIP returns from the whole test, so the later cases do not run.
        SEARCH_OR_SKIP(outcome, {ProbeMatches({Device("urn:a")})}, c.security);
        const std::string& probe = outcome.probe;
        ASSERT_FALSE(probe.empty());
        // The probe datagram must start with the XML itself, with no HTTP request line before it.
        EXPECT_EQ(probe.rfind("<?xml", 0) == 0 || probe.rfind("<SOAP-ENV:Envelope", 0) == 0, true) << "no HTTP header";
        EXPECT_NE(probe.find("\"http://www.w3.org/2003/05/soap-envelope\""), std::string::npos);
        EXPECT_NE(probe.find("xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\""), std::string::npos);
        EXPECT_NE(probe.find("xmlns:wsdd=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\""), std::string::npos);
        EXPECT_EQ(ElementText(probe, "To"), "urn:schemas-xmlsoap-org:ws:2005:04:discovery");
        EXPECT_EQ(ElementText(probe, "Action"), "http://schemas.xmlsoap.org/ws/2005/04/discovery/Probe");
        EXPECT_EQ(ElementText(probe, "MessageID").size(), 38u);
        // replyTo starts out true so that the check proves ElementText wrote false, rather than
        // leaving the flag untouched.
        bool types = false, scopes = false, replyTo = true;
        // Types and Scopes must be present yet empty, which ElementText reports as "" with found
        // set; Scopes must carry no MatchBy attribute.
        EXPECT_EQ(ElementText(probe, "Types", &types), "");
        EXPECT_EQ(ElementText(probe, "Scopes", &scopes), "");
        EXPECT_TRUE(types && scopes);
        EXPECT_EQ(ElementAttribute(probe, "Scopes", "MatchBy"), "");
        ElementText(probe, "ReplyTo", &replyTo);
        EXPECT_FALSE(replyTo);
        bool token = false;
        ElementText(probe, "UsernameToken", &token);
        EXPECT_EQ(token, c.token);
        // The Password must equal the digest rebuilt from the Nonce and Created that travelled and
        // the password "pw".
        if (c.token) {
            EXPECT_EQ(ElementText(probe, "Username"), "admin");
            EXPECT_EQ(RecomputeDigest(ElementText(probe, "Nonce"), ElementText(probe, "Created"), "pw"),
                      ElementText(probe, "Password"));
        }
    }
}

TEST(Discovery, SilenceEndsTheSearchAfterTenSeconds)
{
    // Every case must end about ten seconds after the last datagram. When nothing valid arrived,
    // the code is -9 and the message says so.
    struct Case {
        const char* name;
        std::vector<std::string> answers;
        int code;
        std::size_t devices;
    } cases[] = {{"nobody answers", {}, -9, 0},
                 {"only datagrams that are no answers", {kGarbage, ProbeMatches({Device("urn:x")}, kWsdd2009)}, -9, 0},
                 {"one device, then silence", {ProbeMatches({Device("urn:a")})}, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SEARCH_OR_SKIP(outcome, c.answers);
        EXPECT_EQ(outcome.code, c.code);
        EXPECT_EQ(outcome.devices.size(), c.devices);
        EXPECT_EQ(outcome.message, c.code == 0 ? "" : "No ONVIF device answered the search.");
        EXPECT_GE(outcome.seconds, 9.0);
        EXPECT_LT(outcome.seconds, 15.0);
    }
}

TEST(Discovery, SearchEndsSixtySecondsAfterItBegan)
{
    // Odd datagrams every five seconds keep the receive time-out from ever expiring.
    std::vector<std::string> chatter(13, kGarbage);
    // The responder sleeps 5 s before each of its 13 datagrams, so the last one arrives at 65 s.
    // In the child, Probe() then still waits for them after the search returns, but seconds
    // measures only the search.
    SEARCH_OR_SKIP(outcome, chatter, nullptr, std::chrono::seconds(5));
    EXPECT_EQ(outcome.code, -9);
    EXPECT_EQ(outcome.message, "The search found no device within 60 seconds.");
    EXPECT_TRUE(outcome.devices.empty());
    // The lower bound shows that the search was not ended earlier by a time-out of its own.
    EXPECT_GE(outcome.seconds, 59.5);
    // Without the bound the chatter and the silence after it would last 75 s.
    EXPECT_LT(outcome.seconds, 65.0);
}

TEST(Discovery, ProbeThatCannotLeaveSaysWhy)
{
    std::string output, why;
    // Runs inside the child, where RunInPrivateNetwork added the multicast route; once the route
    // is removed, sending the probe fails at once.
    auto run = [] {
        // Without a route for multicast the probe has nowhere to go.
        if (std::system("ip route del 224.0.0.0/4 dev lo") != 0) return std::string("no route to remove");
        auto start = std::chrono::steady_clock::now();
        auto result = CallSearch();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // A search slower than 2 s gets " (slow)" appended, so the exact comparison below also
        // requires the failure to come promptly.
        return std::to_string(result->GetCode()) + " " + result->GetMsg() + (seconds < 2 ? "" : " (slow)");
    };
    NetworkRun result = RunInPrivateNetwork(run, &output, &why);
    // Ran means only that the child finished; the text carries the result, including "no route to
    // remove" if ip failed.
    if (result == NetworkRun::NoNamespace) GTEST_SKIP() << why;
    ASSERT_EQ(result, NetworkRun::Ran) << why;
    EXPECT_EQ(output, "-9 The search could not be sent (network is unreachable).");
}

TEST(Discovery, RealDeviceAnswersParse)
{
    SKIP_WITHOUT_FIXTURES();
    // Each file holds one real device's answer. All six are sent in order to one search, and
    // device i must come from file i.
    std::string dir = FixtureDir();
    struct Case {
        const char* file;
        const char* endpoint;
        const char* firstXAddr;
        std::size_t xaddrs;
        const char* metadata;
        const char* firstScope;
    } cases[] = {
        {"probematches-amcrest-1.xml", "uuid:2a46daf1-86f6-91ad-5458-3d184eb186f6",
         "http://192.168.0.205/onvif/device_service", 1, "1", "onvif://www.onvif.org/location/country/china"},
        {"probematches-axis-1.xml", "urn:uuid:3ea96f68-b845-4c0b-87cf-eee904c4be65",
         "http://192.168.0.209/onvif/device_service", 4, "1", "onvif://www.onvif.org/Profile/Streaming"},
        {"probematches-dvc-1.xml", "urn:uuid:00000000-0000-4000-8000-000000000011",
         "http://192.0.2.14:80/onvif/device_service", 2, "10", "onvif://www.onvif.org/type/video_encoder"},
        {"probematches-dvc-2.xml", "urn:uuid:00000000-0000-4000-8000-000000000017",
         "http://192.0.2.14:80/onvif/device_service", 1, "10", "onvif://www.onvif.org/type/video_encoder"},
        {"probematches-ezviz-1.xml", "urn:uuid:00000000-0000-4000-8000-000000000012",
         "http://192.0.2.13/onvif/device_service", 2, "10", "onvif://www.onvif.org/type/video_encoder"},
        {"probematches-hikvision-1.xml", "urn:uuid:18ec6401-3aa0-11b5-83f6-b4a3820fd92d",
         "http://192.168.0.218/onvif/device_service", 2, "10", "onvif://www.onvif.org/type/video_encoder"},
    };
    std::vector<std::string> answers;
    for (const auto& c : cases) {
        // ReadFile gives "" for a missing file, and the assertion turns that into a failure that
        // names the file.
        answers.push_back(ReadFile(dir + "/" + c.file));
        ASSERT_FALSE(answers.back().empty()) << c.file;
    }
    SEARCH_OR_SKIP(outcome, answers);
    ASSERT_EQ(outcome.code, 0) << outcome.message;
    ASSERT_EQ(outcome.devices.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const CDevice& d = outcome.devices[i];
        SCOPED_TRACE(c.file);
        EXPECT_EQ(d.GetEndpoint(), c.endpoint);
        EXPECT_EQ(d.GetFirstXAddr(), c.firstXAddr);
        EXPECT_EQ(d.GetXAddrs().size(), c.xaddrs);
        // Every XAddr and scope must be non-empty, whatever whitespace the device put around them.
        for (const std::string& x : d.GetXAddrs()) EXPECT_FALSE(x.empty());
        for (const std::string& scope : d.GetScopeList()) EXPECT_FALSE(scope.empty());
        EXPECT_EQ(d.GetMetadataVersion(), c.metadata);
        ASSERT_FALSE(d.GetScopeList().empty());
        EXPECT_EQ(d.GetScopeList().front(), c.firstScope);
        EXPECT_NE(d.GetTypes().find("NetworkVideoTransmitter"), std::string::npos) << d.GetTypes();
    }
}

TEST(Discovery, NoSocketOutlivesItsSearch)
{
    std::string output, why;
    auto run = [&]() -> std::string {
        // The count is taken inside the child, after the namespace was made, so only the searches
        // and responders below can change it.
        int before = OpenSockets();
        std::string left;
        // Devices found, then an unread answer still queued when the search ends; a
        // broken answer alone; nobody at all.
        const std::vector<std::vector<std::string>> searches = {
            {ProbeMatches({Device("urn:a")}), kGarbage}, {kGarbage}, {}};
        for (const auto& answers : searches) {
            {
                DiscoveryResponder responder(answers);
                if (!responder.Ready()) return "responder";
                // The result is dropped at once; only the sockets matter here.
                CallSearch();
            }
            left += std::to_string(OpenSockets() - before) + " ";
        }
        // A probe that cannot leave.
        if (std::system("ip route del 224.0.0.0/4 dev lo") != 0) return std::string("no route to remove");
        // A search whose probe cannot be sent must close its socket as well.
        CallSearch();
        return left + std::to_string(OpenSockets() - before);
    };
    NetworkRun result = RunInPrivateNetwork(run, &output, &why);
    if (result == NetworkRun::NoNamespace) GTEST_SKIP() << why;
    ASSERT_EQ(result, NetworkRun::Ran) << why;
    // One difference per search, all zero: three searches with a responder and one with no route.
    EXPECT_EQ(output, "0 0 0 0");
}
