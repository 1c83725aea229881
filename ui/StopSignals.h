// Turns SIGTERM, SIGINT and SIGHUP (a session's logout, `kill`, Ctrl+C) into a call on
// the user-interface thread, so the program ends through its own shut-down: cameras
// stopped, snapshots saved whole, cut uploads said. The handler only writes the
// signal's number into a pipe, which a socket notifier reads in the event loop.
//
// While an object lives the three signals are caught; its destructor puts back what
// was there before. One object at a time.
#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

class CStopSignals {
public:
    // onSignal runs on the thread that made the object, once for each signal taken.
    explicit CStopSignals(std::function<void(int sig)> onSignal);
    ~CStopSignals();
    CStopSignals(const CStopSignals&) = delete;
    CStopSignals& operator=(const CStopSignals&) = delete;

    // False when the pipe could not be made: the signals then end the program as before.
    bool Watching() const { return m_notifier != nullptr; }

    // "SIGTERM", "SIGINT", "SIGHUP", else "a signal".
    static const char* Name(int sig);

private:
    void Drain();

    std::function<void(int)> m_onSignal;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
