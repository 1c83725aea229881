#include "DeviceSimulator.h"

#include <cctype>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "XmlText.h"

namespace {

// Operations recognized in a request body; if several appear, the last match in this order wins,
// because Handle overwrites request.operation on each match.
const char* const kOperations[] = {"GetDeviceInformation", "GetServices", "GetProfiles", "GetStreamUri"};

// Canned body content used when neither SetBody nor SetRawAnswer covers the operation; an
// unrecognized or empty operation yields "", which Envelope wraps as an empty SOAP Body.
std::string DefaultBody(const std::string& operation)
{
    if (operation == "GetDeviceInformation")
        return "<tds:GetDeviceInformationResponse><tds:Manufacturer>Norvanta Labs</tds:Manufacturer>"
               "<tds:Model>SIM-1</tds:Model><tds:FirmwareVersion>1.2.3</tds:FirmwareVersion>"
               "<tds:SerialNumber>SN0001</tds:SerialNumber><tds:HardwareId>HW-7</tds:HardwareId>"
               "</tds:GetDeviceInformationResponse>";
    if (operation == "GetServices")
        return "<tds:GetServicesResponse>"
               "<tds:Service><tds:Namespace>http://www.onvif.org/ver10/device/wsdl</tds:Namespace>"
               "<tds:XAddr>http://127.0.0.1/onvif/device_service</tds:XAddr>"
               "<tds:Version><tt:Major>2</tt:Major><tt:Minor>60</tt:Minor></tds:Version></tds:Service>"
               "<tds:Service><tds:Namespace>http://www.onvif.org/ver10/media/wsdl</tds:Namespace>"
               "<tds:XAddr>http://127.0.0.1/onvif/media_service</tds:XAddr>"
               "<tds:Version><tt:Major>2</tt:Major><tt:Minor>60</tt:Minor></tds:Version></tds:Service>"
               "</tds:GetServicesResponse>";
    if (operation == "GetProfiles")
        return "<trt:GetProfilesResponse>"
               "<trt:Profiles token=\"main\" fixed=\"true\"><tt:Name>Main</tt:Name></trt:Profiles>"
               "<trt:Profiles token=\"sub\" fixed=\"true\"><tt:Name>Sub</tt:Name></trt:Profiles>"
               "</trt:GetProfilesResponse>";
    if (operation == "GetStreamUri")
        return "<trt:GetStreamUriResponse><trt:MediaUri><tt:Uri>rtsp://127.0.0.1:8554/main</tt:Uri>"
               "<tt:InvalidAfterConnect>false</tt:InvalidAfterConnect>"
               "<tt:InvalidAfterReboot>false</tt:InvalidAfterReboot><tt:Timeout>PT0S</tt:Timeout>"
               "</trt:MediaUri></trt:GetStreamUriResponse>";
    return "";
}

// Loops because send may write only part of the buffer; MSG_NOSIGNAL makes a closed peer produce
// an error return instead of SIGPIPE, and any error or zero-byte send gives false.
bool SendAll(int fd, const std::string& data)
{
    std::size_t sent = 0;
    while (sent < data.size()) {
        ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads one HTTP request (headers and a Content-Length body); "" on failure.
std::string ReadRequest(int fd)
{
    std::string data;
    char buffer[4096];
    // bodyStart stays npos until the blank line ending the headers has arrived; length stays 0
    // without a Content-Length header, so such a request ends right at the headers.
    std::size_t bodyStart = std::string::npos, length = 0;
    for (;;) {
        if (bodyStart == std::string::npos) {
            auto end = data.find("\r\n\r\n");
            if (end != std::string::npos) {
                bodyStart = end + 4;
                std::string head = data.substr(0, end);
                // Lowercased copy so the header name matches regardless of the client's
                // capitalization.
                for (auto& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                auto cl = head.find("content-length:");
                // 15 is the length of "content-length:"; stoul skips the following spaces and
                // stops at the CR, so "content-length: 312\r\n" gives 312.
                if (cl != std::string::npos) length = std::stoul(head.substr(cl + 15));
            }
        }
        // Returns everything after the headers, i.e. the body plus any extra bytes already
        // received; a request with an empty body therefore returns "" and is treated as a failure.
        if (bodyStart != std::string::npos && data.size() >= bodyStart + length) return data.substr(bodyStart);
        pollfd p{fd, POLLIN, 0};
        // Each wait for more data is capped at five seconds; a timeout or poll error returns ""
        // just like a closed connection.
        if (poll(&p, 1, 5000) <= 0) return "";
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return "";
        data.append(buffer, static_cast<std::size_t>(n));
    }
}

// Any status other than the five listed gets the reason "Internal Server Error"; Connection: close
// matches Serve closing the socket after one request.
std::string HttpResponse(int status, const std::string& body, const std::string& contentType)
{
    const char* reason = status == 200   ? "OK"
                         : status == 400 ? "Bad Request"
                         : status == 401 ? "Unauthorized"
                         : status == 403 ? "Forbidden"
                         : status == 404 ? "Not Found"
                                         : "Internal Server Error";
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

DeviceSimulator::DeviceSimulator(bool ipv6) : m_ipv6(ipv6)
{
    // The zeroed address leaves port 0, so the kernel picks a free port, which getsockname reads
    // back into addr.
    m_listen = socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
    sockaddr_storage addr{};
    socklen_t len;
    if (ipv6) {
        auto* a6 = reinterpret_cast<sockaddr_in6*>(&addr);
        a6->sin6_family = AF_INET6;
        a6->sin6_addr = in6addr_loopback;
        len = sizeof *a6;
    } else {
        auto* a4 = reinterpret_cast<sockaddr_in*>(&addr);
        a4->sin_family = AF_INET;
        a4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        len = sizeof *a4;
    }
    // Any failing step closes the socket and throws before the thread exists, so the destructor
    // never runs on a half-built object.
    if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(m_listen, 16) != 0 ||
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        if (m_listen >= 0) close(m_listen);
        throw std::runtime_error(ipv6 ? "device simulator cannot listen on ::1" : "device simulator cannot listen on 127.0.0.1");
    }
    m_port = ntohs(ipv6 ? reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port : reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
    m_thread = std::thread(&DeviceSimulator::Serve, this);
}

// Serve rechecks m_stop at least every 100 ms; notify_all wakes a Handle waiting in its delay, in
// Slow mode or between Drip bytes.
DeviceSimulator::~DeviceSimulator()
{
    m_stop = true;
    m_wake.notify_all();
    m_thread.join();
    close(m_listen);
}

// IPv6 literals must be bracketed in URLs so the port colon is unambiguous.
std::string DeviceSimulator::Url(const std::string& path) const
{
    return std::string(m_ipv6 ? "http://[::1]:" : "http://127.0.0.1:") + std::to_string(m_port) + path;
}

// A non-empty user makes Answer reject every request lacking a valid digest; an empty user turns
// the check off.
void DeviceSimulator::RequireCredentials(const std::string& user, const std::string& password)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_user = user;
    m_password = password;
}

void DeviceSimulator::SetBody(const std::string& operation, const std::string& bodyContent)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bodies[operation] = bodyContent;
}

// A raw answer replaces the whole envelope, status and content type for that operation and takes
// precedence over SetBody.
void DeviceSimulator::SetRawAnswer(const std::string& operation, const std::string& envelope, int status,
                                   const std::string& contentType)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_raw[operation] = {envelope, status, contentType};
}

void DeviceSimulator::SetMode(Mode mode)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_mode = mode;
}

void DeviceSimulator::SetAnswerDelay(std::chrono::milliseconds delay)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_delay = delay;
}

