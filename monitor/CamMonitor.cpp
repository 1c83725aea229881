#include "monitor/CamMonitor.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <opencv2/core.hpp>
#include <opencv2/core/ocl.hpp>

#include "monitor/FramePipeline.h"
#include "monitor/Snapshot.h"
#include "monitor/StreamReader.h"
#include "monitor/UrlTemplate.h"
#include "platform/core/AppContext.h"
#include "platform/core/DateTime.h"
#include "platform/core/Profile.h"
#include "platform/ui/DC.h"
#include "store/InterfaceSetting.h"

namespace {

constexpr DWORD kDayMs = 86400000;
constexpr int kPlaceholderBitmap = 137;
constexpr const char* kRetentionQuestion = "Do you also want to delete saved images from this camera?";

CString SettingFile()
{
    return platform::AppDir() + "Setting.dat";
}

CString FormatStamp(const SYSTEMTIME& st)
{
    char buf[64];
    snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", st.wYear, st.wMonth, st.wDay, st.wHour,
             st.wMinute, st.wSecond);
    return CString(buf);
}

void WriteStampNow()
{
    SYSTEMTIME st;
    GetLocalTime(&st);
    WritePrivateProfileStringA("information", "removetimer", FormatStamp(st), SettingFile());
}

bool IsJpegName(const std::string& name)
{
    if (name.size() < 4) return false;
    CString ext(name.substr(name.size() - 4));
    return ext.CompareNoCase(".jpg") == 0;
}

struct FileCloser {
    void operator()(FILE* f) const { fclose(f); }
};

} // namespace

// One capture thread; the flag tells Stop whether it has ended.
struct CCamMonitor::CaptureThread {
    std::thread thread;
    std::mutex lock;
    std::condition_variable cv;
    bool ended = false;

    bool WaitEnded(int ms)
    {
        std::unique_lock<std::mutex> l(lock);
        return cv.wait_for(l, std::chrono::milliseconds(ms), [this] { return ended; });
    }
    void Join()
    {
        if (thread.joinable()) thread.join();
    }
};

// What the grab loop of one connection cycle keeps between passes.
struct CCamMonitor::GrabState {
    cv::Mat frame;
    CFramePipeline pipeline;
    CxImage work{CXIMAGE_FORMAT_JPG}; // the snapshot image, reused
    DWORD period = 1000;
    DWORD clock = 0;
};

CCamMonitor::CCamMonitor()
{
    // Every camera has its own capture thread; OpenCV's worker threads on top would
    // only add hand-offs and spinning for a pass that runs about once a second. The
    // pipeline works on plain Mats, so OpenCL would only cost its start-up.
    static std::once_flag once;
    std::call_once(once, [] {
        cv::setNumThreads(1);
        cv::ocl::setUseOpenCL(false);
    });
}

CCamMonitor::~CCamMonitor()
{
    Stop();
    JoinThreads();
    CloseFtp();
    m_session.Close();
}

void CCamMonitor::SetCameraInfo(const CAMERAINFO& info)
{
    {
        std::lock_guard<std::mutex> l(m_infoLock);
        memset(&m_cameraInfo, 0, sizeof m_cameraInfo);
        memcpy(&m_cameraInfo, &info, sizeof m_cameraInfo);
    }
    if (m_bPreview) m_nPreviewSensitivity = info.nSensitivity;
}

CAMERAINFO CCamMonitor::GetCameraInfo() const
{
    std::lock_guard<std::mutex> l(m_infoLock);
    return m_cameraInfo;
}

void CCamMonitor::SetPreview(int bPreview)
{
    m_bPreview = bPreview;
}

void CCamMonitor::SetPreviewSensitivity(int nSensitivity)
{
    m_nPreviewSensitivity = nSensitivity;
    Invalidate(TRUE);
}

int CCamMonitor::IsStreaming()
{
    return m_bStreaming;
}

CString CCamMonitor::GetStatusText()
{
    switch (m_nStatus.load()) {
    case CAMERASTATUS_AUTH_FAILED: return "Invalid username and password.";
    case CAMERASTATUS_OPEN_FAILED: return "Please confirm camera status.";
    case CAMERASTATUS_NO_URL: return "Invalid rtsp url.";
    case CAMERASTATUS_GRAB_FAILED: return "Failed to grab frame from camera.";
    default: return "";
    }
}

