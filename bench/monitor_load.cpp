// Runs camera monitors on live streams inside one process, each in a visible grid cell,
// and prints the process's CPU time, its memory and each monitor's pass rate.
//
//   bench_monitor_load --port P [--path moving1080] [--count 1] [--seconds 20]
//                      [--resolution 1] [--sample 10] [--ftp-port F] [--exit-on-line 1]
//
// Every monitor saves a snapshot at every pass (the snapshots are counted as passes
// and removed as they come), and with --ftp-port uploads it to the test FTP server
// there. It prints the time until every monitor streams and the passes of each
// sample. With --exit-on-line 1 it then waits until every monitor streams (30 s at
// most), prints READY, waits for a line on its input (the caller freezes the servers
// meanwhile) and times the program's exit: every monitor destroyed and every capture
// thread ended. A time that is not measured (all_streaming_s, exit_s) prints as -1,
// and the exit status is 1 unless every monitor was streaming at the end.
#include <sys/resource.h>
#include <unistd.h>

#include <iostream>
#include <thread>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include "monitor/CamMonitor.h"
#include "platform/core/AppContext.h"
#include "res/Resources.h"
#include "store/InterfaceSetting.h"

namespace fs = std::filesystem;

namespace {

double CpuSeconds()
{
    rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

double RssMb()
{
    long pages = 0, resident = 0;
    if (FILE* f = fopen("/proc/self/statm", "r")) {
        if (fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double PeakRssMb()
{
    rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_maxrss) / 1024.0;
}

// Counts the snapshots in a folder and removes them.
int Harvest(const fs::path& folder)
{
    int n = 0;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(folder, ec)) {
        if (e.path().extension() == ".jpg") {
            ++n;
            fs::remove(e.path(), ec);
        }
    }
    return n;
}

// Runs the event loop as the program does: asleep until an event comes. (Polling it
// every few milliseconds would charge the harness's own wake-ups to the monitors.)
void RunEvents(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    RegisterResources(); // the cells show the placeholder picture until they stream
    int port = 0, count = 1, resolution = 1, ftpPort = 0, exitOnLine = 0;
    double seconds = 20, sample = 10;
    std::string path = "moving1080";
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string k = argv[i], v = argv[i + 1];
        if (k == "--port") port = std::atoi(v.c_str());
        else if (k == "--count") count = std::atoi(v.c_str());
        else if (k == "--seconds") seconds = std::atof(v.c_str());
        else if (k == "--resolution") resolution = std::atoi(v.c_str());
        else if (k == "--sample") sample = std::atof(v.c_str());
        else if (k == "--path") path = v;
        else if (k == "--ftp-port") ftpPort = std::atoi(v.c_str());
        else if (k == "--exit-on-line") exitOnLine = std::atoi(v.c_str());
    }
    if (port <= 0 || count < 1 || count > 9) {
        fprintf(stderr, "usage: %s --port P [--path P] [--count 1..9] [--seconds S] [--resolution R]\n", argv[0]);
        return 2;
    }

    char tmpl[] = "/tmp/norvanta-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    fs::path dir = tmpl;
    platform::SetAppDir((dir.string() + "/").c_str());
    CAMERAMODEL model{};
    StoreFieldText(model.szModel, "bench");
    StoreFieldText(model.szUrl, ("rtsp://{%ip}:{%port}/" + path).c_str());
    theSetting.AddModel(model);
    if (ftpPort > 0)
        theSetting.SaveFtpInfo("127.0.0.1", std::to_string(ftpPort).c_str(), "camera", "upload", "/", 1);

    CWnd grid;
    grid.Create(nullptr, "bench", WS_OVERLAPPEDWINDOW, CRect(0, 0, 3 * 320, 3 * 240), nullptr, 0);
    grid.ShowWindow(SW_SHOW);
    std::vector<std::unique_ptr<CCamMonitor>> monitors;
    std::vector<fs::path> folders;
    for (int i = 0; i < count; ++i) {
        folders.push_back(dir / ("cam" + std::to_string(i)));
        fs::create_directories(folders.back());
        CAMERAINFO info{};
        info.nCameraNo = i;
        info.nFps = 30;
        info.nImagesPerSec = 2; // every pass (about one a second) is due
        info.nSaveMode = 1;
        info.nDeleteDays = 30;
        info.nSensitivity = 40;
        info.nResolution = resolution;
        info.nPort = port;
        StoreFieldText(info.szModel, "bench");
        StoreFieldText(info.szHost, "127.0.0.1");
        StoreFieldText(info.szCameraName, ("Bench " + std::to_string(i)).c_str());
        StoreFieldText(info.szImageFolder, folders.back().string().c_str());
        auto m = std::make_unique<CCamMonitor>();
        CRect cell(320 * (i % 3), 240 * (i / 3), 320 * (i % 3 + 1), 240 * (i / 3 + 1));
        m->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, cell, &grid, IDC_CAM_MONITOR);
        m->SetCameraInfo(info);
        monitors.push_back(std::move(m));
    }

    double cpu0 = CpuSeconds();
    auto wall0 = std::chrono::steady_clock::now();
    for (auto& m : monitors) m->Start();
    // Until every monitor streams, looked at every 20 ms.
    double allStreaming = -1;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (auto& m : monitors)
            if (!m->IsStreaming()) return;
        allStreaming = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        watch.stop();
    });
    watch.start(20);
    std::vector<long> passes(size_t(count), 0);
    std::vector<double> rss;
    std::vector<double> sampleRates;
    double done = 0;
    while (done < seconds) {
        double step = std::min(sample, seconds - done);
        RunEvents(step);
        done += step;
        long inSample = 0;
        for (int i = 0; i < count; ++i) {
            int n = Harvest(folders[size_t(i)]);
            passes[size_t(i)] += n;
            inSample += n;
        }
        sampleRates.push_back(double(inSample) / step);
        rss.push_back(RssMb());
    }
    double cpu = CpuSeconds() - cpu0;
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    // Before an exit, every monitor is to stream when the servers are frozen.
    if (exitOnLine)
        for (int i = 0; i < 300 && allStreaming < 0; ++i) RunEvents(0.1);
    int streaming = 0;
    for (auto& m : monitors) streaming += m->IsStreaming() ? 1 : 0;
    double exitSeconds = -1;
    if (exitOnLine) {
        printf("READY\n");
        fflush(stdout);
        std::string line;
        std::getline(std::cin, line);
        RunEvents(1.0); // every read now waits on the frozen server
        auto t0 = std::chrono::steady_clock::now();
        monitors.clear();
        bool ended = CCamMonitor::WaitForCaptureThreads(60000);
        exitSeconds = ended ? std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() : 60;
    }
    monitors.clear();
    CCamMonitor::WaitForCaptureThreads(60000);
    for (int i = 0; i < count; ++i) passes[size_t(i)] += Harvest(folders[size_t(i)]);

    printf("monitors %d streaming %d wall_s %.1f cpu_s %.2f cores %.3f peak_rss_mb %.1f\n", count, streaming,
           wall, cpu, cpu / wall, PeakRssMb());
    printf("passes_per_s");
    for (long p : passes) printf(" %.2f", double(p) / wall);
    printf("\nrss_mb");
    for (double r : rss) printf(" %.1f", r);
    printf("\nsample_passes_per_s");
    for (double r : sampleRates) printf(" %.2f", r);
    printf("\nall_streaming_s %.2f\n", allStreaming);
    // Monitors that were not streaming had no read to cut short: their exit says nothing.
    if (exitOnLine) printf("exit_s %.2f\n", streaming == count ? exitSeconds : -1.0);
    fs::remove_all(dir);
    return streaming == count ? 0 : 1;
}
