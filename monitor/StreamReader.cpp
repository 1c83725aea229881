#include "monitor/StreamReader.h"

#include <mutex>

#include "platform/core/DiagLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace {

// Higher rates are a clock (the 90 kHz of RTP) standing in for an unknown rate.
constexpr double kMaxFps = 1000.0;

double Rate(AVRational r)
{
    double fps = r.den ? av_q2d(r) : 0.0;
    return fps > 0 && fps <= kMaxFps ? fps : 0.0;
}

// The address as the log shows it: scheme, host and port only, since a template may
// put the user name and password anywhere in it.
std::string LogAddress(const std::string& url)
{
    char scheme[16] = {}, host[256] = {};
    int port = -1;
    av_url_split(scheme, sizeof scheme, nullptr, 0, host, sizeof host, &port, nullptr, 0, url.c_str());
    std::string text = std::string(scheme) + "://" + host;
    if (port >= 0) text += ":" + std::to_string(port);
    return text;
}

} // namespace

CStreamReader::CStreamReader(std::function<bool()> stopRequested, int openTimeoutMs, int readTimeoutMs)
    : m_stopRequested(std::move(stopRequested)), m_nOpenTimeoutMs(openTimeoutMs), m_nReadTimeoutMs(readTimeoutMs)
{
    static std::once_flag once;
    std::call_once(once, [] {
        avformat_network_init();
        // At its default level FFmpeg prints every glitch of every stream it recovers
        // from; its errors are enough.
        av_log_set_level(AV_LOG_ERROR);
    });
}

CStreamReader::~CStreamReader()
{
    Close();
}

int CStreamReader::Interrupt(void* opaque)
{
    return static_cast<const CStreamReader*>(opaque)->Expired() ? 1 : 0;
}

bool CStreamReader::Expired() const
{
    return (m_stopRequested && m_stopRequested()) || Clock::now() >= m_deadline;
}

void CStreamReader::LogFailure(const char* what, int rc) const
{
    // A stop is asked for, not a failure.
    if (!IsDiagLogOn() || (m_stopRequested && m_stopRequested())) return;
    std::string reason;
    if (Clock::now() >= m_deadline) {
        reason = "timed out";
    } else if (rc < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(rc, text, sizeof text);
        reason = text;
    } else {
        reason = "out of memory";
    }
    DiagLog("stream", "%s%s%s %s: %s", m_strLogName.c_str(), m_strLogName.empty() ? "" : ": ", what,
            m_strUrl.c_str(), reason.c_str());
}

