// The program itself ended by a signal while a camera streams, saves and uploads to a
// server that has stalled mid-upload: it stops as "Exit " stops it (the cut upload
// said, the snapshots whole, no hidden part files) and ends within a bound that only
// catches a hang. Also with the start-up login open.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

#include <QProcess>

#include "tests/common/Servers.h"
#include "tests/common/SelfRun.h"
#include "tests/ui/mainwnd_driver.h"
#include "ui/StopSignals.h"

using namespace mainwnd_test;
namespace fs = std::filesystem;

namespace {

// Bound for the program's end after the signal: a hang, not a speed target.
constexpr int kEndBoundMs = 15000;
// The stop takes tens of milliseconds here and must end within about 3 s; twice that
// still holds on a loaded machine and stays below the stalled server's time-outs,
// which a stop that waited on the upload would take.
constexpr std::chrono::milliseconds kStopWithin{6000};

bool WaitUntil(const std::function<bool()>& pred, int limitMs = 30000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::vector<fs::path> Files(const fs::path& folder, const std::string& pattern)
{
    std::vector<fs::path> found;
    std::error_code ec;
    const std::regex re(pattern);
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (std::regex_match(e.path().filename().string(), re)) found.push_back(e.path());
    return found;
}

// A whole JPEG file: the start and end markers where they belong.
bool WholeJpeg(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return b.size() > 4 && b.compare(0, 2, "\xFF\xD8") == 0 && b.compare(b.size() - 2, 2, "\xFF\xD9") == 0;
}

// Whether the process has put in its own handler for the signal (SigCgt of its status).
bool Catches(qint64 pid, int sig)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (sig - 1)) & 1;
    return false;
}

// A copy of the program in the test's folder, which holds its data files; run on the
// offscreen platform with a display name of its own, so that no other instance on the
// machine holds its lock.
class ProgramRun : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_TRUE(theSetting.SaveModelList());
        fs::copy_file(NORVANTA_EXE, m_dir.file("norvanta"));
        fs::create_directory(m_dir.file("images"));
    }
    void TearDown() override
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished(5000);
        }
        MainWindowTest::TearDown();
    }

    void Start()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("WAYLAND_DISPLAY");
        env.insert("DISPLAY", QString(":signal-test-%1").arg(QString::fromStdString(m_dir.path().filename())));
        env.insert("HOME", QString::fromStdString(m_dir.file("home")));
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(m_dir.file("config")));
        m_program.setProcessEnvironment(env);
        m_program.setStandardOutputFile(QProcess::nullDevice());
        m_program.setStandardErrorFile(QString::fromStdString(m_dir.file("stderr.txt")));
        m_program.setProgram(QString::fromStdString(m_dir.file("norvanta")));
        m_program.start();
        ASSERT_TRUE(m_program.waitForStarted(10000));
        ASSERT_TRUE(WaitUntil([this] { return Catches(m_program.processId(), SIGTERM); }))
            << "the program never watched for signals";
    }

    // Sends the signals, one right after the other; the time until the program ended.
    std::chrono::milliseconds Signal(std::initializer_list<int> sigs)
    {
        const auto sent = std::chrono::steady_clock::now();
        for (int sig : sigs) ::kill(pid_t(m_program.processId()), sig);
        m_program.waitForFinished(kEndBoundMs);
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
    }

    std::vector<std::string> ErrLines()
    {
        SelfRunResult r;
        std::ifstream in(m_dir.file("stderr.txt"), std::ios::binary);
        r.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        m_err = r.err;
        return r.Lines();
    }

    QProcess m_program;
    std::string m_err;
};

} // namespace

