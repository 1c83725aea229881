// Window geometry over QWidget's geometry and Qt's screen mapping: moves, window and
// client rectangles, coordinate mapping and the minimum track size.
#include <algorithm>

#include <QAbstractScrollArea>
#include <QCursor>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>

#include "platform/ui/DialogFit.h"
#include "platform/ui/Wnd.h"

void CWnd::ApplyMinTrackSize()
{
    if (!m_pWidget || !m_pWidget->isWindow()) return;
    MINMAXINFO mmi;
    SendMessage(WM_GETMINMAXINFO, 0, LPARAM(&mmi));
    if (mmi.ptMinTrackSize.x > 0 || mmi.ptMinTrackSize.y > 0) {
        QMargins frame = m_pWidget->frameGeometry().size() == m_pWidget->size()
                             ? QMargins()
                             : QMargins(m_pWidget->geometry().left() - m_pWidget->frameGeometry().left(),
                                        m_pWidget->geometry().top() - m_pWidget->frameGeometry().top(),
                                        m_pWidget->frameGeometry().right() - m_pWidget->geometry().right(),
                                        m_pWidget->frameGeometry().bottom() - m_pWidget->geometry().bottom());
        // The minimum only limits dragging: it never keeps a window (maximised or not)
        // larger than the screen's available area, as on a 1366x768 screen.
        QSize least(std::max(0, int(mmi.ptMinTrackSize.x) - frame.left() - frame.right()),
                    std::max(0, int(mmi.ptMinTrackSize.y) - frame.top() - frame.bottom()));
        QRect area = platform::AvailableArea(m_pWidget);
        QMargins expected = frame.isNull() ? platform::ExpectedFrameMargins(m_pWidget) : frame;
        if (!area.isEmpty()) least = least.boundedTo(area.size().shrunkBy(expected));
        // A top-level window's position is that of its frame.
        const QRect before(m_pWidget->pos(), m_pWidget->size().grownBy(expected));
        m_pWidget->setMinimumSize(least);
        // Grown to its minimum, the window would run past the screen's edge where the
        // window manager puts it back when it is un-maximised (x=128 and 1300 pixels
        // wide on a 1366x768 screen): centred where it was, it goes inside the area.
        const QRect after(m_pWidget->pos(), m_pWidget->size().grownBy(expected));
        const bool normal =
            !(m_pWidget->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
        if (normal && area.isValid() && (after.size() != before.size() || !area.contains(after)))
            m_pWidget->move(platform::PlaceFrame(after.size(), before, area));
    }
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
    if (!m_pWidget) return;
    nWidth = std::max(nWidth, 0);
    nHeight = std::max(nHeight, 0);
    if (m_pWidget->isWindow()) {
        QRect frame = m_pWidget->frameGeometry();
        QRect geo = m_pWidget->geometry();
        int fw = frame.width() - geo.width(), fh = frame.height() - geo.height();
        m_pWidget->move(x, y);
        m_pWidget->resize(std::max(nWidth - fw, 0), std::max(nHeight - fh, 0));
    } else {
        m_pWidget->setGeometry(x, y, nWidth, nHeight);
    }
    if (bRepaint) m_pWidget->update();
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint)
{
    MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, bRepaint);
}

BOOL CWnd::SetWindowPos(const CWnd*, int x, int y, int cx, int cy, UINT nFlags)
{
    if (!m_pWidget) return FALSE;
    CRect r;
    GetWindowRect(&r);
    if (!m_pWidget->isWindow() && GetParent()) GetParent()->ScreenToClient(&r);
    if (!(nFlags & SWP_NOMOVE)) r.OffsetRect(x - r.left, y - r.top);
    if (!(nFlags & SWP_NOSIZE)) {
        r.right = r.left + cx;
        r.bottom = r.top + cy;
    }
    if (!(nFlags & (SWP_NOMOVE)) || !(nFlags & SWP_NOSIZE)) MoveWindow(&r, TRUE);
    if (nFlags & SWP_SHOWWINDOW) m_pWidget->show();
    if (nFlags & SWP_HIDEWINDOW) m_pWidget->hide();
    if (!(nFlags & SWP_NOZORDER)) m_pWidget->raise();
    return TRUE;
}

void CWnd::GetWindowRect(LPRECT lpRect) const
{
    if (!m_pWidget) {
        *lpRect = RECT{};
        return;
    }
    QRect r = m_pWidget->isWindow() ? m_pWidget->frameGeometry()
                                    : QRect(m_pWidget->mapToGlobal(QPoint(0, 0)), m_pWidget->size());
    *lpRect = CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}

void CWnd::GetClientRect(LPRECT lpRect) const
{
    *lpRect = RECT{};
    if (!m_pWidget) return;
    QSize s = m_pWidget->size();
    if (auto* sa = qobject_cast<QAbstractScrollArea*>(m_pWidget)) {
        // Inside the frame, less the scroll bars shown, a list's header included: the
        // viewport gets its size only when the view is first laid out, after OnInitDialog.
        s = sa->contentsRect().size();
        auto shown = [sa](QScrollBar* bar, Qt::ScrollBarPolicy policy) {
            return policy == Qt::ScrollBarAlwaysOn || (policy == Qt::ScrollBarAsNeeded && bar->isVisibleTo(sa));
        };
        int extent = sa->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, sa);
        if (shown(sa->verticalScrollBar(), sa->verticalScrollBarPolicy())) s.rwidth() -= extent;
        if (shown(sa->horizontalScrollBar(), sa->horizontalScrollBarPolicy())) s.rheight() -= extent;
        s = s.expandedTo(QSize(0, 0));
    }
    *lpRect = CRect(0, 0, s.width(), s.height());
}

void CWnd::ScreenToClient(LPPOINT p) const
{
    if (!m_pWidget) return;
    QPoint q = m_pWidget->mapFromGlobal(QPoint(p->x, p->y));
    p->x = q.x();
    p->y = q.y();
}

void CWnd::ScreenToClient(LPRECT r) const
{
    POINT tl{r->left, r->top}, br{r->right, r->bottom};
    ScreenToClient(&tl);
    ScreenToClient(&br);
    *r = CRect(tl.x, tl.y, br.x, br.y);
}

void CWnd::ClientToScreen(LPPOINT p) const
{
    if (!m_pWidget) return;
    QPoint q = m_pWidget->mapToGlobal(QPoint(p->x, p->y));
    p->x = q.x();
    p->y = q.y();
}

void CWnd::ClientToScreen(LPRECT r) const
{
    POINT tl{r->left, r->top}, br{r->right, r->bottom};
    ClientToScreen(&tl);
    ClientToScreen(&br);
    *r = CRect(tl.x, tl.y, br.x, br.y);
}

void CWnd::CalcWindowRect(LPRECT r) const
{
    if (!m_pWidget || !m_pWidget->isWindow()) return;
    QRect frame = m_pWidget->frameGeometry(), geo = m_pWidget->geometry();
    r->left -= geo.left() - frame.left();
    r->top -= geo.top() - frame.top();
    r->right += frame.right() - geo.right();
    r->bottom += frame.bottom() - geo.bottom();
}

BOOL GetCursorPos(LPPOINT lpPoint)
{
    QPoint p = QCursor::pos();
    lpPoint->x = p.x();
    lpPoint->y = p.y();
    return TRUE;
}
