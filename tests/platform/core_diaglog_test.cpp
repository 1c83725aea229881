// The diagnostic log on the standard error: off unless NORVANTA_LOG turns it on, one
// whole line per event, also from many threads at once. Each setting of the variable
// runs in a child process of its own, whose standard error the test reads.
#include "platform/core/DiagLog.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/SelfRun.h"

namespace {

constexpr char kChild[] = "NORVANTA_DIAGLOG_CHILD";
constexpr int kThreads = 8;
constexpr int kLinesEach = 300;

// "yyyy-mm-dd hh:mm:ss.mmm area: message"
const std::regex kLine(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} ([a-z]+): (.*))");

bool IsChild(const char* role)
{
    const char* value = std::getenv(kChild);
    return value && std::string(value) == role;
}

} // namespace

// What the children write: each kind of call once.
TEST(DiagLogChild, WritesEachKindOfLine)
{
    if (!IsChild("calls")) GTEST_SKIP() << "runs as a child of DiagLog's tests";
    DiagLog("stream", "Camera %s: cannot open %s: %s", "Front", "rtsp://127.0.0.1:9", "Connection refused");
    DiagLog("snapshot", "two\r\nlines");
    DiagLog("stream", "Camera %s: stopped", "Gate\x1b[2J\x1b]0;x\x07\tEast");
    try {
        throw std::runtime_error("curl said no");
    } catch (...) {
        DiagLogException("ftp", "Camera %s: cannot connect", "Back");
    }
    try {
        throw 42;
    } catch (...) {
        DiagLogException("ftp", "odd");
    }
    DiagLog("onvif", "%s", DiagErrnoText(ENOSPC).c_str());
    DiagLog("stream", "Connection to rtsp://u:p%%40ss@127.0.0.1:554/live?a=b@c failed; see http://[::1]:80/x@y");
    DiagLog("stream", "opening \"rtsp://us\"er:<p'w>@127.0.0.1\"");
    DiagLog("stream", "sent Authorization: Basic dTpw");
    DiagWarn("ftp", "Camera %s: %d snapshot upload(s) dropped", "Back", 3);
}

TEST(DiagLogChild, WritesFromManyThreads)
{
    if (!IsChild("threads")) GTEST_SKIP() << "runs as a child of DiagLog's tests";
    const std::string payload(300, 'x');
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &payload] {
            for (int i = 0; i < kLinesEach; ++i) DiagLog("stream", "thread %d line %d %s end", t, i, payload.c_str());
        });
    for (auto& th : threads) th.join();
}

TEST(DiagLog, IsOffUnlessTheVariableTurnsItOn)
{
    for (const char* env : {"-u NORVANTA_LOG", "NORVANTA_LOG=", "NORVANTA_LOG=0"}) {
        SelfRunResult run = RunSelf("DiagLogChild.WritesEachKindOfLine", std::string(env) + " " + kChild + "=calls");
        EXPECT_EQ(run.status, 0) << env;
        // Only the warning, which is always written.
        auto lines = run.Lines();
        ASSERT_EQ(lines.size(), 1u) << env << "\n" << run.err;
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[0], m, kLine)) << lines[0];
        EXPECT_EQ(m[1], "ftp");
        EXPECT_EQ(m[2], "Camera Back: 3 snapshot upload(s) dropped");
    }
}

TEST(DiagLog, WritesOneLinePerCallWithAreaAndReason)
{
    for (const char* value : {"1", "yes"}) {
        SelfRunResult run = RunSelf("DiagLogChild.WritesEachKindOfLine",
                                    std::string("NORVANTA_LOG=") + value + " " + kChild + "=calls");
        EXPECT_EQ(run.status, 0);
        const std::vector<std::pair<std::string, std::string>> expected = {
            {"stream", "Camera Front: cannot open rtsp://127.0.0.1:9: Connection refused"},
            {"snapshot", "two\\x0d\\x0alines"},
            {"stream", "Camera Gate\\x1b[2J\\x1b]0;x\\x07\tEast: stopped"},
            {"ftp", "Camera Back: cannot connect: curl said no"},
            {"ftp", "odd: unknown exception"},
            {"onvif", "No space left on device"},
            {"stream", "Connection to rtsp://***@127.0.0.1:554/live?a=b@c failed; see http://[::1]:80/x@y"},
            {"stream", "opening \"rtsp://***@127.0.0.1\""},
            {"stream", "sent Authorization: ***"},
            {"ftp", "Camera Back: 3 snapshot upload(s) dropped"},
        };
        auto lines = run.Lines();
        ASSERT_EQ(lines.size(), expected.size()) << run.err;
        for (size_t i = 0; i < lines.size(); ++i) {
            std::smatch m;
            ASSERT_TRUE(std::regex_match(lines[i], m, kLine)) << lines[i];
            EXPECT_EQ(m[1], expected[i].first);
            EXPECT_EQ(m[2], expected[i].second);
        }
    }
}

