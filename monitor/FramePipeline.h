// Motion detection of one grab loop over OpenCV: scaling, blur, reference frame,
// threshold, contours and outlines. Knows nothing of windows or streams.
#pragma once

#include <vector>

#include <opencv2/core.hpp>

// Frames read per pass (n) for a record's nFps and the stream's own rate: the record's
// rate (30 when it is not above 0), capped at the stream's when that is at least 1.
int FramesPerPass(int nFps, double streamFps);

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
    // renewalPasses is the period (in passes) of the reference renewal: n in the
    // preview, the record's frame rate in a monitor.
    void Reset(int renewalPasses, cv::Size processingSize);

    // One pass over a decoded frame (BGR, 8 bit): scaling and motion detection. The
    // frame may be written to (it can become the scaled picture). Returns false when the
    // pass only took the reference: nothing to show and no snapshot to check.
    bool Process(cv::Mat& frame, int sensitivity);

    // The scaled frame of the last pass: without outlines until DrawOutlines, which
    // draws them into it (so a snapshot can be taken first without another copy).
    const cv::Mat& Frame() const { return m_scaledView; }
    void DrawOutlines();
    // Motion: at least one contour of any area.
    bool HasMotion() const { return !m_contours.empty(); }
    const std::vector<std::vector<cv::Point>>& Contours() const { return m_contours; }

private:
    int m_nRenewalPasses = 30;
    cv::Size m_size{1280, 720};
    int m_nPass = 0; // j: 0 right after the stream opened

    // Buffers reused from pass to pass.
    cv::Mat m_scaled;
    cv::Mat m_scaledView; // the scaled frame: the caller's frame or m_scaled
    cv::Mat m_grey;       // grey, then blurred, then the difference
    cv::Mat m_reference;
    std::vector<std::vector<cv::Point>> m_contours;
    std::vector<cv::Vec4i> m_hierarchy;
    std::vector<std::vector<cv::Point>> m_polygon; // one polygon, for drawContours
};
