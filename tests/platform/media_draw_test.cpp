// Drawing the picture class stretched into a device context.
#include "platform/media/CxImage.h"

#include <gtest/gtest.h>

#include <QImage>

#include "platform/ui/DC.h"
#include "tests/common/DrawnPicture.h"

namespace {

// Pixels top-down, left to right, in blue-green-red order.
void Make(CxImage& img, int w, int h, const std::vector<BYTE>& bgr)
{
    ASSERT_TRUE(img.CreateFromArray(bgr.data(), DWORD(w), DWORD(h), 24, DWORD(w * 3), true));
}

constexpr QRgb kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF,
               kBlack = 0xFF000000;

} // namespace

TEST(CxImageDraw, StretchesToTheRectangleWithNearestPixels)
{
    CxImage img;
    Make(img, 2, 2, {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255});

    // Enlarged into 6 x 2 inside a 8 x 4 bitmap: aspect not kept, the rest untouched.
    QImage out = DrawnPicture(img, 8, 4, CRect(1, 1, 7, 3));
    const QRgb want[4][8] = {
        {kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack},
        {kBlack, kRed, kRed, kRed, kGreen, kGreen, kGreen, kBlack},
        {kBlack, kBlue, kBlue, kBlue, kWhite, kWhite, kWhite, kBlack},
        {kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack},
    };
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(out.pixel(x, y), want[y][x]) << x << "," << y;

    // Shrunk 3 x 3 -> 1 x 1: the middle pixel itself, not a blend.
    CxImage nine;
    std::vector<BYTE> px(27, 0);
    px[12] = 255, px[13] = 255, px[14] = 255; // the middle one white
    Make(nine, 3, 3, px);
    EXPECT_EQ(DrawnPicture(nine, 1, 1, CRect(0, 0, 1, 1)).pixel(0, 0), kWhite);

    // A rectangle far larger than the bitmap draws its visible part: the picture's
    // middle, which falls between pixels 1 and 2.
    out = DrawnPicture(img, 4, 4, CRect(-1000, -1000, 1004, 1004));
    EXPECT_EQ(out.pixel(1, 1), kRed);
    EXPECT_EQ(out.pixel(3, 1), kGreen);
    EXPECT_EQ(out.pixel(1, 3), kBlue);
    EXPECT_EQ(out.pixel(3, 3), kWhite);
}

TEST(CxImageDraw, DrawsNothingWithoutPictureOrArea)
{
    CxImage empty, img;
    Make(img, 1, 1, {255, 0, 0});
    bool drawn = true;
    EXPECT_EQ(DrawnPicture(empty, 2, 2, CRect(0, 0, 2, 2), &drawn).pixel(0, 0), kBlack);
    EXPECT_FALSE(drawn);
    EXPECT_EQ(DrawnPicture(img, 2, 2, CRect(1, 1, 1, 2), &drawn).pixel(1, 1), kBlack);
    EXPECT_FALSE(drawn);
    EXPECT_EQ(DrawnPicture(img, 2, 2, CRect(2, 2, 0, 0), &drawn).pixel(1, 1), kBlack);
    EXPECT_FALSE(drawn);
    EXPECT_FALSE(img.Draw(nullptr, CRect(0, 0, 2, 2)));
}