TEST(DiagLog, LinesOfConcurrentWritersStayWhole)
{
    SelfRunResult run =
        RunSelf("DiagLogChild.WritesFromManyThreads", std::string("NORVANTA_LOG=1 ") + kChild + "=threads");
    EXPECT_EQ(run.status, 0);
    const std::regex whole(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} stream: thread (\d) line (\d+) x{300} end)");
    std::vector<std::vector<bool>> seen(kThreads, std::vector<bool>(kLinesEach, false));
    auto lines = run.Lines();
    EXPECT_EQ(lines.size(), size_t(kThreads * kLinesEach));
    for (const std::string& line : lines) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, whole)) << "a broken line: " << line;
        seen[std::stoi(m[1])][std::stoi(m[2])] = true;
    }
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kLinesEach; ++i) EXPECT_TRUE(seen[t][i]) << "thread " << t << " line " << i;
}

// A login is hidden where it stands as an item of its own, whatever its length, and
// never cut out of the words around it.
TEST(DiagLog, HidesLoginsAsWholeItemsOnly)
{
    struct Case {
        const char* text;
        std::vector<std::string> logins;
        const char* expected;
    };
    const Case cases[] = {
        // One-letter logins in the log's own words: nothing is touched.
        {"Camera A: cannot open rtsp://127.0.0.1:8650: timed out", {"u", "p"},
         "Camera A: cannot open rtsp://127.0.0.1:8650: timed out"},
        {"FFmpeg tcp: Connection to tcp://127.0.0.1:8650?timeout=0 failed: Connection refused", {"u", "p", "127", "1"},
         "FFmpeg tcp: Connection to tcp://127.0.0.1:8650?timeout=0 failed: Connection refused"},
        {"FFmpeg rtsp: method DESCRIBE failed: 401 Unauthorized", {"U", "n", "40", "01"},
         "FFmpeg rtsp: method DESCRIBE failed: 401 Unauthorized"},
        // As items of an address, and as a message's own item.
        {"rtsp://127.0.0.1:554/u/p?user=u&password=p", {"u", "p"}, "rtsp://127.0.0.1:554/***/***?user=***&password=***"},
        {"Failed to resolve hostname u: unknown", {"u"}, "Failed to resolve hostname ***: unknown"},
        {"hostname ab.", {"ab"}, "hostname ***."},
        {"\"ab\" (ab) [ab] ab,ab;ab", {"ab"}, "\"***\" (***) [***] ***,***;***"},
        // A dot, dash or escape that goes on into a name keeps the item whole.
        {"/u.sdp /cam-u /u-1 /%41u /u%20x /u_1", {"u"}, "/u.sdp /cam-u /u-1 /%41u /u%20x /u_1"},
        {"/%41/", {"41"}, "/%41/"},
        // Encoded and raw forms, the longest first; delimiters inside a login.
        {"/Yc3%23%3F/ raw Yc3#? end", {"Yc3#?", "Yc3%23%3F"}, "/***/ raw *** end"},
        {"rtsp://Uf6 Nv7:Wr8 Ek2@h/", {"Uf6 Nv7", "Wr8 Ek2"}, "rtsp://***:***@h/"},
        {"pw=ab abc", {"ab", "abc"}, "pw=*** ***"},
        {"\u00e9t\u00e9 \u00e9", {"\u00e9"}, "\u00e9t\u00e9 ***"},
        {"nothing to hide", {}, "nothing to hide"},
        {"empty", {""}, "empty"},
    };
    for (const Case& c : cases) EXPECT_EQ(DiagHideLogins(c.text, c.logins), c.expected) << c.text;
}

// No line may drive the terminal: every control character but the tab is shown as
// "\xNN", C1 ones too, whether UTF-8 or stray bytes; other text is kept byte for byte.
TEST(DiagLog, ShowsControlCharactersEscaped)
{
    struct Case {
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"a\x1b[31mb\x07", "a\\x1b[31mb\\x07"},
        {std::string("nul\0end", 7), "nul\\x00end"},
        {"\r\n\ttab\x7f", "\\x0d\\x0a\ttab\\x7f"},
        {"\u00e9t\u00e9 \u20ac \U0001F600", "\u00e9t\u00e9 \u20ac \U0001F600"}, // UTF-8 letters stay
        {"csi\u009b2J", "csi\\xc2\\x9b2J"},                                      // U+009B as UTF-8
        {"stray\x9b\x85 cp1252 \xe9\x80", "stray\\x9b\\x85 cp1252 \xe9\\x80"}, // not UTF-8
        {"overlong \xe0\x80\x9b \xc0\x9b", "overlong \xe0\\x80\\x9b \xc0\\x9b"},
        {"cut \xe2\x82", "cut \xe2\\x82"},
    };
    for (const Case& c : cases) EXPECT_EQ(DiagEscapeControls(c.text), c.shown) << c.text;
}
