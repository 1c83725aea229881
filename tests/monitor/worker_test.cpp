// The capture worker on its own, without any window or QApplication, against real
// RTSP and FTP servers: what a pass shows and saves, the preview's rules, the pause
// after a lost stream, and FTP uploads that never hold up the camera.
#include "monitor/CaptureWorker.h"
#include "monitor/FtpUploader.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <jpeglib.h>

#include "monitor/Snapshot.h"
#include "monitor/UrlTemplate.h"
#include "platform/core/AppContext.h"
#include "store/InterfaceSetting.h"
#include "tests/common/DrawnPicture.h"
#include "tests/common/SelfRun.h"
#include "tests/common/Servers.h"
#include "tests/common/StderrCapture.h"
#include "tests/common/TempDir.h"
#include "tests/monitor/TestRecord.h"
#include "tests/monitor/WorkerCamera.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

size_t CountJpegs(const fs::path& folder)
{
    size_t n = 0;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(folder, ec))
        if (e.path().extension() == ".jpg") ++n;
    return n;
}

// Strongly blue pixels of a JPEG file (what an outline leaves after compression);
// -1 when it does not decode.
int BluePixels(const fs::path& file)
{
    FILE* f = fopen(file.c_str(), "rb");
    if (!f) return -1;
    jpeg_decompress_struct d;
    jpeg_error_mgr err;
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_stdio_src(&d, f);
    int n = -1;
    if (jpeg_read_header(&d, TRUE) == JPEG_HEADER_OK) {
        d.out_color_space = JCS_RGB;
        jpeg_start_decompress(&d);
        std::vector<JSAMPLE> row(size_t(d.output_width) * 3);
        n = 0;
        while (d.output_scanline < d.output_height) {
            JSAMPROW rows[] = {row.data()};
            jpeg_read_scanlines(&d, rows, 1);
            for (size_t x = 0; x < d.output_width; ++x)
                if (row[3 * x + 2] > 150 && row[3 * x + 1] < 90 && row[3 * x] < 90) ++n;
        }
        jpeg_finish_decompress(&d);
    }
    jpeg_destroy_decompress(&d);
    fclose(f);
    return n;
}

// A file's identity as its save leaves it, for its upload; empty when there is none.
platform::FileIdentity Saved(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    const platform::FileIdentity id = platform::IdentityOf(fd);
    ::close(fd);
    return id;
}

// The FTP settings of the test server's user on a port of 127.0.0.1.
FTPINFO LocalFtp(int port)
{
    FTPINFO ftp;
    ftp.strServer = "127.0.0.1";
    ftp.strPort = std::to_string(port).c_str();
    ftp.strUser = FtpTestServer::kUser;
    ftp.strPassword = FtpTestServer::kPassword;
    ftp.strFolder = "/";
    return ftp;
}

class WorkerTest : public testing::Test {
protected:
    static void SetUpTestSuite() { s_rtsp = new RtspTestServer(); }
    static void TearDownTestSuite()
    {
        delete s_rtsp;
        s_rtsp = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_rtsp->ok()) << s_rtsp->error();
        UseProgramDir(m_app);
        fs::create_directories(m_images);
    }
    void TearDown() override
    {
        m_cameras.clear();
        // Every stop reaches its thread within a fraction of a second.
        EXPECT_TRUE(CCaptureWorker::WaitForAll(10000));
    }

    // A camera of model name on the path of the shared test server.
    Camera& Add(const char* name, const std::string& path, bool preview = false,
                std::function<void(CAMERAINFO&)> edit = nullptr)
    {
        CAMERAMODEL model{};
        StoreFieldText(model.szModel, name);
        StoreFieldText(model.szUrl, ("rtsp://{%ip}:{%port}/" + path).c_str());
        theSetting.AddModel(model);
        CAMERAINFO info = TestRecord(name, m_images.string());
        info.nCameraNo = 0;
        info.nSaveMode = 1;
        info.nPort = s_rtsp->port();
        StoreFieldText(info.szModel, name);
        if (edit) edit(info);
        m_cameras.push_back(std::make_unique<Camera>(info, preview));
        return *m_cameras.back();
    }

    TempDir m_app;
    fs::path m_images = m_app.path() / "images";
    std::vector<std::unique_ptr<Camera>> m_cameras;
    static RtspTestServer* s_rtsp;
};
RtspTestServer* WorkerTest::s_rtsp = nullptr;

TEST_F(WorkerTest, TheSnapshotIsTheFrameWithoutItsOutlines)
{
    Camera& cam = Add("Ball", "moving720");
    cam.Start();
    ASSERT_TRUE(WaitUntil([&] { return cam.Streaming(); }));
    ASSERT_TRUE(cam.OutlinesIn(20)) << "the shown picture has the outlines";
    ASSERT_TRUE(WaitUntil([&] { return CountJpegs(m_images) >= 3; }));
    cam.worker->RequestStop();
    ASSERT_TRUE(CCaptureWorker::WaitForAll(10000));

    for (auto& e : fs::directory_iterator(m_images)) EXPECT_EQ(BluePixels(e.path()), 0) << e.path();
}

// A dark grey ball: its change passes the threshold of sensitivity 1, not of 100.
TEST_F(WorkerTest, PreviewSensitivityAppliesFromTheNextPassAndOnlyInPreview)
{
    Camera& preview = Add("Preview", "faint720", true);
    Camera& normal = Add("Normal", "faint720", false, [](CAMERAINFO& i) { i.nSensitivity = 100; });
    preview.state->m_nPreviewSensitivity = 100;
    normal.state->m_nPreviewSensitivity = 1;
    preview.Start();
    normal.Start();
    ASSERT_TRUE(WaitUntil([&] { return preview.Streaming() && normal.Streaming(); }));
    EXPECT_FALSE(preview.OutlinesIn(6));

    preview.state->m_nPreviewSensitivity = 1;
    EXPECT_TRUE(preview.OutlinesIn(10));
    EXPECT_FALSE(normal.OutlinesIn(6)) << "outside preview the record's sensitivity counts";
}

// A 5 fps camera read 30 frames a pass would make a pass every six seconds; the
// preview caps the batch at the 5 frames a second of the stream, whether the stream
// states its rate (H.264 with timing information) or not (Motion JPEG, openh264).
TEST_F(WorkerTest, PreviewCapsTheFramesOfAPassAtTheStreamsRate)
{
    RtspTestServer slow({.fps = 5});
    ASSERT_TRUE(slow.ok()) << slow.error();
    for (const char* path : {"moving720", "mjpeg720", "notiming720"}) {
        Camera& preview = Add(path, path, true, [&](CAMERAINFO& i) {
            i.nFps = 30;
            i.nPort = slow.port();
        });
        preview.Start();
        // A pass of 30 frames would last 6 s; one of a second's frames lasts about a
        // second, and a busy machine may stretch that, but not threefold.
        ASSERT_TRUE(WaitUntil([&] { return *preview.repaints >= 5; }, 60000)) << path;
        preview.worker->RequestStop();
        const auto passes = preview.passes->Times();
        std::vector<double> gaps;
        for (size_t i = 1; i < passes.size(); ++i)
            gaps.push_back(std::chrono::duration<double>(passes[i] - passes[i - 1]).count());
        std::sort(gaps.begin(), gaps.end());
        EXPECT_LT(gaps[gaps.size() / 2], 3.0) << path << ": seconds between passes";
    }
}

