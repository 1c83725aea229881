// What the monitor window shows: the placeholder with the status band, the live
// picture, and the outline.
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "tests/common/Servers.h"
#include "tests/monitor/MonitorHarness.h"

namespace {

class PaintTest : public MonitorTest {
protected:
    static QImage Shot(CCamMonitor& m)
    {
        QCoreApplication::processEvents();
        return m.GetWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    static bool IsBlack(const QImage& img, int x, int y) { return (img.pixel(x, y) & 0xFFFFFF) == 0; }
    // Bounding box of the pixels that differ between two shots of one size.
    static QRect Difference(const QImage& a, const QImage& b)
    {
        QRect box;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y)) box |= QRect(x, y, 1, 1);
        return box;
    }
};

TEST_F(PaintTest, StatusTextSitsInTheBandAboveTheBottom)
{
    CCamMonitor& idle = NewMonitor(Record());
    CCamMonitor& failed = NewMonitor(Record());
    failed.Start(); // no template for the model
    ASSERT_TRUE(WaitFor([&] { return failed.GetStatus() == CAMERASTATUS_NO_URL; }));

    QImage without = Shot(idle), with = Shot(failed);
    ASSERT_EQ(without.size(), QSize(320, 240));
    QRect text = Difference(without, with);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_TRUE(QRect(0, 240 - 50, 320 - 30, 40).contains(text)) << text.x() << "," << text.y() << " "
                                                                 << text.width() << "x" << text.height();
    EXPECT_NEAR(text.center().x(), (320 - 30) / 2, 3);
}

TEST_F(PaintTest, OutlineShowsOnlyOnTheLeftAndTopEdges)
{
    for (CRect rect : {CRect(0, 0, 320, 240), CRect(0, 0, 3, 3)}) {
        CCamMonitor& m = NewMonitor(Record(), false, rect);
        QImage img = Shot(m);
        ASSERT_EQ(img.size(), QSize(rect.Width(), rect.Height()));
        for (int i = 0; i < rect.Height(); ++i) EXPECT_TRUE(IsBlack(img, 0, i)) << "left " << i;
        for (int i = 0; i < rect.Width(); ++i) EXPECT_TRUE(IsBlack(img, i, 0)) << "top " << i;
    }
}

TEST_F(PaintTest, LivePictureWhileStreamingAndPlaceholderAfterStop)
{
    RtspTestServer rtsp;
    ASSERT_TRUE(rtsp.ok()) << rtsp.error();
    SetModels({"rtsp://{%ip}:" + std::to_string(rtsp.port()) + "/still720"});
    CCamMonitor& idle = NewMonitor(Record());
    CCamMonitor& m = NewMonitor(Record());
    m.Start();
    ASSERT_TRUE(WaitFor([&] { return m.IsStreaming() != 0; }));
    // The first pass only takes the reference; the picture comes with the next one.
    ASSERT_TRUE(WaitFor([&] { return Shot(m) != Shot(idle); }));
    QImage live = Shot(m);
    // Colour bars: white on the left, blue on the right, stretched over the window;
    // the outline's right and bottom lines fall outside the window.
    EXPECT_TRUE(IsBlack(live, 0, 120));
    EXPECT_TRUE(IsBlack(live, 160, 0));
    EXPECT_FALSE(IsBlack(live, 319, 120));
    EXPECT_FALSE(IsBlack(live, 160, 239));
    EXPECT_GT(qGray(live.pixel(10, 60)), 150);
    EXPECT_GT(qBlue(live.pixel(310, 60)), 150);

    m.Stop();
    EXPECT_TRUE(m.IsStreaming());
    EXPECT_EQ(Shot(m), Shot(idle)) << "a stopped monitor shows the placeholder";
}

} // namespace