void CCamMonitor::Start()
{
    // A thread still running (also one that outlived Stop's wait) ends first.
    JoinThreads();

    if (!m_bPreview) {
        int days = GetCameraInfo().nDeleteDays;
        // One day at a time: longer elapses overflow the timer. A negative count never
        // deletes, so it arms nothing.
        KillTimer(IDT_RETENTION);
        if (days == 0) {
            m_nRetentionDaysLeft = 0;
            SetTimer(IDT_RETENTION, 0);
        } else if (days > 0) {
            m_nRetentionDaysLeft = days;
            SetTimer(IDT_RETENTION, kDayMs);
        }
        WriteStampNow();
    }

    {
        std::lock_guard<std::mutex> l(m_pauseLock);
        m_nStatus = CAMERASTATUS_NONE;
        m_lStop.exchange(0);
    }

    auto state = std::make_unique<CaptureThread>();
    CaptureThread* raw = state.get();
    try {
        state->thread = std::thread([this, raw] {
            CaptureThreadProc(this);
            std::lock_guard<std::mutex> l(raw->lock);
            raw->ended = true;
            raw->cv.notify_all();
        });
        m_hThread = std::move(state);
    } catch (const std::system_error&) {
        m_hThread.reset();
    }
    Invalidate(TRUE);
}

void CCamMonitor::Stop()
{
    if (!m_bPreview) KillTimer(IDT_RETENTION);
    {
        // Under the pause lock, so a capture thread cannot overwrite the cleared status
        // and a pausing thread wakes at once.
        std::lock_guard<std::mutex> l(m_pauseLock);
        m_nStatus = CAMERASTATUS_NONE;
        m_lStop.exchange(1);
    }
    m_pauseWake.notify_all();

    if (m_hThread) {
        if (m_hThread->WaitEnded(300)) {
            m_hThread->Join();
        } else {
            if (m_pLingering) m_pLingering->Join();
            m_pLingering = std::move(m_hThread);
        }
        m_hThread.reset();
    }
    Invalidate(TRUE);
}

void CCamMonitor::RequestStop()
{
    {
        std::lock_guard<std::mutex> l(m_pauseLock);
        m_lStop.exchange(1);
    }
    m_pauseWake.notify_all();
}

void CCamMonitor::Restart(int bStart)
{
    if (m_hThread || IsStreaming()) Stop();
    if (bStart) Start();
}

void CCamMonitor::JoinThreads()
{
    if (!m_hThread && !m_pLingering) return;
    RequestStop();
    for (auto* t : {&m_hThread, &m_pLingering}) {
        if (*t) (*t)->Join();
        t->reset();
    }
}

void CCamMonitor::SetStatus(int nStatus)
{
    {
        std::lock_guard<std::mutex> l(m_pauseLock);
        if (StopRequested()) return; // Stop has cleared the status for good
        m_nStatus = nStatus;
    }
    InvalidateFromAnyThread();
}

void CCamMonitor::Fail(int nStatus)
{
    // Also a picture left from an earlier run: a restart that cannot reach the camera
    // must not keep showing it as if it were live.
    m_bStreaming = 0;
    SetStatus(nStatus);
}

bool CCamMonitor::Pause(int ms)
{
    std::unique_lock<std::mutex> l(m_pauseLock);
    return !m_pauseWake.wait_for(l, std::chrono::milliseconds(ms), [this] { return StopRequested(); });
}

unsigned CCamMonitor::CaptureThreadProc(void* pParam)
{
    static_cast<CCamMonitor*>(pParam)->CaptureLoop();
    return 0;
}

void CCamMonitor::CaptureLoop()
{
    ++m_nRunning;
    while (!StopRequested()) {
        CAMERAINFO info = GetCameraInfo();
        CStringArray urls;
        theSetting.GetModelUrls(FieldText(info.szModel), urls);
        theSetting.LoadFtpInfo();
        if (urls.IsEmpty()) {
            Fail(CAMERASTATUS_NO_URL);
            break;
        }
        if (StopRequested()) break; // before the network is reached again
        if (theSetting.IsFtpEnabled()) ConnectFtp();

        CStreamReader reader([this] { return StopRequested(); });
        BOOL bCredentials = FALSE;
        bool opened = false;
        for (const CString& tmpl : urls) {
            if (StopRequested()) break;
            int oldPort = info.nPort;
            CString url = ExpandUrlTemplate(tmpl, info, bCredentials);
            if (info.nPort != oldPort) {
                std::lock_guard<std::mutex> l(m_infoLock);
                if (m_cameraInfo.nPort == 0) m_cameraInfo.nPort = info.nPort;
            }
            if (OpenStream(reader, url)) {
                opened = true;
                break;
            }
        }
        if (StopRequested()) break;
        if (!opened) {
            Fail(bCredentials ? CAMERASTATUS_AUTH_FAILED : CAMERASTATUS_OPEN_FAILED);
            if (!Pause(1000)) break;
            continue;
        }
        GrabLoop(reader, info);
    }
    --m_nRunning;
}

