// FTP connection over one libcurl easy handle: libcurl keeps the logged-in control
// connection between requests and changes directories along each request's path.
#include "platform/media/FtpConnection.h"

#include <fcntl.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <memory>
#include <mutex>

#include <curl/curl.h>

#include "platform/media/InternetException.h"
#include "platform/media/InternetFile.h"

namespace {

// A server that stops answering or sending must not hold the capture thread for ever.
constexpr long kResponseTimeoutSec = 15;
constexpr long kLowSpeedTimeSec = 15;
// The connect time-out bounds reaching the server; the login after it has this bound
// of its own, since a server may take seconds to refuse a password (PAM's delay).
constexpr long kLoginTimeoutMs = 10000;

CURL* Handle(void* p) { return static_cast<CURL*>(p); }

std::string Escape(CURL* curl, const std::string& text)
{
    char* e = curl_easy_escape(curl, text.c_str(), int(text.size()));
    std::string out = e ? e : "";
    curl_free(e);
    return out;
}

// Host names and address texts only: anything that could change the URL's meaning
// (a path, a user part, blanks) is refused.
bool IsPlainHost(const std::string& host)
{
    if (host.empty() || host.size() > 253) return false;
    for (unsigned char c : host)
        if (!(std::isalnum(c) || c == '.' || c == '-' || c == ':' || c == '_')) return false;
    return true;
}

std::vector<std::string> SplitPath(const std::string& path)
{
    std::vector<std::string> parts;
    std::string cur;
    for (char c : path) {
        if (c == '/') {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    return parts;
}

curl_socket_t OpenSocketCallback(void* user, curlsocktype, curl_sockaddr* address)
{
    return static_cast<platform::FtpAbort*>(user)->OpenSocket(address->family, address->socktype,
                                                              address->protocol);
}

int CloseSocketCallback(void* user, curl_socket_t fd)
{
    return static_cast<platform::FtpAbort*>(user)->CloseSocket(fd);
}

// The data connection of an active-mode transfer comes from libcurl's own accept(),
// without close-on-exec: a process started meanwhile (a browser for a link) would hold
// it open, and the server, never seeing the upload end, would never confirm it.
int SockoptCallback(void*, curl_socket_t fd, curlsocktype purpose)
{
    if (purpose == CURLSOCKTYPE_ACCEPT) ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
    return CURL_SOCKOPT_OK;
}

// libcurl hands every line the server sends here as CURLINFO_HEADER_IN.
int DebugCallback(CURL*, curl_infotype type, char* data, size_t size, void* user)
{
    if (type == CURLINFO_HEADER_IN) static_cast<platform::FtpReply*>(user)->Note(data, size);
    return 0;
}

// Also ends waits in libcurl's own loops (the goodbye on close) between the polls.
int ProgressCallback(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<platform::FtpAbort*>(user)->IsAborted() ? 1 : 0;
}

} // namespace

namespace platform {

void FtpAbort::Abort()
{
    m_aborted = true;
    std::lock_guard<std::mutex> lock(m_lock);
    // Shut down, not closed: libcurl still owns the descriptors and closes them itself.
    for (int fd : m_sockets) ::shutdown(fd, SHUT_RDWR);
    for (void* multi : m_multis) curl_multi_wakeup(static_cast<CURLM*>(multi));
}

int FtpAbort::OpenSocket(int family, int type, int protocol)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_aborted) return CURL_SOCKET_BAD;
    int fd = ::socket(family, type | SOCK_CLOEXEC, protocol);
    if (fd >= 0) m_sockets.insert(fd);
    return fd;
}

int FtpAbort::CloseSocket(int fd)
{
    std::lock_guard<std::mutex> lock(m_lock); // no abort shuts down a number reused meanwhile
    m_sockets.erase(fd);
    return ::close(fd);
}

void FtpReply::Note(const char* line, size_t size)
{
    std::string t(line, size);
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
    if (t.empty()) return;
    text = std::move(t);
    code = 0;
    if (text.size() >= 3 && std::isdigit((unsigned char)text[0]) && std::isdigit((unsigned char)text[1]) &&
        std::isdigit((unsigned char)text[2]))
        code = std::stoi(text.substr(0, 3));
}

void FtpAbort::AddMulti(void* multi)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_multis.insert(multi);
}

void FtpAbort::RemoveMulti(void* multi)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_multis.erase(multi);
}

} // namespace platform

