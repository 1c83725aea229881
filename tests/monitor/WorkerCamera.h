// A camera's capture worker without any window, for the worker tests: the program
// folder, the state a window would hold, the worker and the passes it showed; and the
// ports it meets.
#pragma once

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "monitor/CaptureWorker.h"
#include "platform/core/AppContext.h"
#include "store/InterfaceSetting.h"
#include "tests/common/DrawnPicture.h"
#include "tests/common/TempDir.h"

// Makes app the program folder, with an empty model table, FTP transfer off and host
// names resolved by the system.
inline void UseProgramDir(const TempDir& app)
{
    platform::SetAppDir(app.dir().c_str());
    platform::SetHostResolver(nullptr);
    FILE* f = fopen((app.dir() + "Camera2.dat").c_str(), "wb");
    if (f) fclose(f);
    theSetting.LoadModelList();
    theSetting.SaveFtpInfo("", "", "", "", "", 0);
}

// Waits for pred without an event loop (a worker needs none); false after the limit.
inline bool WaitUntil(const std::function<bool()>& pred, int limitMs = 30000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Pure blue, as the outlines are drawn, in the picture as a window shows it. Drawn no
// smaller than the largest test frame (1920 x 1080), every pixel of it shows.
inline bool HasOutline(CxImage& img)
{
    bool drawn = false;
    const QImage shown = DrawnPicture(img, 1920, 1080, &drawn);
    if (!drawn) return false;
    for (int y = 0; y < shown.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        for (int x = 0; x < shown.width(); ++x)
            if (row[x] == qRgb(0, 0, 255)) return true;
    }
    return false;
}

// What the capture thread showed, taken on that thread at each repaint, so that no
// pass is missed however slowly the test itself runs.
struct PassLog {
    using Clock = std::chrono::steady_clock;
    std::mutex lock;
    std::vector<Clock::time_point> times; // of every repaint
    std::vector<int> statuses;            // shown at every repaint
    bool lookForOutlines = false;         // set before the start
    std::vector<bool> outlines;           // of every pass shown, when looked for

    std::vector<Clock::time_point> Times()
    {
        std::lock_guard<std::mutex> l(lock);
        return times;
    }
    std::vector<int> Statuses()
    {
        std::lock_guard<std::mutex> l(lock);
        return statuses;
    }
    std::vector<bool> Outlines()
    {
        std::lock_guard<std::mutex> l(lock);
        return outlines;
    }
};

// One camera: the state a window would hold, a worker, and the passes it showed.
struct Camera {
    std::shared_ptr<CMonitorState> state = std::make_shared<CMonitorState>();
    std::shared_ptr<CCaptureWorker> worker;
    std::shared_ptr<std::atomic<int>> repaints = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<PassLog> passes = std::make_shared<PassLog>();

    Camera(const CAMERAINFO& info, bool preview)
    {
        state->SetCameraInfo(info);
        auto count = repaints;
        auto log = passes;
        std::weak_ptr<CMonitorState> shown = state;
        state->SetRepaint([count, log, shown] {
            const auto now = PassLog::Clock::now();
            std::lock_guard<std::mutex> l(log->lock);
            // Only a pass's repaint shows a picture; a failure's shows a status.
            if (log->lookForOutlines)
                if (auto s = shown.lock(); s && s->m_bStreaming.load()) {
                    CSingleLock picture(&s->m_mutex, TRUE);
                    log->outlines.push_back(HasOutline(s->m_imgDisplay));
                }
            log->times.push_back(now);
            if (auto s = shown.lock()) log->statuses.push_back(s->m_nStatus.load());
            ++*count;
        });
        worker = std::make_shared<CCaptureWorker>(state, preview);
    }
    ~Camera() { worker->RequestStop(); }
    void Start() { ASSERT_TRUE(worker->Start()); }
    bool Streaming() const { return state->m_bStreaming.load() != 0; }
    // Looks at the shown picture after each of the next passes; true when any had outlines.
    bool OutlinesIn(int passes)
    {
        bool seen = false;
        for (int i = 0; i < passes; ++i) {
            int before = repaints->load();
            if (!WaitUntil([&] { return repaints->load() > before; })) return seen;
            CSingleLock lock(&state->m_mutex, TRUE);
            seen = seen || HasOutline(state->m_imgDisplay);
        }
        return seen;
    }
};

// A port on 127.0.0.1 that is bound but not listening: a connect is refused at once.
class ClosedPort {
public:
    ClosedPort()
    {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (m_fd >= 0 && bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            m_port = ntohs(a.sin_port);
    }
    ~ClosedPort()
    {
        if (m_fd >= 0) close(m_fd);
    }
    int port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};
