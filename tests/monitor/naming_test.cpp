// Address templates, snapshot names and the snapshot period.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "monitor/Snapshot.h"
#include "monitor/UrlTemplate.h"
#include "platform/core/AppContext.h"

namespace {

CAMERAINFO Record(const char* login, const char* password, const char* host, int port)
{
    CAMERAINFO info{};
    StoreFieldText(info.szLoginId, login);
    StoreFieldText(info.szPassword, password);
    StoreFieldText(info.szHost, host);
    info.nPort = port;
    info.nChannel = 2;
    info.nStream = 1;
    info.nCustom = 7;
    return info;
}

class UrlTemplateTest : public testing::Test {
protected:
    void SetUp() override
    {
        platform::SetHostResolver([this](const char* host) {
            ++m_resolves;
            std::string h(host);
            return CString(h == "camhost" ? "127.0.0.5" : h == "v6host" ? "2001:db8::5" : "");
        });
    }
    void TearDown() override { platform::SetHostResolver(nullptr); }
    std::atomic<int> m_resolves{0};
};

TEST_F(UrlTemplateTest, FillsTokensInAnyCaseAndKeepsTheTemplatesCase)
{
    struct Case {
        const char* tmpl;
        const char* login;
        int port;
        const char* want;
        bool credentials;
        int portAfter;
    };
    const Case cases[] = {
        {"rtsp://{%name}:{%password}@{%ip}:{%port}/video0.sdp", "Admin", 0,
         "rtsp://Admin:PaSS@127.0.0.5:554/video0.sdp", true, 554},
        // Paths and queries of cameras and relays tell capitals apart: only the
        // scheme is lower-cased.
        {"RTSP://{%IP}:{%PORT}/CH{%Ch}/ST{%st}/Live{%CUST}", "Admin", 8554,
         "rtsp://127.0.0.5:8554/CH2/ST1/Live7", false, 8554},
        {"RTSP://Cam.Local/Live", "Admin", 0, "rtsp://Cam.Local/Live", false, 0},
        {"Rtsp://{%Name}:{%PassWord}@{%Ip}:{%Port}/Streaming/Channels/{%CH}0{%ST}?profile=Profile_1", "Admin", 0,
         "rtsp://Admin:PaSS@127.0.0.5:554/Streaming/Channels/201?profile=Profile_1", true, 554},
        // Not a scheme: nothing is lower-cased.
        {"{%IP}://Live/{%NAME}", "Admin", 0, "127.0.0.5://Live/Admin", true, 0},
        // A token inside the login id is part of the login: it goes in encoded.
        {"rtsp://{%name}@x/", "u{%ip}", 0, "rtsp://u{%25ip}@x/", true, 0},
        {"rtsp://{%NAME}@x/{%Name}", "u{%IP}", 0, "rtsp://u{%25IP}@x/u%7B%25IP%7D", true, 0},
        {"rtsp://x/{%password}", "Admin", 0, "rtsp://x/PaSS", true, 0},
    };
    for (const Case& c : cases) {
        CAMERAINFO info = Record(c.login, "PaSS", "camhost", c.port);
        BOOL cred = FALSE;
        m_resolves = 0;
        EXPECT_EQ(ExpandUrlTemplate(c.tmpl, info, cred), CString(c.want)) << c.tmpl;
        EXPECT_EQ(cred != FALSE, c.credentials) << c.tmpl;
        EXPECT_EQ(info.nPort, c.portAfter) << c.tmpl;
        EXPECT_EQ(m_resolves, 1) << "the host is resolved for every template: " << c.tmpl;
    }
}

// Each character of a login reaches the camera as typed: percent-encoded where it
// would end or split the part of the address it stands in, and in UTF-8 bytes. In
// the user information everything else stands as typed, to keep the login short.
TEST_F(UrlTemplateTest, LoginsGoInEncodedForThePartWhereTheyStand)
{
    struct Case {
        const char* tmpl;
        const char* login;
        const char* password;
        const char* want;
    };
    const Case cases[] = {
        {"rtsp://{%name}:{%password}@{%ip}/", "a#b?c/d", "e@f:g%h i",
         "rtsp://a%23b%3Fc%2Fd:e%40f%3Ag%25h%20i@127.0.0.5/"},
        {"rtsp://{%name}:{%password}@{%ip}/", "Ad\u00e9", "%41!$&'()*+,;=-._~",
         "rtsp://Ad\u00e9:%2541!$&'()*+,;=-._~@127.0.0.5/"},
        {"rtsp://{%name}:{%password}@{%ip}/", "[a]\x01\t", "b\x7f<>\"{}|^`\\\u00fc\u6f22",
         "rtsp://%5Ba%5D%01%09:b%7F<>\"{}|^`\\\u00fc\u6f22@127.0.0.5/"},
        // In the path ":" and "@" stand for themselves.
        {"rtsp://{%ip}/live/{%name}/{%password}", "a:b@c", "d/e?f#g h",
         "rtsp://127.0.0.5/live/a:b@c/d%2Fe%3Ff%23g%20h"},
        // In a query, what separates its fields is encoded; "/" and "?" are not.
        {"RTSP://{%IP}/Live?User={%NAME}&Pwd={%PASSWORD}", "U&x=1", "a/b?c;d+e#f",
         "rtsp://127.0.0.5/Live?User=U%26x%3D1&Pwd=a/b?c%3Bd%2Be%23f"},
        // "@" in the path does not make the user information reach further.
        {"rtsp://{%ip}/{%name}?p={%password}", "x@y", "a@b",
         "rtsp://127.0.0.5/x@y?p=a@b"},
        {"rtsp://{%name}:{%password}@{%ip}/a@b", "x@y", "p/q",
         "rtsp://x%40y:p%2Fq@127.0.0.5/a@b"},
        // No scheme: a path.
        {"{%name}/{%password}", "a b", "c:d", "a%20b/c:d"},
    };
    for (const Case& c : cases) {
        CAMERAINFO info = Record(c.login, c.password, "camhost", 554);
        BOOL cred = FALSE;
        EXPECT_EQ(ExpandUrlTemplate(c.tmpl, info, cred), CString(c.want)) << c.tmpl << " " << c.login;
        EXPECT_TRUE(cred);
    }
}

TEST(UrlTemplate, LoginFormsAreTheValueAndEachOfItsEncodings)
{
    EXPECT_TRUE(UrlLoginForms("").empty());
    EXPECT_EQ(UrlLoginForms("admin"), std::vector<std::string>{"admin"});
    EXPECT_EQ(UrlLoginForms("a:b&c d"), (std::vector<std::string>{"a:b&c d", "a%3Ab&c%20d", "a:b&c%20d", "a:b%26c%20d"}));
}

TEST_F(UrlTemplateTest, CredentialFlagStaysSetAndUnresolvedHostIsEmpty)
{
    CAMERAINFO info = Record("a", "b", "nowhere", 554);
    BOOL cred = FALSE;
    ExpandUrlTemplate("rtsp://{%name}@{%ip}/", info, cred);
    EXPECT_EQ(ExpandUrlTemplate("rtsp://{%ip}/", info, cred), CString("rtsp:///"));
    EXPECT_TRUE(cred);
}

TEST_F(UrlTemplateTest, HostIsTrimmedAndIPv6AddressesBracketed)
{
    struct Case {
        const char* host;
        const char* tmpl;
        const char* want;
    } cases[] = {
        {" camhost \t", "rtsp://{%ip}:{%port}/", "rtsp://127.0.0.5:554/"},
        {"v6host", "rtsp://{%ip}:{%port}/", "rtsp://[2001:db8::5]:554/"},
        {"  v6host ", "rtsp://{%name}@{%ip}/live", "rtsp://u@[2001:db8::5]/live"},
        {"v6host", "rtsp://[{%ip}]:{%port}/", "rtsp://[2001:db8::5]:554/"},
        {"v6host", "rtsp://[{%IP}]:{%Port}/", "rtsp://[2001:db8::5]:554/"},
    };
    for (const auto& c : cases) {
        CAMERAINFO info = Record("u", "p", c.host, 0);
        BOOL cred = FALSE;
        EXPECT_EQ(ExpandUrlTemplate(c.tmpl, info, cred), CString(c.want)) << '"' << c.host << "\" " << c.tmpl;
    }
}

// What a template gives a camera, to compare with an address: tokens in any case,
// the rest as written, the host as typed.
TEST_F(UrlTemplateTest, FillKeepsTheCaseAndTheTypedHost)
{
    CAMERAINFO info = Record("Admin", "PaSS", " camhost ", 0);
    const CAMERAINFO before = info;
    EXPECT_EQ(FillUrlTemplate("RTSP://{%Name}:{%PASSWORD}@{%ip}:{%Port}/Live/CH{%CH}?Sub={%st}&c={%cust}", info),
              CString("RTSP://Admin:PaSS@camhost:554/Live/CH2?Sub=1&c=7"));
    EXPECT_EQ(memcmp(&info, &before, sizeof info), 0) << "the record is not changed";
    info = Record("u", "p", "2001:db8::5", 8554);
    EXPECT_EQ(FillUrlTemplate("rtsp://{%ip}:{%port}/Main", info), CString("rtsp://[2001:db8::5]:8554/Main"));
    EXPECT_EQ(m_resolves, 0) << "nothing is resolved";
}

TEST(UrlTemplate, UnterminatedFieldsStopAtTheirEnd)
{
    CAMERAINFO info{};
    memset(info.szLoginId, 'x', sizeof info.szLoginId);
    EXPECT_EQ(FieldText(info.szLoginId).GetLength(), 32);
}

TEST(Snapshot, FileName)
{
    SYSTEMTIME st;
    st.wYear = 2024;
    st.wMonth = 3;
    st.wDay = 5;
    st.wHour = 7;
    st.wMinute = 8;
    st.wSecond = 9;
    st.wMilliseconds = 45;
    EXPECT_EQ(MakeSnapshotFileName(0, "Front Door", st), CString("Camera1_FrontDoor_20240305_070809_045.jpg"));
    EXPECT_EQ(MakeSnapshotFileName(8, " a b ", st), CString("Camera9_ab_20240305_070809_045.jpg"));
    EXPECT_TRUE(MakeSnapshotFileName(0, "   ", st).IsEmpty());
    EXPECT_EQ(MakeSnapshotFileName(1, "../up\\x", st), CString("Camera2_.._up_x_20240305_070809_045.jpg"));
    // A pasted line break or another control character.
    EXPECT_EQ(MakeSnapshotFileName(0, "Front\r\nDoor", st), CString("Camera1_Front__Door_20240305_070809_045.jpg"));
    EXPECT_EQ(MakeSnapshotFileName(0, "\tGate\x1b\x7f\u00e9", st),
              CString("Camera1__Gate__\u00e9_20240305_070809_045.jpg"));
    EXPECT_TRUE(MakeSnapshotFileName(0, "", st).IsEmpty());
    EXPECT_EQ(MakeSnapshotFileName(2147483647, "x", st), CString("Camera2147483648_x_20240305_070809_045.jpg"));
    EXPECT_EQ(JoinPath("/images", "a.jpg"), CString("/images/a.jpg"));
}

TEST(Snapshot, PeriodAndDueClock)
{
    const std::pair<int, DWORD> periods[] = {{1, 1000}, {4, 250}, {3, 333}, {0, 1000}, {-5, 1000}, {1001, 0}};
    for (auto [ips, ms] : periods) EXPECT_EQ(SnapshotPeriod(ips), ms) << ips;

    EXPECT_FALSE(IsSnapshotDue(1249, 1000, 250));
    EXPECT_TRUE(IsSnapshotDue(1250, 1000, 250));
    EXPECT_TRUE(IsSnapshotDue(5, 0xFFFFFFF0u, 20)); // across the tick count's wrap
    EXPECT_FALSE(IsSnapshotDue(2, 0xFFFFFFF0u, 20));
    EXPECT_TRUE(IsSnapshotDue(7, 7, 0));
}

// The snapshots that passes at the given tick counts make, the clock set at start.
int SnapshotsOf(const std::vector<DWORD>& passes, DWORD period, DWORD start)
{
    DWORD clock = start;
    int n = 0;
    for (DWORD now : passes) {
        if (!IsSnapshotDue(now, clock, period)) continue;
        ++n;
        clock = NextSnapshotClock(now, clock, period);
    }
    return n;
}

// Passes every step ms from start + step on, each off by up to jitter ms either way.
std::vector<DWORD> Passes(DWORD start, int count, DWORD step, int jitter)
{
    std::vector<DWORD> t;
    unsigned r = 12345;
    for (int i = 1; i <= count; ++i) {
        r = r * 1103515245u + 12345u;
        int off = jitter ? int((r >> 16) % unsigned(2 * jitter + 1)) - jitter : 0;
        t.push_back(DWORD(start + DWORD(i) * step + DWORD(off)));
    }
    return t;
}

TEST(Snapshot, TheClockKeepsTheRateOnAverage)
{
    struct Case {
        const char* what;
        DWORD period, step;
        int phase; // of the passes against the clock's start
        int jitter;
        int atLeast, atMost; // snapshots of 60 passes
    };
    const Case cases[] = {
        // One a second from passes that come every second give or take a few ms:
        // a pass a little early must not cost the snapshot (the full period since the
        // last one would miss about a third).
        {"1 per s, passes every 1000 +- 8 ms", 1000, 1000, 0, 8, 59, 60},
        {"1 per s, passes every 1000 +- 60 ms", 1000, 1000, 0, 60, 59, 60},
        {"1 per s, passes late on the clock", 1000, 1000, 300, 8, 60, 60},
        {"1 per s, passes early on the clock", 1000, 1000, -300, 8, 59, 60},
        {"1 per s, passes every 1000 ms", 1000, 1000, 0, 0, 60, 60},
        // Passes slower than the period: one per pass, never a catch-up burst.
        {"4 per s, a pass a second", 250, 1000, 0, 5, 60, 60},
        {"1 per s, passes every 1500 ms", 1000, 1500, 0, 20, 60, 60},
        // Passes faster than the period: the period's rate.
        {"1 per s, passes every 400 ms", 1000, 400, 0, 30, 23, 25},
        {"no period", 0, 300, 0, 10, 60, 60},
    };
    for (const Case& c : cases) {
        for (DWORD start : {DWORD(5000), DWORD(0xFFFFFFFFu - 30000)}) { // and across the wrap
            SCOPED_TRACE(std::string(c.what) + " from " + std::to_string(start));
            int n = SnapshotsOf(Passes(DWORD(start + DWORD(c.phase)), 60, c.step, c.jitter), c.period, start);
            EXPECT_GE(n, c.atLeast);
            EXPECT_LE(n, c.atMost);
        }
    }
}

// After a stall the clock restarts from now: passes four times a second then make
// one snapshot a second again, not the ones the stall missed.
TEST(Snapshot, AStalledClockRestartsFromNow)
{
    std::vector<DWORD> passes = Passes(0, 20, 250, 0);             // up to 5 s
    for (DWORD t : Passes(15000, 12, 250, 0)) passes.push_back(t); // 10 s later, 3 s more
    DWORD clock = 0;
    int after = 0;
    for (DWORD now : passes) {
        if (!IsSnapshotDue(now, clock, 1000)) continue;
        clock = NextSnapshotClock(now, clock, 1000);
        if (now > 15000) ++after;
    }
    EXPECT_EQ(after, 3);
    EXPECT_EQ(NextSnapshotClock(20000, 5000, 1000), 20000u);
    // The next snapshot due at 7000: kept while now is at most a period past that.
    EXPECT_EQ(NextSnapshotClock(8000, 5000, 1000), 6000u);
    EXPECT_EQ(NextSnapshotClock(8001, 5000, 1000), 8001u);
    EXPECT_EQ(NextSnapshotClock(0x100, 0xFFFFFF00u, 0x100), 0u); // across the wrap
}

} // namespace
