// The FTP client's session: connection settings and logged-in connections.
#include "platform/media/InternetSession.h"

#include <string>

// The agent, context, access type, proxy and flags are ignored; only the shared abort flag is
// made, and every connection gets it.
CInternetSession::CInternetSession(LPCTSTR, uintptr_t, DWORD, LPCTSTR, LPCTSTR, DWORD)
    : m_abort(std::make_shared<platform::FtpAbort>())
{
}

// Only marks the session closed; the connections it made belong to their callers and are left
// alone.
CInternetSession::~CInternetSession() { Close(); }

BOOL CInternetSession::SetOption(DWORD dwOption, DWORD dwValue, DWORD)
{
    // Any other option is refused and leaves the settings unchanged.
    if (dwOption != INTERNET_OPTION_CONNECT_TIMEOUT) return FALSE;
    // 0 would mean no limit to libcurl; a connect must never wait for ever.
    if (dwValue == 0 || dwValue > 0x7FFFFFFFu) return FALSE;
    // The upper bound keeps the value positive as a long.
    m_connectTimeoutMs = long(dwValue);
    return TRUE;
}

CFtpConnection* CInternetSession::GetFtpConnection(LPCTSTR pstrServer, LPCTSTR pstrUserName, LPCTSTR pstrPassword,
                                                   INTERNET_PORT nPort, BOOL bPassive)
{
    if (!m_open) throw CInternetException(0, "the internet session is closed");
    // Once Abort has been called, new connections are refused before any network work.
    if (m_abort->IsAborted()) throw CInternetException(0, "the FTP transfer was stopped");
    const std::string host = pstrServer ? pstrServer : "";
    // An empty name counts as no name.
    const std::string user = pstrUserName && *pstrUserName ? pstrUserName : "anonymous";
    const std::string password = pstrPassword ? pstrPassword : "";
    const WORD port = nPort == INTERNET_INVALID_PORT_NUMBER ? INTERNET_DEFAULT_FTP_PORT : nPort;
    // The connection shares m_abort, so a later Abort reaches it too.
    return new CFtpConnection(host, port, user, password, bPassive != FALSE, m_connectTimeoutMs,
                              m_abort);
}

// Only clears the atomic flag, so any thread may call it.
void CInternetSession::Close() { m_open = false; }

void CInternetSession::Abort() { m_abort->Abort(); }
