// Cost of one motion pass (scaling to the hand-over, without decoding) and of a
// snapshot's JPEG save.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include <opencv2/imgproc.hpp>

#include "monitor/FramePipeline.h"
#include "platform/media/CxImage.h"

namespace {

// Two textured frames with a block moved between them, so every pass finds contours.
cv::Mat MakeFrame(cv::Size size, int shift)
{
    cv::Mat f(size, CV_8UC3);
    cv::randu(f, cv::Scalar::all(60), cv::Scalar::all(90));
    cv::rectangle(f, cv::Rect(100 + shift, 200, 160, 120), cv::Scalar(240, 240, 240), cv::FILLED);
    return f;
}

void BM_Pass(benchmark::State& state)
{
    const int resolution = int(state.range(0));
    const int sensitivity = int(state.range(1));
    const cv::Size size = ProcessingSize(resolution);
    cv::Mat frames[2] = {MakeFrame(size, 0), MakeFrame(size, 200)};
    cv::Mat frame;
    CFramePipeline pipeline;
    pipeline.Reset(1000000, size); // never renew the reference: every pass compares
    CxImage display;
    frames[0].copyTo(frame);
    pipeline.Process(frame, sensitivity);
    int i = 0;
    for (auto _ : state) {
        frames[++i & 1].copyTo(frame); // stands in for the decoder's retrieve
        pipeline.Process(frame, sensitivity);
        pipeline.DrawOutlines();
        const cv::Mat& shown = pipeline.Frame();
        display.CreateFromArray(shown.data, DWORD(shown.cols), DWORD(shown.rows), 24, DWORD(shown.step), true);
        benchmark::DoNotOptimize(pipeline.HasMotion());
    }
    state.SetLabel(std::to_string(size.height) + "p s=" + std::to_string(sensitivity));
}
BENCHMARK(BM_Pass)
    ->ArgsProduct({{0, 1}, {1, 40, 100}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_JpegSave(benchmark::State& state)
{
    const cv::Size size = ProcessingSize(int(state.range(0)));
    cv::Mat frame = MakeFrame(size, 0);
    CxImage work(CXIMAGE_FORMAT_JPG);
    std::string path = "/tmp/norvanta-bench-" + std::to_string(getpid()) + ".jpg";
    for (auto _ : state) {
        work.CreateFromArray(frame.data, DWORD(frame.cols), DWORD(frame.rows), 24, DWORD(frame.step), true);
        benchmark::DoNotOptimize(work.Save(path.c_str(), CXIMAGE_FORMAT_JPG));
    }
    std::remove(path.c_str());
    state.SetLabel(std::to_string(size.height) + "p");
}
BENCHMARK(BM_JpegSave)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
