/*
 * Converts bytes to Base64 text and back. Encoding packs each three bytes into a 24-bit value and
 * emits four 6-bit alphabet characters, with "=" padding the last group. Decoding maps each
 * character back through ValueOf and completes one byte at each character after the first of a
 * group. The text overloads wrap the byte versions.
 */
#include "store/Base64.h"

#include <cstring>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The inverse of kAlphabet. Any other byte, including NUL and "=", gives -1, which the decoder
// takes as the end.
int ValueOf(unsigned char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

} // namespace

std::string CBase64::EncodeText(const std::string& text) const
{
    return EncodeBytes(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

std::string CBase64::EncodeBytes(const unsigned char* data, size_t count) const
{
    std::string out;
    if (!data || count == 0) return out;
    // Four characters per started group of three, so 5 bytes give 8.
    out.reserve(4 * ((count + 2) / 3));
    size_t i = 0;
    for (; i + 3 <= count; i += 3) {
        unsigned v = (unsigned(data[i]) << 16) | (unsigned(data[i + 1]) << 8) | data[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    size_t rest = count - i;
    // One leftover 'M' (0x4D) gives indices 19 and 16, so the output is "TQ==".
    if (rest > 0) {
        unsigned v = unsigned(data[i]) << 16;
        if (rest == 2) v |= unsigned(data[i + 1]) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::vector<unsigned char> CBase64::DecodeBytes(const char* text) const
{
    std::vector<unsigned char> out;
    if (!text) return out;
    out.reserve(std::strlen(text) * 3 / 4);
    int prev = 0;
    for (size_t n = 0;; ++n) {
        int v = ValueOf(static_cast<unsigned char>(text[n]));
        if (v < 0) break;  // the NUL, padding and every other stray byte end the text
        // The first character of a group only sets prev. Each later one joins prev's low bits with
        // v's high bits, so a group cut after two characters still yields one byte.
        switch (n % 4) {
        case 1: out.push_back(static_cast<unsigned char>((prev << 2) | (v >> 4))); break;
        case 2: out.push_back(static_cast<unsigned char>(((prev & 0x0F) << 4) | (v >> 2))); break;
        case 3: out.push_back(static_cast<unsigned char>(((prev & 0x03) << 6) | v)); break;
        default: break;
        }
        prev = v;
    }
    return out;
}

std::string CBase64::DecodeText(const CString& text) const
{
    std::vector<unsigned char> bytes = DecodeBytes(text.GetString());
    return std::string(bytes.begin(), bytes.end());
}
