/*
 * Runs one camera's window. Start builds a fresh CCaptureWorker over the shared CMonitorState, and
 * Stop only asks that worker to end. The worker writes frames and status into the state, and its
 * repaint callback lets OnPaint draw either the latest frame or a placeholder with the status
 * text. Outside preview, Start also arms a day-by-day retention timer and writes a time stamp;
 * when the countdown runs out, OnTimer asks the user and DeleteSavedImages removes the folder's
 * .jpg files once the stamp is old enough.
 */
#include "monitor/CamMonitor.h"

#include <cstdio>
#include <filesystem>

#include "monitor/StatusText.h"
#include "monitor/UrlTemplate.h"
#include "platform/core/AppContext.h"
#include "platform/core/DateTime.h"
#include "platform/ui/DC.h"
#include "store/InterfaceSetting.h"

namespace {

constexpr DWORD kDayMs = 86400000;
constexpr int kPlaceholderBitmap = 137;
constexpr const char* kRetentionQuestion = "Do you also want to delete saved images from this camera?";

// Writes local time as fourteen digits, year first, in the same format DeleteSavedImages parses
// back.
void WriteStampNow()
{
    SYSTEMTIME st;
    GetLocalTime(&st);
    char buf[64];
    snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", st.wYear, st.wMonth, st.wDay, st.wHour,
             st.wMinute, st.wSecond);
    theSetting.SaveRemoveTimer(buf);
}

// Compares only the last four characters, case-insensitively: "A.JPG" matches, ".jpeg" and names
// shorter than four characters do not.
bool IsJpegName(const std::string& name)
{
    if (name.size() < 4) return false;
    CString ext(name.substr(name.size() - 4));
    return ext.CompareNoCase(".jpg") == 0;
}

} // namespace

CCamMonitor::CCamMonitor() : m_state(std::make_shared<CMonitorState>())
{
    // The callback captures this; the destructor clears it because the worker can outlive the
    // window.
    m_state->SetRepaint([this] { InvalidateFromAnyThread(); });
}

CCamMonitor::~CCamMonitor()
{
    // A worker still winding down keeps the state, not this window.
    m_state->SetRepaint(nullptr);
    if (m_hThread) m_hThread->RequestStop();
}

void CCamMonitor::SetCameraInfo(const CAMERAINFO& info)
{
    m_state->SetCameraInfo(info);
    // Only a monitor already marked as preview copies the record's sensitivity, so SetPreview must
    // come first.
    if (m_bPreview) m_state->m_nPreviewSensitivity = info.nSensitivity;
}

void CCamMonitor::SetPreview(int bPreview)
{
    m_bPreview = bPreview;
}

void CCamMonitor::SetPreviewSensitivity(int nSensitivity)
{
    m_state->m_nPreviewSensitivity = nSensitivity;
    Invalidate(TRUE);
}

int CCamMonitor::IsStreaming()
{
    return m_state->m_bStreaming;
}

CString CCamMonitor::GetStatusText()
{
    switch (m_state->m_nStatus.load()) {
    case CAMERASTATUS_AUTH_FAILED: return "Invalid username and password.";
    case CAMERASTATUS_OPEN_FAILED: return "Please confirm camera status.";
    case CAMERASTATUS_NO_URL: return "Invalid rtsp url.";
    case CAMERASTATUS_GRAB_FAILED: return "Failed to grab frame from camera.";
    case CAMERASTATUS_LOGIN_TOO_LONG: return "User name and password are too long for the stream address.";
    default: return "";
    }
}

void CCamMonitor::Start()
{
    // A worker still running (also one that ended on its own) is told to stop; it
    // winds down alone while the new one starts.
    if (m_hThread) m_hThread->RequestStop();
    m_hThread.reset();

    if (!m_bPreview) {
        int days = GetCameraInfo().nDeleteDays;
        // One day at a time: longer elapses overflow the timer. A negative count never
        // deletes, so it arms nothing.
        KillTimer(IDT_RETENTION);
        // With 0, the timer fires at once and OnTimer asks straight away, since the count is not
        // above 1. With 3, the first two ticks count down (3→2, 2→1) and the third asks.
        if (days == 0) {
            m_nRetentionDaysLeft = 0;
            SetTimer(IDT_RETENTION, 0);
        } else if (days > 0) {
            m_nRetentionDaysLeft = days;
            SetTimer(IDT_RETENTION, kDayMs);
        }
        // Rewritten on every non-preview Start, so retention age counts from the latest start.
        WriteStampNow();
    }

    {
        std::lock_guard<std::mutex> l(m_state->m_stateLock);
        m_state->m_nStatus = CAMERASTATUS_NONE;
    }
    auto worker = std::make_shared<CCaptureWorker>(m_state, m_bPreview != 0);
    // When no thread can be made, m_hThread stays empty and OnPaint keeps the placeholder.
    if (worker->Start()) m_hThread = std::move(worker);
    Invalidate(TRUE);
}

