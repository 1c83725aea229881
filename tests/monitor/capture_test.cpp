// The capture thread against a real RTSP server: statuses, snapshots, FTP upload and
// the thread's lifecycle.
#include <fstream>
#include <iterator>
#include <regex>
#include <thread>

#include "monitor/StreamReader.h"
#include "tests/common/Servers.h"
#include "tests/monitor/MonitorHarness.h"

namespace {

class CaptureTest : public MonitorTest {
protected:
    static void SetUpTestSuite() { s_rtsp = new RtspTestServer(); }
    static void TearDownTestSuite()
    {
        delete s_rtsp;
        s_rtsp = nullptr;
    }
    void SetUp() override
    {
        MonitorTest::SetUp();
        ASSERT_TRUE(s_rtsp->ok()) << s_rtsp->error();
    }
    // A template on the test server, its port filled in from the record.
    static std::string Path(const std::string& path)
    {
        return "rtsp://{%ip}:{%port}/" + path;
    }
    CAMERAINFO StreamRecord(const char* name = "Test Cam") const
    {
        CAMERAINFO info = Record(name);
        info.nPort = s_rtsp->port();
        return info;
    }
    static RtspTestServer* s_rtsp;
};
RtspTestServer* CaptureTest::s_rtsp = nullptr;

std::string ReadFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Width and height from the JPEG's SOF0 marker; 0 x 0 when there is none.
std::pair<int, int> JpegSize(const std::string& jpeg)
{
    for (size_t i = 2; i + 9 < jpeg.size();) {
        if (uint8_t(jpeg[i]) != 0xFF) return {0, 0};
        uint8_t marker = uint8_t(jpeg[i + 1]);
        size_t len = (uint8_t(jpeg[i + 2]) << 8) | uint8_t(jpeg[i + 3]);
        if (marker == 0xC0)
            return {(uint8_t(jpeg[i + 7]) << 8) | uint8_t(jpeg[i + 8]),
                    (uint8_t(jpeg[i + 5]) << 8) | uint8_t(jpeg[i + 6])};
        i += 2 + len;
    }
    return {0, 0};
}

// With the login in the template, only a camera that refuses it says the login is
// wrong; a camera that is down or a wrong path asks to check the camera.
TEST_F(CaptureTest, StatusTextsOfFailedCycles)
{
    struct Case {
        std::vector<std::string> templates;
        int status;
        const char* text;
        std::string password = "wrong";
    };
    const std::string login = "rtsp://{%name}:{%password}@{%ip}:{%port}/";
    const std::string closedPort = std::to_string(testservers::UnusedLocalPort());
    const Case cases[] = {
        {{}, CAMERASTATUS_NO_URL, "Invalid rtsp url."},
        {{login + "secure720"}, CAMERASTATUS_AUTH_FAILED, "Invalid username and password."},
        // A camera that has locked the account: 403.
        {{login + "locked720"}, CAMERASTATUS_AUTH_FAILED, "Invalid username and password.", RtspTestServer::kPassword},
        // Nothing listens, then a path the server does not have (404).
        {{"rtsp://{%name}:{%password}@{%ip}:" + closedPort + "/live"}, CAMERASTATUS_OPEN_FAILED,
         "Please confirm camera status.", RtspTestServer::kPassword},
        {{login + "nosuchpath"}, CAMERASTATUS_OPEN_FAILED, "Please confirm camera status.",
         RtspTestServer::kPassword},
        {{"rtsp://{%ip}:1/nothing", Path("nosuchpath")}, CAMERASTATUS_OPEN_FAILED,
         "Please confirm camera status."},
        // Refused where the address carries no login: no wrong password was given.
        {{Path("secure720")}, CAMERASTATUS_OPEN_FAILED, "Please confirm camera status."},
        // One refusal among the templates is the reason the camera cannot be seen.
        {{login + "nosuchpath", login + "secure720"}, CAMERASTATUS_AUTH_FAILED, "Invalid username and password."},
        // 63 bytes, which take 189 in the address: more than FFmpeg takes.
        {{login + "secure720"}, CAMERASTATUS_LOGIN_TOO_LONG,
         "User name and password are too long for the stream address.", std::string(63, '#')},
    };
    for (const Case& c : cases) {
        SetModels(c.templates);
        CAMERAINFO info = StreamRecord();
        StoreFieldText(info.szLoginId, RtspTestServer::kUser);
        StoreFieldText(info.szPassword, c.password.c_str());
        CCamMonitor& m = NewMonitor(info);
        m.Start();
        EXPECT_TRUE(WaitFor([&] { return m.GetStatus() == c.status; }))
            << c.text << " (case " << &c - cases << ")";
        EXPECT_EQ(m.GetStatusText(), CString(c.text));
        EXPECT_FALSE(m.IsStreaming());
        m.Stop();
        EXPECT_EQ(m.GetStatusText(), CString(""));
    }
}

TEST_F(CaptureTest, ModelWithoutTemplateEndsTheThreadUntilRestarted)
{
    CCamMonitor& m = NewMonitor(StreamRecord());
    m.Start();
    ASSERT_TRUE(WaitFor([&] { return m.GetStatus() == CAMERASTATUS_NO_URL && m.GetRunningThreads() == 0; }));
    EXPECT_TRUE(m.HasThread());

    SetModels({Path("moving720")});
    m.Restart(1);
    EXPECT_TRUE(WaitFor([&] { return m.IsStreaming() != 0; }));
    EXPECT_EQ(m.GetStatus(), CAMERASTATUS_NONE);
}

TEST_F(CaptureTest, SecondTemplateOpensAfterTheFirstFailsAndPortZeroBecomes554)
{
    // Port 0 turns into 554 (nothing listens there), then the second template opens.
    SetModels({"rtsp://{%ip}:{%port}/x", "rtsp://{%name}:{%password}@{%ip}:" +
                                             std::to_string(s_rtsp->port()) + "/secure720"});
    CAMERAINFO info = StreamRecord();
    info.nPort = 0;
    StoreFieldText(info.szLoginId, RtspTestServer::kUser);
    StoreFieldText(info.szPassword, RtspTestServer::kPassword);
    CCamMonitor& m = NewMonitor(info);
    m.Start();
    EXPECT_TRUE(WaitFor([&] { return m.IsStreaming() != 0; }));
    EXPECT_EQ(m.GetCameraInfo().nPort, 554);
}

TEST_F(CaptureTest, LostStreamShowsGrabFailure)
{
    auto own = std::make_unique<RtspTestServer>();
    ASSERT_TRUE(own->ok()) << own->error();
    // After the loss the frozen second template holds the next cycle, so the grab
    // failure stays visible.
    SilentServer silent;
    SetModels({"rtsp://{%ip}:" + std::to_string(own->port()) + "/moving720", silent.url()});
    CCamMonitor& m = NewMonitor(StreamRecord());
    m.Start();
    ASSERT_TRUE(WaitFor([&] { return m.IsStreaming() != 0; }));
    own.reset();
    EXPECT_TRUE(WaitFor([&] { return m.GetStatus() == CAMERASTATUS_GRAB_FAILED; }));
    EXPECT_EQ(m.GetStatusText(), CString("Failed to grab frame from camera."));
    EXPECT_FALSE(m.IsStreaming());
}

TEST_F(CaptureTest, RestartThatCannotReachTheCameraDropsTheOldPicture)
{
    struct Case {
        std::vector<std::string> templates;
        const char* text;
    };
    const Case cases[] = {
        {{"rtsp://{%ip}:1/nothing"}, "Please confirm camera status."},
        {{}, "Invalid rtsp url."},
    };
    for (const Case& c : cases) {
        SetModels({Path("still720")});
        CCamMonitor& m = NewMonitor(StreamRecord());
        m.Start();
        ASSERT_TRUE(WaitFor([&] { return m.IsStreaming() != 0; }));
        m.Stop();

        // The camera has gone meanwhile: the window shows why, not the last picture.
        SetModels(c.templates);
        m.Start();
        EXPECT_TRUE(WaitFor([&] { return m.GetStatusText() == CString(c.text); })) << c.text;
        EXPECT_FALSE(m.IsStreaming()) << c.text;
    }
}

// Snapshots of several monitors side by side; the one that saves always is the clock
// that shows the others have had their passes.
TEST_F(CaptureTest, SnapshotsFollowTheSaveModeMotionAndPreview)
{
    struct Case {
        const char* name;
        const char* path;
        int saveMode;
        int fps;
        bool preview;
        bool saves;
    };
    const Case cases[] = {
        {"Always", "still720", 1, 5, false, true},
        {"Motion", "moving720", 0, 5, false, true},
        {"Still", "still720", 0, 5, false, false},
        {"One Fps", "moving720", 0, 1, false, false}, // reference renewed in every pass
        {"Preview", "moving720", 1, 5, true, false},
    };
    std::vector<std::pair<const Case*, CCamMonitor*>> running;
    for (const Case& c : cases) {
        CAMERAINFO info = StreamRecord(c.name);
        StoreFieldText(info.szModel, c.name);
        info.nSaveMode = c.saveMode;
        info.nFps = c.fps;
        CAMERAMODEL model{};
        StoreFieldText(model.szModel, c.name);
        StoreFieldText(model.szUrl, Path(c.path).c_str());
        theSetting.AddModel(model);
        running.emplace_back(&c, &NewMonitor(info, c.preview));
    }
    for (auto& r : running) r.second->Start();

    auto filesOf = [&](const char* name) {
        std::string prefix = "Camera3_" + CString(name).str();
        prefix.erase(std::remove(prefix.begin(), prefix.end(), ' '), prefix.end());
        int n = 0;
        for (auto& f : JpegFiles(m_images))
            if (f.filename().string().rfind(prefix + "_", 0) == 0) ++n;
        return n;
    };
    ASSERT_TRUE(WaitFor([&] {
        for (auto& r : running)
            if (!r.second->IsStreaming()) return false;
        return true;
    }));
    // Several passes of every monitor after all of them stream.
    int start = filesOf("Always");
    ASSERT_TRUE(WaitFor([&] { return filesOf("Always") >= start + 3 && filesOf("Motion") >= 2; }));
    for (auto& r : running) r.second->Stop();
    for (auto& r : running) EXPECT_EQ(filesOf(r.first->name) > 0, r.first->saves) << r.first->name;

    const std::regex form(R"(Camera3_(Always|Motion)_\d{8}_\d{6}_\d{3}\.jpg)");
    for (auto& f : JpegFiles(m_images)) {
        EXPECT_TRUE(std::regex_match(f.filename().string(), form)) << f;
        EXPECT_EQ(JpegSize(ReadFile(f)), std::make_pair(1280, 720)) << f;
    }
}

TEST_F(CaptureTest, SnapshotsAreScaledToFullHdAndUploadedByteForByte)
{
    FtpTestServer ftp;
    ASSERT_TRUE(ftp.ok()) << ftp.error();
    fs::create_directories(ftp.root() / "up");
    auto useFtp = [&](int transfer) {
        theSetting.SaveFtpInfo("127.0.0.1", std::to_string(ftp.port()).c_str(), FtpTestServer::kUser,
                               FtpTestServer::kPassword, "/up", transfer);
    };
    useFtp(1);
    SetModels({Path("still720")});
    CAMERAINFO info = StreamRecord();
    info.nSaveMode = 1;
    info.nResolution = 2;
    CCamMonitor& m = NewMonitor(info);
    m.Start();
    ASSERT_TRUE(WaitFor([&] { return JpegFiles(ftp.root() / "up").size() >= 2; }));
    // No further uploads: the ones on their way arrive whole (a stop would abort them).
    useFtp(0);
    auto sameBytes = [&] {
        for (auto& r : JpegFiles(ftp.root() / "up"))
            if (ReadFile(r) != ReadFile(m_images / r.filename())) return false;
        return true;
    };
    EXPECT_TRUE(WaitFor(sameBytes, 10000));
    m.Stop();

    auto remote = JpegFiles(ftp.root() / "up");
    ASSERT_GE(remote.size(), 2u);
    for (auto& r : remote) EXPECT_EQ(JpegSize(ReadFile(r)), std::make_pair(1920, 1080)) << r;
}

TEST_F(CaptureTest, MissingFtpFolderStillSavesLocally)
{
    FtpTestServer ftp;
    ASSERT_TRUE(ftp.ok()) << ftp.error();
    theSetting.SaveFtpInfo("127.0.0.1", std::to_string(ftp.port()).c_str(), FtpTestServer::kUser,
                           FtpTestServer::kPassword, "/missing", 1);
    SetModels({Path("still720")});
    CAMERAINFO info = StreamRecord();
    info.nSaveMode = 1;
    CCamMonitor& m = NewMonitor(info);
    m.Start();
    ASSERT_TRUE(WaitFor([&] { return JpegFiles(m_images).size() >= 2; }));
    m_monitors.clear();
    ASSERT_TRUE(CCamMonitor::WaitForCaptureThreads(10000));
    std::error_code ec;
    size_t uploaded = 0;
    for (auto it = fs::recursive_directory_iterator(ftp.root(), ec); !ec && it != fs::end(it); ++it)
        if (it->is_regular_file()) ++uploaded;
    EXPECT_EQ(uploaded, 0u);
}

// What snapshot writes cut short by a crash left in the folder goes when the camera
// starts, and only that camera's: its snapshots, other cameras' leftovers and the
// user's own files stay. Its new snapshots leave no copy behind.
TEST_F(CaptureTest, AStartRemovesOnlyTheCamerasOwnSnapshotLeftovers)
{
    SetModels({Path("still720")});
    CAMERAINFO info = StreamRecord("Front Door");
    info.nSaveMode = 1;
    const std::vector<std::string> own = {".Camera3_FrontDoor_20240305_070809_045.jpg.4242-7.part",
                                          ".Camera3_FrontDoor_20991231_235959_999.jpg.1-12.part"};
    const std::vector<std::string> kept = {
        ".Camera4_FrontDoor_20240305_070809_045.jpg.4242-7.part",   // another camera number
        ".Camera3_FrontDoor_2_20240305_070809_045.jpg.4242-7.part", // camera "FrontDoor_2"
        ".Camera3_FrontDoor_notes.jpg.4242-7.part",
        "Camera3_FrontDoor_20240305_070809_045.jpg.4242-7.part",
        ".Camera3_FrontDoor_20240305_070809_045.jpg",
        "Camera3_FrontDoor_20240305_070809_045.jpg",
    };
    for (const auto& n : own) std::ofstream(m_images / n) << "half a picture";
    for (const auto& n : kept) std::ofstream(m_images / n) << "kept";
    CCamMonitor& m = NewMonitor(info);
    m.Start();
    ASSERT_TRUE(WaitFor([&] { return JpegFiles(m_images).size() >= 3; }));
    m_monitors.clear();
    ASSERT_TRUE(CCamMonitor::WaitForCaptureThreads(10000));

    for (const auto& n : own) EXPECT_FALSE(fs::exists(m_images / n)) << n;
    for (const auto& n : kept) EXPECT_EQ(ReadFile(m_images / n), "kept") << n;
    size_t copies = 0;
    for (auto& e : fs::directory_iterator(m_images)) copies += e.path().extension() == ".part";
    EXPECT_EQ(copies, 4u) << "the kept ones only";
}

TEST_F(CaptureTest, StopWhileOpeningReturnsAndRestartNeverOverlapsThreads)
{
    SilentServer silent;
    SetModels({silent.url()});
    CCamMonitor& m = NewMonitor(Record());
    m.Start();
    ASSERT_TRUE(WaitFor([&] { return m.GetRunningThreads() == 1; }));

    // Stop does not wait for the blocked open; the thread winds down on its own.
    m.Stop();
    EXPECT_FALSE(m.HasThread());
    EXPECT_EQ(m.GetRunningThreads(), 0);
    EXPECT_EQ(m.GetStatusText(), CString(""));
    EXPECT_TRUE(WaitFor([&] { return m.GetAliveThreads() == 0; }));

    // A restart while connecting tells the old thread to stop before the new one
    // starts: only one ever serves the monitor.
    m.Start();
    ASSERT_TRUE(WaitFor([&] { return m.GetRunningThreads() == 1; }));
    for (int i = 0; i < 3; ++i) {
        m.Restart(1);
        EXPECT_EQ(m.GetRunningThreads(), 1);
        EXPECT_TRUE(m.HasThread());
    }
    m.Restart(0);
    EXPECT_FALSE(m.HasThread());
    EXPECT_EQ(m.GetRunningThreads(), 0);
    EXPECT_TRUE(WaitFor([&] { return m.GetAliveThreads() == 0; }));
}

// A wall of nine cameras, one on each mount; the ninth camera's server is frozen
// (its process stopped) from the start and answers nothing.
TEST_F(CaptureTest, NineCamerasStartTogetherAndAFrozenOneHoldsUpNoOther)
{
    RtspTestServer frozen;
    ASSERT_TRUE(frozen.ok()) << frozen.error();
    frozen.freeze();
    std::vector<CCamMonitor*> wall;
    for (int i = 1; i <= 9; ++i) {
        std::string name = "Cam " + std::to_string(i);
        CAMERAMODEL model{};
        StoreFieldText(model.szModel, name.c_str());
        StoreFieldText(model.szUrl, Path("cam" + std::to_string(i)).c_str());
        theSetting.AddModel(model);
        CAMERAINFO info = StreamRecord(name.c_str());
        StoreFieldText(info.szModel, name.c_str());
        info.nCameraNo = i - 1;
        if (i == 9) info.nPort = frozen.port();
        wall.push_back(&NewMonitor(info, false, CRect(0, 0, 100, 80)));
    }
    for (CCamMonitor* m : wall) m->Start();
    EXPECT_TRUE(WaitFor([&] {
        for (int i = 0; i < 8; ++i)
            if (!wall[size_t(i)]->IsStreaming()) return false;
        return true;
    })) << "the eight live cameras stream while the ninth waits";
    EXPECT_FALSE(wall[8]->IsStreaming());

    frozen.thaw();
    EXPECT_TRUE(WaitFor([&] { return wall[8]->IsStreaming() != 0; })) << "and the ninth follows once it answers";
}

// With the camera's server or the FTP server frozen, nothing the window does waits
// for the capture thread, and the threads still end soon after they are told.
TEST_F(CaptureTest, StopRestartAndDestructionReturnPromptlyWithAFrozenServer)
{
    using Clock = std::chrono::steady_clock;
    for (bool frozenFtp : {false, true}) {
        auto own = std::make_unique<RtspTestServer>();
        FtpTestServer ftp;
        ASSERT_TRUE(own->ok() && ftp.ok()) << own->error() << ftp.error();
        theSetting.SaveFtpInfo("127.0.0.1", std::to_string(ftp.port()).c_str(), FtpTestServer::kUser,
                               FtpTestServer::kPassword, "/", 1);
        SetModels({"rtsp://{%ip}:" + std::to_string(own->port()) + "/moving720"});
        CAMERAINFO info = StreamRecord();
        info.nSaveMode = 1;
        CCamMonitor& m = NewMonitor(info);
        m.Start();
        ASSERT_TRUE(WaitFor([&] { return JpegFiles(ftp.root()).size() >= 1; })) << frozenFtp;
        if (frozenFtp) {
            ftp.freeze();
            size_t saved = JpegFiles(m_images).size();
            EXPECT_TRUE(WaitFor([&] { return JpegFiles(m_images).size() >= saved + 3; }));
        } else {
            own->freeze();
            std::this_thread::sleep_for(std::chrono::milliseconds(500)); // a read is waiting
        }

        // Generous bounds: they catch a wait for the thread, not a slow machine.
        auto took = [](const std::function<void()>& fn) {
            auto t0 = Clock::now();
            fn();
            return Clock::now() - t0;
        };
        const auto bound = std::chrono::milliseconds(1000);
        EXPECT_LT(took([&] { m.Restart(1); }), bound) << frozenFtp;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_LT(took([&] { m.Stop(); }), bound) << frozenFtp;
        m.Start();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_LT(took([&] { m_monitors.clear(); }), bound) << frozenFtp;
        EXPECT_TRUE(CCamMonitor::WaitForCaptureThreads(5000)) << frozenFtp;
        own->thaw();
        ftp.thaw();
    }
}

TEST_F(CaptureTest, RestartWithZeroOnANeverStartedMonitorDoesNothing)
{
    CCamMonitor& m = NewMonitor(Record());
    m.Restart(0);
    EXPECT_FALSE(m.HasThread());
    EXPECT_EQ(m.GetRunningThreads(), 0);
    EXPECT_TRUE(Stamp().IsEmpty());
}

size_t ProcessThreads()
{
    std::error_code ec;
    return size_t(std::distance(fs::directory_iterator("/proc/self/task", ec), fs::directory_iterator()));
}

TEST_F(CaptureTest, StreamGetsOnlyItsOwnDecoderThreads)
{
    if (sysconf(_SC_NPROCESSORS_ONLN) <= kDecoderThreads + 1) GTEST_SKIP() << "too few CPUs to tell";
    SetModels({Path("moving720")});
    const size_t before = ProcessThreads();
    CCamMonitor& m = NewMonitor(StreamRecord());
    m.Start();
    ASSERT_TRUE(WaitFor([&] { return m.IsStreaming() != 0; }));
    // The capture thread, the decoder's threads and one to spare; uncapped, the
    // decoder alone would take one per CPU.
    EXPECT_LE(ProcessThreads(), before + 1 + kDecoderThreads + 1);
}

} // namespace
