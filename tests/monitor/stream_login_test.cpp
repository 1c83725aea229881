// Camera logins as owners choose them, through the address template to a real RTSP
// server that asks for them (Basic and Digest), and what the diagnostic log says of
// cameras that fail: FFmpeg's messages under the camera's name, never a part of a
// login, and nothing at all while the log is off.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "monitor/CaptureWorker.h"
#include "monitor/StreamReader.h"
#include "monitor/UrlTemplate.h"
#include "platform/core/AppContext.h"
#include "store/InterfaceSetting.h"
#include "tests/common/SelfRun.h"
#include "tests/common/Servers.h"
#include "tests/common/TempDir.h"
#include "tests/monitor/TestRecord.h"
#include "tests/monitor/WorkerCamera.h"

namespace {

struct Login {
    const char* user;
    const char* password;
};

// Each character that an address gives a meaning of its own, a non-ASCII letter and
// an escape that must not be read as one. A user name cannot hold ":", which ends it
// in both Basic and Digest authentication; only a password holds it.
const Login kLogins[] = {
    {"Ua1#Nv7", "Kq7#Zx9"},
    {"Ub2?Nv7", "Vw2?Rt5"},
    {"Uc3/Nv7", "Hy3/Lp8"},
    {"Ud4@Nv7", "Bn4@Xc6"},
    {"Ue5%Nv7", "Tf6%Gd3"},
    {"Uf6 Nv7", "Wr8 Ek2"},
    {"Ug7\u00e9Nv7", "Zu9\u00e9Po4"},
    {"Uh8%41Nv7", "Pq5%41Hx1"},
    {"Ui9Nv7", "Mj5:Qs1"},
    {"Uj0#?/@% \u00e9%41Nv7", "Yc3#?/@:% \u00e9%41Dl6"},
};

// Logins of one and two letters, each of them inside words of the log ("timed out",
// "FFmpeg tcp", "Connection refused", "failed").
const Login kShortLogins[] = {
    {"u", "p"},
    {"on", "ed"},
};

constexpr char kTemplate[] = "rtsp://{%name}:{%password}@{%ip}:{%port}/secure720";

std::vector<std::pair<std::string, std::string>> ServerLogins()
{
    std::vector<std::pair<std::string, std::string>> logins;
    for (const Login& l : kLogins) logins.emplace_back(l.user, l.password);
    for (const Login& l : kShortLogins) logins.emplace_back(l.user, l.password);
    return logins;
}

CAMERAINFO LoginRecord(const char* name, const std::string& folder, const char* user, const char* password,
                       int port)
{
    CAMERAINFO info = TestRecord(name, folder);
    info.nPort = port;
    StoreFieldText(info.szLoginId, user);
    StoreFieldText(info.szPassword, password);
    return info;
}

TEST(StreamLogin, EveryLoginOpensWithBasicAndWithDigest)
{
    platform::SetHostResolver(nullptr);
    for (bool digest : {false, true}) {
        const char* method = digest ? "Digest" : "Basic";
        RtspTestServer server({.logins = ServerLogins(), .digest = digest});
        ASSERT_TRUE(server.ok()) << server.error();
        std::vector<Login> all(std::begin(kLogins), std::end(kLogins));
        all.insert(all.end(), std::begin(kShortLogins), std::end(kShortLogins));
        for (const Login& l : all) {
            CAMERAINFO info = LoginRecord("Login", "/tmp", l.user, l.password, server.port());
            BOOL credentials = FALSE;
            const CString url = ExpandUrlTemplate(kTemplate, info, credentials);
            CStreamReader reader(nullptr);
            EXPECT_TRUE(reader.Open(url.str()) && reader.Grab())
                << method << ": \"" << l.user << "\" / \"" << l.password << "\" as " << url.GetString();
        }
        // The server does check: a password that differs in its last letter is refused.
        CAMERAINFO wrong = LoginRecord("Login", "/tmp", kLogins[0].user, "Kq7#Zx8", server.port());
        BOOL credentials = FALSE;
        CStreamReader reader(nullptr);
        EXPECT_FALSE(reader.Open(ExpandUrlTemplate(kTemplate, wrong, credentials).str())) << method;
    }
}

std::string Times(int n, const std::string& piece)
{
    std::string text;
    for (int i = 0; i < n; ++i) text += piece;
    return text;
}

// Logins around the 127 bytes of user information that FFmpeg takes from an RTSP
// address, each of them within the record (31 bytes of user name, 63 of password).
// Non-ASCII letters stand in the address as they are, so all of them fit; "#" takes
// three bytes there, so the longest do not, and say so. Each has its own user name,
// as the Digest server keeps one password per name.
struct LimitLogin {
    std::string user;
    std::string password;
    bool fits; // in the reader, once put into the address
};

std::vector<LimitLogin> LimitLogins()
{
    const std::string u = "\u00fc", cjk = "\u6f22";
    return {
        {"uml20", Times(20, u), true},
        {"uml21", Times(21, u), true},
        {"cjk13", Times(13, cjk), true},
        {"cjk14", Times(14, cjk), true},
        {"hsh40", Times(40, "#"), true},
        {"hsh41", Times(41, "#"), false},
        {"max27", Times(40, "#") + "x", true},  // 127 bytes: the most that fits
        {"max28", Times(40, "#") + "xy", false}, // 128
        {Times(31, "u"), Times(31, u) + "p", true},
    };
}

TEST(StreamLogin, LoginsAroundTheReadersLimitOpenOrSayTheyDoNotFit)
{
    platform::SetHostResolver(nullptr);
    std::vector<std::pair<std::string, std::string>> serverLogins;
    for (const LimitLogin& l : LimitLogins()) serverLogins.emplace_back(l.user, l.password);
    for (bool digest : {false, true}) {
        const char* method = digest ? "Digest" : "Basic";
        RtspTestServer server({.logins = serverLogins, .digest = digest});
        ASSERT_TRUE(server.ok()) << server.error();
        for (const LimitLogin& l : LimitLogins()) {
            CAMERAINFO info = LoginRecord("Login", "/tmp", l.user.c_str(), l.password.c_str(), server.port());
            ASSERT_EQ(FieldText(info.szLoginId).str(), l.user) << "the record holds it";
            ASSERT_EQ(FieldText(info.szPassword).str(), l.password) << "the record holds it";
            BOOL credentials = FALSE;
            const std::string url = ExpandUrlTemplate(kTemplate, info, credentials).str();
            CStreamReader reader(nullptr);
            EXPECT_EQ(reader.Open(url) && reader.Grab(), l.fits) << method << ": " << l.user << " as " << url;
            EXPECT_EQ(reader.LoginTooLong(), !l.fits) << method << ": " << l.user;
        }
    }
}

// Seconds of the steady clock, as the test server gives its times.
double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The pauses between a camera's tries as its server saw them, each at least the one
// it must be (less a little for the two processes' readings of the clock).
void ExpectPausesAtLeast(const std::vector<double>& tries, const std::vector<double>& seconds, const char* what)
{
    ASSERT_GT(tries.size(), seconds.size()) << what;
    for (size_t i = 0; i < seconds.size(); ++i)
        EXPECT_GE(tries[i + 1] - tries[i], seconds[i] - 0.05) << what << ": pause " << i + 1;
}

// Cameras lock an account after a few refused logins: each refusal (401, or 403 from a
// camera that has locked it) doubles the pause before the next try, from one second.
// A changed record ends the pause and starts again from the shortest; a stop ends it.
TEST(StreamLogin, ARefusedLoginIsTriedLessAndLessOften)
{
    TempDir app;
    UseProgramDir(app);
    for (auto [model, path] : {std::pair{"Secure", "secure720"}, {"Locked", "locked720"}}) {
        CAMERAMODEL m{};
        StoreFieldText(m.szModel, model);
        StoreFieldText(m.szUrl, (std::string("rtsp://{%name}:{%password}@{%ip}:{%port}/") + path).c_str());
        theSetting.AddModel(m);
    }
    RtspTestServer server;
    ASSERT_TRUE(server.ok()) << server.error();
    auto record = [&](const char* name, const char* password) {
        CAMERAINFO info = LoginRecord(name, app.file("images"), RtspTestServer::kUser, password, server.port());
        StoreFieldText(info.szModel, name == std::string("Locked") ? "Locked" : "Secure");
        return info;
    };
    Camera wrong(record("Wrong", "wrong"), false);
    Camera locked(record("Locked", RtspTestServer::kPassword), false);
    wrong.Start();
    locked.Start();

    // Tries at 0, 1, 3 and 7 s; both are then in a pause of 8 s.
    ASSERT_TRUE(WaitUntil(
        [&] { return server.tries("secure720").size() >= 4 && server.tries("locked720").size() >= 4; }));
    const double changed = Now();
    wrong.state->SetCameraInfo(record("Wrong", "wrong too"));
    const auto stopped = std::chrono::steady_clock::now();
    locked.worker->RequestStop();
    EXPECT_TRUE(WaitUntil([&] { return locked.state->m_nAlive == 0; }));
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(4)) << "the stop ended the pause";
    EXPECT_EQ(wrong.state->m_nStatus, CAMERASTATUS_AUTH_FAILED);
    ExpectPausesAtLeast(server.tries("locked720"), {1, 2, 4}, "403");