void CCamMonitor::Stop()
{
    if (!m_bPreview) KillTimer(IDT_RETENTION);
    if (m_hThread) m_hThread->RequestStop();
    {
        std::lock_guard<std::mutex> l(m_state->m_stateLock);
        m_state->m_nStatus = CAMERASTATUS_NONE;
    }
    m_hThread.reset();
    Invalidate(TRUE);
}

void CCamMonitor::Restart(int bStart)
{
    if (m_hThread || IsStreaming()) Stop();
    if (bStart) Start();
}

void CCamMonitor::DeleteSavedImages()
{
    CString stamp = theSetting.LoadRemoveTimer();
    if (stamp.IsEmpty()) return;
    int y, mo, d, h, mi, s;
    if (sscanf(stamp, "%04d%02d%02d%02d%02d%02d", &y, &mo, &d, &h, &mi, &s) != 6) return;
    COleDateTime date;
    // SetDate returns nonzero for an invalid date. Only the date part of the stamp is used; the
    // parsed time is ignored.
    if (date.SetDate(y, mo, d) != 0) return;
    // Whole days elapsed. For example, with nDeleteDays 7 and a stamp 8 days old, 8 ≥ 7 and
    // deletion goes ahead.
    LONG days = (COleDateTime::GetCurrentTime() - date).GetDays();

    CAMERAINFO info = GetCameraInfo();
    if (info.nDeleteDays < 0 || days < info.nDeleteDays) return;
    CString folder = FieldText(info.szImageFolder);
    if (folder.IsEmpty()) return;

    std::error_code ec;
    // The error_code overloads keep a missing or unreadable folder from throwing; the loop just
    // ends. Subfolders are not entered.
    for (std::filesystem::directory_iterator it(folder.str(), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fe;
        if (it->is_directory(fe) || !IsJpegName(it->path().filename().string())) continue;
        std::filesystem::remove(it->path(), fe); // files that cannot go stay
    }
    // Restarts the age count, so the next pass waits the full period again.
    WriteStampNow();
}

BOOL CCamMonitor::PreCreateWindow(CREATESTRUCT&)
{
    return TRUE;
}

int CCamMonitor::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // The FTP connect time-out (3000 ms) is set by each worker's uploader.
    if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
    return 0;
}

void CCamMonitor::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == IDT_RETENTION && !m_bPreview) {
        if (m_nRetentionDaysLeft > 1) {
            --m_nRetentionDaysLeft; // the daily timer runs on
        } else {
            // The timer is killed before the dialog opens, so it cannot fire again while the
            // question is shown.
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
    // Drawing goes to an off-screen bitmap first to avoid flicker. An empty client area fails here
    // and nothing is painted.
    if (!bitmap.CreateCompatibleBitmap(&dc, rc.Width(), rc.Height())) return;
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    CBitmap* oldBitmap = mem.SelectObject(&bitmap);

    // After Stop clears m_hThread, the placeholder shows even if the streaming flag is still set.
    if (m_state->m_bStreaming && m_hThread) {
        // HandOver holds the same mutex while it replaces m_imgDisplay.
        CSingleLock lock(&m_state->m_mutex, TRUE);
        mem.FillSolidRect(&rc, RGB(255, 255, 255));
        m_state->m_imgDisplay.Draw(&mem, rc);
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
    // The original bitmap goes back before bitmap is destroyed.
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
        // The bitmap is stretched over the whole client area; if it is missing, only the white
        // fill remains.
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
    // For example, a 320×240 client gives a band from 0 to 290 across and 190 to 230 down: 40
    // pixels tall, 10 above the bottom.
    CRect band = rc;
    band.right -= 30;
    band.bottom -= 10;
    band.top = band.bottom - 40;
    DrawStatusText(pDC, text, band, font);
    pDC->SelectObject(oldFont);
}
