// Telling whether a model's template gives the stream address a camera reported, and
// making a template from such an address.
#include <gtest/gtest.h>

#include "monitor/StreamAddress.h"
#include "monitor/UrlTemplate.h"
#include "platform/core/AppContext.h"

namespace {

CStreamAddress Parsed(const char* text)
{
    CStreamAddress a;
    EXPECT_TRUE(a.Parse(text)) << text;
    return a;
}

} // namespace

TEST(StreamAddress, TakesAnAddressApart)
{
    struct Case {
        const char* text;
        const char* user;
        const char* host;
        int port;
        const char* path;
    } cases[] = {
        {"rtsp://127.0.0.1:8640/Live/Main?profile=Profile_1", "", "127.0.0.1", 8640, "/Live/Main?profile=Profile_1"},
        {"rtsp://admin:p@ss@Cam.Local/x", "admin:p@ss", "Cam.Local", 554, "/x"},
        {"rtsp://cam", "", "cam", 554, "/"},
        {"rtsp://cam:?q=1", "", "cam", 554, "/?q=1"},
        {"rtsp://[::1]:8554/main", "", "::1", 8554, "/main"},
        {"rtsp://u@[fe80::1%25eth0]/main", "u", "fe80::1%eth0", 554, "/main"},
    };
    for (const auto& c : cases) {
        CStreamAddress a = Parsed(c.text);
        EXPECT_EQ(a.m_strUserInfo, CString(c.user)) << c.text;
        EXPECT_EQ(a.m_strHost, CString(c.host)) << c.text;
        EXPECT_EQ(a.m_nPort, c.port) << c.text;
        EXPECT_EQ(a.m_strPath, CString(c.path)) << c.text;
    }
    for (const char* bad : {"", "127.0.0.1/main", "rtsp:///main", "rtsp://:554/main", "rtsp://cam:0/",
                            "rtsp://cam:65536/", "rtsp://cam:55x/", "rtsp://[::1/main", "rtsp://[::1]x/",
                            "rtsp://ca m/", "://cam/"}) {
        CStreamAddress a;
        EXPECT_FALSE(a.Parse(bad)) << bad;
    }
}

TEST(StreamAddress, SameStreamIgnoresTheLoginAndTheCaseOfSchemeAndHostOnly)
{
    const CStreamAddress found = Parsed("rtsp://127.0.0.1:8640/Live/Main?profile=Profile_1");
    struct Case {
        const char* text;
        bool same;
    } cases[] = {
        {"RTSP://127.0.0.1:8640/Live/Main?profile=Profile_1", true},
        {"rtsp://admin:secret@127.0.0.1:8640/Live/Main?profile=Profile_1", true},
        {"rtsp://127.0.0.1:8641/Live/Main?profile=Profile_1", false},
        {"rtsp://127.0.0.1:8640/live/main?profile=Profile_1", false},
        {"rtsp://127.0.0.1:8640/Live/Main?profile=profile_1", false},
        {"rtsp://127.0.0.1:8640/Live/Main", false},
        {"rtsp://127.0.0.2:8640/Live/Main?profile=Profile_1", false},
        {"http://127.0.0.1:8640/Live/Main?profile=Profile_1", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Parsed(c.text).SameStream(found) != FALSE, c.same) << c.text;
    EXPECT_TRUE(Parsed("rtsp://Cam.Local/x").SameStream(Parsed("rtsp://cam.local:554/x")));
}

// The template made from an address gives that address back once the monitor fills it
// from the host and port taken out of it.
TEST(StreamAddress, MadeTemplateGivesTheAddressBack)
{
    platform::SetHostResolver([](const char* host) { return CString(host); });
    for (const char* text : {"rtsp://127.0.0.1:8640/Live/Main?profile=Profile_1", "rtsp://admin:pw@cam/a/b",
                             "rtsp://[::1]:8554/main?x=%41"}) {
        const CStreamAddress found = Parsed(text);
        for (BOOL login : {FALSE, TRUE}) {
            const CString tmpl = found.MakeTemplate(login);
            EXPECT_EQ(tmpl.Find("{%name}:{%password}@") >= 0, login != FALSE) << tmpl;
            CAMERAINFO info{};
            StoreFieldText(info.szHost, found.m_strHost);
            StoreFieldText(info.szLoginId, "admin");
            StoreFieldText(info.szPassword, "pw");
            info.nPort = found.m_nPort;
            EXPECT_TRUE(Parsed(FillUrlTemplate(tmpl, info)).SameStream(found)) << tmpl;
            BOOL credentials = FALSE;
            EXPECT_EQ(Parsed(ExpandUrlTemplate(tmpl, info, credentials)).m_nPort, found.m_nPort) << tmpl;
        }
    }
    EXPECT_EQ(Parsed("rtsp://cam").MakeTemplate(FALSE), CString("rtsp://{%ip}:{%port}/"));
    platform::SetHostResolver(nullptr);
}