bool CStreamReader::Open(const std::string& url)
{
    Close();
    if (IsDiagLogOn()) m_strUrl = LogAddress(url);
    Arm(m_nOpenTimeoutMs);
    if (Expired()) { // FFmpeg would connect before it first asks
        LogFailure("cannot open", 0);
        return false;
    }
    m_pFormat = avformat_alloc_context();
    if (!m_pFormat) {
        LogFailure("cannot open", 0);
        return false;
    }
    m_pFormat->interrupt_callback = {&CStreamReader::Interrupt, this};

    AVDictionary* options = nullptr;
    // As OpenCV's FFmpeg back end asks when given no capture options: interleaved TCP
    // first, UDP when the camera refuses it, so the same cameras open.
    av_dict_set(&options, "rtsp_flags", "prefer_tcp", 0);
    int rc = avformat_open_input(&m_pFormat, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (rc < 0) { // the context is freed
        m_pFormat = nullptr;
        LogFailure("cannot open", rc);
        return false;
    }

    // When the session description named every codec, the stream analysis ends after
    // the first packet: the decoder finds the picture size in the stream and the rate
    // comes from the stream's timing information, while the full analysis would wait
    // for twenty frames (20 s at 1 fps) to measure that rate. Streams that show up only
    // with their packets (MPEG-TS over RTP) still get the full analysis.
    bool described = m_pFormat->nb_streams > 0;
    for (unsigned i = 0; i < m_pFormat->nb_streams; ++i)
        if (m_pFormat->streams[i]->codecpar->codec_id == AV_CODEC_ID_NONE) described = false;
    if (described) m_pFormat->probesize = 32;

    const AVCodec* decoder = nullptr;
    rc = avformat_find_stream_info(m_pFormat, nullptr);
    if (rc >= 0 && Expired()) rc = AVERROR_EXIT;
    if (rc < 0) {
        LogFailure("cannot read the stream information of", rc);
        Close();
        return false;
    }
    if ((m_nStream = av_find_best_stream(m_pFormat, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0)) < 0) {
        LogFailure("no decodable video stream in", m_nStream);
        Close();
        return false;
    }
    const AVStream* stream = m_pFormat->streams[m_nStream];
    m_pCodec = avcodec_alloc_context3(decoder);
    m_pPacket = av_packet_alloc();
    m_pFrame = av_frame_alloc();
    rc = m_pCodec && m_pPacket && m_pFrame ? avcodec_parameters_to_context(m_pCodec, stream->codecpar) : 0;
    if (!m_pCodec || !m_pPacket || !m_pFrame || rc < 0) {
        LogFailure("cannot set up the decoder of", rc);
        Close();
        return false;
    }
    m_pCodec->thread_count = kDecoderThreads;
    if ((rc = avcodec_open2(m_pCodec, decoder, nullptr)) < 0) {
        LogFailure("cannot open the decoder of", rc);
        Close();
        return false;
    }
    // As OpenCV reports a stream's rate: the real base rate, else the average.
    m_fps = Rate(stream->r_frame_rate);
    if (m_fps == 0) m_fps = Rate(stream->avg_frame_rate);
    return true;
}

bool CStreamReader::Grab()
{
    m_bHasFrame = false;
    if (!IsOpened()) return false;
    Arm(m_nReadTimeoutMs);
    for (;;) {
        int rc = avcodec_receive_frame(m_pCodec, m_pFrame);
        if (rc == 0) return m_bHasFrame = true;
        if (rc == AVERROR_EOF) {
            LogFailure("the decoder reached the end of", rc);
            return false;
        }
        // Otherwise the decoder wants more input, or dropped a damaged frame.
        if (Expired()) {
            LogFailure("no frame from", 0);
            return false;
        }
        if ((rc = av_read_frame(m_pFormat, m_pPacket)) < 0) {
            LogFailure("cannot read", rc);
            return false;
        }
        // A damaged packet is skipped; a decoder that never recovers meets the deadline.
        if (m_pPacket->stream_index == m_nStream && (rc = avcodec_send_packet(m_pCodec, m_pPacket)) < 0)
            LogFailure("a packet was skipped in", rc);
        av_packet_unref(m_pPacket);
    }
}

bool CStreamReader::Retrieve(cv::Mat& bgr)
{
    if (!m_bHasFrame || m_pFrame->width <= 0 || m_pFrame->height <= 0 || m_pFrame->format < 0) return false;
    const int w = m_pFrame->width, h = m_pFrame->height;
    m_pSws = sws_getCachedContext(m_pSws, w, h, static_cast<AVPixelFormat>(m_pFrame->format), w, h,
                                  AV_PIX_FMT_BGR24, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!m_pSws) {
        LogFailure("cannot convert the frames of", AVERROR(EINVAL));
        return false;
    }
    bgr.create(h, w, CV_8UC3);
    uint8_t* dst[4] = {bgr.data, nullptr, nullptr, nullptr};
    int dstStride[4] = {static_cast<int>(bgr.step), 0, 0, 0};
    int rc = sws_scale(m_pSws, m_pFrame->data, m_pFrame->linesize, 0, h, dst, dstStride);
    if (rc != h) LogFailure("cannot convert a frame of", rc < 0 ? rc : AVERROR(EINVAL));
    return rc == h;
}

void CStreamReader::Close()
{
    // The goodbye to the camera is one write, bounded like a read (and skipped on a stop).
    Arm(m_nReadTimeoutMs);
    avcodec_free_context(&m_pCodec);
    av_packet_free(&m_pPacket);
    av_frame_free(&m_pFrame);
    avformat_close_input(&m_pFormat);
    sws_freeContext(m_pSws);
    m_pSws = nullptr;
    m_nStream = -1;
    m_bHasFrame = false;
    m_fps = 0;
}
