// The motion pipeline against OpenCV run step by step on the same frames.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "monitor/FramePipeline.h"

namespace {

TEST(PipelineFormulas, KernelAndThresholdTable)
{
    struct Row { int s, k720, k1080, t; };
    const Row rows[] = {
        {1, 21, 23, 31},  {10, 23, 27, 35}, {20, 27, 33, 40}, {40, 31, 45, 49},
        {61, 37, 57, 58}, {80, 43, 67, 67}, {100, 47, 79, 76},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.s);
        EXPECT_EQ(BlurKernelSide(ProcessingSize(0).height, r.s), r.k720);
        EXPECT_EQ(BlurKernelSide(ProcessingSize(1).height, r.s), r.k1080);
        EXPECT_EQ(MotionThreshold(r.s), r.t);
    }
    EXPECT_EQ(ProcessingSize(0), cv::Size(1280, 720));
    EXPECT_EQ(ProcessingSize(2), cv::Size(1920, 1080));
    EXPECT_EQ(ProcessingSize(-1), cv::Size(1920, 1080));
}

TEST(PipelineFormulas, SensitivityOutsideItsRangeStillGivesAValidKernel)
{
    for (int s : {-1000, -1, 0, 101, 1000000}) {
        int c = ClampSensitivity(s);
        int k = BlurKernelSide(1080, c);
        EXPECT_TRUE(k > 0 && k % 2 == 1) << s;
    }
}

// A textured background with a moved block, a speck (area under 200) and, optionally,
// a large bright patch (area over 50000).
cv::Mat MakeFrame(cv::Size size, int blockX, bool speck, bool flood)
{
    cv::Mat f(size, CV_8UC3);
    for (int y = 0; y < f.rows; ++y)
        for (int x = 0; x < f.cols; ++x)
            f.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(x / 3), uchar(y / 2), uchar((x + y) / 5));
    cv::rectangle(f, cv::Rect(blockX, 100, 60, 50), cv::Scalar(250, 250, 250), cv::FILLED);
    if (speck) cv::circle(f, cv::Point(500, 60), 3, cv::Scalar(255, 255, 255), cv::FILLED);
    if (flood) cv::rectangle(f, cv::Rect(20, 250, 400, 200), cv::Scalar(255, 255, 255), cv::FILLED);
    return f;
}

struct Reference {
    cv::Mat annotated, clean;
    bool motion = false;
    std::vector<std::vector<cv::Point>> contours;
};

// The pass done literally, with fresh Mats at every step.
Reference RunLiterally(const cv::Mat& first, const cv::Mat& second, cv::Size size, int s)
{
    auto blurredGrey = [&](cv::Mat& frame) {
        cv::resize(frame, frame, cv::Size(), double(size.width) / frame.cols,
                   double(size.height) / frame.rows, cv::INTER_LINEAR);
        cv::Mat grey;
        cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
        int k = BlurKernelSide(size.height, s);
        cv::GaussianBlur(grey, grey, cv::Size(k, k), 0, 0);
        return grey;
    };
    cv::Mat a = first.clone(), b = second.clone();
    cv::Mat reference = blurredGrey(a);
    Reference out;
    cv::Mat grey = blurredGrey(b);
    out.clean = b.clone();
    cv::Mat diff;
    cv::absdiff(reference, grey, diff);
    cv::threshold(diff, diff, MotionThreshold(s), 255, cv::THRESH_BINARY);
    cv::dilate(diff, diff, cv::Mat(), cv::Point(-1, -1), 2, cv::BORDER_CONSTANT,
               cv::morphologyDefaultBorderValue());
    std::vector<cv::Vec4i> hierarchy;
    cv::findContours(diff, out.contours, hierarchy, cv::RETR_TREE, cv::CHAIN_APPROX_SIMPLE);
    std::vector<std::vector<cv::Point>> polys(out.contours.size());
    std::vector<cv::Rect> rects(out.contours.size());
    for (size_t i = 0; i < out.contours.size(); ++i) {
        cv::approxPolyDP(out.contours[i], polys[i], 3.0, true);
        rects[i] = cv::boundingRect(polys[i]);
    }
    for (size_t i = 0; i < out.contours.size(); ++i) {
        double area = cv::contourArea(out.contours[i]);
        if (area >= 200 && area <= 50000) {
            cv::drawContours(b, polys, int(i), cv::Scalar(255, 0, 0), 1, cv::LINE_8, cv::noArray(), 0);
            cv::rectangle(b, rects[i].tl(), rects[i].tl() + cv::Point(rects[i].width, rects[i].height),
                          cv::Scalar(255, 0, 0), 2, cv::LINE_8, 0);
        }
    }
    out.annotated = b;
    out.motion = !out.contours.empty();
    return out;
}