std::vector<DeviceSimulator::Request> DeviceSimulator::Requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

std::string DeviceSimulator::Envelope(const std::string& bodyContent)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://www.w3.org/2003/05/soap-envelope\""
           " xmlns:tt=\"http://www.onvif.org/ver10/schema\""
           " xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\""
           " xmlns:trt=\"http://www.onvif.org/ver10/media/wsdl\""
           " xmlns:ter=\"http://www.onvif.org/ver10/error\">"
           "<SOAP-ENV:Body>" + bodyContent + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

std::string DeviceSimulator::Fault(const std::string& reason, const std::string& subcode)
{
    return Envelope("<SOAP-ENV:Fault><SOAP-ENV:Code><SOAP-ENV:Value>SOAP-ENV:Sender</SOAP-ENV:Value>"
                    "<SOAP-ENV:Subcode><SOAP-ENV:Value>" + subcode + "</SOAP-ENV:Value></SOAP-ENV:Subcode>"
                    "</SOAP-ENV:Code><SOAP-ENV:Reason><SOAP-ENV:Text xml:lang=\"en\">" + reason +
                    "</SOAP-ENV:Text></SOAP-ENV:Reason></SOAP-ENV:Fault>");
}

void DeviceSimulator::Serve()
{
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        int client = accept(m_listen, nullptr, nullptr);
        if (client < 0) continue;
        Handle(client);
        close(client);
    }
}

