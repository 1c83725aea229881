// The diagnostic log: stdio's standard error, clock_gettime and localtime_r.
#include "platform/core/DiagLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>

namespace {

std::string Timestamp()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    char stamp[40];
    size_t n = strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    snprintf(stamp + n, sizeof stamp - n, ".%03ld", now.tv_nsec / 1000000);
    return stamp;
}

// Formats the line and hands it to stdio in one call: stdio holds the stream's lock for
// the whole call, and the standard error is unbuffered, so the line goes out whole.
void FormatAndWrite(const char* area, const char* fmt, va_list args, const char* tail)
{
    std::string line = Timestamp();
    line += ' ';
    line += area;
    line += ": ";
    va_list copy;
    va_copy(copy, args);
    char buffer[512];
    int len = vsnprintf(buffer, sizeof buffer, fmt, copy);
    va_end(copy);
    if (len >= int(sizeof buffer)) {
        std::string longer(size_t(len) + 1, '\0');
        vsnprintf(longer.data(), longer.size(), fmt, args);
        longer.resize(size_t(len));
        line += longer;
    } else if (len > 0) {
        line.append(buffer, size_t(len));
    }
    if (tail) {
        line += ": ";
        line += tail;
    }
    // A message never breaks the one-event-one-line rule.
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    line += '\n';
    fwrite(line.data(), 1, line.size(), stderr);
}

// Callers are often catch blocks: a line that cannot be made is left out.
void WriteLine(const char* area, const char* fmt, va_list args, const char* tail) noexcept
{
    try {
        FormatAndWrite(area, fmt, args, tail);
    } catch (...) {
    }
}

std::string CurrentExceptionText()
{
    try {
        if (std::exception_ptr caught = std::current_exception()) std::rethrow_exception(caught);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return "unknown exception";
}

} // namespace

bool IsDiagLogOn()
{
    static const bool on = [] {
        const char* value = std::getenv("NORVANTA_LOG");
        return value && *value && std::strcmp(value, "0") != 0;
    }();
    return on;
}

void DiagLog(const char* area, const char* fmt, ...) noexcept
{
    if (!IsDiagLogOn()) return;
    va_list args;
    va_start(args, fmt);
    WriteLine(area, fmt, args, nullptr);
    va_end(args);
}

void DiagLogException(const char* area, const char* fmt, ...) noexcept
{
    if (!IsDiagLogOn()) return;
    std::string reason;
    try {
        reason = CurrentExceptionText();
    } catch (...) {
        return;
    }
    va_list args;
    va_start(args, fmt);
    WriteLine(area, fmt, args, reason.c_str());
    va_end(args);
}

void DiagWarn(const char* area, const char* fmt, ...) noexcept
{
    va_list args;
    va_start(args, fmt);
    WriteLine(area, fmt, args, nullptr);
    va_end(args);
}

std::string DiagErrnoText(int err)
{
    char buffer[256];
    // GNU strerror_r may return a text of its own instead of filling the buffer.
    return strerror_r(err, buffer, sizeof buffer);
}