bool SameImage(const cv::Mat& a, const cv::Mat& b)
{
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

TEST(Pipeline, PassMatchesOpenCvStepByStep)
{
    struct Case { cv::Size camera; int resolution; int s; bool flood; };
    const Case cases[] = {
        {{640, 480}, 0, 40, false},   // stretched to 1280x720, aspect not kept
        {{640, 480}, 1, 1, true},     // most sensitive, 1920x1080, an unoutlined flood
        {{1280, 720}, 0, 100, false}, // already at processing size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.camera << " res " << c.resolution << " s " << c.s);
        cv::Mat a = MakeFrame(c.camera, 40, false, false);
        cv::Mat b = MakeFrame(c.camera, 160, true, c.flood);
        cv::Size size = ProcessingSize(c.resolution);
        Reference want = RunLiterally(a, b, size, c.s);

        CFramePipeline p;
        p.Reset(30, size);
        cv::Mat fa = a.clone(), fb = b.clone();
        EXPECT_FALSE(p.Process(fa, c.s)); // the first pass only takes the reference
        ASSERT_TRUE(p.Process(fb, c.s));
        EXPECT_EQ(p.HasMotion(), want.motion);
        EXPECT_EQ(p.Contours(), want.contours);
        EXPECT_TRUE(SameImage(p.Frame(), want.clean));
        p.DrawOutlines();
        EXPECT_TRUE(SameImage(p.Frame(), want.annotated));
        EXPECT_EQ(p.Frame().size(), size);
    }
}

TEST(Pipeline, SpeckAndFloodCountAsMotionWithoutOutline)
{
    cv::Size cam(1280, 720);
    for (bool flood : {false, true}) {
        cv::Mat a(cam, CV_8UC3, cv::Scalar(40, 40, 40));
        cv::Mat b = a.clone();
        if (flood) cv::rectangle(b, cv::Rect(0, 0, 900, 600), cv::Scalar(255, 255, 255), cv::FILLED);
        else cv::rectangle(b, cv::Rect(500, 60, 6, 6), cv::Scalar(255, 255, 255), cv::FILLED);
        CFramePipeline p;
        p.Reset(30, ProcessingSize(0));
        p.Process(a, 1);
        cv::Mat shown = b.clone();
        ASSERT_TRUE(p.Process(shown, 1));
        p.DrawOutlines();
        EXPECT_TRUE(p.HasMotion()) << flood;
        for (const auto& c : p.Contours()) {
            double area = cv::contourArea(c);
            EXPECT_TRUE(area < 200 || area > 50000) << area;
        }
        EXPECT_TRUE(SameImage(p.Frame(), b)) << "nothing outlined, flood " << flood;
    }
}

TEST(Pipeline, ReferenceIsRenewedEveryNPasses)
{
    cv::Size cam(640, 360);
    cv::Mat a = MakeFrame(cam, 40, false, false), b = MakeFrame(cam, 200, false, false);
    struct Case { int n; std::vector<bool> motion; }; // passes after the first, all showing b
    const Case cases[] = {
        {1, {false, false, false, false}}, // nFps 1: renewed in every pass, never motion
        {3, {true, true, false, false}},   // third pass renews the reference with b
    };
    for (const Case& c : cases) {
        CFramePipeline p;
        p.Reset(c.n, ProcessingSize(0));
        cv::Mat f = a.clone();
        EXPECT_FALSE(p.Process(f, 40));
        for (size_t i = 0; i < c.motion.size(); ++i) {
            f = b.clone();
            ASSERT_TRUE(p.Process(f, 40));
            EXPECT_EQ(p.HasMotion(), c.motion[i]) << "n " << c.n << " pass " << i + 2;
        }
        // A new stream starts over with a reference-only pass.
        p.Reset(c.n, ProcessingSize(0));
        f = a.clone();
        EXPECT_FALSE(p.Process(f, 40));
    }
}

} // namespace
