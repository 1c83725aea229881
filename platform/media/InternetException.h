// The exception that the FTP client classes throw for every failed step; carries the
// libcurl result code, a description and the server's last reply code.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/core/Types.h"

class CInternetException : public std::runtime_error {
public:
    CInternetException(DWORD dwError, const std::string& message, int nServerReply = 0)
        : std::runtime_error(message), m_dwError(dwError), m_nServerReply(nServerReply) {}

    // The server could not be reached or no longer takes the login: what a server
    // that went away or was restarted differently answers.
    bool IsServerGone() const;
    // Nothing took the connection at the server's port (not running, restarting).
    bool IsRefused() const;
    // The connection itself broke under the step (reset, broken pipe, closed, or the
    // server's 421): a new connection may well succeed where this one failed.
    bool IsConnectionLost() const;

    // The libcurl result code (CURLcode) of the failed step; 0 for a failure found
    // before libcurl was asked (bad arguments, wrong state).
    DWORD m_dwError;
    // The FTP server's last reply code during the step; 0 when it sent none.
    int m_nServerReply;
};
