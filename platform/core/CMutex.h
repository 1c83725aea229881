// Recursive lock with Lock/Unlock as the program uses it; backed by std::recursive_timed_mutex.
#pragma once

#include <chrono>
#include <mutex>

#include "platform/core/Types.h"

class CMutex {
public:
    CMutex() = default;
    CMutex(const CMutex&) = delete;
    CMutex& operator=(const CMutex&) = delete;

    BOOL Lock(DWORD timeoutMs = INFINITE)
    {
        if (timeoutMs == INFINITE) {
            m_mutex.lock();
            return TRUE;
        }
        return m_mutex.try_lock_for(std::chrono::milliseconds(timeoutMs)) ? TRUE : FALSE;
    }
    BOOL Unlock()
    {
        m_mutex.unlock();
        return TRUE;
    }

    // BasicLockable, so std::lock_guard and std::unique_lock work with it.
    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }
    bool try_lock() { return m_mutex.try_lock(); }

private:
    std::recursive_timed_mutex m_mutex;
};

// Holds a CMutex for the lifetime of the scope.
class CSingleLock {
public:
    explicit CSingleLock(CMutex* m, BOOL initialLock = FALSE) : m_pMutex(m)
    {
        if (initialLock) Lock();
    }
    ~CSingleLock() { Unlock(); }
    CSingleLock(const CSingleLock&) = delete;
    CSingleLock& operator=(const CSingleLock&) = delete;
    BOOL Lock(DWORD timeoutMs = INFINITE)
    {
        if (!m_bLocked) m_bLocked = m_pMutex->Lock(timeoutMs);
        return m_bLocked;
    }
    BOOL Unlock()
    {
        if (m_bLocked) {
            m_pMutex->Unlock();
            m_bLocked = FALSE;
        }
        return TRUE;
    }

private:
    CMutex* m_pMutex;
    BOOL m_bLocked = FALSE;
};