void DeviceSimulator::Handle(int client)
{
    Request request;
    request.body = ReadRequest(client);
    // An unreadable or empty request is neither recorded nor answered; Serve simply closes the
    // connection.
    if (request.body.empty()) return;
    for (const char* op : kOperations) {
        bool found = false;
        ElementText(request.body, op, &found);
        if (found) request.operation = op;
    }
    bool tokenFound = false;
    ElementText(request.body, "UsernameToken", &tokenFound);
    request.hasSecurity = tokenFound;

    std::unique_lock<std::mutex> lock(m_mutex);
    if (tokenFound) {
        // Valid only when Username matches m_user and the digest recomputed from the Nonce,
        // Created and the configured password equals the Password element.
        request.digestValid =
            ElementText(request.body, "Username") == m_user &&
            RecomputeDigest(ElementText(request.body, "Nonce"), ElementText(request.body, "Created"), m_password) ==
                ElementText(request.body, "Password");
    }
    // Recorded before the delay and mode are applied, so requests answered by Hangup or Slow still
    // appear in Requests.
    m_requests.push_back(request);
    // wait_for releases the lock during the delay so setters and Requests can run meanwhile; a
    // true result means stop was requested.
    if (m_wake.wait_for(lock, m_delay, [this] { return m_stop.load(); })) return;
    Mode mode = m_mode;
    if (mode == Mode::Slow) {
        // Longer than the client's ten-second receive time-out.
        m_wake.wait_for(lock, std::chrono::seconds(13), [this] { return m_stop.load(); });
        return;
    }
    if (mode == Mode::Hangup) return;
    int status = 200;
    std::string contentType = kSoapType;
    std::string answer =
        mode == Mode::Garbage ? "this is <not> a SOAP & envelope" : Answer(request.operation, request, &status, &contentType);
    std::string response = HttpResponse(status, answer, contentType);
    // Cuts half the answer's length from the end while Content-Length still announces the full
    // size; a 400-byte answer leaves the response 200 bytes short.
    if (mode == Mode::Truncated) response.resize(response.size() - answer.size() / 2);
    // Sends one byte every six seconds, releasing the lock during each wait; a stop request or
    // send failure ends it early.
    if (mode == Mode::Drip) {
        for (char c : response) {
            if (!SendAll(client, std::string(1, c))) return;
            if (m_wake.wait_for(lock, std::chrono::seconds(6), [this] { return m_stop.load(); })) return;
        }
        return;
    }
    // Unlocked before sending so a slow client cannot block the setters or Requests.
    lock.unlock();
    SendAll(client, response);
}

// Called with the lock held.
std::string DeviceSimulator::Answer(const std::string& operation, const Request& request, int* status,
                                    std::string* contentType)
{
    // Authorization is checked before raw answers, so configured credentials gate those too;
    // failures get status 400 with a Sender fault.
    if (!m_user.empty() && !(request.hasSecurity && request.digestValid)) {
        *status = 400;
        return Fault("Sender not authorized");
    }
    auto raw = m_raw.find(operation);
    if (raw != m_raw.end()) {
        *status = raw->second.status;
        *contentType = raw->second.contentType;
        return raw->second.body;
    }
    auto body = m_bodies.find(operation);
    // SetBody content and the default are both wrapped by Envelope, unlike raw answers, which are
    // sent as given.
    return Envelope(body != m_bodies.end() ? body->second : DefaultBody(operation));
}
