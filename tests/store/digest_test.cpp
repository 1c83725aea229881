#include "store/AdminDigest.h"

#include <string>

#include <gtest/gtest.h>

#include "store/InterfaceSetting.h"

namespace {

struct DigestCase {
    std::string text;
    const char* digest;
};

// Values from a separate model of the digest. They pin the constant table, the
// sign-extending rotation, the sign-extended message bytes (the padding byte included)
// and the complemented "%x" text form.
TEST(AdminDigest, MatchesKnownDigests)
{
    const DigestCase cases[] = {
        {"", "b2f9e1873112abd8fbb8b62fedc9f4de"},
        {"admin", "b7e1785a5cc5eab4ee96c2b2b18bb1"},
        {"abc", "4a599769172416e1e1c02138e928aac0"},
        {std::string(55, 'a'), "fcf956c52e37da3c6178e193f6c8691c"},  // one final block
        {std::string(56, 'a'), "2ba6824c6ec44c0a2a37167fcef9ef"},    // two final blocks
        {std::string(63, 'a'), "5cbcfbbb1f1635c665f9aa14a18de13"},
        {std::string(64, 'a'), "aa517e01a456955c90b3952e399af"},
        {std::string(120, 'a'), "e4af71243617aa6b157be3ed6f889258"},
        {"\xE9t\xE9", "c1c069c8bf8584805db8bd7998f7c1f"},
        {"\x80\x81\x82\x83\x84", "6c4c26ae1ffa481999cb0d8691c3961"},
        {"pw6", "ef89edd6454bbeeb84d177a52a5902e"},  // a digest byte 0xFF prints as "0"
        {"pw8", "f010ff81edc7d80df7889d7ebe01160"},  // a digest byte 0x00 prints as "ff"
    };
    for (const DigestCase& c : cases)
        EXPECT_EQ(MakeAdminPasswordDigest(CString(c.text)), c.digest) << "length " << c.text.size();
}

TEST(AdminDigest, BytesAfterAHighByteInTheSameWordDoNotCount)
{
    // Sign extension of a byte of 0x80 or more covers the bytes above it in its word.
    EXPECT_EQ(MakeAdminPasswordDigest("\x80" "abc"), MakeAdminPasswordDigest("\x80" "xyz"));
    EXPECT_EQ(MakeAdminPasswordDigest("abcd" "e\xF0gh"), MakeAdminPasswordDigest("abcd" "e\xF0zz"));
    // Bytes below it, and bytes of the next word, still count.
    EXPECT_NE(MakeAdminPasswordDigest("a\x80" "cd"), MakeAdminPasswordDigest("b\x80" "cd"));
    EXPECT_NE(MakeAdminPasswordDigest("\x80" "abcd"), MakeAdminPasswordDigest("\x80" "abce"));
}

TEST(AdminDigest, FeedingInChunksGivesTheSameDigest)
{
    std::string text(150, 'q');
    AdminDigestContext whole, parts;
    AdminDigestInit(whole, 0);
    AdminDigestUpdate(whole, text.data(), int32_t(text.size()));
    AdminDigestFinal(whole);
    AdminDigestInit(parts, 0);
    AdminDigestUpdate(parts, text.data(), 61);
    AdminDigestUpdate(parts, text.data() + 61, 3);
    AdminDigestUpdate(parts, text.data() + 64, 86);
    AdminDigestFinal(parts);
    EXPECT_EQ(0, memcmp(whole.byDigest, parts.byDigest, 16));
}

TEST(AdminDigest, DefaultPasswordDigestIsTheDigestOfAdmin)
{
    EXPECT_STREQ(DEFAULT_AUTH_DIGEST, MakeAdminPasswordDigest("admin").GetString());
    EXPECT_EQ(strlen(DEFAULT_AUTH_DIGEST), 30u);
}

} // namespace
