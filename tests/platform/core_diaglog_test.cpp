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
    DiagLog("snapshot", "two\nlines");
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
            {"snapshot", "two lines"},
            {"ftp", "Camera Back: cannot connect: curl said no"},
            {"ftp", "odd: unknown exception"},
            {"onvif", "No space left on device"},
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
