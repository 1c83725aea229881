// The status text on the placeholder: readable on the picture wherever it lands, and
// inside its band however narrow the window is.
#include <cmath>
#include <string>
#include <vector>

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "monitor/StatusText.h"
#include "tests/monitor/MonitorHarness.h"

namespace {

// Relative luminance of an sRGB colour.
double Luminance(QRgb c)
{
    auto lin = [](int v) {
        double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(qRed(c)) + 0.7152 * lin(qGreen(c)) + 0.0722 * lin(qBlue(c));
}

// Pixels that are not the plain background.
QRect Ink(const QImage& img, QRgb background)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF)) box |= QRect(x, y, 1, 1);
    return box;
}

std::string Describe(const QRect& r)
{
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + "+" + std::to_string(r.x()) + "+" +
           std::to_string(r.y());
}

TEST(StatusText, EveryColourOfThePlaceholderLeavesBlackTextReadable)
{
    CBitmap picture;
    ASSERT_TRUE(picture.LoadBitmap(137));
    QImage img = picture.GetImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(img.size(), QSize(400, 308));
    // The band lands anywhere on the picture, which is stretched over any window.
    double darkest = 1.0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) darkest = std::min(darkest, Luminance(img.pixel(x, y)));
    EXPECT_GE((darkest + 0.05) / 0.05, 4.5) << "contrast of black text on the darkest colour";
}

TEST(StatusText, WrapsAtBlanksAndEndsWhatDoesNotFitInDots)
{
    auto measure = [](const std::string& s) { return int(s.size()) * 7; }; // 7 pixels a character
    struct Case {
        const char* text;
        int chars; // band width in characters
        int maxLines;
        std::vector<std::string> lines;
    } cases[] = {
        {"Invalid rtsp url.", 20, 2, {"Invalid rtsp url."}},
        {"Failed to grab frame from camera.", 20, 2, {"Failed to grab frame", "from camera."}},
        {"Failed to grab frame from camera.", 20, 1, {"Failed to grab fr..."}},
        {"Invalid username and password.", 7, 5, {"Invalid", "user...", "and", "pass..."}},
        {"Please confirm camera status.", 2, 3, {"", "", ""}}, // not even the dots fit
        {"Please confirm camera status.", 0, 3, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrapStatusText(c.text, c.chars * 7, c.maxLines, measure), c.lines) << c.text << " in " << c.chars;
}

// Draws a text as the placeholder does, on white, and returns the picture.
QImage Drawn(const char* text, int width, int height = 120)
{
    CBitmap bmp;
    CDC screen;
    bmp.CreateCompatibleBitmap(&screen, width, height);
    CDC mem;
    mem.CreateCompatibleDC(&screen);
    CBitmap* oldBmp = mem.SelectObject(&bmp);
    CRect all(0, 0, width, height);
    mem.FillSolidRect(&all, RGB(255, 255, 255));
    CFont font;
    font.CreateFont(18, 0, 0, 0, FW_HEAVY, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Tahoma");
    CFont* oldFont = mem.SelectObject(&font);
    mem.SetTextColor(RGB(0, 0, 0));
    mem.SetBkMode(TRANSPARENT);
    CRect band(0, height - 50, width - 30, height - 10);
    DrawStatusText(&mem, text, band, font);
    EXPECT_EQ(mem.SelectObject(oldFont), &font) << "the status font is left selected";
    mem.SelectObject(oldBmp);
    return bmp.GetImage().convertToFormat(QImage::Format_RGB32);
}

TEST(StatusText, StaysInsideTheBandAndShrinksOnlyWhenItMust)
{
    const char* text = "Failed to grab frame from camera.";
    const QRgb white = qRgb(255, 255, 255);
    for (int width : {600, 300, 200, 120, 60}) {
        QRect ink = Ink(Drawn(text, width), white);
        SCOPED_TRACE(width);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_TRUE(QRect(0, 120 - 50, width - 30, 40).contains(ink)) << Describe(ink);
    }
    // Whole and at its full size in a wide band; one line of a smaller size where the
    // full size would not fit.
    QRect wide = Ink(Drawn(text, 600), white);
    ASSERT_GT(wide.width(), 300 - 30);
    QRect narrower = Ink(Drawn(text, 300), white);
    EXPECT_LT(narrower.height(), wide.height());
    EXPECT_LT(narrower.width(), wide.width());
}

class StatusTextMonitor : public MonitorTest {};

TEST_F(StatusTextMonitor, NarrowCellKeepsItsStatusInTheBand)
{
    for (int width : {320, 150, 90}) {
        CRect rect(0, 0, width, 160);
        CCamMonitor& idle = NewMonitor(Record(), false, rect);
        CCamMonitor& failed = NewMonitor(Record(), false, rect);
        failed.Start(); // no template for the model: "Invalid rtsp url."
        ASSERT_TRUE(WaitFor([&] { return failed.GetStatus() == CAMERASTATUS_NO_URL; }));
        QCoreApplication::processEvents();
        QImage a = idle.GetWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QImage b = failed.GetWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QRect text;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y)) text |= QRect(x, y, 1, 1);
        SCOPED_TRACE(width);
        ASSERT_FALSE(text.isEmpty());
        EXPECT_TRUE(QRect(0, 160 - 50, width - 30, 40).contains(text)) << Describe(text);
    }
}

} // namespace
