// The stream reader against real RTSP servers: frame rates, a slow handshake, failed
// opens, frozen servers, stop requests and opens side by side.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "monitor/StreamReader.h"
#include "tests/common/Servers.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Long enough that only a stop, never the deadline, ends the wait inside a test.
constexpr int kLongMs = 120000;
// What a stop may take at most before the test calls it a hang; about 0.2 s is usual.
constexpr auto kHangBound = 5s;

// Converts the last grabbed frame; the picture must be the stream's.
void ExpectPicture(CStreamReader& reader)
{
    cv::Mat bgr;
    ASSERT_TRUE(reader.Retrieve(bgr));
    EXPECT_EQ(bgr.type(), CV_8UC3);
    EXPECT_EQ(bgr.size(), cv::Size(1280, 720));
    // The ball pattern is black with a white ball: not one flat colour.
    double lo, hi;
    cv::minMaxLoc(bgr.reshape(1), &lo, &hi);
    EXPECT_LT(lo, 40);
    EXPECT_GT(hi, 200);
}

// Opens, grabs two frames and converts the last.
void ExpectStreams(CStreamReader& reader, const std::string& url)
{
    ASSERT_TRUE(reader.Open(url)) << url;
    ASSERT_TRUE(reader.Grab()) << url;
    ASSERT_TRUE(reader.Grab()) << url;
    ExpectPicture(reader);
}

TEST(StreamReader, StreamsAndReportsTheRateFromOneToThirtyFps)
{
    for (int fps : {1, 5, 10, 30}) {
        RtspTestServer server({.fps = fps});
        ASSERT_TRUE(server.ok()) << server.error();
        CStreamReader reader(nullptr);
        ExpectStreams(reader, server.url("moving720"));
        EXPECT_DOUBLE_EQ(reader.GetFps(), fps);
    }
}

// Motion JPEG over RTP and H.264 without timing information state no rate: it is
// measured from the timestamps of the frames grabbed, which the open does not wait for.
TEST(StreamReader, MeasuresTheRateOfAStreamThatStatesNone)
{
    for (int fps : {5, 25}) {
        RtspTestServer server({.fps = fps});
        ASSERT_TRUE(server.ok()) << server.error();
        for (const char* path : {"mjpeg720", "notiming720"}) {
            CStreamReader reader(nullptr);
            ASSERT_TRUE(reader.Open(server.url(path))) << path;
            EXPECT_EQ(reader.GetFps(), 0) << path << " states a rate after all";
            EXPECT_TRUE(std::isnan(reader.GetFrameTime())) << path;
            ASSERT_TRUE(reader.Grab()) << path;
            const double first = reader.GetFrameTime();
            for (int i = 0; i < fps; ++i) ASSERT_TRUE(reader.Grab()) << path;
            EXPECT_DOUBLE_EQ(reader.GetFps(), fps) << path;
            EXPECT_NEAR(reader.GetFrameTime() - first, 1.0, 0.01) << path << ": one second of frames";
            ExpectPicture(reader);
        }
    }
}

TEST(StreamReader, OpensAStreamSlowToAnswerItsDescribe)
{
    RtspTestServer server({.fps = 5, .describeDelaySeconds = 3});
    ASSERT_TRUE(server.ok()) << server.error();
    CStreamReader reader(nullptr);
    ExpectStreams(reader, server.url("moving720"));
}

TEST(StreamReader, RefusedUnknownAndForbiddenStreamsDoNotOpen)
{
    RtspTestServer server;
    ASSERT_TRUE(server.ok()) << server.error();
    const std::string cases[] = {
        "rtsp://127.0.0.1:" + std::to_string(testservers::UnusedLocalPort()) + "/moving720",
        server.url("nosuchpath"),
        server.url("secure720"),
        server.url("secure720", RtspTestServer::kUser, "wrong"),
        "not a stream address",
    };
    CStreamReader reader(nullptr);
    for (const std::string& url : cases) {
        EXPECT_FALSE(reader.Open(url)) << url;
        EXPECT_FALSE(reader.IsOpened()) << url;
        EXPECT_FALSE(reader.Grab()) << url;
        cv::Mat bgr;
        EXPECT_FALSE(reader.Retrieve(bgr)) << url;
    }
    // The same reader opens the next address that works.
    EXPECT_TRUE(reader.Open(server.url("secure720", RtspTestServer::kUser, RtspTestServer::kPassword)));
    EXPECT_TRUE(reader.Grab());
}

