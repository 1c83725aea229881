// SHA-1 (FIPS 180-1) with the reset, input and result steps of RFC 3174.
#pragma once

#include <cstddef>
#include <cstdint>

class CSha1Context {
public:
    static constexpr int kHashSize = 20;
    enum { shaSuccess = 0, shaNull, shaInputTooLong, shaStateError };

    CSha1Context() { Reset(); }
    int Reset();
    int Input(const unsigned char* data, std::size_t length);
    // Pads the message and writes the 20-byte digest; further input is refused.
    int Result(unsigned char digest[kHashSize]);

private:
    void ProcessBlock();
    void PadMessage();

    std::uint32_t m_hash[5];
    std::uint64_t m_nBits;
    unsigned char m_block[64];
    int m_nBlockIndex;
    bool m_bComputed;
    bool m_bCorrupted;
};