// A preview reads no more frames a pass than the stream's own rate, whether the stream
// states it (H.264) or only its frames' times show it (Motion JPEG), and renews its
// reference every that many passes: at 5 fps with the record at 30, every fifth pass
// compares the frame with itself and shows no outline, though the ball moves.
TEST_F(WorkerTest, PreviewTakesTheStreamsRateStatedOrMeasured)
{
    RtspTestServer slow({.fps = 5});
    ASSERT_TRUE(slow.ok()) << slow.error();
    const char* paths[] = {"moving720", "mjpeg720"};
    std::vector<Camera*> previews;
    for (const char* path : paths) {
        previews.push_back(&Add(path, path, true, [&](CAMERAINFO& i) {
            i.nFps = 30;
            i.nPort = slow.port();
        }));
        previews.back()->state->m_nPreviewSensitivity = 40;
        previews.back()->passes->lookForOutlines = true;
        previews.back()->Start();
    }
    constexpr size_t kPasses = 20;
    for (size_t i = 0; i < std::size(paths); ++i) {
        ASSERT_TRUE(WaitUntil([&] { return previews[i]->passes->Outlines().size() >= kPasses + 1; }, 120000))
            << paths[i];
        // The first pass shown may follow a renewal of the first batch's reference.
        const std::vector<bool> outlines = previews[i]->passes->Outlines();
        const auto without = std::count(outlines.begin() + 1, outlines.begin() + 1 + kPasses, false);
        EXPECT_GE(without, 3) << paths[i] << ": the reference is not renewed every 5 passes";
        EXPECT_LE(without, 5) << paths[i] << ": the moving ball is outlined in the other passes";
    }
}

// The first batch of a stream that states no rate is cut at one second of the stream,
// before any rate is known: a 1 fps camera whose record says 30 shows its first
// picture about when one whose record says 1 does, not 29 seconds later.
TEST_F(WorkerTest, TheFirstBatchOfAStreamWithoutAStatedRateReadsOneSecond)
{
    RtspTestServer slow({.fps = 1});
    ASSERT_TRUE(slow.ok()) << slow.error();
    auto fps = [&](int n) {
        return [&, n](CAMERAINFO& i) {
            i.nFps = n;
            i.nPort = slow.port();
        };
    };
    Camera& matched = Add("Matched", "mjpeg720", false, fps(1));
    Camera& thirty = Add("Thirty", "mjpeg720", false, fps(30));
    matched.Start();
    thirty.Start();
    ASSERT_TRUE(WaitUntil([&] { return matched.Streaming(); }, 60000));
    const auto first = Clock::now();
    ASSERT_TRUE(WaitUntil([&] { return thirty.Streaming(); }, 60000));
    EXPECT_LT(Clock::now() - first, std::chrono::seconds(10)) << "the first batch read more than a second";
}

// A monitor on a 1 fps camera whose record says 30 reads a frame a pass, yet renews
// its reference every 30 passes as its record says, not at every pass: it sees motion.
TEST_F(WorkerTest, AMonitorOnACameraSlowerThanItsRecordSeesMotion)
{
    RtspTestServer slow({.fps = 1});
    ASSERT_TRUE(slow.ok()) << slow.error();
    Camera& cam = Add("Slow", "moving720", false, [&](CAMERAINFO& i) {
        i.nFps = 30;
        i.nPort = slow.port();
    });
    cam.Start();
    ASSERT_TRUE(WaitUntil([&] { return cam.Streaming(); }));
    EXPECT_TRUE(cam.OutlinesIn(4));
}

TEST_F(WorkerTest, ALostStreamIsReopenedOnlyAfterAPause)
{
    RtspTestServer own;
    ASSERT_TRUE(own.ok()) << own.error();
    Camera& cam = Add("Lost", "moving720", false, [&](CAMERAINFO& i) { i.nPort = own.port(); });
    cam.Start();
    ASSERT_TRUE(WaitUntil([&] { return cam.Streaming(); }));
    own.stop();
    ASSERT_TRUE(WaitUntil([&] { return cam.state->m_nStatus == CAMERASTATUS_OPEN_FAILED; }));
    // The reopen finds nothing listening and fails at once: only the pause comes between
    // the lost stream's repaint and the failed open's. Both are taken on the capture
    // thread, so however late the test looks, it sees the pause as the camera made it.
    const auto times = cam.passes->Times();
    const auto statuses = cam.passes->Statuses();
    const auto lost = std::find(statuses.begin(), statuses.end(), CAMERASTATUS_GRAB_FAILED);
    ASSERT_TRUE(lost != statuses.end() && lost + 1 != statuses.end());
    const size_t i = size_t(lost - statuses.begin());
    EXPECT_EQ(statuses[i + 1], CAMERASTATUS_OPEN_FAILED);
    EXPECT_GE(times[i + 1] - times[i], std::chrono::milliseconds(900));
}

// Camera paths tell capitals apart (the server has /Live/Main, not /live/main): the
// template keeps its case, and its tokens fill in any case.
TEST_F(WorkerTest, APathWithCapitalsStreamsAsWritten)
{
    CAMERAMODEL model{};
    StoreFieldText(model.szModel, "Relay");
    StoreFieldText(model.szUrl, "RTSP://{%Name}:{%PASSWORD}@{%IP}:{%Port}/Live/Main");
    theSetting.AddModel(model);
    CAMERAINFO info = TestRecord("Capitals", m_images.string());
    info.nPort = s_rtsp->port();
    StoreFieldText(info.szModel, "Relay");
    StoreFieldText(info.szLoginId, RtspTestServer::kUser);
    StoreFieldText(info.szPassword, RtspTestServer::kPassword);
    m_cameras.push_back(std::make_unique<Camera>(info, false));
    Camera& cam = *m_cameras.back();
    const size_t before = s_rtsp->describes("Live/Main").size();
    cam.Start();
    ASSERT_TRUE(WaitUntil([&] { return cam.Streaming(); })) << "status " << cam.state->m_nStatus;
    EXPECT_GT(s_rtsp->describes("Live/Main").size(), before);
}

// A camera that saves a snapshot at every pass and uploads it; its first uploads
// have arrived when a test begins.
class UploadTest : public WorkerTest {
protected:
    void SetUp() override
    {
        WorkerTest::SetUp();
        ASSERT_TRUE(m_ftp.ok()) << m_ftp.error();
        UseFtp(1);
        m_cam = &Add("Upload", "still720");
        m_cam->Start();
        ASSERT_TRUE(WaitUntil([&] { return CountJpegs(m_ftp.root()) >= 2; }));
    }
    void UseFtp(int transfer)
    {
        theSetting.SaveFtpInfo("127.0.0.1", std::to_string(m_ftp.port()).c_str(), FtpTestServer::kUser,
                               FtpTestServer::kPassword, "/", transfer);
    }

    FtpTestServer m_ftp;
    Camera* m_cam = nullptr;
};

// The server freezes mid-stream: the picture and the local snapshots go on, the
// uploads that cannot go are dropped, and a stop still ends everything at once.
TEST_F(UploadTest, AFrozenFtpServerHoldsUpNeitherThePictureNorTheSnapshots)
{
    m_ftp.freeze();
    size_t saved = CountJpegs(m_images);
    int passes = *m_cam->repaints;
    EXPECT_TRUE(WaitUntil([&] { return CountJpegs(m_images) >= saved + 10 && *m_cam->repaints >= passes + 10; }));
    EXPECT_TRUE(WaitUntil([&] { return m_cam->worker->GetDroppedUploads() > 0; }));

    m_cam->worker->RequestStop();
    EXPECT_TRUE(CCaptureWorker::WaitForAll(5000)) << "the stop aborts the stalled transfer";
    m_ftp.thaw();
}

