// A file on an FTP server being written: the bytes stream to one upload that a worker
// thread runs through libcurl while the caller writes.
#pragma once

#include <memory>
#include <string>

#include "platform/core/Types.h"

class CFtpConnection;

class CInternetFile {
public:
    // A file not closed is abandoned: its upload is aborted, not completed.
    ~CInternetFile();
    CInternetFile(const CInternetFile&) = delete;
    CInternetFile& operator=(const CInternetFile&) = delete;

    // Queues the bytes for the upload (waiting while much is still unsent). Throws
    // CInternetException when the upload has failed or the file is closed.
    void Write(const void* lpBuf, UINT nCount);

    // Sends what is left and ends the upload; returns once the server has confirmed the
    // whole file. Throws CInternetException when it did not. Safe to repeat.
    void Close();

private:
    friend class CFtpConnection;
    struct Upload;

    CInternetFile(CFtpConnection* pConnection, const std::string& url, bool binary);
    void Abandon(); // aborts and joins the upload; no exception

    CFtpConnection* m_connection;
    std::unique_ptr<Upload> m_upload;
};
