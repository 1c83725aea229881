// The live-view window of one camera: it owns and starts the capture workers
// (CCaptureWorker: connection cycles, motion pipeline, snapshots, FTP upload) and
// paints what they hand over, and runs the retention pass.
//
// Threads: every public member runs on the user-interface thread and none of them
// waits for a capture thread: Stop only asks the worker to end, Start makes a new
// worker at once, and the one still winding down goes on alone on its own state
// without touching what the window shows (CMonitorState). The program's shut-down
// waits for the capture threads with WaitForCaptureThreads.
#pragma once

#include <memory>

#include "monitor/CaptureWorker.h"
#include "monitor/MonitorState.h"
#include "platform/core/CString.h"
#include "platform/ui/Wnd.h"
#include "store/Records.h"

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

    // For owners and tests: the status code, whether Start's worker is held (cleared
    // by Stop), how many capture threads serve this monitor (started and not told to
    // stop: never more than one), how many are alive (also those winding down), the
    // preview sensitivity, a copy of the record as the capture thread sees it, and
    // the snapshot uploads the current worker dropped.
    int GetStatus() const { return m_state->m_nStatus.load(); }
    BOOL HasThread() const { return m_hThread != nullptr; }
    int GetRunningThreads() const { return m_state->m_nServing.load(); }
    int GetAliveThreads() const { return m_state->m_nAlive.load(); }
    int GetPreviewSensitivity() const { return m_state->m_nPreviewSensitivity.load(); }
    CAMERAINFO GetCameraInfo() const { return m_state->GetCameraInfo(); }
    int GetDroppedUploads() const { return m_hThread ? m_hThread->GetDroppedUploads() : 0; }

    // For the program's shut-down, after every monitor was stopped: waits until no
    // capture thread of any monitor runs; false when some still did after ms.
    static bool WaitForCaptureThreads(int ms) { return CCaptureWorker::WaitForAll(ms); }

    void DeleteSavedImages();

    // Handlers
    BOOL PreCreateWindow(CREATESTRUCT& cs);
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnPaint() override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void DrawPlaceholder(CDC* pDC);

private:
    std::shared_ptr<CCaptureWorker> m_hThread; // set by Start, cleared by Stop
    std::shared_ptr<CMonitorState> m_state;
    int m_bPreview = 0;
    int m_nRetentionDaysLeft = 0;
};