// A server that never answers a login while connection cycles keep asking for new
// ones: the waiting reconnects do not pile up, uploads stay bounded, and an abort
// ends the login in progress.
TEST_F(UploadTest, ReconnectsToAFrozenServerDoNotPileUp)
{
    m_ftp.freeze();
    CFtpUploader uploader("Frozen");
    FTPINFO ftp = LocalFtp(m_ftp.port());
    uploader.Connect(ftp);
    // The first connect is taken by the uploader thread and hangs in the login.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (int i = 0; i < 20; ++i) {
        uploader.Connect(ftp);
        uploader.UploadFile("/nonexistent.jpg", "n.jpg", ftp, {});
    }
    EXPECT_LE(uploader.GetWaitingJobs(), CFtpUploader::kQueueLimit + 1);
    auto before = Clock::now();
    uploader.Abort();
    uploader.Join();
    EXPECT_LT(Clock::now() - before, std::chrono::seconds(3)) << "the abort ends the login at once";
    m_ftp.thaw();
}

// New FTP settings while the camera streams: the next due snapshot connects with them.
TEST_F(UploadTest, NewFtpSettingsTakeEffectAtTheNextSnapshot)
{
    FtpTestServer other;
    ASSERT_TRUE(other.ok()) << other.error();
    theSetting.SaveFtpInfo("127.0.0.1", std::to_string(other.port()).c_str(), FtpTestServer::kUser,
                           FtpTestServer::kPassword, "/", 1);
    ASSERT_TRUE(WaitUntil([&] { return CountJpegs(other.root()) >= 1; }, 10000)) << "not within the 10 s bound";
    const size_t old = CountJpegs(m_ftp.root());
    ASSERT_TRUE(WaitUntil([&] { return CountJpegs(other.root()) >= 4; }));
    EXPECT_EQ(CountJpegs(m_ftp.root()), old);
    EXPECT_EQ(other.logins(), 1);
}

TEST_F(UploadTest, TheFtpFlagIsReadForEachSnapshot)
{
    UseFtp(0);
    // The uploads queued before have gone up once the server's count holds still for a
    // while (a busy machine may take long to send them).
    size_t sent = CountJpegs(m_ftp.root());
    auto still = Clock::now();
    WaitUntil([&] {
        if (const size_t now = CountJpegs(m_ftp.root()); now != sent) {
            sent = now;
            still = Clock::now();
        }
        return Clock::now() - still >= std::chrono::seconds(2);
    });
    size_t saved = CountJpegs(m_images);
    ASSERT_TRUE(WaitUntil([&] { return CountJpegs(m_images) >= saved + 5; }));
    EXPECT_EQ(CountJpegs(m_ftp.root()), sent);

    // Back on: the connection of the cycle is still held and takes the next snapshot.
    UseFtp(1);
    EXPECT_TRUE(WaitUntil([&] { return CountJpegs(m_ftp.root()) > sent; }));
}

// The snapshots a camera that saves always must have made in its passes after since: a
// pass that comes a period or more after the one before is due, and passes closer
// together are due once a period. Less two for the ends of the stretch, and one for
// each run of close passes after a stall of over two periods (the clock starts again
// from the present then, and the run may end short of its last period). What a loaded
// machine left out (passes late, a stall) is not counted against the camera.
double SnapshotsThePassesAllow(const std::vector<Clock::time_point>& passes, Clock::time_point since,
                               std::chrono::milliseconds period)
{
    double allowed = -2;
    bool stalled = false;
    for (size_t i = 1; i < passes.size(); ++i) {
        if (passes[i - 1] < since) continue;
        const double periods = std::chrono::duration<double>(passes[i] - passes[i - 1]) / period;
        if (periods < 1 && stalled) allowed -= 1;
        stalled = periods > 2;
        allowed += std::min(1.0, periods);
    }
    return allowed;
}

size_t PassesAfter(const std::vector<Clock::time_point>& passes, Clock::time_point since)
{
    return size_t(std::count_if(passes.begin(), passes.end(), [&](Clock::time_point t) { return t > since; }));
}

// Save always at one image a second, the record at 30 frames a pass: the rate is kept
// on a 30 fps stream (a pass a second), and on streams slower than the record, whose
// pass reads one second of the stream too: at 5 and 10 fps, stated by the stream or
// (Motion JPEG) not. Beside them a period of 250 ms, still with a pass a second,
// makes one snapshot per pass. The cameras run side by side, for one minute; each is
// held to what its passes allowed, so that a machine too busy to keep every pass on
// time is no fault of the camera's, while a clock that loses the passes that come a
// little early still is.
TEST_F(WorkerTest, SaveAlwaysKeepsTheConfiguredRate)
{
    RtspTestServer five({.fps = 5}), ten({.fps = 10});
    ASSERT_TRUE(five.ok()) << five.error();
    ASSERT_TRUE(ten.ok()) << ten.error();
    auto rate = [&](int imagesPerSec, const char* folderName, int port) {
        const fs::path folder = m_images / folderName;
        fs::create_directories(folder);
        return [=](CAMERAINFO& i) {
            i.nFps = 30;
            i.nImagesPerSec = imagesPerSec;
            i.nPort = port;
            StoreFieldText(i.szImageFolder, folder.c_str());
        };
    };
    struct Saving {
        const char* name;
        Camera& camera;
        fs::path folder;
        std::chrono::milliseconds period;
        size_t saved0 = 0;
    };
    Saving cams[] = {
        {"250 ms", Add("FourASecond", "still720", false, rate(4, "four", s_rtsp->port())), m_images / "four",
         std::chrono::milliseconds(250)},
        {"30 fps", Add("ThirtyFps", "still720", false, rate(1, "thirty", s_rtsp->port())), m_images / "thirty",
         std::chrono::seconds(1)},
        {"10 fps", Add("TenFps", "still720", false, rate(1, "ten", ten.port())), m_images / "ten",
         std::chrono::seconds(1)},
        {"5 fps", Add("FiveFps", "still720", false, rate(1, "five", five.port())), m_images / "five",
         std::chrono::seconds(1)},
        {"5 fps, no stated rate", Add("FiveMjpeg", "mjpeg720", false, rate(1, "mjpeg", five.port())),
         m_images / "mjpeg", std::chrono::seconds(1)},
    };
    for (Saving& c : cams) c.camera.Start();
    for (Saving& c : cams) ASSERT_TRUE(WaitUntil([&] { return CountJpegs(c.folder) > 0; }, 60000)) << c.name;

    // From a pass on, so that the counts and the passes cover the same stretch.
    std::vector<Clock::time_point> since;
    for (Saving& c : cams) {
        const int p0 = *c.camera.repaints;
        ASSERT_TRUE(WaitUntil([&] { return *c.camera.repaints > p0; }, 60000)) << c.name;
        since.push_back(c.camera.passes->Times().back());
        c.saved0 = CountJpegs(c.folder);
    }
    std::this_thread::sleep_for(std::chrono::seconds(60));
    for (size_t i = 0; i < std::size(cams); ++i) {
        const Saving& c = cams[i];
        // Up to the last pass: its snapshot is saved before it repaints.
        const auto passes = c.camera.passes->Times();
        const size_t saved = CountJpegs(c.folder) - c.saved0;
        const size_t shown = PassesAfter(passes, since[i]);
        const double allowed = SnapshotsThePassesAllow(passes, since[i], c.period);
        const double seconds = std::chrono::duration<double>(passes.back() - since[i]).count();
        EXPECT_GE(double(saved), allowed) << c.name << ": " << shown << " passes in " << seconds << " s";
        std::printf("%s: %zu snapshots, %.1f allowed by %zu passes in %.1f s\n", c.name, saved, allowed, shown,
                    seconds);
        EXPECT_LE(saved, shown + 1) << c.name << ": one snapshot a pass at most";
        // A pass reads a second of the stream: a batch cut short would only cost work.
        EXPECT_LE(double(shown), seconds + 2) << c.name;
        EXPECT_GE(shown, 10u) << c.name << ": the camera kept streaming";
    }
}