    ASSERT_TRUE(WaitUntil([&] { return server.tries("secure720").size() >= 6; }));
    const std::vector<double> tries = server.tries("secure720");
    ExpectPausesAtLeast(tries, {1, 2, 4}, "401");
    // The changed record is tried before the pause of 8 s is over, and the next pause
    // is the shortest again (it would be 16 s without the change).
    EXPECT_GT(tries[4], changed);
    EXPECT_LT(tries[4], tries[3] + 8);
    EXPECT_GE(tries[5] - tries[4], 1 - 0.05);
    EXPECT_LT(tries[5] - tries[4], 8);

    // The mended password opens without waiting out the pause.
    wrong.state->SetCameraInfo(record("Wrong", RtspTestServer::kPassword));
    EXPECT_TRUE(WaitUntil([&] { return wrong.Streaming(); }));
}

constexpr char kLogChild[] = "NORVANTA_LOGIN_LOG_CHILD";
constexpr auto kLogChildRun = std::chrono::seconds(10);

// For every login (the short ones when the variable says "short"): a camera that streams
// until its server goes away and then cannot reconnect, one whose password is wrong, and
// one on a closed port whose template puts the login into the path and the query; and a
// camera whose login is too long for the reader. All of them run for ten seconds at least.
TEST(StreamLoginLogChild, CamerasFailWithEveryLogin)
{
    if (!std::getenv(kLogChild)) GTEST_SKIP() << "runs as a child of StreamLoginLog's tests";
    const bool shortOnes = std::string(std::getenv(kLogChild)) == "short";
    std::vector<Login> logins(std::begin(kLogins), std::end(kLogins));
    if (shortOnes) logins.assign(std::begin(kShortLogins), std::end(kShortLogins));
    const auto start = std::chrono::steady_clock::now();
    TempDir app;
    UseProgramDir(app);
    std::filesystem::create_directories(app.path() / "images");
    for (auto [model, url] : {std::pair{"Secure", kTemplate},
                              {"Path", "rtsp://{%ip}:{%port}/{%name}/{%password}?user={%name}&password={%password}"}}) {
        CAMERAMODEL m{};
        StoreFieldText(m.szModel, model);
        StoreFieldText(m.szUrl, url);
        theSetting.AddModel(m);
    }

    RtspTestServer server({.fps = 5, .logins = ServerLogins(), .quiet = true});
    ASSERT_TRUE(server.ok()) << server.error();
    ClosedPort closed;
    ASSERT_NE(closed.port(), 0);
    std::vector<std::unique_ptr<Camera>> right, refused, unreachable;
    int i = 0;
    for (const Login& l : logins) {
        const std::string n = std::to_string(i++);
        auto add = [&](std::vector<std::unique_ptr<Camera>>& to, const std::string& name, const char* model,
                       const std::string& password, int port) {
            CAMERAINFO info = LoginRecord(name.c_str(), app.file("images"), l.user, password.c_str(), port);
            StoreFieldText(info.szModel, model);
            to.push_back(std::make_unique<Camera>(info, false));
            to.back()->Start();
        };
        add(right, "Right" + n, "Secure", l.password, server.port());
        add(refused, "Wrong" + n, "Secure", std::string(l.password) + "0", server.port());
        add(unreachable, "Path" + n, "Path", l.password, closed.port());
    }
    CAMERAINFO longLogin = LoginRecord("Long", app.file("images"), "admin", std::string(41, '#').c_str(), server.port());
    StoreFieldText(longLogin.szModel, "Secure");
    Camera tooLong(longLogin, false);
    tooLong.Start();
    auto all = [](const std::vector<std::unique_ptr<Camera>>& cams, auto pred) {
        for (const auto& c : cams)
            if (!pred(*c)) return false;
        return true;
    };
    auto authFailed = [](const Camera& c) { return c.state->m_nStatus == CAMERASTATUS_AUTH_FAILED; };
    auto openFailed = [](const Camera& c) { return c.state->m_nStatus == CAMERASTATUS_OPEN_FAILED; };
    ASSERT_TRUE(WaitUntil([&] { return all(right, [](const Camera& c) { return c.Streaming(); }); }));
    ASSERT_TRUE(WaitUntil([&] { return all(refused, authFailed) && all(unreachable, openFailed); }));
    ASSERT_TRUE(WaitUntil([&] { return tooLong.state->m_nStatus == CAMERASTATUS_LOGIN_TOO_LONG; }));
    // The streams are lost and every reconnect is refused.
    server.stop();
    ASSERT_TRUE(WaitUntil([&] { return all(right, openFailed); }));
    std::this_thread::sleep_until(start + kLogChildRun);
    right.clear();
    refused.clear();
    unreachable.clear();
    tooLong.worker->RequestStop();
    EXPECT_TRUE(CCaptureWorker::WaitForAll(10000));
}

