// WS-Discovery on a private loopback: a responder that answers the first Probe with
// given datagrams, and a runner that executes a function in a child process inside
// a network namespace of its own, never on the host's network.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

enum class NetworkRun { Ran, NoNamespace, Failed };

// Runs fn in a forked child inside a new network namespace whose loopback is up,
// carries multicast and routes 224.0.0.0/4, and puts what fn returned into output.
// NoNamespace, with the reason, when the namespace cannot be made: fn then never runs.
// Failed when the child crashed or leaked.
NetworkRun RunInPrivateNetwork(const std::function<std::string()>& fn, std::string* output, std::string* why);

// The sockets this process holds open (from /proc/self/fd); -1 when unknown.
int OpenSockets();

class DiscoveryResponder {
public:
    // Joins 239.255.255.250:3702 on loopback; answers the first Probe, unicast to its
    // sender, with the datagrams in order, each gap after the one before.
    explicit DiscoveryResponder(std::vector<std::string> answers,
                                std::chrono::milliseconds gap = std::chrono::milliseconds(30));
    ~DiscoveryResponder();
    DiscoveryResponder(const DiscoveryResponder&) = delete;
    DiscoveryResponder& operator=(const DiscoveryResponder&) = delete;

    bool Ready() const { return m_socket >= 0; }
    // The Probe as received ("" when none came); waits until the answers are out.
    std::string Probe();

private:
    void Run();

    int m_socket = -1;
    std::vector<std::string> m_answers;
    std::chrono::milliseconds m_gap;
    std::string m_probe;
    std::thread m_thread;
};
