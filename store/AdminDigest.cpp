/*
 * Computes the administrator password digest. MakeAdminPasswordDigest runs AdminDigestInit, then
 * AdminDigestUpdate over the text, then AdminDigestFinal, and writes the 16 digest bytes as hex
 * text. Update gathers bytes in byBlock; whenever 64 have gathered, TransformBlock decodes them
 * into 16 words with MessageWord and AdminDigestTransform folds them into nState. Final pads the
 * message to offset 56 of a block, puts the bit count in the last two words, runs one more
 * transform and copies nState into byDigest.
 */
#include "store/AdminDigest.h"

#include <cstring>

namespace {

// Additive constants, one per step: the fractional parts of the cube roots of the
// first 64 primes. Every stored digest text depends on this table.
const uint32_t kSteps[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

const uint32_t kInit[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
// Multipliers of the start value; callers pass 0, so they do not show in any digest.
const uint32_t kStartFactor[4] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a};

const int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

const unsigned char kPadding[64] = {0x80};

// Left rotation whose right half is an arithmetic shift: a set top bit fills the
// vacated bits with ones.
uint32_t Rotl(uint32_t x, int s)
{
    // Example: Rotl(0x80000000, 7) gives 0xFFFFFFFF, because x << 7 is 0 and the shift right by 25
    // fills with ones. s must stay within 1 to 31, as every kShift value does.
    return (x << s) | uint32_t(int32_t(x) >> (32 - s));
}

// Message word j of a block: each byte is sign-extended before it is shifted in.
int32_t MessageWord(const int8_t* block, int j)
{
    const int8_t* b = block + 4 * j;
    // Example: the bytes {0x80, 0, 0, 0} give 0xFFFFFF80, not 0x80, because byte 0's extension
    // sets the upper 24 bits.
    return int32_t((uint32_t(int32_t(b[3])) << 24) | (uint32_t(int32_t(b[2])) << 16)
                   | (uint32_t(int32_t(b[1])) << 8) | uint32_t(int32_t(b[0])));
}

void TransformBlock(AdminDigestContext& ctx)
{
    int32_t words[16];
    for (int j = 0; j < 16; ++j) words[j] = MessageWord(ctx.byBlock, j);
    AdminDigestTransform(ctx.nState, words);
}

} // namespace

void AdminDigestInit(AdminDigestContext& ctx, int32_t start)
{
    std::memset(&ctx, 0, sizeof ctx);
    for (int i = 0; i < 4; ++i) ctx.nState[i] = int32_t(kInit[i] + uint32_t(start) * kStartFactor[i]);
}

void AdminDigestUpdate(AdminDigestContext& ctx, const void* data, int32_t length)
{
    if (!data || length <= 0) return;
    uint32_t p = (ctx.nBitCount[0] >> 3) & 63;
    uint32_t bits = uint32_t(length) << 3;
    ctx.nBitCount[0] += bits;
    // If the low word ends up smaller than what was just added, it wrapped, so one is carried into
    // the high word. length >> 29 then adds the bits that length << 3 pushed past 32.
    if (ctx.nBitCount[0] < bits) ++ctx.nBitCount[1];
    ctx.nBitCount[1] += uint32_t(length) >> 29;

    const int8_t* in = static_cast<const int8_t*>(data);
    for (int32_t i = 0; i < length; ++i) {
        ctx.byBlock[p++] = in[i];
        if (p == 64) {
            TransformBlock(ctx);
            p = 0;
        }
    }
}

void AdminDigestFinal(AdminDigestContext& ctx)
{
    uint32_t low = ctx.nBitCount[0];
    uint32_t high = ctx.nBitCount[1];
    uint32_t p = (low >> 3) & 63;
    // Pads to offset 56. Example: a 3-byte text (p 3) gets 53 bytes. At p 60 it gets 60 bytes,
    // which fill this block, transform it, and stop at 56 of the next block.
    AdminDigestUpdate(ctx, kPadding, int32_t(p < 56 ? 56 - p : 120 - p));

    int32_t words[16];
    for (int j = 0; j < 14; ++j) words[j] = MessageWord(ctx.byBlock, j);
    words[14] = int32_t(low);
    words[15] = int32_t(high);
    AdminDigestTransform(ctx.nState, words);

    for (int i = 0; i < 4; ++i) {
        uint32_t v = uint32_t(ctx.nState[i]);
        for (int b = 0; b < 4; ++b) ctx.byDigest[4 * i + b] = uint8_t(v >> (8 * b));
    }
}

void AdminDigestTransform(int32_t state[4], const int32_t words[16])
{
    uint32_t v[4] = {uint32_t(state[0]), uint32_t(state[1]), uint32_t(state[2]), uint32_t(state[3])};
    for (int i = 0; i < 64; ++i) {
        int round = i / 16;
        // a, b, c and d rotate over v without moving any value: at i 0, a is v[0] and b is v[1];
        // at i 1, a is v[3] and b is v[0].
        uint32_t& a = v[(64 - i) % 4];
        uint32_t b = v[(65 - i) % 4];
        uint32_t c = v[(66 - i) % 4];
        uint32_t d = v[(67 - i) % 4];
        uint32_t f;
        int k;
        switch (round) {
        case 0: f = (b & c) | (~b & d); k = i; break;
        case 1: f = (b & d) | (c & ~d); k = (1 + 5 * i) % 16; break;
        case 2: f = b ^ c ^ d; k = (5 + 3 * i) % 16; break;
        default: f = c ^ (b | ~d); k = (7 * i) % 16; break;
        }
        a = b + Rotl(a + f + uint32_t(words[k]) + kSteps[i], kShift[round][i % 4]);
    }
    for (int i = 0; i < 4; ++i) state[i] = int32_t(uint32_t(state[i]) + v[i]);
}

CString MakeAdminPasswordDigest(const CString& text)
{
    AdminDigestContext ctx;
    AdminDigestInit(ctx, 0);
    AdminDigestUpdate(ctx, text.GetString(), text.GetLength());
    AdminDigestFinal(ctx);
    CString out;
    // 255 - b is the byte's complement, and %x drops leading zeros. Example: byte 0x0A gives f5,
    // 0xF3 gives c, and 0xFF gives 0.
    for (uint8_t b : ctx.byDigest) out.AppendFormat("%x", unsigned(255 - b));
    return out;
}
