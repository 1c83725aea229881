// Windows-1252 and UTF-8 over plain byte strings.
#include "platform/core/Charset.h"

#include <cstdint>

namespace platform {
namespace {

// Windows-1252 bytes 0x80 to 0x9F; the undefined ones map to the control character
// of the same value. Every other byte is the code point of its value.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Reads one UTF-8 sequence at bytes[i]; returns its length, 0 when it is malformed.
size_t NextCodePoint(std::string_view bytes, size_t i, char32_t& cp)
{
    auto at = [&](size_t k) { return uint8_t(bytes[k]); };
    uint8_t b = at(i);
    size_t n;
    char32_t min;
    if (b < 0x80) {
        cp = b;
        return 1;
    }
    if (b >= 0xC2 && b <= 0xDF) n = 2, min = 0x80, cp = b & 0x1F;
    else if (b >= 0xE0 && b <= 0xEF) n = 3, min = 0x800, cp = b & 0x0F;
    else if (b >= 0xF0 && b <= 0xF4) n = 4, min = 0x10000, cp = b & 0x07;
    else return 0;
    if (bytes.size() - i < n) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((at(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (at(i + k) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

} // namespace

bool IsUtf8(std::string_view bytes)
{
    char32_t cp;
    for (size_t i = 0; i < bytes.size();) {
        size_t n = NextCodePoint(bytes, i, cp);
        if (!n) return false;
        i += n;
    }
    return true;
}

std::string ShownUtf8(std::string_view bytes)
{
    if (IsUtf8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        auto b = uint8_t(c);
        AppendUtf8(out, b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char32_t(b));
    }
    return out;
}

bool Windows1252Bytes(std::string_view utf8, std::string& out)
{
    out.clear();
    char32_t cp;
    for (size_t i = 0; i < utf8.size();) {
        size_t n = NextCodePoint(utf8, i, cp);
        if (!n) return false;
        i += n;
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += char(cp);
            continue;
        }
        size_t k = 0;
        while (k < 32 && kHigh[k] != cp) ++k;
        if (k == 32) return false;
        out += char(0x80 + k);
    }
    return true;
}

std::vector<std::string> TypedForms(std::string_view typed)
{
    std::vector<std::string> forms{std::string(typed)};
    std::string ansi;
    if (Windows1252Bytes(typed, ansi) && ansi != typed) forms.push_back(std::move(ansi));
    return forms;
}

} // namespace platform
