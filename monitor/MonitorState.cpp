/*
 * Guards the camera record and the repaint callback with locks of their own, so the window and the
 * workers can read and replace them from different threads.
 */
#include "monitor/MonitorState.h"

#include <cstring>

void CMonitorState::SetCameraInfo(const CAMERAINFO& info)
{
    std::lock_guard<std::mutex> l(m_infoLock);
    memset(&m_cameraInfo, 0, sizeof m_cameraInfo);
    memcpy(&m_cameraInfo, &info, sizeof m_cameraInfo);
}

CAMERAINFO CMonitorState::GetCameraInfo() const
{
    std::lock_guard<std::mutex> l(m_infoLock);
    return m_cameraInfo;
}

void CMonitorState::SetDefaultPort(int nPort)
{
    std::lock_guard<std::mutex> l(m_infoLock);
    if (m_cameraInfo.nPort == 0) m_cameraInfo.nPort = nPort;
}

void CMonitorState::SetRepaint(std::function<void()> fnRepaint)
{
    std::lock_guard<std::mutex> l(m_repaintLock);
    m_fnRepaint = std::move(fnRepaint);
}

void CMonitorState::Repaint()
{
    // The callback runs under the lock, so SetRepaint(nullptr) waits for a repaint under way
    // before the window goes.
    std::lock_guard<std::mutex> l(m_repaintLock);
    if (m_fnRepaint) m_fnRepaint();
}
