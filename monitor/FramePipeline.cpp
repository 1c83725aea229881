/*
 * Turns each decoded frame into a motion verdict: Process scales it to the processing size, greys
 * and blurs it, then either keeps it as the reference or thresholds its difference from the
 * reference into contours, which DrawOutlines draws into the scaled frame. Reset comes before a
 * stream's first Process, and the free functions derive the pass count, size, kernel side and
 * threshold from record values.
 */
#include "monitor/FramePipeline.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <opencv2/imgproc.hpp>

int FramesPerPass(int nFps, double streamFps)
{
    const int n = nFps > 0 ? nFps : 30;
    // With nFps 30, a stream at 25 gives 25, and a stream at 0.5 or 0 (rate unknown) gives 30.
    return streamFps >= 1.0 && streamFps < n ? static_cast<int>(streamFps) : n;
}

cv::Size ProcessingSize(int nResolution)
{
    return nResolution == 0 ? cv::Size(1280, 720) : cv::Size(1920, 1080);
}

int ClampSensitivity(int sensitivity)
{
    return std::clamp(sensitivity, 1, 100);
}

int BlurKernelSide(int height, int sensitivity)
{
    // The mixed precision is deliberate: these steps give the published k table.
    int a = static_cast<int>(std::trunc(height / 20.0)) + 1;
    // With height 720 and sensitivity 40: a = 37, t = 0.8, q = 14 and k = 31. At height 1080, k =
    // 44 is made odd to 45, since GaussianBlur needs an odd side.
    float t = static_cast<float>(a - 21) / 20.0f;
    int q = sensitivity / 3 + 1;
    int k = static_cast<int>(20.5f + t * static_cast<float>(q));
    if (k % 2 == 0) ++k;
    return k;
}

int MotionThreshold(int sensitivity)
{
    return static_cast<int>(30.5 + 0.9 * (sensitivity / 2 + 1));
}

void CFramePipeline::Reset(int renewalPasses, cv::Size processingSize)
{
    // A period of 0 or less would make the modulo in Process divide by zero.
    m_nRenewalPasses = renewalPasses > 0 ? renewalPasses : 30;
    m_size = processingSize;
    m_nPass = 0;
    m_contours.clear();
}

bool CFramePipeline::Process(cv::Mat& frame, int sensitivity)
{
    const int s = ClampSensitivity(sensitivity);

    if (frame.size() == m_size) {
        // Scaling to the same size is a plain copy; work on the frame itself.
        m_scaledView = frame;
    } else {
        cv::resize(frame, m_scaled, cv::Size(), double(m_size.width) / frame.cols,
                   double(m_size.height) / frame.rows, cv::INTER_LINEAR);
        m_scaledView = m_scaled;
    }

    cv::cvtColor(m_scaledView, m_grey, cv::COLOR_BGR2GRAY);
    const int k = BlurKernelSide(m_size.height, s);
    cv::GaussianBlur(m_grey, m_grey, cv::Size(k, k), 0, 0, cv::BORDER_DEFAULT);

    if (m_nPass == 0) {
        m_nPass = 1;
        std::swap(m_reference, m_grey);
        m_contours.clear();
        return false;
    }

    // With a period of 30, the counter runs from 1 to 29 over comparing passes; the pass that
    // finds 30 takes a new reference and restarts the counter at 1.
    const bool renew = m_nPass % m_nRenewalPasses == 0;
    if (renew) {
        m_nPass = 0;
        std::swap(m_reference, m_grey);
    }
    ++m_nPass;

    if (renew) {
        // The frame is compared with itself: an all-zero difference has no contours.
        m_contours.clear();
        return true;
    }

    cv::Mat& diff = m_grey; // the blurred frame is not needed once compared
    cv::absdiff(m_reference, m_grey, diff);
    cv::threshold(diff, diff, MotionThreshold(s), 255, cv::THRESH_BINARY);
    cv::dilate(diff, diff, cv::Mat(), cv::Point(-1, -1), 2, cv::BORDER_CONSTANT,
               cv::morphologyDefaultBorderValue());
    cv::findContours(diff, m_contours, m_hierarchy, cv::RETR_TREE, cv::CHAIN_APPROX_SIMPLE,
                     cv::Point(0, 0));
    return true;
}

void CFramePipeline::DrawOutlines()
{
    const cv::Scalar blue(255, 0, 0);
    // drawContours takes a list of contours, and index 0 draws the one polygon.
    m_polygon.resize(1);
    for (const auto& contour : m_contours) {
        double area = cv::contourArea(contour, false);
        if (area < kMinOutlineArea || area > kMaxOutlineArea) continue;
        cv::approxPolyDP(contour, m_polygon[0], 3.0, true);
        cv::Rect r = cv::boundingRect(m_polygon[0]);
        cv::drawContours(m_scaledView, m_polygon, 0, blue, 1, cv::LINE_8, cv::noArray(), 0,
                         cv::Point());
        cv::rectangle(m_scaledView, cv::Point(r.x, r.y), cv::Point(r.x + r.width, r.y + r.height),
                      blue, 2, cv::LINE_8, 0);
    }
}