// Regular files (not links) of a folder whose names end in ".jpg".
size_t SavedJpegs(const fs::path& folder)
{
    size_t n = 0;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(folder, ec))
        if (e.path().extension() == ".jpg" && e.is_regular_file() && !e.is_symlink()) ++n;
    return n;
}

std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The finished snapshots of a folder: no hidden copy that is still being written.
std::vector<std::string> SnapshotNames(const fs::path& folder)
{
    std::vector<std::string> names = Names(folder);
    std::erase_if(names, [](const std::string& n) { return n.front() == '.' || !n.ends_with(".jpg"); });
    return names;
}

// How many of names are in none of the folders.
size_t Missing(const std::vector<std::string>& names, std::initializer_list<fs::path> folders)
{
    return size_t(std::count_if(names.begin(), names.end(), [&](const std::string& name) {
        return std::none_of(folders.begin(), folders.end(), [&](const fs::path& f) { return fs::exists(f / name); });
    }));
}

// Anyone who can write a shared image folder can foresee the names of a camera's coming
// snapshots to the millisecond and put links there, to a file or to a missing one
// elsewhere: the camera replaces them, and nothing outside its folder is created or
// changed. The image folder itself is a link, as the user may keep it elsewhere.
TEST_F(WorkerTest, LinksAtTheComingSnapshotNamesAreNeverFollowed)
{
    const fs::path real = m_app.path() / "real", other = m_app.path() / "other";
    fs::create_directories(real);
    fs::create_directories(other);
    fs::remove(m_images);
    fs::create_directory_symlink(real, m_images);
    { std::ofstream(other / "kept.jpg") << "user's"; }
    Camera& cam = Add("Gate", "still720");

    // Every name of the next 40 seconds.
    const auto now = std::chrono::system_clock::now();
    for (int ms = 0; ms < 40000; ++ms) {
        const auto t = now + std::chrono::milliseconds(ms);
        const time_t secs = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(t));
        tm local{};
        localtime_r(&secs, &local);
        SYSTEMTIME st;
        st.wYear = WORD(local.tm_year + 1900);
        st.wMonth = WORD(local.tm_mon + 1);
        st.wDay = WORD(local.tm_mday);
        st.wHour = WORD(local.tm_hour);
        st.wMinute = WORD(local.tm_min);
        st.wSecond = WORD(local.tm_sec);
        st.wMilliseconds = WORD((t.time_since_epoch() / std::chrono::milliseconds(1)) % 1000);
        const fs::path target = ms % 2 ? other / "kept.jpg" : other / ("new" + std::to_string(ms) + ".jpg");
        fs::create_symlink(target, real / MakeSnapshotFileName(0, "Gate", st).GetString());
    }
    cam.Start();
    EXPECT_TRUE(WaitUntil([&] { return SavedJpegs(real) >= 3; }, 20000)) << "snapshots saved in place of the links";
    cam.worker->RequestStop();
    ASSERT_TRUE(CCaptureWorker::WaitForAll(10000));

    EXPECT_EQ(Names(other), std::vector<std::string>{"kept.jpg"});
    std::ifstream in(other / "kept.jpg", std::ios::binary);
    const std::string kept((std::istreambuf_iterator<char>(in)), {});
    EXPECT_TRUE(kept == "user's") << kept.size() << " bytes";
}

// A camera name with a pasted line break: the record keeps it, and its snapshots get a
// clean name, in the image folder and on the FTP server.
TEST_F(WorkerTest, ANameWithALineBreakGivesCleanSnapshotNames)
{
    FtpTestServer ftp;
    ASSERT_TRUE(ftp.ok()) << ftp.error();
    theSetting.SaveFtpInfo("127.0.0.1", std::to_string(ftp.port()).c_str(), FtpTestServer::kUser,
                           FtpTestServer::kPassword, "/", 1);
    Camera& cam = Add("Door", "still720", false, [](CAMERAINFO& i) { StoreFieldText(i.szCameraName, "Front\r\nDoor"); });
    cam.Start();
    ASSERT_TRUE(WaitUntil([&] { return CountJpegs(ftp.root()) >= 2; }));
    cam.worker->RequestStop();
    ASSERT_TRUE(CCaptureWorker::WaitForAll(10000));

    EXPECT_EQ(FieldText(cam.state->GetCameraInfo().szCameraName), CString("Front\r\nDoor"));
    const std::regex clean(R"(Camera1_Front__Door_\d{8}_\d{6}_\d{3}\.jpg)");
    for (const fs::path& folder : {m_images, ftp.root()})
        for (const std::string& name : Names(folder)) EXPECT_TRUE(std::regex_match(name, clean)) << folder << ": " << name;
}

// A camera that saves and uploads a snapshot at every pass, whose FTP server is not
// usable when the stream opens and is mended 5 s later: uploads resume within 15 s,
// and the local snapshots keep their pace all along.
class MendedFtpTest : public WorkerTest {
protected:
    void Run(int port, const char* folder, const std::function<void()>& mend,
             const std::function<size_t()>& uploaded)
    {
        theSetting.SaveFtpInfo("127.0.0.1", std::to_string(port).c_str(), FtpTestServer::kUser,
                               FtpTestServer::kPassword, folder, 1);
        Camera& cam = Add("Mended", "still720");
        cam.Start();
        ASSERT_TRUE(WaitUntil([&] { return cam.Streaming(); }));
        const size_t saved0 = CountJpegs(m_images);
        std::this_thread::sleep_for(std::chrono::seconds(5));
        const size_t savedBroken = CountJpegs(m_images) - saved0;
        EXPECT_EQ(uploaded(), 0u);

        mend();
        EXPECT_TRUE(WaitUntil([&] { return uploaded() >= 2; }, 15000)) << "no uploads within 15 s of the mend";
        const size_t saved1 = CountJpegs(m_images);
        std::this_thread::sleep_for(std::chrono::seconds(5));
        const size_t savedGood = CountJpegs(m_images) - saved1;
        // Generous: a capture thread that waited for the server would lose most of them.
        EXPECT_GE(savedBroken * 2, savedGood) << savedBroken << " snapshots without the server, " << savedGood
                                              << " with it";
        // Enough for the comparison to mean something, on a busy machine too.
        EXPECT_GE(savedGood, 3u);
    }
};

TEST_F(MendedFtpTest, AServerStartedAfterTheCamera)
{
    const int port = testservers::UnusedLocalPort();
    std::unique_ptr<FtpTestServer> late;
    Run(
        port, "/",
        [&] {
            late = std::make_unique<FtpTestServer>(FtpTestServer::Options{.port = port});
            ASSERT_TRUE(late->ok()) << late->error();
        },
        [&] { return late ? CountJpegs(late->root()) : 0; });
}

// As vsftpd through PAM: the refusal comes seconds late.
TEST_F(MendedFtpTest, AServerThatRefusesTheLoginThenAccepts)
{
    FtpTestServer ftp({.failDelaySeconds = 4, .password = "not the one set"});
    ASSERT_TRUE(ftp.ok()) << ftp.error();
    Run(
        ftp.port(), "/", [&] { ftp.setPassword(FtpTestServer::kPassword); },
        [&] { return CountJpegs(ftp.root()); });
}

TEST_F(MendedFtpTest, AFolderThatIsMadeLater)
{
    FtpTestServer ftp;
    ASSERT_TRUE(ftp.ok()) << ftp.error();
    Run(
        ftp.port(), "/incoming", [&] { fs::create_directory(ftp.root() / "incoming"); },
        [&] { return CountJpegs(ftp.root() / "incoming"); });
}

// The uploader on its own against the FTP fixture, with a small saved file.
class UploaderTest : public testing::Test {
protected:
    void SetUp() override
    {
        UseProgramDir(m_app);
        std::ofstream(m_snap, std::ios::binary) << "picture";
    }
    // Queues the file under name and waits until the uploads that went through
    // reach want.
    static bool Sent(CFtpUploader& up, const std::string& path, const char* name, const FTPINFO& to, int want)
    {
        up.UploadFile(path.c_str(), name, to, Saved(path));
        return WaitUntil([&] { return up.GetUploaded() >= want; }, 15000);
    }

