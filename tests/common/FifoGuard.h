// A named pipe in place of a file, guarded: a plain open of a pipe waits for its other
// end for ever. When the code under test still waits after the bound, the guard opens
// the other end, so the wait ends and the test fails on Blocked() instead of hanging.
#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class FifoGuard {
public:
    explicit FifoGuard(std::string path, std::chrono::seconds bound = std::chrono::seconds(20))
        : m_path(std::move(path))
    {
        m_made = ::mkfifo(m_path.c_str(), 0600) == 0;
        if (!m_made) return;
        const auto end = std::chrono::steady_clock::now() + bound;
        m_guard = std::thread([this, end] {
            while (!m_stop && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            while (!m_stop) {
                m_blocked = true;
                // Either end that someone waits for: a reader's wait ends on a writer,
                // a writer's on a reader.
                for (int flags : {O_RDONLY | O_NONBLOCK, O_WRONLY | O_NONBLOCK})
                    if (int fd = ::open(m_path.c_str(), flags | O_CLOEXEC); fd >= 0) ::close(fd);
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
    }
    ~FifoGuard() { Stop(); }
    FifoGuard(const FifoGuard&) = delete;
    FifoGuard& operator=(const FifoGuard&) = delete;

    bool Made() const { return m_made; }
    // Ends the guard; whether anything had waited on the pipe past the bound.
    bool Stop()
    {
        m_stop = true;
        if (m_guard.joinable()) m_guard.join();
        return m_blocked;
    }
    // Whether the pipe is still there as a pipe (nothing replaced it).
    bool StillAPipe() const
    {
        struct stat st{};
        return ::lstat(m_path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
    }

private:
    std::string m_path;
    bool m_made = false;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_blocked{false};
    std::thread m_guard;
};
