#include "monitor/StreamReader.h"

#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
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

bool CStreamReader::Open(const std::string& url)
{
    Close();
    Arm(m_nOpenTimeoutMs);
    if (Expired()) return false; // FFmpeg would connect before it first asks
    m_pFormat = avformat_alloc_context();
    if (!m_pFormat) return false;
    m_pFormat->interrupt_callback = {&CStreamReader::Interrupt, this};

    AVDictionary* options = nullptr;
    // As OpenCV's FFmpeg back end asks when given no capture options: interleaved TCP
    // first, UDP when the camera refuses it, so the same cameras open.
    av_dict_set(&options, "rtsp_flags", "prefer_tcp", 0);
    int rc = avformat_open_input(&m_pFormat, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (rc < 0) { // the context is freed
        m_pFormat = nullptr;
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
    if (avformat_find_stream_info(m_pFormat, nullptr) < 0 || Expired() ||
        (m_nStream = av_find_best_stream(m_pFormat, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0)) < 0) {
        Close();
        return false;
    }
    const AVStream* stream = m_pFormat->streams[m_nStream];
    m_pCodec = avcodec_alloc_context3(decoder);
    m_pPacket = av_packet_alloc();
    m_pFrame = av_frame_alloc();
    if (!m_pCodec || !m_pPacket || !m_pFrame || avcodec_parameters_to_context(m_pCodec, stream->codecpar) < 0) {
        Close();
        return false;
    }
    m_pCodec->thread_count = kDecoderThreads;
    if (avcodec_open2(m_pCodec, decoder, nullptr) < 0) {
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
        if (rc == AVERROR_EOF) return false;
        // Otherwise the decoder wants more input, or dropped a damaged frame.
        if (Expired()) return false;
        if (av_read_frame(m_pFormat, m_pPacket) < 0) return false;
        // A damaged packet is skipped; a decoder that never recovers meets the deadline.
        if (m_pPacket->stream_index == m_nStream) avcodec_send_packet(m_pCodec, m_pPacket);
        av_packet_unref(m_pPacket);
    }
}

bool CStreamReader::Retrieve(cv::Mat& bgr)
{
    if (!m_bHasFrame || m_pFrame->width <= 0 || m_pFrame->height <= 0 || m_pFrame->format < 0) return false;
    const int w = m_pFrame->width, h = m_pFrame->height;
    m_pSws = sws_getCachedContext(m_pSws, w, h, static_cast<AVPixelFormat>(m_pFrame->format), w, h,
                                  AV_PIX_FMT_BGR24, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!m_pSws) return false;
    bgr.create(h, w, CV_8UC3);
    uint8_t* dst[4] = {bgr.data, nullptr, nullptr, nullptr};
    int dstStride[4] = {static_cast<int>(bgr.step), 0, 0, 0};
    return sws_scale(m_pSws, m_pFrame->data, m_pFrame->linesize, 0, h, dst, dstStride) == h;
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
