#include "monitor/FtpUploader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/AppContext.h"
#include "platform/core/DiagLog.h"

namespace {

// Opens the snapshot the save wrote for its upload. The image folder may be shared:
// whatever was put at its name since (a link, a pipe, a folder, a hard link to a file
// of someone else's, a copy renamed over it) is not followed or read, so no other file
// goes to the server and a pipe cannot hold the upload. Null with errno set when the
// path cannot be opened; else with what set when another file stands there.
FILE* OpenSnapshot(const char* path, const platform::FileIdentity& saved, const char*& what)
{
    what = nullptr;
    FILE* f = platform::OpenRegularFile(path, false);
    if (!f) {
        if (errno == ELOOP) what = "a symbolic link";
        else if (errno == EISDIR) what = "a folder";
        else if (errno == platform::kNotRegularFile) what = "a special file";
        return nullptr;
    }
    struct stat st{};
    if (::fstat(fileno(f), &st) != 0 || st.st_nlink != 1 || !(platform::IdentityOf(fileno(f)) == saved)) {
        what = "another file";
        std::fclose(f);
        return nullptr;
    }
    return f;
}

// A server that keeps failing would otherwise write a line for every snapshot.
constexpr auto kReportEvery = std::chrono::seconds(10);
// A server restarting refuses or resets connections for a moment: after a broken
// connection the new one is tried this often while it does, up to the connect time-out.
constexpr DWORD kConnectTimeoutMs = 3000;
constexpr auto kRefusedStep = std::chrono::milliseconds(250);
constexpr auto kReconnectPatience = std::chrono::milliseconds(kConnectTimeoutMs);

bool SameServer(const FTPINFO& a, const FTPINFO& b)
{
    return a.strServer == b.strServer && a.strPort == b.strPort && a.strUser == b.strUser &&
           a.strPassword == b.strPassword && a.strFolder == b.strFolder;
}

struct FileCloser {
    void operator()(FILE* f) const { fclose(f); }
};

} // namespace

CFtpUploader::CFtpUploader(const CString& strCamera) : m_strCamera(strCamera)
{
    m_session.SetOption(INTERNET_OPTION_CONNECT_TIMEOUT, kConnectTimeoutMs);
}

CFtpUploader::~CFtpUploader()
{
    Abort();
    Join();
}

void CFtpUploader::Connect(const FTPINFO& ftp)
{
    Job job;
    job.bConnect = true;
    job.ftp = ftp;
    Queue(std::move(job));
}

void CFtpUploader::UploadFile(const CString& strPath, const CString& strFileName, const FTPINFO& ftp,
                              const platform::FileIdentity& saved)
{
    Job job;
    job.ftp = ftp;
    job.strPath = strPath;
    job.strFileName = strFileName;
    job.saved = saved;
    Queue(std::move(job));
}

void CFtpUploader::Queue(Job job)
{
    std::lock_guard<std::mutex> l(m_lock);
    if (m_bAbort) return;
    if (!job.bConnect && m_nWaitingUploads >= kQueueLimit) {
        for (auto it = m_jobs.begin(); it != m_jobs.end(); ++it) {
            if (it->bConnect) continue;
            // Without a connection the file would not have gone up anyway: the failed
            // connect has been said already, and this is no slow server.
            if (m_bOffline)
                NotConnected(it->strFileName);
            else
                NoteDropped(1, "the FTP server is not keeping up");
            m_jobs.erase(it);
            --m_nWaitingUploads;
            break;
        }
    }
    if (job.bConnect) {
        // Reconnects come once a connection cycle, faster than a server that drops
        // packets can refuse them: only the newest one waits.
        m_jobs.erase(std::remove_if(m_jobs.begin(), m_jobs.end(), [](const Job& j) { return j.bConnect; }),
                     m_jobs.end());
    }
    if (!job.bConnect) ++m_nWaitingUploads;
    m_jobs.push_back(std::move(job));
    if (!m_thread.joinable()) {
        try {
            m_thread = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
            NoteDropped(int(m_nWaitingUploads), "no thread could be started for it");
            m_jobs.clear();
            m_nWaitingUploads = 0;
            return;
        }
    }
    m_wake.notify_one();
}

