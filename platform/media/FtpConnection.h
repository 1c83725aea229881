// One logged-in FTP connection with a current directory; over a libcurl handle that
// keeps the control connection open between operations.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Types.h"

class CInternetFile;

namespace platform {

// The stop request that a session shares with its connections. libcurl opens and
// closes their sockets through it, so that an abort from another thread can shut the
// sockets down and wake the waits on them at once.
class FtpAbort {
public:
    bool IsAborted() const { return m_aborted.load(); }
    void Abort();

    // libcurl's socket callbacks: -1 (no socket) once aborted.
    int OpenSocket(int family, int type, int protocol);
    int CloseSocket(int fd);
    // The multi handles that connections wait in, woken by an abort.
    void AddMulti(void* multi);
    void RemoveMulti(void* multi);

private:
    std::atomic<bool> m_aborted{false};
    std::mutex m_lock;
    std::set<int> m_sockets;
    std::set<void*> m_multis;
};

// The server's last reply line of a request and its code (0 before any).
struct FtpReply {
    std::string text;
    int code = 0;
    void Note(const char* line, size_t size);
};

} // namespace platform

constexpr DWORD FTP_TRANSFER_TYPE_ASCII = 0x1;
constexpr DWORD FTP_TRANSFER_TYPE_BINARY = 0x2;
constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;

class CFtpConnection {
public:
    ~CFtpConnection();
    CFtpConnection(const CFtpConnection&) = delete;
    CFtpConnection& operator=(const CFtpConnection&) = delete;

    // Changes the current directory (absolute from "/", else relative to the current
    // one) when the server accepts it; a refusal, or any other failure, answers FALSE
    // and keeps the directory as it was. Never throws.
    BOOL SetCurrentDirectory(LPCTSTR pstrDirName);

    // Opens a file of the current directory for writing (GENERIC_WRITE only) and starts
    // its upload; the caller writes, closes and deletes it. One file at a time per
    // connection. A refused or failed open throws CInternetException; a name that FTP
    // cannot carry (control characters) is refused before the server is asked, and a
    // refusal of the file alone keeps the connection.
    CInternetFile* OpenFile(LPCTSTR pstrFileName, DWORD dwAccess = GENERIC_READ,
                            DWORD dwFlags = FTP_TRANSFER_TYPE_BINARY, uintptr_t dwContext = 1);

    // Ends the connection (a file still open on it is abandoned). Safe to repeat.
    void Close();

private:
    friend class CInternetSession;
    friend class CInternetFile;

    // Logs in at once; throws CInternetException on failure.
    CFtpConnection(const std::string& host, WORD port, const std::string& user, const std::string& password,
                   bool passive, long connectTimeoutMs, std::shared_ptr<platform::FtpAbort> abort);
    // Logs in: reaching the server is bounded by connectTimeoutMs, the login after it
    // by a bound of its own. Throws CInternetException on failure.
    void Login(long connectTimeoutMs);
    // Runs the request set on the handle, giving up at once on an abort, and with
    // CURLE_OPERATION_TIMEDOUT once expired (looked at about ten times a second) says so.
    int Perform(const std::function<bool()>& expired = nullptr); // CURLcode
    std::string DirectoryUrl(const std::vector<std::string>& dir, bool absolute) const;
    void Prepare(const std::string& url); // resets the handle's per-request settings
    // Why the last request failed: libcurl's text for rc and the server's last reply.
    // libcurl's error buffer is not used: in active mode libcurl 7.88 fills it with a
    // spurious "inet_ntop() failed" once the server has connected back, which then
    // hides every real error of the transfer.
    std::string Describe(int rc) const;

    void* m_curl = nullptr;  // CURL*
    void* m_multi = nullptr; // CURLM*: the handle's requests run in it
    std::shared_ptr<platform::FtpAbort> m_abort;
    std::string m_base;     // "ftp://host:port/"
    std::vector<std::string> m_dir;
    bool m_absolute = false; // m_dir starts at "/" rather than at the login directory
    CInternetFile* m_file = nullptr;
    platform::FtpReply m_reply; // of the current request, on the thread that runs it
};
