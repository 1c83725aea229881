// One run of a camera's capture thread, without any window: connection cycles,
// the grab loop with motion detection, snapshots and their FTP upload.
//
// Every Start of a monitor makes a new worker. Its thread holds the worker (and the
// monitor state it writes) until it ends, so nobody waits for a worker that winds
// down: a stop only asks, and reaches an open, a read, a pause or an FTP transfer
// within a fraction of a second. A stopped worker goes on only on its own state and
// writes nothing the monitor shows (see CMonitorState).
//
// Threads: Start and RequestStop run on the user-interface thread (RequestStop on
// any); everything else on the worker's thread. WaitForAll is for the program's
// shut-down: after it, no capture thread reaches the network.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "monitor/FtpUploader.h"
#include "monitor/MonitorState.h"
#include "platform/core/CString.h"
#include "store/Records.h"

class CStreamReader;

class CCaptureWorker : public std::enable_shared_from_this<CCaptureWorker> {
public:
    CCaptureWorker(std::shared_ptr<CMonitorState> state, bool bPreview);
    ~CCaptureWorker();
    CCaptureWorker(const CCaptureWorker&) = delete;
    CCaptureWorker& operator=(const CCaptureWorker&) = delete;

    // Starts the thread; false when none could be made.
    bool Start();
    // Asks the thread to end; never waits. The status is cleared for good.
    void RequestStop();
    bool StopRequested() const { return m_lStop.load() != 0; }

    // Uploads dropped because the FTP server could not keep up (or the stop came).
    int GetDroppedUploads() const { return m_uploader.GetDroppedUploads(); }

    // Capture threads of all monitors still alive, and a wait for them to end (true
    // when they all have within the time).
    static int LiveThreads();
    static bool WaitForAll(int ms);

private:
    struct GrabState;

    void CaptureLoop();
    void Ended();
    void SetStatus(int nStatus);
    // A failed cycle or read: the window shows the status, not the last picture.
    void Fail(int nStatus);
    // Sleeps, waking early when a stop is asked for; false when it was.
    bool Pause(int ms);
    // Pause that also ends early when the monitor's record is no longer record.
    bool PauseUntilChanged(int ms, const CAMERAINFO& record);
    bool OpenStream(CStreamReader& reader, const CString& url);
    // Returns false when the loop ended on a stop, true on a failed read.
    bool GrabLoop(CStreamReader& reader, const CAMERAINFO& info);
    // Shows the annotated frame; false when the worker was stopped or it failed.
    bool HandOver(GrabState& g);
    void SaveSnapshot(GrabState& g, const CAMERAINFO& info);

    std::shared_ptr<CMonitorState> m_state;
    const bool m_bPreview;
    bool m_bSaveFailureSaid = false; // the capture thread's own
    std::atomic<LONG> m_lStop{0};
    std::mutex m_pauseLock;
    std::condition_variable m_pauseWake;
    CFtpUploader m_uploader;
};