// Every text of a login that must not be seen: the whole user name and password, as
// stored and percent-encoded, and each piece of three characters or more between the
// characters that an address gives a meaning of its own.
std::vector<std::string> LoginTexts()
{
    std::vector<std::string> texts;
    for (const Login& l : kLogins) {
        for (const char* value : {l.user, l.password}) {
            for (const std::string& form : UrlLoginForms(value)) texts.push_back(form);
            const std::regex pieces("[A-Za-z0-9]{3,}");
            const std::string v = value;
            for (auto it = std::sregex_iterator(v.begin(), v.end(), pieces); it != std::sregex_iterator(); ++it)
                texts.push_back(it->str());
        }
    }
    return texts;
}

// The lines of the child's cameras, word for word whatever their logins: FFmpeg's
// messages, one line each, under the camera they are about, and the program's own
// lines on failed opens and on the lost streams.
void ExpectTheCamerasLines(const SelfRunResult& run)
{
    const auto lines = LogLines(run);
    EXPECT_TRUE(AnyMatches(lines, R"(stream: Camera Wrong\d: FFmpeg rtsp: method DESCRIBE failed: 401 Unauthorized)"))
        << run.err;
    EXPECT_TRUE(AnyMatches(
        lines, R"(stream: Camera Path\d: FFmpeg tcp: Connection to tcp://127\.0\.0\.1:\d+\?timeout=0 failed: .+)"))
        << run.err;
    EXPECT_TRUE(AnyMatches(lines, R"(stream: Camera Wrong\d: cannot open rtsp://127\.0\.0\.1:\d+: .+)")) << run.err;
    // Each refusal says how long the next try waits: twice the last.
    for (int seconds : {1, 2})
        EXPECT_TRUE(AnyMatches(lines, R"(stream: Camera Wrong\d: the camera refused the login; the next try is in )" +
                                          std::to_string(seconds) + " s"))
            << run.err;
    EXPECT_TRUE(AnyMatches(lines, R"(stream: Camera Path\d: cannot open rtsp://127\.0\.0\.1:\d+: Connection refused)"))
        << run.err;
    EXPECT_TRUE(AnyMatches(lines, R"(stream: Camera Right\d: (cannot read|no frame from) rtsp://127\.0\.0\.1:\d+: .+)"))
        << run.err;
    EXPECT_TRUE(AnyMatches(lines, R"(stream: Camera Right\d: cannot open rtsp://127\.0\.0\.1:\d+: .+)")) << run.err;
    // A login too long for the reader is said as such; its address is never tried.
    EXPECT_TRUE(AnyMatches(lines, R"(stream: Camera Long: cannot open rtsp://127\.0\.0\.1:\d+: the user name and )"
                                  R"(password take 129 bytes in the address, more than the 127 that FFmpeg takes)"))
        << run.err;
    EXPECT_FALSE(AnyMatches(lines, R"(stream: Camera Long: FFmpeg .*)")) << run.err;
    EXPECT_EQ(lines.size(), run.Lines().size()) << "not all whole log lines:\n" << run.err;
    for (const std::string& line : lines)
        EXPECT_TRUE(std::regex_match(line, std::regex("[a-z]+: Camera .+"))) << line;
}

