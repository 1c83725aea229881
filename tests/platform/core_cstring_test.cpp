#include "platform/core/CArray.h"
#include "platform/core/CString.h"

#include <gtest/gtest.h>

TEST(CString, CompareNoCaseFoldsOnlyAsciiLetters)
{
    EXPECT_EQ(CString("Gate").CompareNoCase("GATE"), 0);
    EXPECT_NE(CString("[").CompareNoCase("{"), 0); // '[' and '{' differ by 0x20 but are not letters
    EXPECT_NE(CString("\xc4").CompareNoCase("\xe4"), 0);
    EXPECT_LT(CString("abc").CompareNoCase("abd"), 0);
}

TEST(CString, ExtractionClampsOutOfRange)
{
    CString s("camera");
    EXPECT_EQ(s.Left(3), "cam");
    EXPECT_EQ(s.Left(99), "camera");
    EXPECT_EQ(s.Right(2), "ra");
    EXPECT_EQ(s.Mid(4), "ra");
    EXPECT_EQ(s.Mid(10), "");
    EXPECT_EQ(s.Mid(-1, 2), "ca");
    EXPECT_EQ(s.Find("me"), 2);
    EXPECT_EQ(s.Find('z'), -1);
}

TEST(CString, Format)
{
    CString s;
    s.Format("Camera%d_%s_%03d", 3, "Gate", 7);
    EXPECT_EQ(s, "Camera3_Gate_007");
}

TEST(CArray, RemoveAtKeepsOrderAndIgnoresBadIndex)
{
    CArray<int, int> a;
    for (int i = 0; i < 4; ++i) a.Add(i);
    a.RemoveAt(1);
    a.RemoveAt(7);
    ASSERT_EQ(a.GetSize(), 3);
    EXPECT_EQ(a[0], 0);
    EXPECT_EQ(a[1], 2);
    EXPECT_EQ(a[2], 3);
}