bool CCamMonitor::OpenStream(CStreamReader& reader, const CString& url)
{
    return reader.Open(url.str());
}

void CCamMonitor::GrabLoop(CStreamReader& reader, const CAMERAINFO& opened)
{
    GrabState g;
    int n = opened.nFps > 0 ? opened.nFps : 30;
    if (m_bPreview) {
        double fps = reader.GetFps();
        if (fps >= 1.0 && fps < n) n = static_cast<int>(fps);
    }
    g.pipeline.Reset(n, ProcessingSize(opened.nResolution));
    g.period = SnapshotPeriod(opened.nImagesPerSec);
    g.clock = GetTickCount();

    for (;;) {
        if (StopRequested()) return;

        // Only the batch's last frame is used: decode them all, convert the last to BGR.
        bool got = true;
        for (int i = 0; i < n && got; ++i) {
            got = reader.Grab();
            if (StopRequested()) return;
        }
        if (!got || !reader.Retrieve(g.frame) || g.frame.empty()) {
            Fail(CAMERASTATUS_GRAB_FAILED);
            return;
        }
        m_bStreaming = 1;

        CAMERAINFO info = GetCameraInfo();
        int s = m_bPreview ? m_nPreviewSensitivity.load() : info.nSensitivity;
        if (!g.pipeline.Process(g.frame, s)) continue; // reference only

        // The snapshot keeps the frame without outlines: it is copied into the snapshot
        // image before they are drawn, which spares a copy of the whole frame.
        DWORD now = GetTickCount();
        bool due = !m_bPreview && IsSnapshotDue(now, g.clock, g.period);
        bool taken = false;
        if (due && (info.nSaveMode != 0 || g.pipeline.HasMotion())) {
            const cv::Mat& clean = g.pipeline.Frame();
            try {
                taken = g.work.CreateFromArray(clean.data, DWORD(clean.cols), DWORD(clean.rows), 24,
                                               DWORD(clean.step), true);
            } catch (...) {
            }
        }
        g.pipeline.DrawOutlines();

        const cv::Mat& shown = g.pipeline.Frame();
        bool converted;
        {
            CSingleLock lock(&m_mutex, TRUE);
            converted = m_imgDisplay.CreateFromArray(shown.data, DWORD(shown.cols), DWORD(shown.rows), 24,
                                                     DWORD(shown.step), true);
        }
        // The snapshot works on the thread's own image and file, so painting need not
        // wait for its encoding or upload.
        if (converted && due) {
            if (taken) SaveSnapshot(g, info);
            g.clock = now;
        }

        if (!Pause(40)) return;
        InvalidateFromAnyThread();
    }
}

void CCamMonitor::SaveSnapshot(GrabState& g, const CAMERAINFO& info)
{
    SYSTEMTIME st;
    GetLocalTime(&st);
    CString name = MakeSnapshotFileName(info.nCameraNo, FieldText(info.szCameraName), st);
    CString folder = FieldText(info.szImageFolder);
    // Without a folder the path would point at the file system's root.
    if (name.IsEmpty() || folder.IsEmpty()) return;
    CString path = JoinPath(folder, name);
    try {
        if (g.work.Save(path, CXIMAGE_FORMAT_JPG) && theSetting.IsFtpEnabled()) UploadFile(path, name);
    } catch (...) {
        // A failed snapshot is dropped; the camera keeps streaming.
    }
}

void CCamMonitor::ConnectFtp()
{
    CloseFtp();
    FTPINFO ftp = theSetting.GetFtpInfo();
    try {
        CString server = platform::ResolveHost(ftp.strServer);
        auto port = static_cast<INTERNET_PORT>(atoi(ftp.strPort) & 0xFFFF);
        m_pFtpConnection = m_session.GetFtpConnection(server, ftp.strUser, ftp.strPassword, port, FALSE);
        CString folder = ftp.strFolder.IsEmpty() ? CString("/") : ftp.strFolder;
        if (!m_pFtpConnection->SetCurrentDirectory(folder)) CloseFtp();
    } catch (...) {
        CloseFtp();
    }
}

void CCamMonitor::CloseFtp()
{
    if (!m_pFtpConnection) return;
    m_pFtpConnection->Close();
    delete m_pFtpConnection;
    m_pFtpConnection = nullptr;
}

