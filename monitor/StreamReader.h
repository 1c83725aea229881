// One camera stream read with libavformat/libavcodec: opens an RTSP address, decodes
// its video frames and converts the frame a pass uses to a BGR cv::Mat.
//
// Every wait (connect, handshake, stream analysis, read) polls the stop check and a
// deadline through FFmpeg's interrupt callback, so a stop reaches an open or a read
// within about a tenth of a second and a silent camera costs at most the deadline.
// Readers share nothing: opens of different cameras run side by side.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include <opencv2/core.hpp>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

// Two decoder threads keep a 4K stream real-time on a modest CPU; one per CPU would
// add a frame buffer and a hand-off per thread for every camera of a wall.
constexpr int kDecoderThreads = 2;

// The handshake of a camera that wakes its encoder first and the first frames of a
// 1 fps stream fit well inside the open deadline; a read waits for one frame, so five
// seconds leave a 1 fps camera ample slack and still end a frozen stream soon.
constexpr int kStreamOpenTimeoutMs = 10000;
constexpr int kStreamReadTimeoutMs = 5000;

class CStreamReader {
public:
    // stopRequested is polled during every wait; true ends the wait with a failure.
    explicit CStreamReader(std::function<bool()> stopRequested, int openTimeoutMs = kStreamOpenTimeoutMs,
                           int readTimeoutMs = kStreamReadTimeoutMs);
    ~CStreamReader();
    CStreamReader(const CStreamReader&) = delete;
    CStreamReader& operator=(const CStreamReader&) = delete;

    // Opens the stream and its video decoder; false when the address does not open, has
    // no decodable video, the deadline passed or a stop was asked for. Closes first.
    bool Open(const std::string& url);
    bool IsOpened() const { return m_pCodec != nullptr; }
    // Reads and decodes until the next frame is out; false on a read error, the end of
    // the stream, the read deadline or a stop.
    bool Grab();
    // The last grabbed frame as 8-bit BGR, written into bgr (reallocated only when its
    // size changes); false when there is no frame.
    bool Retrieve(cv::Mat& bgr);
    // The frame rate the stream reports (its real base rate, else its average), 0 when
    // unknown.
    double GetFps() const { return m_fps; }
    void Close();
    // Names the camera in the diagnostic log's lines on failed opens and reads.
    void SetLogName(std::string name) { m_strLogName = std::move(name); }

private:
    using Clock = std::chrono::steady_clock;
    static int Interrupt(void* opaque);
    void Arm(int timeoutMs) { m_deadline = Clock::now() + std::chrono::milliseconds(timeoutMs); }
    bool Expired() const;
    // A diagnostic log line on a failed step; rc is libav's error code (0: none).
    void LogFailure(const char* what, int rc) const;

    std::function<bool()> m_stopRequested;
    int m_nOpenTimeoutMs;
    int m_nReadTimeoutMs;
    Clock::time_point m_deadline{};

    AVFormatContext* m_pFormat = nullptr;
    AVCodecContext* m_pCodec = nullptr;
    AVPacket* m_pPacket = nullptr;
    AVFrame* m_pFrame = nullptr;
    SwsContext* m_pSws = nullptr;
    int m_nStream = -1;
    bool m_bHasFrame = false;
    double m_fps = 0;
    std::string m_strLogName;
    std::string m_strUrl; // the host part, for the log
};