TEST(StreamLoginLog, NamesTheCameraInFfmpegsMessagesAndNeverShowsALogin)
{
    SelfRunResult run = RunSelf("StreamLoginLogChild.*", std::string("NORVANTA_LOG=1 ") + kLogChild + "=1");
    ASSERT_EQ(run.status, 0) << run.err;
    ExpectTheCamerasLines(run);
    for (const std::string& text : LoginTexts())
        EXPECT_EQ(run.err.find(text), std::string::npos) << "\"" << text << "\" in the log:\n" << run.err;
}

// A login of a letter or two is no reason to cut letters out of the log's words: no
// line needs anything hidden, and no login stands in one as a word of its own.
TEST(StreamLoginLog, ShortLoginsLeaveTheWordsWhole)
{
    SelfRunResult run = RunSelf("StreamLoginLogChild.*", std::string("NORVANTA_LOG=1 ") + kLogChild + "=short");
    ASSERT_EQ(run.status, 0) << run.err;
    ExpectTheCamerasLines(run);
    EXPECT_EQ(run.err.find("***"), std::string::npos) << run.err;
    for (const Login& l : kShortLogins) {
        for (const std::string value : {l.user, l.password}) {
            const std::regex word("(^|[^A-Za-z0-9])" + value + "([^A-Za-z0-9]|$)");
            for (const std::string& line : LogLines(run))
                EXPECT_FALSE(std::regex_search(line, word)) << "\"" << value << "\" in: " << line;
        }
    }
}

// With the log off, failing cameras write nothing: FFmpeg's messages go nowhere either.
TEST(StreamLoginLog, SaysNothingUnasked)
{
    SelfRunResult run = RunSelf("StreamLoginLogChild.*", std::string("-u NORVANTA_LOG ") + kLogChild + "=1");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
}

} // namespace
