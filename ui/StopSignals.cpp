#include "ui/StopSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

#include <QSocketNotifier>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The pipe is global: a signal handler sees nothing else. Made before the handlers go
// in and kept for the process's life: a handler still running on another thread as
// they are taken out must never write to a closed or reused descriptor.
int g_pipe[2] = {-1, -1};
bool g_watching = false;
struct sigaction g_old[std::size(kSignals)];

void OnSignal(int sig)
{
    // Only async-signal-safe calls here. A full pipe loses the byte, which is harmless:
    // one stop is as good as many.
    const int saved = errno;
    const unsigned char b = static_cast<unsigned char>(sig);
    (void)!write(g_pipe[1], &b, 1);
    errno = saved;
}

} // namespace

CStopSignals::CStopSignals(std::function<void(int sig)> onSignal) : m_onSignal(std::move(onSignal))
{
    if (g_watching) return; // another object watches already
    if (g_pipe[0] < 0 && pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        fprintf(stderr, "Norvanta: cannot watch for stop signals (pipe: %s); a signal ends the program at "
                        "once.\n", strerror(errno));
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    g_watching = true;
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { Drain(); });
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        struct sigaction sa {};
        sa.sa_handler = OnSignal;
        sigemptyset(&sa.sa_mask);
        // Calls the other threads are in go on rather than fail with EINTR.
        sa.sa_flags = SA_RESTART;
        sigaction(kSignals[i], &sa, &g_old[i]);
    }
}

CStopSignals::~CStopSignals()
{
    if (!m_notifier) return;
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &g_old[i], nullptr);
    m_notifier.reset();
    // What came meanwhile was for this watcher, not for the next one.
    unsigned char buf[64];
    while (read(g_pipe[0], buf, sizeof buf) > 0) {
    }
    g_watching = false;
}

void CStopSignals::Drain()
{
    unsigned char buf[64];
    for (;;) {
        const ssize_t n = read(g_pipe[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        for (ssize_t i = 0; i < n; ++i) m_onSignal(buf[i]);
    }
}

const char* CStopSignals::Name(int sig)
{
    switch (sig) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
    }
}
