// One logged-in FTP connection with a current directory; over a libcurl handle that
// keeps the control connection open between operations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Types.h"

class CInternetFile;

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
    // connection. A refused or failed open throws CInternetException.
    CInternetFile* OpenFile(LPCTSTR pstrFileName, DWORD dwAccess = GENERIC_READ,
                            DWORD dwFlags = FTP_TRANSFER_TYPE_BINARY, uintptr_t dwContext = 1);

    // Ends the connection (a file still open on it is abandoned). Safe to repeat.
    void Close();

private:
    friend class CInternetSession;
    friend class CInternetFile;

    // Logs in at once; throws CInternetException on failure.
    CFtpConnection(const std::string& host, WORD port, const std::string& user, const std::string& password,
                   bool passive, long connectTimeoutMs);
    std::string DirectoryUrl(const std::vector<std::string>& dir, bool absolute) const;
    void Prepare(const std::string& url); // resets the handle's per-request settings

    void* m_curl = nullptr; // CURL*
    std::string m_base;     // "ftp://host:port/"
    std::vector<std::string> m_dir;
    bool m_absolute = false; // m_dir starts at "/" rather than at the login directory
    CInternetFile* m_file = nullptr;
};
