#include "platform/core/Charset.h"

#include <gtest/gtest.h>

using platform::IsUtf8;
using platform::ShownUtf8;
using platform::Windows1252Bytes;

TEST(Charset, ShowsUtf8AsItIsAndAnythingElseAsWindows1252)
{
    struct Case {
        const char* bytes;
        bool utf8;
        const char* shown;
    };
    const Case cases[] = {
        {"", true, ""},
        {"Gate 1", true, "Gate 1"},
        {"Caf\xc3\xa9", true, "Caf\xc3\xa9"},
        {"\xf0\x9f\x93\xb7 cam", true, "\xf0\x9f\x93\xb7 cam"},
        {"\xef\xbb\xbfname", true, "\xef\xbb\xbfname"}, // a byte-order mark stays
        {"Caf\xe9", false, "Caf\xc3\xa9"},
        {"\x80 \x9f \xff", false, "\xe2\x82\xac \xc5\xb8 \xc3\xbf"},
        {"\x81\x8d\x8f\x90\x9d", false, "\xc2\x81\xc2\x8d\xc2\x8f\xc2\x90\xc2\x9d"},
        {"\xc0\xaf", false, "\xc3\x80\xc2\xaf"},                   // overlong '/'
        {"\xed\xa0\x80", false, "\xc3\xad\xc2\xa0\xe2\x82\xac"},   // surrogate
        {"\xe2\x82", false, "\xc3\xa2\xe2\x80\x9a"},               // cut short
        {"\xf4\x90\x80\x80", false, "\xc3\xb4\xc2\x90\xe2\x82\xac\xe2\x82\xac"}, // above U+10FFFF
        {"M\xfcller \xc3\xa9", false, "M\xc3\xbcller \xc3\x83\xc2\xa9"}, // mixed: the whole text is ANSI
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(IsUtf8(c.bytes), c.utf8);
        EXPECT_EQ(ShownUtf8(c.bytes), c.shown);
        EXPECT_TRUE(IsUtf8(ShownUtf8(c.bytes)));
    }
}

TEST(Charset, EveryByteComesBackFromItsShownText)
{
    std::string all;
    for (int b = 1; b < 256; ++b) all += char(b);
    for (int b = 1; b < 256; ++b) {
        std::string one(1, char(b)), back;
        ASSERT_TRUE(Windows1252Bytes(ShownUtf8(one), back)) << b;
        EXPECT_EQ(back, one) << b;
    }
    std::string back;
    ASSERT_TRUE(Windows1252Bytes(ShownUtf8(all), back));
    EXPECT_EQ(back, all);
}

TEST(Charset, Windows1252RefusesWhatItCannotHold)
{
    std::string out = "stale";
    EXPECT_TRUE(Windows1252Bytes("Jos\xc3\xa9 \xe2\x82\xac", out));
    EXPECT_EQ(out, "Jos\xe9 \x80");
    EXPECT_FALSE(Windows1252Bytes("\xe2\x9c\x93", out)); // U+2713 has no byte
    EXPECT_FALSE(Windows1252Bytes("\xc2\x80", out));     // U+0080: 0x80 is the euro sign
    EXPECT_FALSE(Windows1252Bytes("Caf\xe9", out));      // not UTF-8 in the first place
}
