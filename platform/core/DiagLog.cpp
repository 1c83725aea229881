// The diagnostic log: stdio's standard error, clock_gettime and localtime_r.
#include "platform/core/DiagLog.h"

#include <algorithm>
#include <cctype>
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

bool IsWordByte(unsigned char c)
{
    return std::isalnum(c) || c >= 0x80 || c == '_';
}

// Whether text[i], next to an item, goes on with it; beyond is the character on its
// other side (npos: none).
bool JoinsItem(const std::string& text, size_t i, size_t beyond)
{
    const auto c = static_cast<unsigned char>(text[i]);
    if (IsWordByte(c) || c == '%') return true; // '%': an escape such as "%41" is one piece
    if (c != '.' && c != '-' && c != '~') return false;
    return beyond < text.size() && IsWordByte(static_cast<unsigned char>(text[beyond]));
}

// "scheme://user:password@host" becomes "scheme://***@host". A login's "/?#@", blanks
// and control characters stand encoded in an address (quotes and brackets may not), so
// the last "@" before the path ends the user information.
void HideUserInfo(std::string& line)
{
    for (size_t at = line.find("://"); at != std::string::npos; at = line.find("://", at + 3)) {
        const size_t start = at + 3;
        size_t end = start;
        while (end < line.size() && !std::strchr("/?#", line[end]) &&
               !std::isspace(static_cast<unsigned char>(line[end])))
            ++end;
        if (end == start) continue;
        const size_t sign = line.rfind('@', end - 1);
        if (sign == std::string::npos || sign < start) continue;
        line.replace(start, sign - start, "***");
    }
}

// A request's header as FFmpeg or libcurl may echo it: the credentials go, the name stays.
void HideAuthorization(std::string& line)
{
    static const std::string name = "authorization:";
    auto it = std::search(line.begin(), line.end(), name.begin(), name.end(),
                          [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
    if (it == line.end()) return;
    size_t value = size_t(it - line.begin()) + name.size();
    while (value < line.size() && line[value] == ' ') ++value;
    if (value < line.size()) line.replace(value, std::string::npos, "***");
}

// Formats the line, with the logins of addresses hidden, and writes it.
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
    HideUserInfo(line);
    HideAuthorization(line);
    DiagWriteLine(line);
}

// Callers are often catch blocks: a line that cannot be made is left out.
void WriteLine(const char* area, const char* fmt, va_list args, const char* tail) noexcept
{
    try {
        FormatAndWrite(area, fmt, args, tail);
    } catch (...) {
    }
}

// The length of the well-formed UTF-8 sequence of two to four bytes at text[i]; 0 when
// none starts there.
size_t Utf8SequenceAt(std::string_view text, size_t i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t len = 0;
    unsigned char low = 0x80, high = 0xBF; // the bounds of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) len = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) len = 3, low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    else if (lead >= 0xF0 && lead <= 0xF4) len = 4, low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    if (len == 0 || i + len > text.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto c = static_cast<unsigned char>(text[i + k]);
        if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) return 0;
    }
    return len;
}

void AppendEscaped(std::string& out, unsigned char c)
{
    static const char kHex[] = "0123456789abcdef";
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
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

std::string DiagHideLogins(std::string text, std::vector<std::string> logins)
{
    // The longest first: a login that holds another is hidden whole.
    std::sort(logins.begin(), logins.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
    for (const std::string& login : logins) {
        if (login.empty()) continue;
        for (size_t at = text.find(login); at != std::string::npos;) {
            const size_t end = at + login.size();
            const bool joinsBefore = at > 0 && JoinsItem(text, at - 1, at >= 2 ? at - 2 : std::string::npos);
            const bool joinsAfter = end < text.size() && JoinsItem(text, end, end + 1);
            if (joinsBefore || joinsAfter) {
                at = text.find(login, at + 1);
                continue;
            }
            text.replace(at, login.size(), "***");
            at = text.find(login, at + 3);
        }
    }
    return text;
}

std::string DiagErrnoText(int err)
{
    char buffer[256];
    // GNU strerror_r may return a text of its own instead of filling the buffer.
    return strerror_r(err, buffer, sizeof buffer);
}

std::string DiagEscapeControls(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if ((c < 0x20 && c != '\t') || c == 0x7F) AppendEscaped(out, c);
            else out += char(c);
            ++i;
            continue;
        }
        if (const size_t len = Utf8SequenceAt(text, i)) {
            // U+0080 to U+009F are C2 80 to C2 9F.
            const bool control = c == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
            for (size_t k = 0; k < len; ++k) {
                if (control) AppendEscaped(out, static_cast<unsigned char>(text[i + k]));
                else out += text[i + k];
            }
            i += len;
            continue;
        }
        if (c <= 0x9F) AppendEscaped(out, c);
        else out += char(c);
        ++i;
    }
    return out;
}

void DiagWriteLine(std::string_view text) noexcept
{
    try {
        // Formatted first and handed to stdio in one call: stdio holds the stream's lock
        // for the whole call, and the standard error is unbuffered, so the line goes out
        // whole.
        std::string line = DiagEscapeControls(text);
        line += '\n';
        fwrite(line.data(), 1, line.size(), stderr);
    } catch (...) {
    }
}
