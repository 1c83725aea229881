// The exception that the FTP client classes throw for every failed step; carries the
// libcurl result code and libcurl's description.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/core/Types.h"

class CInternetException : public std::runtime_error {
public:
    CInternetException(DWORD dwError, const std::string& message)
        : std::runtime_error(message), m_dwError(dwError) {}

    // The server could not be reached or no longer takes the login: what a server
    // that went away or was restarted differently answers.
    bool IsServerGone() const;

    // The libcurl result code (CURLcode) of the failed step; 0 for a failure found
    // before libcurl was asked (bad arguments, wrong state).
    DWORD m_dwError;
};