CFtpConnection::CFtpConnection(const std::string& host, WORD port, const std::string& user,
                               const std::string& password, bool passive, long connectTimeoutMs,
                               std::shared_ptr<platform::FtpAbort> abort)
    : m_abort(std::move(abort))
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    if (!IsPlainHost(host)) throw CInternetException(CURLE_COULDNT_RESOLVE_HOST, "invalid FTP server: " + host);
    m_curl = curl_easy_init();
    m_multi = curl_multi_init();
    if (!m_curl || !m_multi) {
        Close();
        throw CInternetException(CURLE_FAILED_INIT, "cannot start the FTP client");
    }
    m_abort->AddMulti(m_multi);
    CURL* c = Handle(m_curl);

    const bool v6 = host.find(':') != std::string::npos;
    m_base = "ftp://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port) + "/";

    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROXY, "");
    curl_easy_setopt(c, CURLOPT_USERNAME, user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password.c_str());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs);
    // Active mode: the server connects back to the address of our control connection.
    if (!passive) {
        curl_easy_setopt(c, CURLOPT_FTPPORT, "-");
        curl_easy_setopt(c, CURLOPT_ACCEPTTIMEOUT_MS, connectTimeoutMs);
    }
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, kResponseTimeoutSec);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, kLowSpeedTimeSec);
    curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_MULTICWD));
    curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, &OpenSocketCallback);
    curl_easy_setopt(c, CURLOPT_OPENSOCKETDATA, m_abort.get());
    curl_easy_setopt(c, CURLOPT_CLOSESOCKETFUNCTION, &CloseSocketCallback);
    curl_easy_setopt(c, CURLOPT_CLOSESOCKETDATA, m_abort.get());
    curl_easy_setopt(c, CURLOPT_SOCKOPTFUNCTION, &SockoptCallback);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &ProgressCallback);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, m_abort.get());
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    // Only for the server's replies: the debug function takes libcurl's own lines too.
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, &DebugCallback);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &m_reply);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);

    // Log in now, so that a refused login or an unreachable server shows here.
    Login(connectTimeoutMs);
}

void CFtpConnection::Login(long connectTimeoutMs)
{
    using Clock = std::chrono::steady_clock;
    CURL* c = Handle(m_curl);
    Prepare(m_base);
    char err[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, err);
    // libcurl counts the login as part of the connect: here its bound is only a backstop
    // behind the two kept below. A reconnect that a later request makes by itself keeps
    // the connect time-out as a whole.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs + kLoginTimeoutMs + 1000);
    const auto start = Clock::now();
    Clock::time_point connected{};
    std::string late;
    const auto rc = CURLcode(Perform([&] {
        const auto now = Clock::now();
        if (connected == Clock::time_point{}) {
            // libcurl sets the connect time once the TCP connection stands.
            curl_off_t us = 0;
            if (curl_easy_getinfo(c, CURLINFO_CONNECT_TIME_T, &us) == CURLE_OK && us > 0) connected = now;
        }
        if (connected == Clock::time_point{}) {
            if (now - start < std::chrono::milliseconds(connectTimeoutMs)) return false;
            late = "no connection to the FTP server within " + std::to_string(connectTimeoutMs) + " milliseconds";
            return true;
        }
        if (now - connected < std::chrono::milliseconds(kLoginTimeoutMs)) return false;
        late = "the FTP server did not complete the login within " + std::to_string(kLoginTimeoutMs) +
               " milliseconds";
        return true;
    }));
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs);
    if (rc == CURLE_OK) return;
    std::string msg = *err ? err : curl_easy_strerror(rc);
    if (!late.empty()) msg = late;
    if (rc == CURLE_LOGIN_DENIED) msg = "the FTP server refused the login (" + msg + ")";
    Close();
    throw CInternetException(DWORD(late.empty() ? rc : CURLE_OPERATION_TIMEDOUT), msg);
}

CFtpConnection::~CFtpConnection() { Close(); }

