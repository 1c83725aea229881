/*
 * Makes a static control behave as a link. PreSubclassWindow turns on click notification, builds a
 * plain and an underlined copy of the font, sets the hand cursor, colour and tooltip, and sizes
 * the control to its text. A reflected STN_CLICKED opens m_strUrl through the platform, or shows
 * the about box when opening is turned off, and explains a failure code in a warning. A mouse move
 * starts a 100 ms timer that polls the cursor until it leaves the control, then clears the hover
 * flag and restores the plain font.
 */
#include "ui/controls/HyperLink.h"

#include <QLabel>
#include <QPalette>

#include "platform/ui/QtInterop.h"
#include "platform/ui/Shell.h"
#include "ui/AboutDlg.h"
#include "ui/Warning.h"

CHyperLink::CHyperLink() = default;

CHyperLink::~CHyperLink()
{
    // The timer exists only while the window does, so it is killed only when there is one.
    if (GetSafeHwnd()) KillTimer(m_nHoverTimer);
}

void CHyperLink::SetLinkUrl(CString strUrl)
{
    m_strUrl = strUrl;
    // Before subclassing, only the member is set; PreSubclassWindow later fits the control and
    // sets the tooltip.
    if (!GetSafeHwnd()) return;
    FitToText();
    GetWidget()->setToolTip(platform::ToQ(m_strUrl));
}

void CHyperLink::PreSubclassWindow()
{
    // Without SS_NOTIFY a static sends no STN_CLICKED, and OnChildNotify would never see a click.
    ModifyStyle(0, SS_NOTIFY);
    CString text;
    GetWindowText(text);
    // An empty URL takes the control's text, and an empty text shows the URL; when both are empty,
    // both stay empty.
    if (m_strUrl.IsEmpty()) m_strUrl = text;
    else if (text.IsEmpty()) SetWindowText(m_strUrl);

    // A link is one line: fitted to its text, a wrapping label would break it.
    if (auto* label = qobject_cast<QLabel*>(GetWidget())) label->setWordWrap(false);

    CFont* current = GetFont();
    LOGFONT lf;
    // Both fonts are built only when the control has a font that yields a LOGFONT; otherwise they
    // stay null, FitToText measures with GetFont and OnTimer skips SetFont.
    if (current && current->GetLogFont(&lf)) {
        m_fontPlain.SetQFont(current->GetQFont());
        QFont under = current->GetQFont();
        under.setUnderline(true);
        m_fontUnderline.SetQFont(under);
    }
    FitToText();

    QWidget* w = GetWidget();
    w->setCursor(Qt::PointingHandCursor);
    // Tracking makes moves arrive without a pressed button, which starts the hover timer.
    w->setMouseTracking(true);
    w->setToolTip(platform::ToQ(m_strUrl));
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, QColor(GetRValue(m_crText), GetGValue(m_crText), GetBValue(m_crText)));
    w->setPalette(pal);
    w->setAutoFillBackground(false);
    CStatic::PreSubclassWindow();
}

void CHyperLink::FitToText()
{
    if (!GetSafeHwnd()) return;
    CRect rcWnd, rcClient;
    GetWindowRect(&rcWnd);
    GetClientRect(&rcClient);
    ClientToScreen(&rcClient);
    // SetWindowPos places a child in its parent's client coordinates, so both rectangles are
    // converted; without a parent they stay in screen coordinates.
    if (CWnd* parent = GetParent()) {
        parent->ScreenToClient(&rcWnd);
        parent->ScreenToClient(&rcClient);
    }
    CString text;
    GetWindowText(text);
    CClientDC dc(this);
    // The underlined font is used once it exists, else the control's current font.
    CFont* old = dc.SelectObject(m_fontUnderline.IsNull() ? GetFont() : &m_fontUnderline);
    CSize extent = dc.GetTextExtent(text);
    dc.SelectObject(old);

    // Adds the border, which is the window size minus the client size, so the client area fits the
    // text.
    extent.cx += rcWnd.Width() - rcClient.Width();
    extent.cy += rcWnd.Height() - rcClient.Height();
    DWORD style = GetStyle();
    if (style & SS_CENTERIMAGE) rcWnd.DeflateRect(0, (rcWnd.Height() - extent.cy) / 2);
    else rcWnd.bottom = rcWnd.top + extent.cy;
    DWORD align = style & SS_TYPEMASK;
    // Centred text keeps its centre: a width of 201 and an extent of 120 deflate both sides by 40,
    // giving 121. Right-aligned text keeps its right edge, and any other text keeps its left edge.
    if (align == SS_CENTER) rcWnd.DeflateRect((rcWnd.Width() - extent.cx) / 2, 0);
    else if (align == SS_RIGHT) rcWnd.left = rcWnd.right - extent.cx;
    else rcWnd.right = rcWnd.left + extent.cx;
    SetWindowPos(nullptr, rcWnd.left, rcWnd.top, rcWnd.Width(), rcWnd.Height(), SWP_NOZORDER);
}