size_t CFtpUploader::GetWaitingJobs()
{
    std::lock_guard<std::mutex> l(m_lock);
    return m_jobs.size();
}

void CFtpUploader::Abort()
{
    {
        std::lock_guard<std::mutex> l(m_lock);
        if (m_bAbort) return;
        m_bAbort = true;
        // The last word on drops, whatever the rate limit held back.
        NoteDropped(int(m_nWaitingUploads), "the FTP server did not keep up or the camera was stopped", true);
        m_jobs.clear();
        m_nWaitingUploads = 0;
    }
    m_wake.notify_one();
    m_session.Abort();
}

void CFtpUploader::Join()
{
    if (m_thread.joinable()) m_thread.join();
    CloseFtp();
}

// Called under m_lock.
void CFtpUploader::NoteDropped(int n, const char* why, bool bNow)
{
    m_nDropped += n;
    m_nUnreported += n;
    if (m_nUnreported == 0) return;
    auto now = std::chrono::steady_clock::now();
    if (!bNow && m_lastReport != std::chrono::steady_clock::time_point{} && now - m_lastReport < kReportEvery)
        return;
    DiagWarn("ftp", "Camera %s: %d snapshot upload(s) dropped: %s; the files stay in the image folder.",
             m_strCamera.GetString(), m_nUnreported, why);
    m_nUnreported = 0;
    m_lastReport = now;
}

void CFtpUploader::Run()
{
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> l(m_lock);
            m_wake.wait(l, [this] { return m_bAbort || !m_jobs.empty(); });
            if (m_bAbort) return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            if (!job.bConnect) --m_nWaitingUploads;
            else if (!Holds(job.ftp)) m_bOffline = true; // from the moment the connect is taken
        }
        if (job.bConnect) {
            // A camera whose stream keeps failing starts a cycle every second: the login
            // held is kept, and a server that failed is still tried at most once in
            // kRetryEvery, unless the settings changed meanwhile.
            if (Holds(job.ftp)) continue;
            if (m_pFtpConnection || !m_bFailureSaid || !SameServer(job.ftp, m_failedFtp) ||
                std::chrono::steady_clock::now() - m_lastTry >= kRetryEvery)
                DoConnect(job.ftp);
        } else {
            Send(job);
        }
    }
}

void CFtpUploader::Send(const Job& job)
{
    for (bool again = false;; again = true) {
        std::string why;
        try {
            DoUpload(job);
            return;
        } catch (const CInternetException& e) {
            if (Aborted()) return CutShort(job);
            // A connection that was up and broke: under the transfer, or before it, when
            // libcurl found it closed and its own reconnect was refused (a server
            // restarting between two snapshots).
            if ((e.IsConnectionLost() || e.IsRefused()) && !again) {
                // A server that restarted or closed an idle connection takes the file
                // on a new one; the first try may have left part of it there.
                DiagLog("ftp", "Camera %s: the connection broke under the upload of %s: %s; trying once more on a "
                               "new one",
                        m_strCamera.GetString(), job.strFileName.GetString(), e.what());
                DoConnect(job.ftp, kReconnectPatience);
                if (m_pFtpConnection) continue;
                NotConnected(job.strFileName);
                return;
            }
            // Broken twice running: no better than a server that is gone.
            if (e.IsServerGone() || e.IsConnectionLost()) return ServerLost(job, e);
            why = e.what();
        } catch (const std::exception& e) {
            if (Aborted()) return CutShort(job);
            why = e.what();
        } catch (...) {
            if (Aborted()) return CutShort(job);
            why = "unknown exception";
        }
        return UploadFailed(job, why);
    }
}

bool CFtpUploader::Aborted()
{
    std::lock_guard<std::mutex> l(m_lock);
    return m_bAbort;
}

void CFtpUploader::CutShort(const Job& job)
{
    DiagWarn("ftp", "Camera %s: the upload of %s was cut short by a stop; the copy on the FTP server may be "
                    "incomplete.",
             m_strCamera.GetString(), job.strFileName.GetString());
}