    TempDir m_app;
    std::string m_snap = m_app.file("snap.jpg");
};

// Files the server refuses one by one (a name it cannot take, a folder in the way):
// the one login serves them and every good file after them.
TEST_F(UploaderTest, RefusedFilesKeepTheLogin)
{
    FtpTestServer ftp;
    ASSERT_TRUE(ftp.ok()) << ftp.error();
    fs::create_directory(ftp.root() / "taken.jpg");
    CFtpUploader up("Refused");
    const FTPINFO to = LocalFtp(ftp.port());
    up.Connect(to);
    for (int i = 1; i <= 5; ++i) {
        up.UploadFile(m_snap.c_str(), "line\nbreak.jpg", to, Saved(m_snap));
        up.UploadFile(m_snap.c_str(), "taken.jpg", to, Saved(m_snap));
        const std::string good = "good" + std::to_string(i) + ".jpg";
        ASSERT_TRUE(Sent(up, m_snap, good.c_str(), to, i)) << good;
        EXPECT_TRUE(fs::exists(ftp.root() / good));
    }
    EXPECT_EQ(ftp.logins(), 1);
}

// Someone who can write a shared image folder puts another file at a saved snapshot's
// name before it goes up (as root, or where hard links to others' files are allowed):
// none of them is sent, nor does a pipe hold the upload; the next snapshot goes up.
TEST_F(UploaderTest, OnlyTheFileTheSaveWroteIsSent)
{
    FtpTestServer ftp;
    ASSERT_TRUE(ftp.ok()) << ftp.error();
    const fs::path secret = m_app.path() / "secret.txt";
    std::ofstream(secret) << "not a picture";
    // Each puts something else at the snapshot's path.
    const std::vector<std::pair<const char*, std::function<void(const fs::path&)>>> swaps = {
        {"symlink.jpg", [&](const fs::path& p) { fs::remove(p); fs::create_symlink(secret, p); }},
        {"hardlink.jpg", [&](const fs::path& p) { fs::remove(p); fs::create_hard_link(secret, p); }},
        {"fifo.jpg", [&](const fs::path& p) { fs::remove(p); ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"folder.jpg", [&](const fs::path& p) { fs::remove(p); fs::create_directory(p); }},
        {"renamed.jpg",
         [&](const fs::path& p) {
             const fs::path other = p.string() + ".new";
             std::ofstream(other) << "someone else's";
             fs::rename(other, p);
         }},
    };
    CFtpUploader up("Swapped");
    const FTPINFO to = LocalFtp(ftp.port());
    up.Connect(to);
    for (const auto& [name, swap] : swaps) {
        const fs::path path = m_app.path() / name;
        std::ofstream(path, std::ios::binary) << "picture";
        const platform::FileIdentity saved = Saved(path);
        swap(path);
        up.UploadFile(path.c_str(), name, to, saved);
        ASSERT_TRUE(WaitUntil([&] { return up.GetWaitingJobs() == 0; })); // none is dropped
    }
    up.UploadFile(m_snap.c_str(), "after.jpg", to, Saved(m_snap));
    ASSERT_TRUE(WaitUntil([&] { return up.GetWaitingJobs() == 0 && fs::exists(ftp.root() / "after.jpg"); }));
    ASSERT_TRUE(WaitUntil([&] { return up.GetUploaded() >= 1; }));
    const auto sent = std::count_if(swaps.begin(), swaps.end(),
                                    [&](const auto& swap) { return fs::exists(ftp.root() / swap.first); });
    std::printf("files put in a snapshot's place that went up: %zd of %zu\n", sent, swaps.size());
    for (const auto& [name, swap] : swaps) EXPECT_FALSE(fs::exists(ftp.root() / name)) << name;
    EXPECT_EQ(up.GetUploaded(), 1);
    EXPECT_EQ(ftp.logins(), 1);
}

// A camera's name and a server's reply stand in the lines always written on the
// standard error: an escape or a line break in either (a name pasted from elsewhere, a
// hostile server) is shown as "\x1b", never sent raw to drive the terminal.
TEST_F(UploaderTest, ControlCharactersOfANameOrAReplyAreShownEscaped)
{
    FtpTestServer ftp({.refuseFiles = "\x1b[2J\x1b]0;owned\x07 no"});
    ASSERT_TRUE(ftp.ok()) << ftp.error();
    StderrCapture err;
    {
        CFtpUploader up("Door\x1b[31m\r\nCam\x7f");
        up.UploadFile(m_snap.c_str(), "snap.jpg", LocalFtp(ftp.port()), Saved(m_snap));
        EXPECT_TRUE(WaitUntil([&] { return err.Text().find("failed") != std::string::npos; }, 15000));
    }
    const std::string text = err.Text();
    err.Restore();
    EXPECT_NE(text.find("ftp: Camera Door\\x1b[31m\\x0d\\x0aCam\\x7f: the upload of snap.jpg"), std::string::npos)
        << text;
    EXPECT_NE(text.find("(the FTP server's last reply: 550 \\x1b[2J\\x1b]0;owned\\x07 no)"), std::string::npos)
        << text;
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        EXPECT_FALSE((b < 0x20 && b != '\n' && b != '\t') || b == 0x7f) << "a raw control byte " << int(b);
    }
}

// A server that takes no login (a dead one behind a proxy would do the same) while
// snapshots come ten a second, with no connect asked for first (transfer switched on
// while the camera ran), and a camera whose stream keeps failing asks for a connect
// every second: tried once at once and once more after ten seconds.
TEST_F(UploaderTest, AServerThatFailsIsTriedAtMostOnceInTenSeconds)
{
    FtpTestServer ftp({.password = "not the one set"});
    ASSERT_TRUE(ftp.ok()) << ftp.error();
    CFtpUploader up("Dead");
    const FTPINFO to = LocalFtp(ftp.port());
    const auto end = Clock::now() + CFtpUploader::kRetryEvery + std::chrono::seconds(2);
    for (int i = 0; Clock::now() < end; ++i) {
        up.UploadFile(m_snap.c_str(), "n.jpg", to, Saved(m_snap));
        if (i % 10 == 9) up.Connect(to);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(WaitUntil([&] { return up.GetWaitingJobs() == 0; }));
    EXPECT_GE(ftp.refusedLogins(), 1);
    EXPECT_LE(ftp.refusedLogins(), 2);
}

// The server restarts between two snapshots, dropping the connection held; then
// while an upload waits for its answer; then while a file streams to it. Each file
// goes up over a new connection.
TEST_F(UploaderTest, AServerRestartedBetweenTwoSnapshotsLosesNone)
{
    auto server = std::make_unique<FtpTestServer>();
    ASSERT_TRUE(server->ok()) << server->error();
    const int port = server->port();
    const std::string big = m_app.file("big.jpg");
    {
        std::ofstream out(big, std::ios::binary);
        const std::string block(1 << 20, 'x');
        for (int i = 0; i < 64; ++i) out << block;
    }
    CFtpUploader up("Restarted");
    const FTPINFO to = LocalFtp(port);
    up.Connect(to);
    ASSERT_TRUE(Sent(up, m_snap, "first.jpg", to, 1));
    auto restart = [&] {
        server->stop();
        server = std::make_unique<FtpTestServer>(FtpTestServer::Options{.port = port});
        ASSERT_TRUE(server->ok()) << server->error();
    };

    restart();
    EXPECT_TRUE(Sent(up, m_snap, "between.jpg", to, 2));
    EXPECT_TRUE(fs::exists(server->root() / "between.jpg"));

    server->freeze();
    up.UploadFile(m_snap.c_str(), "waiting.jpg", to, Saved(m_snap));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    restart();
    EXPECT_TRUE(WaitUntil([&] { return up.GetUploaded() == 3; }, 15000));
    EXPECT_TRUE(fs::exists(server->root() / "waiting.jpg"));

    auto arrived = [&] {
        std::error_code ec;
        const auto n = fs::file_size(server->root() / "streaming.jpg", ec);
        return ec ? 0 : n;
    };
    up.UploadFile(big.c_str(), "streaming.jpg", to, Saved(big));
    ASSERT_TRUE(WaitUntil([&] { return arrived() > 0; }));
    server->freeze();
    const auto cut = arrived();
    restart();
    EXPECT_TRUE(WaitUntil([&] { return up.GetUploaded() == 4; }, 15000));
    EXPECT_EQ(arrived(), fs::file_size(big)) << "cut at " << cut;
}

// Transfer switched on in the FTP dialog while the camera streams: the first due
// snapshot connects, without waiting for the stream to reconnect.
TEST_F(WorkerTest, FtpSwitchedOnWhileACameraRunsUploadsWithinAPeriodAndTheConnect)
{
    FtpTestServer ftp;
    ASSERT_TRUE(ftp.ok()) << ftp.error();
    Camera& cam = Add("SwitchedOn", "still720");
    cam.Start();
    ASSERT_TRUE(WaitUntil([&] { return CountJpegs(m_images) >= 1; }));
    theSetting.SaveFtpInfo("127.0.0.1", std::to_string(ftp.port()).c_str(), FtpTestServer::kUser,
                           FtpTestServer::kPassword, "/", 1);
    const auto on = Clock::now();
    // One period (1 s) and the pass that finds it due, plus the 3 s connect.
    EXPECT_TRUE(WaitUntil([&] { return CountJpegs(ftp.root()) >= 1; }, 6000));
    std::printf("first upload %lld ms after the switch\n",
                (long long)std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - on).count());
}