void CCamMonitor::UploadFile(const CString& strPath, const CString& strFileName)
{
    if (!m_pFtpConnection) return;
    std::unique_ptr<CInternetFile> remote(
        m_pFtpConnection->OpenFile(strFileName, GENERIC_WRITE, FTP_TRANSFER_TYPE_BINARY, 1));
    std::unique_ptr<FILE, FileCloser> local(fopen(strPath, "rb"));
    if (!local) {
        try {
            remote->Close();
        } catch (...) {
        }
        CloseFtp();
        return;
    }
    std::error_code ec;
    auto size = std::filesystem::file_size(strPath.str(), ec);
    DWORD length = ec ? 0 : DWORD(size);

    char buffer[10240];
    size_t count = sizeof buffer;
    DWORD total = 0;
    while (count != 0 && total < length) {
        count = fread(buffer, 1, sizeof buffer, local.get());
        if (ferror(local.get())) return; // the remote file is abandoned, not completed
        remote->Write(buffer, UINT(count));
        total += DWORD(count);
    }
    local.reset();
    remote->Close();
}

void CCamMonitor::DeleteSavedImages()
{
    char buf[64] = "";
    GetPrivateProfileStringA("information", "removetimer", "", buf, sizeof buf, SettingFile());
    if (!*buf) return;
    int y, mo, d, h, mi, s;
    if (sscanf(buf, "%04d%02d%02d%02d%02d%02d", &y, &mo, &d, &h, &mi, &s) != 6) return;
    COleDateTime stamp;
    if (stamp.SetDate(y, mo, d) != 0) return;
    LONG days = (COleDateTime::GetCurrentTime() - stamp).GetDays();

    CAMERAINFO info = GetCameraInfo();
    if (info.nDeleteDays < 0 || days < info.nDeleteDays) return;
    CString folder = FieldText(info.szImageFolder);
    if (folder.IsEmpty()) return;

    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder.str(), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fe;
        if (it->is_directory(fe) || !IsJpegName(it->path().filename().string())) continue;
        std::filesystem::remove(it->path(), fe); // files that cannot go stay
    }
    WriteStampNow();
}

BOOL CCamMonitor::PreCreateWindow(CREATESTRUCT&)
{
    return TRUE;
}

int CCamMonitor::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
    m_session.SetOption(INTERNET_OPTION_CONNECT_TIMEOUT, 3000);
    return 0;
}

void CCamMonitor::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == IDT_RETENTION && !m_bPreview) {
        if (m_nRetentionDaysLeft > 1) {
            --m_nRetentionDaysLeft; // the daily timer runs on
        } else {
            KillTimer(IDT_RETENTION);
            if (platform::Warn(this, kRetentionQuestion, 2) == IDYES) DeleteSavedImages();
        }
    }
    CWnd::OnTimer(nIDEvent);
}

void CCamMonitor::OnPaint()
{
    CPaintDC dc(this);
    if (!dc.GetSafeHdc()) return;
    CRect rc;
    GetClientRect(&rc);
    CBitmap bitmap;
    if (!bitmap.CreateCompatibleBitmap(&dc, rc.Width(), rc.Height())) return;
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    CBitmap* oldBitmap = mem.SelectObject(&bitmap);

    if (m_bStreaming && m_hThread) {
        CSingleLock lock(&m_mutex, TRUE);
        mem.FillSolidRect(&rc, RGB(255, 255, 255));
        m_imgDisplay.Draw(&mem, rc);
    } else {
        mem.FillSolidRect(&rc, RGB(255, 255, 255));
        DrawPlaceholder(&mem);
    }

    // Right and bottom lie one pixel past the bitmap: only the left and top edges show.
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* oldPen = mem.SelectObject(&pen);
    mem.MoveTo(rc.left, rc.top);
    mem.LineTo(rc.left, rc.bottom);
    mem.LineTo(rc.right, rc.bottom);
    mem.LineTo(rc.right, rc.top);
    mem.LineTo(rc.left, rc.top);
    mem.SelectObject(oldPen);

    dc.BitBlt(0, 0, rc.Width(), rc.Height(), &mem, 0, 0, SRCCOPY);
    mem.SelectObject(oldBitmap);
}

void CCamMonitor::DrawPlaceholder(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    {
        CDC mem;
        mem.CreateCompatibleDC(pDC);
        CBitmap picture;
        if (picture.LoadBitmap(kPlaceholderBitmap)) {
            BITMAP bm;
            picture.GetBitmap(&bm);
            CBitmap* old = mem.SelectObject(&picture);
            pDC->StretchBlt(0, 0, rc.Width(), rc.Height(), &mem, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
            mem.SelectObject(old);
        }
    }

    CFont font;
    font.CreateFont(18, 0, 0, 0, FW_HEAVY, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Tahoma");
    CFont* oldFont = pDC->SelectObject(&font);
    pDC->SetTextColor(RGB(0, 0, 0));
    pDC->SetBkMode(TRANSPARENT);
    CString text = GetStatusText();
    CRect band = rc;
    band.right -= 30;
    band.bottom -= 10;
    band.top = band.bottom - 40;
    pDC->DrawText(text, &band, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    pDC->SelectObject(oldFont);
}