int CFtpConnection::Perform(const std::function<bool()>& expired)
{
    CURL* c = Handle(m_curl);
    auto* multi = static_cast<CURLM*>(m_multi);
    if (m_abort->IsAborted()) return CURLE_ABORTED_BY_CALLBACK;
    if (curl_multi_add_handle(multi, c) != CURLM_OK) return CURLE_FAILED_INIT;
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        bool done = false;
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == c) {
                result = msg->data.result;
                done = true;
            }
        }
        if (done || m_abort->IsAborted()) break;
        if (expired && expired()) {
            result = CURLE_OPERATION_TIMEDOUT;
            break;
        }
        // An abort wakes the poll; the time-out only bounds a missed wake-up.
        curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }
    // Taken out mid-transfer, the connection is dropped without the server's goodbye.
    curl_multi_remove_handle(multi, c);
    return result;
}

void CFtpConnection::Prepare(const std::string& url)
{
    CURL* c = Handle(m_curl);
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, nullptr);
    curl_easy_setopt(c, CURLOPT_READDATA, nullptr);
    m_reply = platform::FtpReply();
}

std::string CFtpConnection::Describe(int rc) const
{
    std::string why = curl_easy_strerror(CURLcode(rc));
    if (m_reply.text.empty()) return why + " (no reply from the FTP server)";
    return why + " (the FTP server's last reply: " + m_reply.text + ")";
}

std::string CFtpConnection::DirectoryUrl(const std::vector<std::string>& dir, bool absolute) const
{
    // "%2F" as the first part makes libcurl start from the server's root.
    std::string url = m_base;
    if (absolute) url += "%2F/";
    for (const std::string& part : dir) url += Escape(Handle(m_curl), part) + "/";
    return url;
}

BOOL CFtpConnection::SetCurrentDirectory(LPCTSTR pstrDirName)
{
    if (!m_curl || m_file || !pstrDirName || !*pstrDirName) return FALSE;
    const std::string name = pstrDirName;
    const bool absolute = name[0] == '/' || m_absolute;
    std::vector<std::string> dir = name[0] == '/' ? std::vector<std::string>() : m_dir;
    for (std::string& part : SplitPath(name)) dir.push_back(std::move(part));

    Prepare(DirectoryUrl(dir, absolute));
    if (Perform() != CURLE_OK) return FALSE;
    m_dir = std::move(dir);
    m_absolute = absolute;
    return TRUE;
}

CInternetFile* CFtpConnection::OpenFile(LPCTSTR pstrFileName, DWORD dwAccess, DWORD dwFlags, uintptr_t)
{
    if (!m_curl) throw CInternetException(0, "the FTP connection is closed");
    if (m_file) throw CInternetException(0, "another file is open on this FTP connection");
    if (dwAccess != GENERIC_WRITE) throw CInternetException(0, "FTP files can only be opened for writing");
    if (!pstrFileName || !*pstrFileName) throw CInternetException(0, "no FTP file name");
    // libcurl would refuse the request only after taking the connection, and then drop it.
    for (const char* p = pstrFileName; *p; ++p)
        if ((unsigned char)*p < 0x20 || *p == 0x7F)
            throw CInternetException(CURLE_URL_MALFORMAT, "the file name holds a control character, "
                                                          "which an FTP command cannot carry");
    const std::string url = DirectoryUrl(m_dir, m_absolute) + Escape(Handle(m_curl), pstrFileName);
    const bool binary = (dwFlags & FTP_TRANSFER_TYPE_ASCII) == 0;
    auto* file = new CInternetFile(this, url, binary); // throws when the server refuses
    m_file = file;
    return file;
}

void CFtpConnection::Close()
{
    if (m_file) {
        m_file->Abandon();
        m_file->m_connection = nullptr;
        m_file = nullptr;
    }
    if (m_curl) curl_easy_cleanup(Handle(m_curl));
    m_curl = nullptr;
    if (m_multi) {
        m_abort->RemoveMulti(m_multi);
        curl_multi_cleanup(static_cast<CURLM*>(m_multi)); // says QUIT unless aborted
    }
    m_multi = nullptr;
}

bool CInternetException::IsServerGone() const
{
    return m_dwError == CURLE_COULDNT_CONNECT || m_dwError == CURLE_COULDNT_RESOLVE_HOST ||
           m_dwError == CURLE_LOGIN_DENIED;
}

bool CInternetException::IsRefused() const { return m_dwError == CURLE_COULDNT_CONNECT; }

bool CInternetException::IsConnectionLost() const
{
    // 421: the server is closing the control connection (shutting down, restarting).
    return m_dwError == CURLE_SEND_ERROR || m_dwError == CURLE_RECV_ERROR || m_dwError == CURLE_GOT_NOTHING ||
           m_nServerReply == 421;
}