// The FTP server restarts between two snapshots and stays down for 1.5 s: the
// snapshots saved meanwhile and in the 3 s after it is back all go up, and uploads
// resume at once. The outage is the 1.5 s plus the time the machine takes to start the
// server again: only an outage within the uploader's 3 s of patience must lose nothing.
TEST_F(WorkerTest, AnFtpServerDownForOneAndAHalfSecondsLosesNoSnapshot)
{
    FtpTestServer first;
    ASSERT_TRUE(first.ok()) << first.error();
    const int port = first.port();
    theSetting.SaveFtpInfo("127.0.0.1", std::to_string(port).c_str(), FtpTestServer::kUser,
                           FtpTestServer::kPassword, "/", 1);
    Camera& cam = Add("Restart", "still720", false, [](CAMERAINFO& i) { i.nImagesPerSec = 1; });
    cam.Start();
    ASSERT_TRUE(WaitUntil([&] { return CountJpegs(first.root()) >= 2; }));

    first.stop();
    const auto down = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    FtpTestServer second({.port = port});
    ASSERT_TRUE(second.ok()) << second.error();
    const auto outage = Clock::now() - down;
    const std::vector<std::string> before = SnapshotNames(m_images);

    // Resumed: a snapshot reaches the server before the camera has saved three more
    // (the old ten-second bound lets about ten go by).
    WaitUntil([&] { return CountJpegs(second.root()) > 0 || SnapshotNames(m_images).size() >= before.size() + 3; },
              60000);
    EXPECT_GT(CountJpegs(second.root()), 0u) << "uploads did not resume after the restart";

    std::this_thread::sleep_for(std::chrono::seconds(2));
    const std::vector<std::string> saved = SnapshotNames(m_images);
    WaitUntil([&] { return Missing(saved, {first.root(), second.root()}) == 0; }, 15000);
    const size_t lost = Missing(saved, {first.root(), second.root()});
    std::printf("server down %lld ms; snapshots lost over the restart: %zu of %zu\n",
                (long long)std::chrono::duration_cast<std::chrono::milliseconds>(outage).count(), lost, saved.size());
    if (outage < std::chrono::milliseconds(2700)) {
        EXPECT_EQ(lost, 0u);
    }
}

// A camera whose stream never opens starts a connection cycle every second: its FTP
// login is kept across them, and new FTP settings still connect at the next cycle.
TEST_F(WorkerTest, ACameraThatNeverOpensKeepsItsFtpLogin)
{
    FtpTestServer ftp, other;
    ASSERT_TRUE(ftp.ok() && other.ok()) << ftp.error() << other.error();
    ClosedPort closed;
    theSetting.SaveFtpInfo("127.0.0.1", std::to_string(ftp.port()).c_str(), FtpTestServer::kUser,
                           FtpTestServer::kPassword, "/", 1);
    Camera& cam = Add("Down", "still720", false, [&](CAMERAINFO& i) { i.nPort = closed.port(); });
    cam.Start();
    ASSERT_TRUE(WaitUntil([&] { return cam.state->m_nStatus == CAMERASTATUS_OPEN_FAILED; }));
    std::this_thread::sleep_for(std::chrono::seconds(30));
    std::printf("logins of a failing camera in 30 s: %d\n", ftp.logins());
    EXPECT_GE(ftp.logins(), 1);
    EXPECT_LE(ftp.logins(), 4) << "more than once in 10 s";

    theSetting.SaveFtpInfo("127.0.0.1", std::to_string(other.port()).c_str(), FtpTestServer::kUser,
                           FtpTestServer::kPassword, "/", 1);
    EXPECT_TRUE(WaitUntil([&] { return other.logins() >= 1; }, 8000)) << "the new settings were not used";
}

// The FTP settings changed in the dialog while a camera streams, just after a server
// refused its login: the camera's next snapshots go to the new server, without waiting
// out the ten seconds in which a failed server is tried again, and without a reconnect
// of the stream. Held to what the machine let the camera do: of the snapshots saved
// after the change, only the one the uploader may have had in hand may miss the server.
TEST_F(WorkerTest, FtpSettingsChangedWhileACameraRunsApplyWithinTheRetryBound)
{
    FtpTestServer refusing({.password = "not the one set"}), mended;
    ASSERT_TRUE(refusing.ok()) << refusing.error();
    ASSERT_TRUE(mended.ok()) << mended.error();
    theSetting.SaveFtpInfo("127.0.0.1", std::to_string(refusing.port()).c_str(), FtpTestServer::kUser,
                           FtpTestServer::kPassword, "/", 1);
    Camera& cam = Add("Changed", "still720", false, [](CAMERAINFO& i) { i.nImagesPerSec = 1; });
    cam.Start();
    ASSERT_TRUE(WaitUntil([&] { return refusing.refusedLogins() >= 1; }, 60000));

    theSetting.SaveFtpInfo("127.0.0.1", std::to_string(mended.port()).c_str(), FtpTestServer::kUser,
                           FtpTestServer::kPassword, "/", 1);
    const std::vector<std::string> before = SnapshotNames(m_images);
    ASSERT_TRUE(WaitUntil([&] { return SnapshotNames(m_images).size() >= before.size() + 4; }, 60000));
    std::vector<std::string> after;
    std::ranges::set_difference(SnapshotNames(m_images), before, std::back_inserter(after));
    // Uploads in flight get the time of a hang bound; lost ones never arrive.
    WaitUntil([&] { return Missing(after, {mended.root()}) <= 1; }, 30000);
    EXPECT_LE(Missing(after, {mended.root()}), 1u) << "of " << after.size() << " snapshots saved after the change";
    EXPECT_EQ(CountJpegs(refusing.root()), 0u);
}