BOOL CHyperLink::DestroyWindow()
{
    // Kills the timer before the window goes, while the id is still valid for it.
    KillTimer(m_nHoverTimer);
    return CStatic::DestroyWindow();
}

BOOL CHyperLink::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_COMMAND && HIWORD(wParam) == STN_CLICKED) {
        OnLinkClicked();
        return TRUE;
    }
    return CStatic::OnChildNotify(message, wParam, lParam, pResult);
}

void CHyperLink::OnLinkClicked()
{
    if (!m_bOpenUrl) {
        CAboutDlg dlg;
        dlg.DoModal();
        return;
    }
    // Hover is cleared before the URL opens, since the launched program may take the cursor.
    m_bHover = FALSE;
    int code = OpenUrl(m_strUrl, SW_SHOW);
    // Results above 32 mean success; only then is the control repainted.
    if (code > 32) {
        Invalidate();
        return;
    }
    MessageBeep(MB_ICONEXCLAMATION);
    ShowOpenError(code);
}

void CHyperLink::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!m_bHover) {
        m_bHover = TRUE;
        // Only the first move after leaving starts the timer; later moves see m_bHover and skip
        // it.
        SetTimer(m_nHoverTimer, 100);
    }
    CStatic::OnMouseMove(nFlags, point);
}

void CHyperLink::OnTimer(UINT_PTR nIDEvent)
{
    CPoint pt;
    GetCursorPos(&pt);
    ScreenToClient(&pt);
    CRect rc;
    GetClientRect(&rc);
    // With no leave message, the poll compares the cursor with the client rectangle.
    if (!rc.PtInRect(pt)) {
        m_bHover = FALSE;
        KillTimer(m_nHoverTimer);
        if (!m_fontPlain.IsNull()) SetFont(&m_fontPlain, TRUE);
        Invalidate();
    }
    CStatic::OnTimer(nIDEvent);
}

int CHyperLink::OpenUrl(LPCSTR pszUrl, int) { return platform::OpenUrl(pszUrl); }

CString CHyperLink::OpenErrorText(int nCode)
{
    const char* text = nullptr;
    switch (nCode) {
    case 0: text = "The operating system is out\nof memory or resources."; break;
    case 2: text = "The specified file was not found."; break;
    case 3: text = "The specified path was not found."; break;
    case 5: text = "The operating system denied\naccess to the specified file."; break;
    case 8: text = "There was not enough memory to complete the operation."; break;
    case 11: text = "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."; break;
    case 26: text = "A sharing violation occurred. "; break;
    case 27: text = "The filename association is\nincomplete or invalid."; break;
    case 28: text = "The DDE transaction could not\nbe completed because the request timed out."; break;
    case 29: text = "The DDE transaction failed."; break;
    case 30: text = "The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed."; break;
    case 31: text = "There is no application associated\nwith the given filename extension."; break;
    case 32: text = "The specified dynamic-link library was not found."; break;
    default: break;
    }
    // An unknown code, for example 4, gives the prefix followed by "Unknown Error (4) occurred.".
    CString msg("Unable to open hyperlink:\n\n");
    if (text) msg += text;
    else msg.AppendFormat("Unknown Error (%d) occurred.", nCode);
    return msg;
}

void CHyperLink::ShowOpenError(int nCode) { ShowWarning(this, OpenErrorText(nCode), 1); }
