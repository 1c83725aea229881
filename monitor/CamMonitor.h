// The live-view window of one camera and its capture thread: connection cycles,
// motion pipeline, snapshots, FTP upload, painting and the retention pass.
//
// Threads: every public member runs on the user-interface thread. The capture thread
// reads the record through a copy taken under a lock, shares the displayed picture
// under m_mutex and asks for repaints with InvalidateFromAnyThread. Start and the
// destructor wait for a thread that outlived Stop's 300 ms wait, so a monitor never
// has two capture threads and never dies before its thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/core/CMutex.h"
#include "platform/core/CString.h"
#include "platform/media/CxImage.h"
#include "platform/media/InternetSession.h"
#include "platform/ui/Wnd.h"
#include "store/Records.h"

class CStreamReader;

enum CAMERASTATUS {
    CAMERASTATUS_NONE = 0,
    CAMERASTATUS_AUTH_FAILED = 1,
    CAMERASTATUS_OPEN_FAILED = 2,
    CAMERASTATUS_NO_URL = 3,
    CAMERASTATUS_GRAB_FAILED = 4,
};

constexpr UINT_PTR IDT_RETENTION = 10001;
constexpr UINT IDC_CAM_MONITOR = 1055;

class CCamMonitor : public CWnd {
public:
    CCamMonitor();
    ~CCamMonitor() override;

    void SetCameraInfo(const CAMERAINFO& info);
    void SetPreview(int bPreview);
    void SetPreviewSensitivity(int nSensitivity);
    int IsStreaming();
    CString GetStatusText();
    void Start();
    void Stop();
    void Restart(int bStart);
    // For an owner stopping many monitors at once: asks the capture thread to end
    // without waiting, and waits until every thread of this monitor has ended.
    void RequestStop();
    void JoinThreads();

    // For owners and tests: the status code, whether Start's thread is held (cleared by
    // Stop), how many capture threads of this monitor are running right now, the preview
    // sensitivity, and a copy of the record as the capture thread sees it.
    int GetStatus() const { return m_nStatus.load(); }
    BOOL HasThread() const { return m_hThread != nullptr; }
    int GetRunningThreads() const { return m_nRunning.load(); }
    int GetPreviewSensitivity() const { return m_nPreviewSensitivity.load(); }
    CAMERAINFO GetCameraInfo() const;

    static unsigned CaptureThreadProc(void* pParam);
    void CaptureLoop();
    void UploadFile(const CString& strPath, const CString& strFileName);
    void DeleteSavedImages();

    // Handlers
    BOOL PreCreateWindow(CREATESTRUCT& cs);
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnPaint() override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void DrawPlaceholder(CDC* pDC);

private:
    struct CaptureThread;
    struct GrabState;

    void SetStatus(int nStatus);
    // A failed cycle or read: the window shows the status, not the last picture.
    void Fail(int nStatus);
    bool StopRequested() const { return m_lStop.load() != 0; }
    // Sleeps, waking early when a stop is asked for; false when it was.
    bool Pause(int ms);
    void ConnectFtp();
    void CloseFtp();
    bool OpenStream(CStreamReader& reader, const CString& url);
    void GrabLoop(CStreamReader& reader, const CAMERAINFO& info);
    // Saves the snapshot image (taken in the pass) and uploads it.
    void SaveSnapshot(GrabState& g, const CAMERAINFO& info);

    std::unique_ptr<CaptureThread> m_hThread;     // set by Start, cleared by Stop
    std::unique_ptr<CaptureThread> m_pLingering;  // stopped but not yet ended
    std::atomic<LONG> m_lStop{0};
    std::atomic<int> m_nPreviewSensitivity{40};
    std::atomic<int> m_nStatus{CAMERASTATUS_NONE};
    CxImage m_imgDisplay;
    std::atomic<int> m_bPreview{0};
    CInternetSession m_session;
    CFtpConnection* m_pFtpConnection = nullptr;
    std::atomic<int> m_bStreaming{0};
    CAMERAINFO m_cameraInfo{};
    CMutex m_mutex;

    mutable std::mutex m_infoLock; // m_cameraInfo
    std::mutex m_pauseLock;
    std::condition_variable m_pauseWake;
    std::atomic<int> m_nRunning{0};
    int m_nRetentionDaysLeft = 0;
};
