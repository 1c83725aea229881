// One camera stream read with libavformat/libavcodec: opens an RTSP address, decodes
// its video frames and converts the frame a pass uses to a BGR cv::Mat.
//
// Every wait (connect, handshake, stream analysis, read) polls the stop check and a
// deadline through FFmpeg's interrupt callback, so a stop reaches an open or a read
// within about a tenth of a second and a silent camera costs at most the deadline.
// Readers share nothing: opens of different cameras run side by side.
//
// FFmpeg's own messages go to the diagnostic log (and nowhere else), each under the
// name of the camera whose reader they come from, without the login of its address:
// the login's values are left out where they stand as items of their own (see
// DiagHideLogins), never cut out of other words.
#pragma once

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdarg>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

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

// FFmpeg keeps the user information of an RTSP address (the login as it stands there,
// encoded) in 128 bytes; a longer one would be cut and sent as a wrong login.
constexpr size_t kRtspUserInfoMax = 127;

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
    // An RTSP address whose login is too long for FFmpeg is not tried at all.
    bool Open(const std::string& url);
    // Whether the last Open failed because the address's login does not fit FFmpeg.
    bool LoginTooLong() const { return m_bLoginTooLong; }
    // Whether the camera refused the login in the last Open (RTSP 401 or 403).
    bool LoginRefused() const { return m_bLoginRefused; }
    bool IsOpened() const { return m_pCodec != nullptr; }
    // Reads and decodes until the next frame is out; false on a read error, the end of
    // the stream, the read deadline or a stop.
    bool Grab();
    // The last grabbed frame as 8-bit BGR, written into bgr (reallocated only when its
    // size changes); false when there is no frame.
    bool Retrieve(cv::Mat& bgr);
    // The frame rate the stream states (its real base rate, else its average), else
    // the one measured from the frames grabbed so far; 0 when unknown. Measuring costs
    // the open nothing: it takes the timestamps of frames that are read anyway.
    double GetFps() const { return m_fps > 0 ? m_fps : m_measuredFps; }
    // The stream time of the last grabbed frame in seconds; NaN when it has none.
    double GetFrameTime() const { return m_frameTime; }
    void Close();
    // Names the camera in the diagnostic log's lines on failed opens and reads, and in
    // FFmpeg's messages about its stream.
    void SetLogName(std::string name);
    // Texts that never go to the log as items of their own (the camera's login in
    // every form it may take in the address); so are the user name and password of
    // the opened address.
    void SetLogSecrets(std::vector<std::string> secrets);

private:
    using Clock = std::chrono::steady_clock;
    class Current;
    static int Interrupt(void* opaque);
    static void FfmpegLog(void* avcl, int level, const char* fmt, va_list args);
    void Arm(int timeoutMs) { m_deadline = Clock::now() + std::chrono::milliseconds(timeoutMs); }
    bool Expired() const;
    bool StopRequested() const { return m_stopRequested && m_stopRequested(); }
    // A diagnostic log line on a failed step; rc is libav's error code (0: none).
    void LogFailure(const char* what, int rc) const;
    // A line about this stream: its camera's name first, its secrets left out.
    void LogLine(const std::string& message) const;
    // av_read_frame, failing once the deadline has passed.
    int ReadFromStream(AVPacket* packet);
    // Takes the grabbed frame's time, and while the stream's rate is unknown, its step.
    void TakeFrameTime();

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
    bool m_bLoginTooLong = false;
    bool m_bLoginRefused = false;
    double m_fps = 0;         // stated
    double m_measuredFps = 0; // from m_stamps
    double m_frameTime = NAN;
    std::vector<int64_t> m_stamps; // of the first frames, while no rate is stated

    // What the log shows of this stream; also read on the decoder's threads.
    mutable std::mutex m_logLock;
    std::string m_strLogName;
    std::string m_strUrl; // the host part
    std::vector<std::string> m_secrets;
    std::vector<std::string> m_urlSecrets; // the opened address's user information
};