TEST_F(ProgramRun, ASignalWhileUploadingStopsAsAnExitDoes)
{
    struct Case {
        const char* name;
        std::initializer_list<int> sigs;
    };
    // The second signal of a pair comes while the first one's stop runs.
    const Case cases[] = {
        {"SIGTERM", {SIGTERM}},
        {"SIGINT", {SIGINT}},
        {"SIGHUP then SIGTERM", {SIGHUP, SIGTERM}},
    };
    RtspTestServer rtsp;
    ASSERT_TRUE(rtsp.ok()) << rtsp.error();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FtpTestServer ftp;
        ASSERT_TRUE(ftp.ok()) << ftp.error();
        fs::remove_all(m_dir.file("images"));
        fs::create_directory(m_dir.file("images"));
        CAMERAINFO cam = Camera(0, "Gate", "127.0.0.1", rtsp.port());
        cam.nSaveMode = 1; // a snapshot at every due pass
        cam.nImagesPerSec = 4;
        cam.nFps = 5;
        StoreFieldText(cam.szImageFolder, m_dir.file("images").c_str());
        StoreCameras({cam});
        SETTINGINFO flags{};
        flags.nAutoCamera = 1;
        ASSERT_TRUE(theSetting.SaveSetting(flags));
        ASSERT_TRUE(theSetting.SaveFtpInfo("127.0.0.1", std::to_string(ftp.port()).c_str(), FtpTestServer::kUser,
                                           FtpTestServer::kPassword, "", 1));

        ASSERT_NO_FATAL_FAILURE(Start());
        const std::string snapshot = R"(Camera1_Gate_\d{8}_\d{6}_\d{3}\.jpg)";
        ASSERT_TRUE(WaitUntil([&] { return !Files(ftp.root(), snapshot).empty(); }))
            << "no snapshot reached the server";
        // Stalled: the next upload waits on it. Two snapshots later one is under way.
        ftp.freeze();
        const size_t saved = Files(m_dir.file("images"), snapshot).size();
        ASSERT_TRUE(WaitUntil([&] { return Files(m_dir.file("images"), snapshot).size() >= saved + 2; }));

        const auto took = Signal(c.sigs);
        ftp.thaw();
        ASSERT_EQ(m_program.state(), QProcess::NotRunning) << "still running " << kEndBoundMs << " ms after the signal";
        std::cout << "[ " << c.name << " ] ended " << took.count() << " ms after the signal\n";
        EXPECT_LT(took, kStopWithin) << "the stop waited on something";
        EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit) << "it died of the signal";
        EXPECT_EQ(m_program.exitCode(), 0);

        const auto lines = ErrLines();
        // Two signals that are both pending may be taken in either order.
        std::string names;
        for (int sig : c.sigs) names += std::string(names.empty() ? "" : "|") + CStopSignals::Name(sig);
        const std::regex stopping("Norvanta: (" + names + "): stopping the cameras and ending\\.");
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return std::regex_match(l, stopping); }), 1)
            << m_err;
        if (c.sigs.size() > 1) {
            EXPECT_TRUE(AnyMatches(lines, "Norvanta: (" + names + ") while stopping; the stop goes on\\.")) << m_err;
        }
        EXPECT_TRUE(AnyMatches(lines, R"(.* ftp: Camera Gate: the upload of )" + snapshot +
                                          R"( was cut short by a stop; the copy on the FTP server may be incomplete\.)"))
            << m_err;
        EXPECT_TRUE(Files(m_dir.file("images"), R"(\..*)").empty()) << "a hidden part file was left";
        for (const fs::path& f : Files(m_dir.file("images"), ".*"))
            EXPECT_TRUE(WholeJpeg(f)) << f << " was not saved whole";
    }
}

// The start-up login is open: the signal ends it and the program, which shows no
// window and asks nothing more.
TEST_F(ProgramRun, ASignalEndsTheStartUpLogin)
{
    SETTINGINFO flags{};
    flags.nRequireAuthApp = 1;
    ASSERT_TRUE(theSetting.SaveSetting(flags));
    ASSERT_NO_FATAL_FAILURE(Start());
    // The login opens right after the handlers go in; a signal just before it ends the
    // start the same way.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Signal({SIGTERM});
    ASSERT_EQ(m_program.state(), QProcess::NotRunning);
    EXPECT_EQ(m_program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_program.exitCode(), 0);
    const auto lines = ErrLines();
    EXPECT_TRUE(AnyMatches(lines, "Norvanta: SIGTERM: stopping the cameras and ending\\.")) << m_err;
}
