// What a monitor's window shares with its capture workers: the camera record, the
// preview sensitivity, the status, the streaming flag, the displayed picture and the
// way to ask the window for a repaint. It lives as long as its longest user, so a
// worker still winding down after its window has gone never touches freed memory.
//
// Threads: the window sets the record and the preview sensitivity and reads the rest;
// workers read the record and write the rest. A worker writes only while it has not
// been told to stop, checked under the lock that guards the write (m_stateLock for the
// status and the streaming flag, m_mutex for the picture), so a stopped worker never
// overwrites what Stop or the next worker has set.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>

#include "platform/core/CMutex.h"
#include "platform/media/CxImage.h"
#include "store/Records.h"

enum CAMERASTATUS {
    CAMERASTATUS_NONE = 0,
    CAMERASTATUS_AUTH_FAILED = 1,
    CAMERASTATUS_OPEN_FAILED = 2,
    CAMERASTATUS_NO_URL = 3,
    CAMERASTATUS_GRAB_FAILED = 4,
    CAMERASTATUS_LOGIN_TOO_LONG = 5,
};

class CMonitorState {
public:
    void SetCameraInfo(const CAMERAINFO& info);
    CAMERAINFO GetCameraInfo() const;
    // The port a template filled in for a record port of 0; kept only while the record
    // still says 0 (a new record may have come meanwhile).
    void SetDefaultPort(int nPort);

    // The window's repaint request; cleared (nullptr) before the window goes.
    void SetRepaint(std::function<void()> fnRepaint);
    void Repaint();

    std::atomic<int> m_nPreviewSensitivity{40};
    std::atomic<int> m_nStatus{0};
    std::atomic<int> m_bStreaming{0};
    std::mutex m_stateLock; // the status and streaming writes against a stop

    CxImage m_imgDisplay; // the last annotated frame, under m_mutex
    CMutex m_mutex;

    // Capture threads of this monitor: serving (started and not told to stop), and
    // alive (serving or winding down).
    std::atomic<int> m_nServing{0};
    std::atomic<int> m_nAlive{0};

private:
    mutable std::mutex m_infoLock;
    CAMERAINFO m_cameraInfo{};
    std::mutex m_repaintLock;
    std::function<void()> m_fnRepaint;
};
