// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks) for the stored FTP
// values and model lines. The decoder never fails: it stops at the first character
// outside the alphabet and returns the bytes completed so far.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/core/CString.h"

class CBase64 {
public:
    std::string EncodeText(const std::string& text) const;
    std::string EncodeBytes(const unsigned char* data, size_t count) const;
    std::vector<unsigned char> DecodeBytes(const char* text) const;
    // All decoded bytes, NUL bytes included.
    std::string DecodeText(const CString& text) const;
};