// A camera that goes silent with its session open is noticed at the first read
// deadline: the read that meets it hands back no frame, although FFmpeg still holds
// the last one that came. An open meets its own deadline.
TEST(StreamReader, FrozenServerMeetsTheOpenAndReadDeadlines)
{
    RtspTestServer server;
    ASSERT_TRUE(server.ok()) << server.error();
    CStreamReader streaming(nullptr, 1000, 1000);
    ASSERT_TRUE(streaming.Open(server.url("moving720")));
    ASSERT_TRUE(streaming.Grab());

    server.freeze();
    const auto frozen = Clock::now();
    for (;;) {
        ASSERT_LT(Clock::now() - frozen, 30s) << "Grab never failed";
        const auto start = Clock::now();
        const bool got = streaming.Grab();
        // Only a grab that met the deadline takes that long: one slowed by a busy
        // machine is cut by the reader's own deadline, which is armed after start.
        if (Clock::now() - start >= 1000ms) {
            EXPECT_FALSE(got) << "a frame came back after the deadline";
            break;
        }
        // Frames still in the socket come first.
        ASSERT_TRUE(got);
    }

    CStreamReader opening(nullptr, 1000, 1000);
    EXPECT_FALSE(opening.Open(server.url("moving720")));
    server.thaw();
}

TEST(StreamReader, StopEndsAnOpenAndAGrabInProgress)
{
    RtspTestServer server;
    ASSERT_TRUE(server.ok()) << server.error();
    std::atomic<bool> stop{false};
    auto stopped = [&] { return stop.load(); };

    CStreamReader grabbing(stopped, kLongMs, kLongMs);
    ASSERT_TRUE(grabbing.Open(server.url("moving720")));
    server.freeze();
    // Drains what the socket still holds, then blocks in a read until the stop.
    auto grab = std::async(std::launch::async, [&] {
        while (grabbing.Grab()) {
        }
    });
    CStreamReader opening(stopped, kLongMs, kLongMs);
    auto open = std::async(std::launch::async, [&] { return opening.Open(server.url("moving720")); });
    EXPECT_EQ(open.wait_for(1s), std::future_status::timeout) << "the open did not wait";

    stop = true;
    EXPECT_EQ(open.wait_for(kHangBound), std::future_status::ready) << "the stop did not reach the open";
    EXPECT_EQ(grab.wait_for(kHangBound), std::future_status::ready) << "the stop did not reach the read";
    server.thaw();
    EXPECT_FALSE(open.get());
}

TEST(StreamReader, AFrozenServerDoesNotHoldUpOpensOfOthers)
{
    RtspTestServer frozen, healthy;
    ASSERT_TRUE(frozen.ok()) << frozen.error();
    ASSERT_TRUE(healthy.ok()) << healthy.error();
    frozen.freeze();
    std::atomic<bool> stop{false};
    CStreamReader stuck([&] { return stop.load(); }, kLongMs, kLongMs);
    auto blocked = std::async(std::launch::async, [&] { return stuck.Open(frozen.url("moving720")); });

    // Several healthy cameras open side by side while the frozen one still waits.
    std::vector<std::future<bool>> others;
    std::vector<std::unique_ptr<CStreamReader>> readers;
    for (const char* path : {"moving720", "still720", "moving1080"}) {
        readers.push_back(std::make_unique<CStreamReader>(nullptr));
        CStreamReader* r = readers.back().get();
        std::string url = healthy.url(path);
        others.push_back(std::async(std::launch::async, [r, url] { return r->Open(url) && r->Grab(); }));
    }
    for (auto& f : others) EXPECT_TRUE(f.get());
    EXPECT_EQ(blocked.wait_for(0s), std::future_status::timeout) << "the frozen open ended early";

    stop = true;
    EXPECT_EQ(blocked.wait_for(kHangBound), std::future_status::ready);
    frozen.thaw();
}

} // namespace
