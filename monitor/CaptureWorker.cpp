#include "monitor/CaptureWorker.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include <thread>

#include <opencv2/core.hpp>
#include <opencv2/core/ocl.hpp>

#include "monitor/FramePipeline.h"
#include "monitor/Snapshot.h"
#include "monitor/StreamReader.h"
#include "monitor/UrlTemplate.h"
#include "platform/core/DateTime.h"
#include "platform/core/DiagLog.h"
#include "store/InterfaceSetting.h"

namespace {

// Capture threads of the whole program. Never destroyed: a thread may end while the
// program's statics are being torn down.
struct ThreadCount {
    std::mutex lock;
    std::condition_variable ended;
    int live = 0;
};

ThreadCount& Threads()
{
    static auto* count = new ThreadCount;
    return *count;
}

// A pass reads one second of the stream at most (less a millisecond for the rounding
// of timestamps).
constexpr double kPassStreamSeconds = 0.999;

// The pause after a cycle that opened nothing. After a refused login it doubles with
// each refusal up to a minute: many cameras lock the account after a few refusals.
constexpr int kRetryPauseMs = 1000;
constexpr int kRefusedPauseMaxMs = 60000;

bool SameRecord(const CAMERAINFO& a, const CAMERAINFO& b)
{
    return memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

// What the grab loop of one connection cycle keeps between passes.
struct CCaptureWorker::GrabState {
    cv::Mat frame;
    CFramePipeline pipeline;
    CxImage work{CXIMAGE_FORMAT_JPG}; // the snapshot image, reused
    DWORD period = 1000;
    DWORD clock = 0;
};

CCaptureWorker::CCaptureWorker(std::shared_ptr<CMonitorState> state, bool bPreview)
    : m_state(std::move(state)), m_bPreview(bPreview),
      m_uploader(FieldText(m_state->GetCameraInfo().szCameraName))
{
    // Every camera has its own capture thread; OpenCV's worker threads on top would
    // only add hand-offs and spinning for a pass that runs about once a second. The
    // pipeline works on plain Mats, so OpenCL would only cost its start-up.
    static std::once_flag once;
    std::call_once(once, [] {
        cv::setNumThreads(1);
        cv::ocl::setUseOpenCL(false);
    });
}

CCaptureWorker::~CCaptureWorker() = default;

bool CCaptureWorker::Start()
{
    {
        std::lock_guard<std::mutex> l(Threads().lock);
        ++Threads().live;
    }
    ++m_state->m_nServing;
    ++m_state->m_nAlive;
    try {
        std::thread([self = shared_from_this()]() mutable {
            self->CaptureLoop();
            self->Ended();
            self.reset(); // the last holder may be this thread: gone before it counts as ended
            std::lock_guard<std::mutex> l(Threads().lock);
            --Threads().live;
            Threads().ended.notify_all();
        }).detach();
        return true;
    } catch (const std::system_error&) {
        Ended();
        std::lock_guard<std::mutex> l(Threads().lock);
        --Threads().live;
        Threads().ended.notify_all();
        return false;
    }
}

void CCaptureWorker::RequestStop()
{
    {
        std::lock_guard<std::mutex> l(m_pauseLock);
        if (m_lStop.exchange(1) == 0) --m_state->m_nServing;
    }
    m_pauseWake.notify_all();
    m_uploader.Abort();
    std::lock_guard<std::mutex> l(m_state->m_stateLock);
    m_state->m_nStatus = CAMERASTATUS_NONE;
}

void CCaptureWorker::Ended()
{
    {
        std::lock_guard<std::mutex> l(m_pauseLock);
        if (m_lStop.exchange(1) == 0) --m_state->m_nServing;
    }
    m_uploader.Abort();
    m_uploader.Join();
    --m_state->m_nAlive;
}

int CCaptureWorker::LiveThreads()
{
    std::lock_guard<std::mutex> l(Threads().lock);
    return Threads().live;
}

bool CCaptureWorker::WaitForAll(int ms)
{
    std::unique_lock<std::mutex> l(Threads().lock);
    return Threads().ended.wait_for(l, std::chrono::milliseconds(ms), [] { return Threads().live == 0; });
}

void CCaptureWorker::SetStatus(int nStatus)
{
    {
        std::lock_guard<std::mutex> l(m_state->m_stateLock);
        if (StopRequested()) return; // Stop has cleared the status for good
        m_state->m_nStatus = nStatus;
    }
    m_state->Repaint();
}

void CCaptureWorker::Fail(int nStatus)
{
    {
        // Also a picture left from an earlier run: a restart that cannot reach the
        // camera must not keep showing it as if it were live.
        std::lock_guard<std::mutex> l(m_state->m_stateLock);
        if (StopRequested()) return;
        m_state->m_bStreaming = 0;
        m_state->m_nStatus = nStatus;
    }
    m_state->Repaint();
}

bool CCaptureWorker::Pause(int ms)
{
    std::unique_lock<std::mutex> l(m_pauseLock);
    return !m_pauseWake.wait_for(l, std::chrono::milliseconds(ms), [this] { return StopRequested(); });
}

bool CCaptureWorker::PauseUntilChanged(int ms, const CAMERAINFO& record)
{
    // A new record comes without a wake-up: it is looked for a few times a second.
    constexpr auto kLook = std::chrono::milliseconds(100);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::unique_lock<std::mutex> l(m_pauseLock);
    for (auto now = std::chrono::steady_clock::now(); now < end; now = std::chrono::steady_clock::now()) {
        if (m_pauseWake.wait_for(l, std::min<std::chrono::steady_clock::duration>(end - now, kLook),
                                 [this] { return StopRequested(); }))
            return false;
        if (!SameRecord(m_state->GetCameraInfo(), record)) break;
    }
    return !StopRequested();
}

void CCaptureWorker::CaptureLoop()
{
    // What a crash cut short when this camera last saved goes before it saves again,
    // once its stream is open: the folder is not read on the way to the camera.
    bool leftoversRemoved = m_bPreview;
    int refusedPauseMs = kRetryPauseMs; // the next pause after a refused login
    CAMERAINFO refusedRecord{};         // the record whose login was refused last
    while (!StopRequested()) {
        CAMERAINFO info = m_state->GetCameraInfo();
        // A changed record may hold the mended password.
        if (!SameRecord(info, refusedRecord)) refusedPauseMs = kRetryPauseMs;
        CStringArray urls;
        theSetting.GetModelUrls(FieldText(info.szModel), urls);
        theSetting.LoadFtpInfo();
        if (urls.IsEmpty()) {
            DiagLog("stream", "Camera %s: the model \"%s\" has no stream address",
                    FieldText(info.szCameraName).GetString(), FieldText(info.szModel).GetString());
            Fail(CAMERASTATUS_NO_URL);
            break;
        }
        if (StopRequested()) break; // before the network is reached again
        if (theSetting.IsFtpEnabled()) m_uploader.Connect(theSetting.GetFtpInfo());

        CStreamReader reader([this] { return StopRequested(); });
        if (IsDiagLogOn()) {
            reader.SetLogName("Camera " + FieldText(info.szCameraName).str());
            std::vector<std::string> secrets = UrlLoginForms(FieldText(info.szLoginId));
            for (std::string& form : UrlLoginForms(FieldText(info.szPassword))) secrets.push_back(std::move(form));
            reader.SetLogSecrets(std::move(secrets));
        }
        bool opened = false, loginTooLong = false, loginRefused = false;
        for (const CString& tmpl : urls) {
            if (StopRequested()) break;
            int oldPort = info.nPort;
            BOOL bCredentials = FALSE; // whether this template sends the login
            CString url = ExpandUrlTemplate(tmpl, info, bCredentials);
            // A host name lookup cannot be interrupted: a stop that came during it
            // must neither change the record nor reach the camera.
            if (StopRequested()) break;
            if (info.nPort != oldPort) m_state->SetDefaultPort(info.nPort);
            if (OpenStream(reader, url)) {
                opened = true;
                break;
            }
            loginTooLong = loginTooLong || reader.LoginTooLong();
            // A camera that refuses an address without the login was not given a wrong one.
            loginRefused = loginRefused || (bCredentials && reader.LoginRefused());
        }
        if (StopRequested()) break;
        if (!opened) {
            // A login the reader cannot take is no wrong password: the owner must shorten
            // it. Only a camera that refused the login says the login is wrong: an owner
            // whose camera is down or whose path is wrong must not go and reset it.
            Fail(loginTooLong   ? CAMERASTATUS_LOGIN_TOO_LONG
                 : loginRefused ? CAMERASTATUS_AUTH_FAILED
                                : CAMERASTATUS_OPEN_FAILED);
            if (!loginRefused) {
                if (!Pause(kRetryPauseMs)) break;
                continue;
            }
            const int pauseMs = refusedPauseMs;
            refusedPauseMs = std::min(2 * refusedPauseMs, kRefusedPauseMaxMs);
            refusedRecord = info; // as tried: a record that came meanwhile ends the pause
            DiagLog("stream", "Camera %s: the camera refused the login; the next try is in %d s",
                    FieldText(info.szCameraName).GetString(), pauseMs / 1000);
            if (!PauseUntilChanged(pauseMs, refusedRecord)) break;
            continue;
        }
        refusedPauseMs = kRetryPauseMs;
        if (!leftoversRemoved) {
            RemoveSnapshotLeftovers(info);
            leftoversRemoved = true;
        }
        // A lost stream is not reopened at once: a camera that drops every client
        // right after the open would otherwise be hammered without a break.
        if (!GrabLoop(reader, info) || !Pause(1000)) break;
    }
}

bool CCaptureWorker::OpenStream(CStreamReader& reader, const CString& url)
{
    return reader.Open(url.str());
}

bool CCaptureWorker::GrabLoop(CStreamReader& reader, const CAMERAINFO& opened)
{
    GrabState g;
    // A camera slower than its record would make a pass last several seconds: the
    // batch is capped at the stream's rate, as the stream states it or, when it states
    // none, as the first batch shows it (which reads one second of the stream).
    int n = FramesPerPass(opened.nFps, reader.GetFps());
    bool sized = false;
    double batchStart = NAN; // the stream time the batch reads on from
    g.period = SnapshotPeriod(opened.nImagesPerSec);
    g.clock = GetTickCount();

    for (;;) {
        if (StopRequested()) return false;

        // Only the batch's last frame is used: decode them all, convert the last to BGR.
        // A batch reads no more than a second of the stream, whatever the rate.
        bool got = true;
        for (int i = 0; i < n && got; ++i) {
            got = reader.Grab();
            if (StopRequested()) return false;
            const double t = reader.GetFrameTime();
            if (!got || std::isnan(t)) continue;
            if (std::isnan(batchStart))
                batchStart = t;
            else if (t - batchStart >= kPassStreamSeconds)
                break;
        }
        if (!got || !reader.Retrieve(g.frame) || g.frame.empty()) {
            Fail(CAMERASTATUS_GRAB_FAILED);
            return true;
        }
        batchStart = reader.GetFrameTime();
        if (!sized) {
            n = FramesPerPass(opened.nFps, reader.GetFps());
            // The preview renews its reference every n passes. A monitor keeps the
            // record's count, so that a slow camera renews it as seldom in time as one
            // whose record matches it, and one at 1 fps still sees motion.
            g.pipeline.Reset(m_bPreview ? n : FramesPerPass(opened.nFps, 0), ProcessingSize(opened.nResolution));
            sized = true;
        }
        {
            std::lock_guard<std::mutex> l(m_state->m_stateLock);
            if (StopRequested()) return false;
            m_state->m_bStreaming = 1;
        }

        CAMERAINFO info = m_state->GetCameraInfo();
        int s = m_bPreview ? m_state->m_nPreviewSensitivity.load() : info.nSensitivity;
        if (!g.pipeline.Process(g.frame, s)) continue; // reference only

        // The snapshot keeps the frame without outlines: it is copied into the snapshot
        // image before they are drawn, which spares a copy of the whole frame.
        DWORD now = GetTickCount();
        bool due = !m_bPreview && IsSnapshotDue(now, g.clock, g.period);
        bool taken = false;
        if (due && (info.nSaveMode != 0 || g.pipeline.HasMotion())) {
            const cv::Mat& clean = g.pipeline.Frame();
            try {
                taken = g.work.CreateFromArray(clean.data, DWORD(clean.cols), DWORD(clean.rows), 24,
                                               DWORD(clean.step), true);
                if (!taken)
                    DiagLog("snapshot", "Camera %s: no snapshot image of the %dx%d frame could be made",
                            FieldText(info.szCameraName).GetString(), clean.cols, clean.rows);
            } catch (...) {
                DiagLogException("snapshot", "Camera %s: no snapshot image could be made",
                                 FieldText(info.szCameraName).GetString());
            }
        }
        g.pipeline.DrawOutlines();

        // The snapshot works on the thread's own image and file, so painting need not
        // wait for its encoding, and the upload runs on the uploader's thread.
        if (HandOver(g) && due) {
            if (taken) SaveSnapshot(g, info);
            g.clock = NextSnapshotClock(now, g.clock, g.period);
        }

        if (!Pause(40)) return false;
        m_state->Repaint();
    }
}

bool CCaptureWorker::HandOver(GrabState& g)
{
    const cv::Mat& shown = g.pipeline.Frame();
    CSingleLock lock(&m_state->m_mutex, TRUE);
    if (StopRequested()) return false;
    return m_state->m_imgDisplay.CreateFromArray(shown.data, DWORD(shown.cols), DWORD(shown.rows), 24,
                                                 DWORD(shown.step), true);
}

void CCaptureWorker::SaveSnapshot(GrabState& g, const CAMERAINFO& info)
{
    SYSTEMTIME st;
    GetLocalTime(&st);
    const CString camera = FieldText(info.szCameraName);
    CString name = MakeSnapshotFileName(info.nCameraNo, camera, st);
    CString folder = FieldText(info.szImageFolder);
    // Without a folder the path would point at the file system's root.
    if (name.IsEmpty()) {
        DiagLog("snapshot", "Camera number %lld: snapshot not saved: the camera's name has nothing but spaces",
                (long long)info.nCameraNo + 1);
        return;
    }
    if (folder.IsEmpty()) {
        DiagLog("snapshot", "Camera %s: snapshot not saved: the camera has no image folder", camera.GetString());
        return;
    }
    CString path = JoinPath(folder, name);
    try {
        // The imaging kit says why a save failed.
        // The settings as they are now: a reconnect takes the ones mended meanwhile.
        errno = 0;
        platform::FileIdentity saved;
        if (!g.work.Save(path, CXIMAGE_FORMAT_JPG, &saved)) {
            // A folder that is gone or cannot be written loses every snapshot: said once
            // unasked (until one is saved again), each one in the diagnostic log.
            if (!m_bSaveFailureSaid)
                DiagWarn("snapshot", "Camera %s: snapshots cannot be saved in %s: %s; none is kept until this is mended.",
                         camera.GetString(), folder.GetString(),
                         errno ? DiagErrnoText(errno).c_str() : "the picture could not be made");
            m_bSaveFailureSaid = true;
            return;
        }
        m_bSaveFailureSaid = false;
        if (theSetting.IsFtpEnabled()) m_uploader.UploadFile(path, name, theSetting.GetFtpInfo(), saved);
    } catch (...) {
        // A failed snapshot is dropped; the camera keeps streaming.
        DiagLogException("snapshot", "Camera %s: snapshot %s dropped", camera.GetString(), path.GetString());
    }
}
