// The FTP client's session: makes logged-in FTP connections; over libcurl.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/core/Types.h"
#include "platform/media/FtpConnection.h"
#include "platform/media/InternetException.h"
#include "platform/media/InternetFile.h"

typedef WORD INTERNET_PORT;

constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;
constexpr DWORD INTERNET_OPTION_CONNECT_TIMEOUT = 2;
constexpr INTERNET_PORT INTERNET_INVALID_PORT_NUMBER = 0;
constexpr INTERNET_PORT INTERNET_DEFAULT_FTP_PORT = 21;

class CInternetSession {
public:
    // The agent, access type, proxy and flags are taken for the callers' sake only:
    // FTP goes straight to the server (an active-mode transfer cannot pass a proxy).
    explicit CInternetSession(LPCTSTR pstrAgent = nullptr, uintptr_t dwContext = 1,
                              DWORD dwAccessType = INTERNET_OPEN_TYPE_PRECONFIG,
                              LPCTSTR pstrProxyName = nullptr, LPCTSTR pstrProxyBypass = nullptr,
                              DWORD dwFlags = 0);
    ~CInternetSession();
    CInternetSession(const CInternetSession&) = delete;
    CInternetSession& operator=(const CInternetSession&) = delete;

    // INTERNET_OPTION_CONNECT_TIMEOUT in milliseconds (3000 until set) applies to the
    // connections made afterwards. Other options are refused (FALSE).
    BOOL SetOption(DWORD dwOption, DWORD dwValue, DWORD dwFlags = 0);

    // Connects and logs in; the caller owns and deletes the connection. Port 0 means 21;
    // an empty or null user name logs in as "anonymous". The connect time-out bounds
    // reaching the server; the login then has ten seconds of its own. Every failure (bad
    // server text, resolution, connection, time-out, refused login: CURLE_LOGIN_DENIED)
    // throws CInternetException.
    CFtpConnection* GetFtpConnection(LPCTSTR pstrServer, LPCTSTR pstrUserName = nullptr,
                                     LPCTSTR pstrPassword = nullptr,
                                     INTERNET_PORT nPort = INTERNET_INVALID_PORT_NUMBER, BOOL bPassive = FALSE);

    // Ends the session: later GetFtpConnection calls throw. Connections already made
    // stay usable until they are closed. Any thread may call it.
    void Close();

    // Makes the session and every connection made from it give up, at once and for
    // good: a login, directory change or transfer in progress ends with
    // CInternetException, later ones throw or fail, and closing a connection no longer
    // waits for the server's goodbye. Any thread may call it, also while another one
    // is in the middle of a transfer.
    void Abort();

private:
    long m_connectTimeoutMs = 3000;
    std::atomic<bool> m_open{true};
    std::shared_ptr<platform::FtpAbort> m_abort;
};
