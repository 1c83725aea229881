// Sends a capture worker's snapshots to the FTP server on a thread of its own, so a
// slow or stalled server never holds up the live picture or the local snapshots.
// One connection, kept while the settings stay the same (a connection cycle that asks
// for one with them keeps it; new settings connect anew); the saved files go up one
// after the other in the order they were saved. When the server cannot keep up, the
// oldest waiting upload is dropped (the file stays in the image folder) and a line on
// the standard error says so.
//
// A server that cannot be reached, refuses the login or lacks the folder is tried
// again while snapshots come, at most once in kRetryEvery, so uploads resume soon
// after it is mended; so is one not yet tried when the first upload comes (transfer
// switched on while the camera runs). An upload whose connection broke (under it, or
// while idle, found when the reconnect is refused) is tried once more on a new
// connection. A file the server refuses keeps the connection. The first failed
// connect after a good connection (or before any), and the first failed upload after
// a good one, are said on the standard error; the rest only in the diagnostic log.
//
// Threads: Connect and UploadFile are queued by the capture thread; Abort may come
// from any thread and never waits; Join is for the capture thread as it ends.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/core/CString.h"
#include "platform/core/FileUtil.h"
#include "platform/media/InternetSession.h"
#include "store/InterfaceSetting.h"

class CFtpUploader {
public:
    // Uploads waiting beyond this many are dropped, oldest first.
    static constexpr size_t kQueueLimit = 4;
    // Without a connection, an upload first connects again when the last try is at
    // least this old.
    static constexpr std::chrono::seconds kRetryEvery{10};

    // strCamera names the camera in the log lines.
    explicit CFtpUploader(const CString& strCamera);
    ~CFtpUploader(); // aborts and joins
    CFtpUploader(const CFtpUploader&) = delete;
    CFtpUploader& operator=(const CFtpUploader&) = delete;

    // Connects with these settings (resolving the server, logging in, changing to the
    // folder), unless the connection held has them. Failures leave no connection.
    void Connect(const FTPINFO& ftp);
    // Sends a saved file under the given name over the connection held then. Without
    // one, it first connects with ftp (the settings as they are now) unless the last
    // try is younger than kRetryEvery; else the file is not sent. Only the file that
    // saved names is sent: anything put at the path since (the image folder may be
    // shared) is said and left.
    void UploadFile(const CString& strPath, const CString& strFileName, const FTPINFO& ftp,
                    const platform::FileIdentity& saved);

    // Ends a transfer in progress at once and drops what waits; for good.
    void Abort();
    void Join();

    int GetDroppedUploads() const { return m_nDropped.load(); }
    int GetUploaded() const { return m_nUploaded.load(); }
    // Jobs (connects and uploads) waiting for the uploader thread.
    size_t GetWaitingJobs();

private:
    struct Job {
        bool bConnect = false;
        FTPINFO ftp;
        CString strPath;
        CString strFileName;
        platform::FileIdentity saved;
    };

    void Queue(Job job);
    void Run();
    // Closes the connection held and connects anew; a server that refuses or resets
    // the connection (one restarting) is tried again for up to patience.
    void DoConnect(const FTPINFO& ftp, std::chrono::milliseconds patience = {});
    // One connect and change of folder: empty, or why it failed (restarting: nothing
    // listened at the server's port, or the connection was reset at once).
    std::string TryConnect(const FTPINFO& ftp, bool& restarting);
    // Sleeps unless aborted; false when it was.
    bool Wait(std::chrono::milliseconds d);
    // Says why a connect failed: on the standard error when it is the first failure
    // since a good connection, else in the diagnostic log.
    void ConnectFailed(const FTPINFO& ftp, const std::string& why);
    // One upload with its failures handled; once more on a new connection when the
    // connection broke under the first try.
    void Send(const Job& job);
    void DoUpload(const Job& job); // throws
    bool Aborted();
    void CutShort(const Job& job);
    // Logs that a snapshot was dropped for want of a connection.
    void NotConnected(const CString& strFileName);
    // Says why an upload failed: unasked when it is the first since a good upload.
    void UploadFailed(const Job& job, const std::string& why);
    // Says that another file stands at a snapshot's path: unasked when it is the first
    // since a good upload.
    void NotTheSnapshot(const Job& job, const char* what);
    // The server is gone: the connection is given up and the failure said as a failed
    // connect.
    void ServerLost(const Job& job, const CInternetException& e);
    // A connection is held, made with these settings.
    bool Holds(const FTPINFO& ftp) const;
    void CloseFtp();
    void SetOffline(bool bOffline);
    // Counts n dropped uploads and writes a line on them (at most one in ten seconds,
    // unless bNow); under m_lock.
    void NoteDropped(int n, const char* why, bool bNow = false);

    CString m_strCamera;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    size_t m_nWaitingUploads = 0;
    bool m_bAbort = false;
    bool m_bOffline = false; // a connect is under way or failed: no connection to send on
    std::thread m_thread;

    // The uploader thread's own; Abort reaches the session from any thread.
    CInternetSession m_session;
    std::unique_ptr<CFtpConnection> m_pFtpConnection;
    std::chrono::steady_clock::time_point m_lastTry{}; // of a connect; none yet: {}
    bool m_bFailureSaid = false;            // since the last good connection
    FTPINFO m_failedFtp;                    // the settings of the last failed connect
    FTPINFO m_connectedFtp;                 // the settings of the connection held
    bool m_bUploadFailureSaid = false;      // since the last good upload
    bool m_bSwapSaid = false;               // since the last good upload

    std::atomic<int> m_nDropped{0};
    std::atomic<int> m_nUploaded{0};
    int m_nUnreported = 0; // drops not yet in a log line (under m_lock)
    std::chrono::steady_clock::time_point m_lastReport{};
};
