#include "monitor/StreamReader.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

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
// Frames enough to measure a rate by: half a second at 30 fps.
constexpr size_t kRateFrames = 16;

// The reader whose FFmpeg call runs on this thread: FFmpeg's messages name no stream.
thread_local const CStreamReader* t_current = nullptr;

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

std::string PercentDecoded(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The user name and password of an address's user information, as they stand in it
// and decoded.
std::vector<std::string> UserInfoForms(const std::string& url)
{
    char auth[1024] = {};
    av_url_split(nullptr, 0, auth, sizeof auth, nullptr, 0, nullptr, nullptr, 0, url.c_str());
    const std::string info = auth;
    const size_t colon = info.find(':');
    std::vector<std::string> forms;
    for (const std::string& part : {info.substr(0, colon), colon == std::string::npos ? "" : info.substr(colon + 1)}) {
        if (part.empty()) continue;
        forms.push_back(part);
        forms.push_back(PercentDecoded(part));
    }
    return forms;
}

// The length of an RTSP address's user information as FFmpeg splits it off; 0 for
// other addresses, whose readers take longer ones.
size_t RtspUserInfoSize(const std::string& url)
{
    char scheme[16] = {}, auth[1024] = {};
    av_url_split(scheme, sizeof scheme, auth, sizeof auth, nullptr, 0, nullptr, nullptr, 0, url.c_str());
    const std::string s = scheme;
    return s == "rtsp" || s == "rtsps" ? strlen(auth) : 0;
}

} // namespace

// Marks the reader whose FFmpeg calls run on this thread for as long as it lives.
class CStreamReader::Current {
public:
    explicit Current(const CStreamReader* reader) : m_prev(t_current) { t_current = reader; }
    ~Current() { t_current = m_prev; }
    Current(const Current&) = delete;
    Current& operator=(const Current&) = delete;

private:
    const CStreamReader* m_prev;
};