void CFtpUploader::NotConnected(const CString& strFileName)
{
    DiagLog("ftp", "Camera %s: %s not uploaded: no connection to the FTP server", m_strCamera.GetString(),
            strFileName.GetString());
}

void CFtpUploader::UploadFailed(const Job& job, const std::string& why)
{
    // The upload is given up; the connection stays for the next snapshot. A server
    // that refuses every file (a folder it may not write) would lose them all
    // unheard: the first failure since a good upload is said always.
    if (m_bUploadFailureSaid) {
        DiagLog("ftp", "Camera %s: the upload of %s failed: %s", m_strCamera.GetString(),
                job.strFileName.GetString(), why.c_str());
        return;
    }
    m_bUploadFailureSaid = true;
    DiagWarn("ftp",
             "Camera %s: the upload of %s to the FTP server %s port %s failed: %s; the snapshots that fail to go "
             "up stay in the image folder (said again after an upload that succeeds).",
             m_strCamera.GetString(), job.strFileName.GetString(), job.ftp.strServer.GetString(),
             job.ftp.strPort.GetString(), why.c_str());
}

void CFtpUploader::NotTheSnapshot(const Job& job, const char* what)
{
    // Someone else's file at a snapshot's name may be meant to reach the server
    // through this program: it never does, and the first is said unasked.
    if (m_bSwapSaid) {
        DiagLog("ftp", "Camera %s: %s not uploaded: %s stands in its place", m_strCamera.GetString(),
                job.strPath.GetString(), what);
        return;
    }
    m_bSwapSaid = true;
    DiagWarn("ftp",
             "Camera %s: %s is no longer the snapshot saved there: %s stands in its place, which is not "
             "uploaded (said again after an upload that succeeds).",
             m_strCamera.GetString(), job.strPath.GetString(), what);
}

void CFtpUploader::ServerLost(const Job& job, const CInternetException& e)
{
    // A server that went away (stopped, no longer taking the login, breaking every
    // connection): the connection is given up and tried again like one that failed
    // from the start, so the loss is said once and uploads resume when it is back.
    DiagLog("ftp", "Camera %s: the upload of %s failed: %s", m_strCamera.GetString(), job.strFileName.GetString(),
            e.what());
    CloseFtp();
    SetOffline(true);
    m_lastTry = std::chrono::steady_clock::now();
    ConnectFailed(job.ftp, e.what());
}

void CFtpUploader::DoConnect(const FTPINFO& ftp, std::chrono::milliseconds patience)
{
    CloseFtp();
    SetOffline(true);
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        m_lastTry = std::chrono::steady_clock::now();
        bool restarting = false;
        const std::string why = TryConnect(ftp, restarting);
        if (why.empty()) break;
        if (!restarting || m_lastTry - start >= patience || !Wait(kRefusedStep)) {
            ConnectFailed(ftp, why);
            return;
        }
    }
    SetOffline(false);
    m_connectedFtp = ftp;
    if (m_bFailureSaid)
        DiagLog("ftp", "Camera %s: connected to the FTP server %s port %s again", m_strCamera.GetString(),
                ftp.strServer.GetString(), ftp.strPort.GetString());
    m_bFailureSaid = false;
}

