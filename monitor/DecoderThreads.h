// Caps the decoder threads that OpenCV's FFmpeg back end gives a stream.
//
// OpenCV 4.6 sets the decoder's thread count to sysconf(_SC_NPROCESSORS_ONLN) when it
// opens a stream and has no setting for it. For a wall of cameras that is wasteful:
// every camera already decodes on its own capture thread, and frame threading over
// one thread per CPU adds a hand-off between threads for every frame and a frame
// buffer per thread (about 45 MB and a sixth of a core more per 1080p camera on
// eight CPUs). While a DecoderThreadCap lives, sysconf on the calling thread reports
// at most the given number of CPUs; other threads see the real figure.
#pragma once

// Two threads keep a 4K stream real-time on a modest CPU.
constexpr int kDecoderThreads = 2;

class DecoderThreadCap {
public:
    explicit DecoderThreadCap(int threads);
    ~DecoderThreadCap();
    DecoderThreadCap(const DecoderThreadCap&) = delete;
    DecoderThreadCap& operator=(const DecoderThreadCap&) = delete;

private:
    int m_previous;
};