CStreamReader::CStreamReader(std::function<bool()> stopRequested, int openTimeoutMs, int readTimeoutMs)
    : m_stopRequested(std::move(stopRequested)), m_nOpenTimeoutMs(openTimeoutMs), m_nReadTimeoutMs(readTimeoutMs)
{
    static std::once_flag once;
    std::call_once(once, [] {
        avformat_network_init();
        // At its default level FFmpeg prints every glitch of every stream it recovers
        // from; its errors are enough.
        av_log_set_level(AV_LOG_ERROR);
        av_log_set_callback(&CStreamReader::FfmpegLog);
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
    return StopRequested() || Clock::now() >= m_deadline;
}

void CStreamReader::SetLogName(std::string name)
{
    std::lock_guard<std::mutex> l(m_logLock);
    m_strLogName = std::move(name);
}

void CStreamReader::SetLogSecrets(std::vector<std::string> secrets)
{
    std::lock_guard<std::mutex> l(m_logLock);
    m_secrets = std::move(secrets);
}

// FFmpeg's messages of every stream of the process: a camera's decoder threads say
// theirs through their codec context, everything else runs on the camera's thread.
void CStreamReader::FfmpegLog(void* avcl, int level, const char* fmt, va_list args)
{
    if (level > av_log_get_level() || !IsDiagLogOn()) return;
    const AVClass* avClass = avcl ? *static_cast<const AVClass* const*>(avcl) : nullptr;
    const CStreamReader* reader = t_current;
    if (avClass == avcodec_get_class()) {
        // Only readers set a codec context's opaque value in this program.
        if (const void* owner = static_cast<const AVCodecContext*>(avcl)->opaque)
            reader = static_cast<const CStreamReader*>(owner);
    }
    // A message may come in pieces; the line goes out whole.
    thread_local std::string t_line;
    char piece[1024];
    vsnprintf(piece, sizeof piece, fmt, args);
    t_line += piece;
    if (t_line.empty() || t_line.back() != '\n') return;
    std::string message;
    message.swap(t_line);
    while (!message.empty() && isspace(static_cast<unsigned char>(message.back()))) message.pop_back();
    if (message.empty()) return;

    const char* from = avClass && avClass->item_name ? avClass->item_name(avcl) : nullptr;
    message = (from ? std::string("FFmpeg ") + from : std::string("FFmpeg")) + ": " + message;
    if (!reader) {
        DiagLog("stream", "%s", message.c_str());
    } else if (!reader->StopRequested()) { // what a stop cuts short is no failure
        reader->LogLine(message);
    }
}

void CStreamReader::LogLine(const std::string& message) const
{
    std::lock_guard<std::mutex> l(m_logLock);
    std::vector<std::string> logins = m_secrets;
    logins.insert(logins.end(), m_urlSecrets.begin(), m_urlSecrets.end());
    const std::string text = DiagHideLogins(message, std::move(logins));
    DiagLog("stream", "%s%s%s", m_strLogName.c_str(), m_strLogName.empty() ? "" : ": ", text.c_str());
}

void CStreamReader::LogFailure(const char* what, int rc) const
{
    // A stop is asked for, not a failure.
    if (!IsDiagLogOn() || StopRequested()) return;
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
    std::string address;
    {
        std::lock_guard<std::mutex> l(m_logLock);
        address = m_strUrl;
    }
    LogLine(std::string(what) + " " + address + ": " + reason);
}

bool CStreamReader::Open(const std::string& url)
{
    Current current(this);
    Close();
    m_bLoginTooLong = false;
    m_bLoginRefused = false;
    if (IsDiagLogOn()) {
        std::lock_guard<std::mutex> l(m_logLock);
        m_strUrl = LogAddress(url);
        m_urlSecrets = UserInfoForms(url);
    }
    Arm(m_nOpenTimeoutMs);
    const size_t login = RtspUserInfoSize(url);
    if (login > kRtspUserInfoMax) {
        // Cut short, it would be refused as a wrong login.
        m_bLoginTooLong = true;
        if (IsDiagLogOn() && !StopRequested())
            LogLine("cannot open " + LogAddress(url) + ": the user name and password take " + std::to_string(login) +
                    " bytes in the address, more than the " + std::to_string(kRtspUserInfoMax) +
                    " that FFmpeg takes");
        return false;
    }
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
        m_bLoginRefused = rc == AVERROR_HTTP_UNAUTHORIZED || rc == AVERROR_HTTP_FORBIDDEN;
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
    m_pCodec->opaque = this; // names the camera in its decoder threads' messages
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

int CStreamReader::ReadFromStream(AVPacket* packet)
{
    int rc = av_read_frame(m_pFormat, packet);
    // A read cut off by the deadline still hands back the frame that FFmpeg's parser
    // held: the camera has gone silent all the same, and waiting for a second deadline
    // would only put off noticing it.
    if (rc >= 0 && Expired()) {
        av_packet_unref(packet);
        rc = AVERROR_EXIT;
    }
    return rc;
}

void CStreamReader::TakeFrameTime()
{
    const AVStream* stream = m_pFormat->streams[m_nStream];
    int64_t t = m_pFrame->best_effort_timestamp;
    if (t == AV_NOPTS_VALUE) t = m_pFrame->pts;
    m_frameTime = t != AV_NOPTS_VALUE ? double(t) * av_q2d(stream->time_base) : NAN;
    if (m_fps > 0 || t == AV_NOPTS_VALUE || m_stamps.size() >= kRateFrames ||
        std::find(m_stamps.begin(), m_stamps.end(), t) != m_stamps.end())
        return;
    m_stamps.push_back(t);
    // The usual step between frames in time order: a frame or two missing, or a jump
    // of the clock, does not sway it.
    std::vector<int64_t> sorted = m_stamps, steps;
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 1; i < sorted.size(); ++i) steps.push_back(sorted[i] - sorted[i - 1]);
    if (steps.empty()) return;
    std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
    const double seconds = double(steps[steps.size() / 2]) * av_q2d(stream->time_base);
    m_measuredFps = seconds > 0 ? Rate(av_d2q(1.0 / seconds, 1000000)) : 0.0;
}

bool CStreamReader::Grab()
{
    Current current(this);
    m_bHasFrame = false;
    if (!IsOpened()) return false;
    Arm(m_nReadTimeoutMs);
    for (;;) {
        int rc = avcodec_receive_frame(m_pCodec, m_pFrame);
        if (rc == 0) {
            TakeFrameTime();
            return m_bHasFrame = true;
        }
        if (rc == AVERROR_EOF) {
            LogFailure("the decoder reached the end of", rc);
            return false;
        }
        // Otherwise the decoder wants more input, or dropped a damaged frame.
        if (Expired()) {
            LogFailure("no frame from", 0);
            return false;
        }
        if ((rc = ReadFromStream(m_pPacket)) < 0) {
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
    Current current(this);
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
    Current current(this);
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
    m_measuredFps = 0;
    m_frameTime = NAN;
    m_stamps.clear();
}
