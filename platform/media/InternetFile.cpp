// A remote FTP file being written. The upload runs in curl_easy_perform on a worker
// thread; its read callback takes the bytes that Write queues, so every block streams
// into one STOR, and Close waits for the server's confirmation.
#include "platform/media/InternetFile.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <curl/curl.h>

#include "platform/media/FtpConnection.h"
#include "platform/media/InternetException.h"

namespace {
// Bytes Write may queue before it waits for the upload to take them.
constexpr size_t kMaxQueued = 256 * 1024;
} // namespace

struct CInternetFile::Upload {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<char> queue;
    size_t taken = 0;      // bytes of queue already handed to libcurl
    bool started = false;  // libcurl asked for data: the server accepted the file
    bool finished = false; // all data queued
    bool abandon = false;
    bool done = false;     // the transfer has ended
    const platform::FtpAbort* stop = nullptr;
    CURLcode result = CURLE_OK;
    std::string message; // why the transfer failed
    int reply = 0;       // the server's last reply code
    std::thread worker;

    static size_t Read(char* dst, size_t size, size_t count, void* user)
    {
        auto* u = static_cast<Upload*>(user);
        std::unique_lock<std::mutex> lock(u->mutex);
        if (!u->started) {
            u->started = true;
            u->cv.notify_all();
        }
        // An abort of the session does not reach this wait: it looks every 50 ms.
        while (!u->cv.wait_for(lock, std::chrono::milliseconds(50),
                               [u] { return u->taken < u->queue.size() || u->finished || u->abandon; })) {
            if (u->stop->IsAborted()) return CURL_READFUNC_ABORT;
        }
        if (u->abandon || u->stop->IsAborted()) return CURL_READFUNC_ABORT;
        const size_t n = std::min(size * count, u->queue.size() - u->taken);
        if (n == 0) return 0; // finished and nothing left: the end of the file
        std::memcpy(dst, u->queue.data() + u->taken, n);
        u->taken += n;
        if (u->taken == u->queue.size()) {
            u->queue.clear();
            u->taken = 0;
        }
        u->cv.notify_all();
        return n;
    }

    CInternetException Failure(CURLcode fallback) const
    {
        return CInternetException(DWORD(result != CURLE_OK ? result : fallback), message, reply);
    }
};

CInternetFile::CInternetFile(CFtpConnection* pConnection, const std::string& url, bool binary)
    : m_connection(pConnection), m_upload(std::make_unique<Upload>())
{
    CURL* c = static_cast<CURL*>(pConnection->m_curl);
    pConnection->Prepare(url);
    curl_easy_setopt(c, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, binary ? 0L : 1L);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(-1));
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &Upload::Read);
    curl_easy_setopt(c, CURLOPT_READDATA, m_upload.get());

    Upload* u = m_upload.get();
    u->stop = pConnection->m_abort.get();
    u->worker = std::thread([u, pConnection] {
        const auto rc = CURLcode(pConnection->Perform());
        // The reply is the worker's own until the transfer is done.
        std::string why = rc != CURLE_OK ? pConnection->Describe(rc) : std::string();
        const int reply = pConnection->m_reply.code;
        std::lock_guard<std::mutex> lock(u->mutex);
        u->message = std::move(why);
        u->reply = reply;
        u->result = rc;
        u->done = true;
        u->cv.notify_all();
    });

    // The file is open once libcurl asks for its first bytes; a refusal ends the
    // transfer before that.
    std::unique_lock<std::mutex> lock(u->mutex);
    u->cv.wait(lock, [u] { return u->started || u->done; });
    if (!u->started) {
        lock.unlock();
        u->worker.join();
        if (u->result == CURLE_OK) u->message = "the FTP server did not take the file";
        throw u->Failure(CURLE_UPLOAD_FAILED);
    }
}

CInternetFile::~CInternetFile()
{
    Abandon();
    if (m_connection && m_connection->m_file == this) m_connection->m_file = nullptr;
}

void CInternetFile::Write(const void* lpBuf, UINT nCount)
{
    Upload* u = m_upload.get();
    std::unique_lock<std::mutex> lock(u->mutex);
    if (!m_connection || u->finished || u->abandon)
        throw CInternetException(0, "the FTP file is closed");
    u->cv.wait(lock, [u] { return u->queue.size() - u->taken < kMaxQueued || u->done; });
    if (u->done) {
        if (u->result == CURLE_OK) u->message = "the FTP upload ended before all was sent";
        throw u->Failure(CURLE_SEND_ERROR);
    }
    if (nCount == 0) return;
    const char* p = static_cast<const char*>(lpBuf);
    u->queue.insert(u->queue.end(), p, p + nCount);
    u->cv.notify_all();
}

void CInternetFile::Close()
{
    Upload* u = m_upload.get();
    if (u->abandon) throw CInternetException(CURLE_ABORTED_BY_CALLBACK, "the FTP upload was abandoned");
    if (!u->worker.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(u->mutex);
        u->finished = true;
        u->cv.notify_all();
    }
    u->worker.join();
    if (m_connection && m_connection->m_file == this) m_connection->m_file = nullptr;
    if (u->result != CURLE_OK) throw u->Failure(u->result);
}

void CInternetFile::Abandon()
{
    Upload* u = m_upload.get();
    if (!u->worker.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(u->mutex);
        u->abandon = true;
        u->cv.notify_all();
    }
    u->worker.join();
}
