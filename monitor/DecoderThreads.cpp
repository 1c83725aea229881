#include "monitor/DecoderThreads.h"

#include <unistd.h>

namespace {
// 0: no cap. Plain thread-local int: sysconf may run before anything else is set up.
thread_local int t_cpuCap = 0;
} // namespace

// glibc's own entry point, so the override below can reach the real sysconf.
extern "C" long __sysconf(int name) noexcept;

// Defined in the executable, this takes the place of libc's sysconf for the shared
// libraries too (OpenCV's among them). It must stay trivial and uninstrumented: the
// sanitizer runtimes call sysconf before they are ready.
extern "C" __attribute__((no_sanitize("address", "thread", "undefined"))) long sysconf(int name) noexcept
{
    long value = __sysconf(name);
    if (name == _SC_NPROCESSORS_ONLN && t_cpuCap > 0 && value > t_cpuCap) value = t_cpuCap;
    return value;
}

DecoderThreadCap::DecoderThreadCap(int threads) : m_previous(t_cpuCap)
{
    t_cpuCap = threads;
}

DecoderThreadCap::~DecoderThreadCap()
{
    t_cpuCap = m_previous;
}
