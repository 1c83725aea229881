#include "store/Base64.h"

#include <random>
#include <string>

#include <gtest/gtest.h>

namespace {

struct EncodeCase {
    std::string plain;
    std::string encoded;
};

// RFC 4648 section 10, plus bytes that use the top of the alphabet and a NUL.
const EncodeCase kVectors[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
    {std::string("\xFB\xFF\x00", 3), "+/8A"},
};

TEST(Base64, EncodesAndDecodesTheStandardVectors)
{
    CBase64 b64;
    for (const EncodeCase& c : kVectors) {
        EXPECT_EQ(b64.EncodeText(c.plain), c.encoded) << c.encoded;
        EXPECT_EQ(b64.DecodeText(c.encoded.c_str()), c.plain) << c.encoded;
    }
}

TEST(Base64, RoundTripsEveryLengthOfRandomBytes)
{
    CBase64 b64;
    std::mt19937 rng(7);
    for (size_t len = 0; len < 100; ++len) {
        std::string bytes(len, '\0');
        for (char& ch : bytes) ch = char(rng());
        std::string enc = b64.EncodeText(bytes);
        ASSERT_EQ(enc.size(), 4 * ((len + 2) / 3));
        std::vector<unsigned char> dec = b64.DecodeBytes(enc.c_str());
        ASSERT_EQ(std::string(dec.begin(), dec.end()), bytes) << "length " << len;
    }
}

struct DecodeCase {
    const char* text;
    std::string bytes;
};

TEST(Base64, DecodingStopsAtTheFirstCharacterOutsideTheAlphabet)
{
    const DecodeCase cases[] = {
        {"", ""},
        {"Zm9v Zm9v", "foo"},    // a blank between two groups
        {"Zm9v=", "foo"},
        {"Zm9v!YmFy", "foo"},
        {"Zg==Zm9v", "f"},       // nothing after the padding is read
        {"Zm9vY", "foo"},        // a lone fifth value completes no byte
        {"Zm9vYm", "foob"},
        {"Zm-9", "f"},           // URL-safe characters are not in the alphabet
        {"Zm_9", "f"},
        {"Zm9v\r\nYmFy", "foo"},
        {"@@@@", ""},
        {"AGE=", std::string("\0a", 2)},  // a NUL byte is kept
    };
    CBase64 b64;
    for (const DecodeCase& c : cases) EXPECT_EQ(b64.DecodeText(c.text), c.bytes) << c.text;
    EXPECT_TRUE(b64.DecodeBytes(nullptr).empty());
}

} // namespace
