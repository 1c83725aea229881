// Waits for a condition while the Qt event loop keeps running.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include <QCoreApplication>

// Runs the event loop until pred holds or the (generous) limit passes.
inline bool WaitFor(const std::function<bool()>& pred, int limitMs = 30000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}
