// Narrow text of the data files: UTF-8, or Windows-1252 as older files hold it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Well-formed UTF-8: no stray, overlong or surrogate sequences, nothing above U+10FFFF.
bool IsUtf8(std::string_view bytes);

// The text as UTF-8 for showing it: valid UTF-8 as it is, anything else read as
// Windows-1252. The five bytes that code page leaves undefined (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) become the control characters of the same value, so every byte
// string shows as a text that Windows1252Bytes turns back into it.
std::string ShownUtf8(std::string_view bytes);

// The UTF-8 text in Windows-1252 bytes. False when it is not valid UTF-8 or holds a
// character that Windows-1252 has no byte for.
bool Windows1252Bytes(std::string_view utf8, std::string& out);

// The bytes that typed text may have in a data file: as typed (UTF-8) and, when it can
// be written so and differs, in Windows-1252 as the older program stored it.
std::vector<std::string> TypedForms(std::string_view typed);

} // namespace platform