std::string CFtpUploader::TryConnect(const FTPINFO& ftp, bool& restarting)
{
    CString folder = ftp.strFolder.IsEmpty() ? CString("/") : ftp.strFolder;
    try {
        CString server = platform::ResolveHost(ftp.strServer);
        auto port = static_cast<INTERNET_PORT>(atoi(ftp.strPort) & 0xFFFF);
        m_pFtpConnection.reset(m_session.GetFtpConnection(server, ftp.strUser, ftp.strPassword, port, FALSE));
    } catch (const CInternetException& e) {
        restarting = e.IsRefused() || e.IsConnectionLost();
        return e.what();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
    if (!m_pFtpConnection->SetCurrentDirectory(folder)) {
        CloseFtp();
        return "the server does not accept the folder " + folder.str();
    }
    return std::string();
}

bool CFtpUploader::Wait(std::chrono::milliseconds d)
{
    std::unique_lock<std::mutex> l(m_lock);
    return !m_wake.wait_for(l, d, [this] { return m_bAbort; });
}

void CFtpUploader::ConnectFailed(const FTPINFO& ftp, const std::string& why)
{
    // A stop cuts the login short: that is no failure of the server's.
    if (Aborted()) return;
    m_failedFtp = ftp;
    if (m_bFailureSaid) {
        DiagLog("ftp", "Camera %s: cannot connect to the FTP server %s port %s: %s", m_strCamera.GetString(),
                ftp.strServer.GetString(), ftp.strPort.GetString(), why.c_str());
        return;
    }
    m_bFailureSaid = true;
    DiagWarn("ftp",
             "Camera %s: cannot connect to the FTP server %s port %s: %s; snapshots stay in the image folder "
             "and are not uploaded until it can be reached (tried again every %lld s).",
             m_strCamera.GetString(), ftp.strServer.GetString(), ftp.strPort.GetString(), why.c_str(),
             static_cast<long long>(kRetryEvery.count()));
}

void CFtpUploader::SetOffline(bool bOffline)
{
    std::lock_guard<std::mutex> l(m_lock);
    m_bOffline = bOffline;
}

bool CFtpUploader::Holds(const FTPINFO& ftp) const
{
    return m_pFtpConnection && SameServer(ftp, m_connectedFtp);
}

void CFtpUploader::CloseFtp()
{
    if (!m_pFtpConnection) return;
    m_pFtpConnection->Close();
    m_pFtpConnection.reset();
}

void CFtpUploader::DoUpload(const Job& job)
{
    const CString& strPath = job.strPath;
    const CString& strFileName = job.strFileName;
    // Also the first snapshot after transfer was switched on while the camera ran, and
    // the first after the settings changed (a streaming camera starts no cycle).
    // Never more often than kRetryEvery with the same settings: a server that is down
    // costs each try up to the connect and login time-outs.
    if (m_pFtpConnection ? !Holds(job.ftp)
                         : m_lastTry == std::chrono::steady_clock::time_point{} ||
                               std::chrono::steady_clock::now() - m_lastTry >= kRetryEvery ||
                               !SameServer(job.ftp, m_failedFtp))
        DoConnect(job.ftp);
    if (!m_pFtpConnection) {
        NotConnected(strFileName);
        return;
    }
    // The snapshot is opened first: one that cannot be read costs the server nothing,
    // neither an empty file nor the connection.
    const char* other = nullptr;
    std::unique_ptr<FILE, FileCloser> local(OpenSnapshot(strPath, job.saved, other));
    if (other) return NotTheSnapshot(job, other);
    if (!local) {
        DiagLog("ftp", "Camera %s: cannot read %s for its upload: %s", m_strCamera.GetString(),
                strPath.GetString(), DiagErrnoText(errno).c_str());
        return;
    }
    struct stat st{};
    const DWORD length = ::fstat(::fileno(local.get()), &st) == 0 ? DWORD(st.st_size) : 0;
    std::unique_ptr<CInternetFile> remote(
        m_pFtpConnection->OpenFile(strFileName, GENERIC_WRITE, FTP_TRANSFER_TYPE_BINARY, 1));

    char buffer[10240];
    size_t count = sizeof buffer;
    DWORD total = 0;
    while (count != 0 && total < length) {
        count = fread(buffer, 1, sizeof buffer, local.get());
        if (ferror(local.get())) { // the remote file is abandoned, not completed
            DiagLog("ftp", "Camera %s: reading %s for its upload failed: %s", m_strCamera.GetString(),
                    strPath.GetString(), DiagErrnoText(errno).c_str());
            return;
        }
        remote->Write(buffer, UINT(count));
        total += DWORD(count);
    }
    local.reset();
    remote->Close();
    m_bUploadFailureSaid = false;
    m_bSwapSaid = false;
    ++m_nUploaded;
}
