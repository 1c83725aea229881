// A small ONVIF device on 127.0.0.1: answers GetDeviceInformation, GetServices,
// GetProfiles and GetStreamUri over HTTP with canned or given bodies, checks a
// WS-Security PasswordDigest against its own password, and can answer slowly, a
// byte at a time, with garbage, cut short or not at all. Listens on 127.0.0.1, or on
// ::1 when asked.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class DeviceSimulator {
public:
    // Slow: no answer for 13 s. Drip: the answer one byte every 6 s. Truncated: the
    // headers and half the body, then the connection closes. Hangup: the connection
    // closes without an answer.
    enum class Mode { Normal, Slow, Drip, Garbage, Truncated, Hangup };

    // What one request carried, as the device saw it.
    struct Request {
        std::string operation; // local name of the body element
        std::string body;
        bool hasSecurity = false;
        bool digestValid = false;
    };

    explicit DeviceSimulator(bool ipv6 = false);
    ~DeviceSimulator();
    DeviceSimulator(const DeviceSimulator&) = delete;
    DeviceSimulator& operator=(const DeviceSimulator&) = delete;

    int Port() const { return m_port; }
    std::string Url(const std::string& path = "/onvif/device_service") const;

    // With a user set, every request needs a valid digest for that user and password.
    void RequireCredentials(const std::string& user, const std::string& password);
    // Replaces the body content of one operation's answer ("GetProfiles", ...).
    void SetBody(const std::string& operation, const std::string& bodyContent);
    // Sends this whole text (envelope) with this HTTP status for the operation.
    void SetRawAnswer(const std::string& operation, const std::string& envelope, int status = 200,
                      const std::string& contentType = kSoapType);
    void SetMode(Mode mode);
    // Every answer waits this long first, while later requests queue.
    void SetAnswerDelay(std::chrono::milliseconds delay);
    std::vector<Request> Requests() const;

    // A SOAP 1.2 envelope around the body content, declaring the usual prefixes.
    static std::string Envelope(const std::string& bodyContent);
    // A fault from the device, with subcode ter:NotAuthorized unless another is given.
    static std::string Fault(const std::string& reason, const std::string& subcode = "ter:NotAuthorized");

    static constexpr const char* kSoapType = "application/soap+xml; charset=utf-8";

private:
    void Serve();
    void Handle(int client);
    std::string Answer(const std::string& operation, const Request& request, int* status, std::string* contentType);

    int m_listen = -1;
    int m_port = 0;
    bool m_ipv6 = false;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::string m_user;
    std::string m_password;
    Mode m_mode = Mode::Normal;
    std::chrono::milliseconds m_delay{0};
    std::map<std::string, std::string> m_bodies;
    struct Raw {
        std::string body;
        int status;
        std::string contentType;
    };
    std::map<std::string, Raw> m_raw;
    std::vector<Request> m_requests;
    std::thread m_thread;
};
