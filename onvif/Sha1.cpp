/*
 * Computes SHA-1 over 64-byte blocks: Input buffers bytes in m_block and counts bits, calling
 * ProcessBlock whenever the buffer fills, and Result pads once, processes the last one or two
 * blocks and writes the five state words big-endian. Input after Result marks the context
 * corrupted until Reset; repeated Result calls return the same digest.
 */
#include "onvif/Sha1.h"

namespace {

// Callers pass n of 1, 5 or 30, so the right shift by 32 - n never becomes the undefined shift by
// 32.
std::uint32_t Rotl(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

} // namespace

int CSha1Context::Reset()
{
    m_hash[0] = 0x67452301;
    m_hash[1] = 0xEFCDAB89;
    m_hash[2] = 0x98BADCFE;
    m_hash[3] = 0x10325476;
    m_hash[4] = 0xC3D2E1F0;
    m_nBits = 0;
    m_nBlockIndex = 0;
    m_bComputed = false;
    m_bCorrupted = false;
    return shaSuccess;
}

int CSha1Context::Input(const unsigned char* data, std::size_t length)
{
    if (length == 0) return shaSuccess;
    if (!data) return shaNull;
    if (m_bComputed) {
        m_bCorrupted = true;
        return shaStateError;
    }
    if (m_bCorrupted) return shaStateError;
    for (std::size_t i = 0; i < length; ++i) {
        m_block[m_nBlockIndex++] = data[i];
        std::uint64_t before = m_nBits;
        m_nBits += 8;
        if (m_nBits < before) { // the message may hold at most 2^64 - 1 bits
            m_bCorrupted = true;
            return shaInputTooLong;
        }
        if (m_nBlockIndex == 64) ProcessBlock();
    }
    return shaSuccess;
}

int CSha1Context::Result(unsigned char digest[kHashSize])
{
    if (!digest) return shaNull;
    if (m_bCorrupted) return shaStateError;
    if (!m_bComputed) {
        PadMessage();
        m_nBits = 0;
        m_bComputed = true;
    }
    // The words are written big-endian: digest[4] is the top byte of m_hash[1], from the shift 8 *
    // 3.
    for (int i = 0; i < kHashSize; ++i)
        digest[i] = static_cast<unsigned char>(m_hash[i >> 2] >> (8 * (3 - (i & 3))));
    return shaSuccess;
}

void CSha1Context::ProcessBlock()
{
    static const std::uint32_t k[4] = {0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xCA62C1D6};
    std::uint32_t w[80];
    for (int t = 0; t < 16; ++t)
        w[t] = (std::uint32_t(m_block[t * 4]) << 24) | (std::uint32_t(m_block[t * 4 + 1]) << 16)
             | (std::uint32_t(m_block[t * 4 + 2]) << 8) | std::uint32_t(m_block[t * 4 + 3]);
    for (int t = 16; t < 80; ++t) w[t] = Rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);

    std::uint32_t a = m_hash[0], b = m_hash[1], c = m_hash[2], d = m_hash[3], e = m_hash[4];
    for (int t = 0; t < 80; ++t) {
        std::uint32_t f;
        if (t < 20) f = (b & c) | (~b & d);
        else if (t < 40) f = b ^ c ^ d;
        else if (t < 60) f = (b & c) | (b & d) | (c & d);
        else f = b ^ c ^ d;
        std::uint32_t temp = Rotl(a, 5) + f + e + w[t] + k[t / 20];
        e = d;
        d = c;
        c = Rotl(b, 30);
        b = a;
        a = temp;
    }
    m_hash[0] += a;
    m_hash[1] += b;
    m_hash[2] += c;
    m_hash[3] += d;
    m_hash[4] += e;
    m_nBlockIndex = 0;
}

void CSha1Context::PadMessage()
{
    std::uint64_t bits = m_nBits;
    m_block[m_nBlockIndex++] = 0x80;
    // The 8-byte bit length must sit in bytes 56 to 63: with 55 bytes buffered, the 0x80 leaves
    // the index at 56 and one block suffices; with 56 buffered it leaves 57, and this block is
    // zero-filled and processed first.
    if (m_nBlockIndex > 56) {
        while (m_nBlockIndex < 64) m_block[m_nBlockIndex++] = 0;
        ProcessBlock();
    }
    while (m_nBlockIndex < 56) m_block[m_nBlockIndex++] = 0;
    for (int i = 0; i < 8; ++i) m_block[56 + i] = static_cast<unsigned char>(bits >> (8 * (7 - i)));
    ProcessBlock();
}