// A camera on a port where the connect is never answered waits in its open while
// a camera on the test server streams.
TEST_F(WorkerTest, AnUnreachableCameraDoesNotHoldUpTheOthers)
{
    SilentPort silent;
    ASSERT_TRUE(silent.ok()) << silent.error();
    Camera& lost = Add("Lost", "moving720", false, [&](CAMERAINFO& i) {
        StoreFieldText(i.szHost, silent.host().c_str());
        i.nPort = silent.port();
    });
    lost.Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Camera& near = Add("Near", "moving720");
    near.Start();
    EXPECT_TRUE(WaitUntil([&] { return near.Streaming(); }, 15000));
    EXPECT_FALSE(lost.Streaming());
    EXPECT_NE(lost.state->m_nStatus, CAMERASTATUS_OPEN_FAILED) << "the open is still waiting";
}

constexpr char kLogChild[] = "NORVANTA_WORKER_LOG_CHILD";
constexpr char kLogUser[] = "logviewer";
constexpr char kLogPassword[] = "Pw-7f3kq";

// What the child does: a camera that reaches nothing, an uploader whose connects fail
// before and after a good one, uploads refused, broken and cut short, and an uploader
// whose server is frozen, so that uploads are dropped.
TEST(WorkerLogChild, MeetsClosedPortsAndAFrozenServer)
{
    if (!std::getenv(kLogChild)) GTEST_SKIP() << "runs as a child of WorkerLog's tests";
    TempDir app;
    UseProgramDir(app);

    ClosedPort rtsp, ftpPort;
    ASSERT_NE(rtsp.port(), 0);
    ASSERT_NE(ftpPort.port(), 0);
    {
        CAMERAMODEL model{};
        StoreFieldText(model.szModel, "Closed");
        // With the login in the address, as many cameras want it: the log must not show it.
        StoreFieldText(model.szUrl, "rtsp://{%name}:{%password}@{%ip}:{%port}/live");
        theSetting.AddModel(model);
        CAMERAINFO info = TestRecord("Closed", app.file("images"));
        info.nPort = rtsp.port();
        StoreFieldText(info.szModel, "Closed");
        StoreFieldText(info.szLoginId, kLogUser);
        StoreFieldText(info.szPassword, kLogPassword);
        Camera cam(info, false);
        cam.Start();
        ASSERT_TRUE(WaitUntil([&] { return cam.state->m_nStatus == CAMERASTATUS_OPEN_FAILED; }));
    }
    EXPECT_TRUE(CCaptureWorker::WaitForAll(10000));

    FtpTestServer server;
    ASSERT_TRUE(server.ok()) << server.error();
    FTPINFO ftp = LocalFtp(ftpPort.port());
    {
        // Nothing listens, then a refused login; a good connection, then a refused one.
        CFtpUploader closed("ClosedFtp");
        FTPINFO login = ftp;
        login.strUser = kLogUser;
        login.strPassword = kLogPassword;
        FTPINFO good = LocalFtp(server.port());
        FTPINFO refused = good;
        refused.strPassword = kLogPassword;
        // One thread takes the jobs in turn: once the upload after a connect is taken,
        // the connect is done. Within the retry interval the upload makes no new try.
        auto connect = [&](const FTPINFO& to) {
            closed.Connect(to);
            closed.UploadFile("/nonexistent.jpg", "n.jpg", to, {});
            return WaitUntil([&] { return closed.GetWaitingJobs() == 0; });
        };
        ASSERT_TRUE(connect(login));
        login.strPort = good.strPort;
        ASSERT_TRUE(connect(login));
        ASSERT_TRUE(connect(good));
        ASSERT_TRUE(connect(refused));
    }

    {
        // A login refused seconds late, as vsftpd through PAM: what waits meanwhile and
        // is pushed out is no slow server's drop, only a file not sent.
        FtpTestServer slow({.failDelaySeconds = 2, .password = "not the one set"});
        ASSERT_TRUE(slow.ok()) << slow.error();
        CFtpUploader late("SlowLogin");
        const FTPINFO to = LocalFtp(slow.port());
        late.Connect(to);
        ASSERT_TRUE(WaitUntil([&] { return late.GetWaitingJobs() == 0; })); // the connect is under way
        for (size_t i = 0; i < CFtpUploader::kQueueLimit + 2; ++i) late.UploadFile("/nonexistent.jpg", "n.jpg", to, {});
        ASSERT_TRUE(WaitUntil([&] { return late.GetWaitingJobs() == 0; }));
        EXPECT_EQ(late.GetDroppedUploads(), 0);
    }

    {
        // A server that goes away after good uploads: said once, like a failed connect.
        FtpTestServer gone;
        ASSERT_TRUE(gone.ok()) << gone.error();
        const std::string snap = app.file("snap.jpg");
        std::ofstream(snap) << "picture";
        CFtpUploader lost("GoneFtp");
        const FTPINFO to = LocalFtp(gone.port());
        lost.Connect(to);
        lost.UploadFile(snap.c_str(), "s1.jpg", to, Saved(snap));
        ASSERT_TRUE(WaitUntil([&] { return lost.GetUploaded() == 1; }));
        gone.stop();
        for (const char* name : {"s2.jpg", "s3.jpg"}) lost.UploadFile(snap.c_str(), name, to, Saved(snap));
        ASSERT_TRUE(WaitUntil([&] { return lost.GetWaitingJobs() == 0; }));
    }

    {
        // Files the server refuses (a folder in the way): the first is said unasked,
        // and the first again after a good upload.
        FtpTestServer refusing;
        ASSERT_TRUE(refusing.ok()) << refusing.error();
        fs::create_directory(refusing.root() / "taken.jpg");
        const std::string snap = app.file("snap.jpg");
        std::ofstream(snap) << "picture";
        CFtpUploader up("Refusing");
        const FTPINFO to = LocalFtp(refusing.port());
        up.Connect(to);
        for (const char* name : {"taken.jpg", "taken.jpg", "good1.jpg"}) up.UploadFile(snap.c_str(), name, to, Saved(snap));
        ASSERT_TRUE(WaitUntil([&] { return up.GetUploaded() == 1; }));
        for (const char* name : {"taken.jpg", "good2.jpg"}) up.UploadFile(snap.c_str(), name, to, Saved(snap));
        ASSERT_TRUE(WaitUntil([&] { return up.GetUploaded() == 2; }));
    }

    {
        // Uploads under way when the server goes for good, and when the camera stops.
        const std::string big = app.file("big.jpg");
        {
            std::ofstream out(big, std::ios::binary);
            const std::string block(1 << 20, 'x');
            for (int i = 0; i < 64; ++i) out << block;
        }
        auto streaming = [&](FtpTestServer& to, CFtpUploader& up) {
            up.Connect(LocalFtp(to.port()));
            up.UploadFile(big.c_str(), "big.jpg", LocalFtp(to.port()), Saved(big));
            return WaitUntil([&] {
                std::error_code ec;
                return fs::file_size(to.root() / "big.jpg", ec) > 0 && !ec;
            });
        };
        FtpTestServer ending, stalling;
        ASSERT_TRUE(ending.ok() && stalling.ok());
        const FTPINFO gone = LocalFtp(ending.port());
        CFtpUploader broken("Broken");
        ASSERT_TRUE(streaming(ending, broken));
        ending.freeze();
        ending.stop();
        // Once the next file is taken, the broken upload is done with.
        broken.UploadFile(big.c_str(), "next.jpg", gone, Saved(big));
        ASSERT_TRUE(WaitUntil([&] { return broken.GetWaitingJobs() == 0; }));
        CFtpUploader stopped("Stopped");
        ASSERT_TRUE(streaming(stalling, stopped));
        stalling.freeze();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }

    {
        // A camera whose image folder is gone loses every snapshot: said once.
        RtspTestServer live;
        ASSERT_TRUE(live.ok()) << live.error();
        CAMERAMODEL model{};
        StoreFieldText(model.szModel, "NoFolder");
        StoreFieldText(model.szUrl, "rtsp://{%ip}:{%port}/still720");
        theSetting.AddModel(model);
        CAMERAINFO info = TestRecord("NoFolder", app.file("gone"));
        info.nSaveMode = 1;
        info.nPort = live.port();
        StoreFieldText(info.szModel, "NoFolder");
        Camera cam(info, false);
        cam.Start();
        ASSERT_TRUE(WaitUntil([&] { return cam.Streaming(); }));
        const int passes = *cam.repaints;
        ASSERT_TRUE(WaitUntil([&] { return *cam.repaints >= passes + 3; }));
    }
    EXPECT_TRUE(CCaptureWorker::WaitForAll(10000));

    server.freeze();
    ftp.strPort = std::to_string(server.port()).c_str();
    {
        CFtpUploader frozen("Frozen");
        frozen.Connect(ftp);
        for (size_t i = 0; i < CFtpUploader::kQueueLimit + 2; ++i) frozen.UploadFile("/nonexistent.jpg", "n.jpg", ftp, {});
    }
    server.thaw();
}

