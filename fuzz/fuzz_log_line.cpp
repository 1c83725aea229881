// The line writer's escaping of any text: no control character but the tab is left (C0,
// DEL, and C1 whether UTF-8 or a stray byte), so escaping the result again changes
// nothing.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/core/Charset.h"
#include "platform/core/DiagLog.h"

namespace {

// Whether the byte at i (0x80 to 0xBF) continues a well-formed UTF-8 sequence.
bool ContinuesUtf8(const std::string& s, size_t i)
{
    for (size_t back = 1; back <= 3 && back <= i; ++back) {
        const auto lead = static_cast<unsigned char>(s[i - back]);
        if (lead >= 0x80 && lead < 0xC0) continue;
        const size_t len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        return len > back && i - back + len <= s.size() && platform::IsUtf8(std::string_view(s).substr(i - back, len));
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string shown = DiagEscapeControls(std::string_view(reinterpret_cast<const char*>(data), size));
    for (size_t i = 0; i < shown.size(); ++i) {
        const auto c = static_cast<unsigned char>(shown[i]);
        if ((c < 0x20 && c != '\t') || c == 0x7F) std::abort();
        if (c >= 0x80 && c <= 0x9F && !ContinuesUtf8(shown, i)) std::abort();
        if (c == 0xC2 && i + 1 < shown.size() && static_cast<unsigned char>(shown[i + 1]) <= 0x9F &&
            ContinuesUtf8(shown, i + 1))
            std::abort(); // U+0080 to U+009F
    }
    if (DiagEscapeControls(shown) != shown) std::abort();
    return 0;
}
