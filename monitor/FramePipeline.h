// Motion detection of one grab loop over OpenCV: scaling, blur, reference frame,
// threshold, contours and outlines. Knows nothing of windows or streams.
#pragma once

#include <vector>

#include <opencv2/core.hpp>

// Processing size for a record's nResolution: 0 is 1280x720, anything else 1920x1080.
cv::Size ProcessingSize(int nResolution);

// Side of the square Gaussian kernel for a frame height and a sensitivity.
int BlurKernelSide(int height, int sensitivity);

// Difference threshold for a sensitivity.
int MotionThreshold(int sensitivity);

// Sensitivity as the pipeline uses it: 1 (most sensitive) to 100; anything outside is
// brought to the nearer end, so a damaged record cannot make an invalid kernel.
int ClampSensitivity(int sensitivity);

// Contours whose area lies in this range are outlined.
constexpr double kMinOutlineArea = 200.0;
constexpr double kMaxOutlineArea = 50000.0;

class CFramePipeline {
public:
    // A new stream: the pass counter restarts and the next pass only takes the reference.
    // framesPerPass is n, the period (in passes) of the reference renewal.
    void Reset(int framesPerPass, cv::Size processingSize);

    // One pass over a decoded frame (BGR, 8 bit). The frame may be written to (it can
    // become the annotated picture). Returns false when the pass only took the
    // reference: nothing to show and no snapshot to check.
    bool Process(cv::Mat& frame, int sensitivity);

    // Valid after a pass that returned true, until the next pass.
    const cv::Mat& Annotated() const { return m_annotated; }
    // The scaled frame before the outlines were drawn.
    const cv::Mat& Clean() const { return m_bDrawn ? m_clean : m_annotated; }
    // Motion: at least one contour of any area.
    bool HasMotion() const { return !m_contours.empty(); }
    const std::vector<std::vector<cv::Point>>& Contours() const { return m_contours; }

private:
    int m_nFramesPerPass = 30;
    cv::Size m_size{1280, 720};
    int m_nPass = 0; // j: 0 right after the stream opened
    bool m_bDrawn = false;

    // Buffers reused from pass to pass.
    cv::Mat m_scaled;
    cv::Mat m_annotated; // header onto the scaled frame (the caller's frame or m_scaled)
    cv::Mat m_clean;
    cv::Mat m_grey;
    cv::Mat m_blurred;
    cv::Mat m_reference;
    cv::Mat m_diff;
    std::vector<std::vector<cv::Point>> m_contours;
    std::vector<cv::Vec4i> m_hierarchy;
    std::vector<std::vector<cv::Point>> m_polygon; // one polygon, for drawContours
};