TEST(WorkerLog, SaysWhyACameraOrAnUploadFailsWhenAsked)
{
    SelfRunResult run = RunSelf("WorkerLogChild.*", std::string("NORVANTA_LOG=1 ") + kLogChild + "=1");
    EXPECT_EQ(run.status, 0) << run.err;
    auto lines = LogLines(run);
    EXPECT_TRUE(AnyMatches(lines, R"(stream: Camera Closed: cannot open rtsp://127\.0\.0\.1:\d+: Connection refused)"))
        << run.err;
    EXPECT_TRUE(
        AnyMatches(lines, R"(ftp: Camera ClosedFtp: cannot connect to the FTP server 127\.0\.0\.1 port \d+: .+)"))
        << run.err;
    EXPECT_TRUE(AnyMatches(lines, R"(ftp: Camera ClosedFtp: cannot connect to the FTP server 127\.0\.0\.1 port \d+: )"
                                  R"(the FTP server refused the login \(.*\))"))
        << run.err;
    EXPECT_TRUE(AnyMatches(lines, R"(ftp: Camera ClosedFtp: connected to the FTP server 127\.0\.0\.1 port \d+ again)"))
        << run.err;
    EXPECT_TRUE(AnyMatches(lines, R"(ftp: Camera ClosedFtp: n\.jpg not uploaded: no connection to the FTP server)"))
        << run.err;
    EXPECT_TRUE(AnyMatches(lines, R"(ftp: Camera Frozen: \d+ snapshot upload\(s\) dropped: .*)")) << run.err;
    // Each failed upload says libcurl's reason and the server's last reply.
    EXPECT_TRUE(AnyMatches(lines, R"(ftp: Camera Refusing: the upload of taken\.jpg failed: .+ \(the FTP )"
                                  R"(server's last reply: 550 .+\))"))
        << run.err;
    EXPECT_TRUE(AnyMatches(lines, R"(ftp: Camera Broken: the connection broke under the upload of big\.jpg: .+ )"
                                  R"(\(the FTP server's last reply: 1\d\d .+\); trying once more on a new one)"))
        << run.err;
    EXPECT_EQ(run.err.find("inet_ntop"), std::string::npos) << run.err;
    for (const char* secret : {kLogUser, kLogPassword})
        EXPECT_EQ(run.err.find(secret), std::string::npos) << secret << " in the log:\n" << run.err;
}

// Unasked, only the losses are said: dropped uploads, uploads cut short by a stop, and
// the first failed connect or upload after a good one (or before any).
TEST(WorkerLog, SaysOnlyTheLossesUnasked)
{
    SelfRunResult run = RunSelf("WorkerLogChild.*", std::string("-u NORVANTA_LOG ") + kLogChild + "=1");
    EXPECT_EQ(run.status, 0) << run.err;
    auto lines = LogLines(run);
    ASSERT_FALSE(lines.empty()) << run.err;
    const std::string unreached = R"(ftp: Camera ClosedFtp: cannot connect to the FTP server 127\.0\.0\.1 port \d+: )";
    const std::string said = R"(; snapshots stay in the image folder and are not uploaded until it can be )"
                             R"(reached \(tried again every 10 s\)\.)";
    std::vector<std::string> connects, slow, gone, unsaved, refused, broken, stopped;
    for (const std::string& l : lines) {
        if (l.rfind("ftp: Camera ClosedFtp:", 0) == 0) connects.push_back(l);
        else if (l.rfind("ftp: Camera Refusing:", 0) == 0) refused.push_back(l);
        else if (l.rfind("ftp: Camera Broken:", 0) == 0) broken.push_back(l);
        else if (l.rfind("ftp: Camera Stopped:", 0) == 0) stopped.push_back(l);
        else if (l.rfind("snapshot: Camera NoFolder:", 0) == 0) unsaved.push_back(l);
        else if (l.rfind("ftp: Camera SlowLogin:", 0) == 0) slow.push_back(l);
        else if (l.rfind("ftp: Camera GoneFtp:", 0) == 0) gone.push_back(l);
        else
            EXPECT_TRUE(std::regex_match(l, std::regex(R"(ftp: Camera Frozen: \d+ snapshot upload\(s\) dropped: .*)")))
                << l;
    }
    ASSERT_EQ(connects.size(), 2u) << run.err;
    EXPECT_TRUE(std::regex_match(connects[0], std::regex(unreached + ".+" + said))) << connects[0];
    EXPECT_TRUE(std::regex_match(connects[1], std::regex(unreached + R"(the FTP server refused the login \(.*\))" + said)))
        << connects[1];
    ASSERT_EQ(slow.size(), 1u) << run.err;
    EXPECT_NE(slow[0].find("refused the login"), std::string::npos) << slow[0];
    ASSERT_EQ(unsaved.size(), 1u) << run.err;
    EXPECT_TRUE(std::regex_match(unsaved[0], std::regex(R"(snapshot: Camera NoFolder: snapshots cannot be saved in )"
                                                         R"(.*/gone: No such file or directory; none is kept until )"
                                                         R"(this is mended\.)")))
        << unsaved[0];
    ASSERT_EQ(refused.size(), 2u) << run.err;
    for (const std::string& l : refused)
        EXPECT_TRUE(std::regex_match(l, std::regex(R"(ftp: Camera Refusing: the upload of taken\.jpg to the FTP )"
                                                   R"(server 127\.0\.0\.1 port \d+ failed: .+ \(the FTP server's )"
                                                   R"(last reply: 550 .+\); the snapshots that fail to go up stay in )"
                                                   R"(the image folder \(said again after an upload that succeeds\)\.)")))
            << l;
    // The server gone under the upload: tried once more, then said as a failed connect.
    ASSERT_EQ(broken.size(), 1u) << run.err;
    EXPECT_TRUE(std::regex_match(broken[0], std::regex(R"(ftp: Camera Broken: cannot connect to the FTP server .+)")))
        << broken[0];
    ASSERT_EQ(stopped.size(), 1u) << run.err;
    EXPECT_EQ(stopped[0], "ftp: Camera Stopped: the upload of big.jpg was cut short by a stop; the copy on the FTP "
                          "server may be incomplete.");
    EXPECT_EQ(run.err.find("inet_ntop"), std::string::npos) << run.err;
    ASSERT_EQ(gone.size(), 1u) << run.err;
    EXPECT_TRUE(std::regex_match(
        gone[0], std::regex(R"(ftp: Camera GoneFtp: cannot connect to the FTP server 127\.0\.0\.1 port \d+: .+)" + said)))
        << gone[0];
}

} // namespace
