// Window geometry over QWidget's geometry and Qt's screen mapping: moves, window and
// client rectangles, coordinate mapping and the minimum track size.
#include <algorithm>

#include <QAbstractScrollArea>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWidget>

#include "platform/ui/DialogFit.h"
#include "platform/ui/DialogScroll.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/WndBridge.h"

namespace {

bool IsNormal(const QWidget* w)
{
    return !(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
}

// The frame the window manager put around the window, or the one it is expected to
// put there while the window has none yet.
QMargins FrameOrExpected(const QWidget* w)
{
    const QRect frame = w->frameGeometry(), geo = w->geometry();
    if (frame.size() == geo.size()) return platform::ExpectedFrameMargins(w);
    return QMargins(geo.left() - frame.left(), geo.top() - frame.top(), frame.right() - geo.right(),
                    frame.bottom() - geo.bottom());
}

// A top-level window's position is that of its frame.
QRect Outer(const QWidget* w, const QMargins& frame) { return QRect(w->pos(), w->size().grownBy(frame)); }

// No larger than the area less the frame, centred over `over`, then moved inside.
void FitInside(QWidget* w, const QRect& over, const QRect& area, const QMargins& frame)
{
    const QSize size = w->size().boundedTo(area.size().shrunkBy(frame));
    if (size != w->size()) w->resize(size);
    w->move(platform::PlaceFrame(w->size().grownBy(frame), over, area));
}

} // namespace

void CWnd::ApplyMinTrackSize()
{
    if (!m_pWidget || !m_pWidget->isWindow()) return;
    MINMAXINFO mmi;
    SendMessage(WM_GETMINMAXINFO, 0, LPARAM(&mmi));
    if (mmi.ptMinTrackSize.x <= 0 && mmi.ptMinTrackSize.y <= 0) return;
    const bool known = m_pWidget->frameGeometry().size() != m_pWidget->size();
    const QMargins frame = FrameOrExpected(m_pWidget);
    // The minimum only limits dragging: it never keeps a window (maximised or not)
    // larger than the screen's available area, as on a 1366x768 screen.
    QSize least(std::max(0, int(mmi.ptMinTrackSize.x) - (known ? frame.left() + frame.right() : 0)),
                std::max(0, int(mmi.ptMinTrackSize.y) - (known ? frame.top() + frame.bottom() : 0)));
    const QRect area = platform::AvailableArea(m_pWidget);
    if (!area.isEmpty()) least = least.boundedTo(area.size().shrunkBy(frame));
    const QRect before = Outer(m_pWidget, frame);
    m_pWidget->setMinimumSize(least);
    // Grown to its minimum, the window would run past the screen's edge where the
    // window manager puts it back when it is un-maximised (x=128 and 1300 pixels
    // wide on a 1366x768 screen): centred where it was, it goes inside the area.
    const QRect after = Outer(m_pWidget, frame);
    if (IsNormal(m_pWidget) && area.isValid() && (after.size() != before.size() || !area.contains(after)))
        FitInside(m_pWidget, before, area, frame);

    // A panel that comes after the window (one started with the session) or a new
    // screen size changes the available area: the limits follow it.
    if (m_pWidget->property(platform::kAreaWatchProperty).toBool()) return;
    m_pWidget->setProperty(platform::kAreaWatchProperty, true);
    QWidget* w = m_pWidget;
    for (QScreen* screen : QGuiApplication::screens())
        QObject::connect(screen, &QScreen::availableGeometryChanged, w, [w, screen] {
            CWnd* self = CWnd::FromWidget(w);
            if (self && w->screen() == screen) self->ApplyMinTrackSize();
        });
}

void CWnd::KeepInsideScreen(int nLooks)
{
    if (!m_pWidget || !m_pWidget->isWindow() || !m_pWidget->isVisible() || !IsNormal(m_pWidget)) return;
    const QRect area = platform::AvailableArea(m_pWidget);
    const QMargins frame = FrameOrExpected(m_pWidget);
    const QRect outer = Outer(m_pWidget, frame);
    if (!area.isValid() || area.contains(outer)) return;
    // Just un-maximised, the window may still be known by the maximised window's frame,
    // which can be thinner than its own, and so may its minimum: both make room for
    // the largest frame expected.
    const QMargins room = platform::ExpectedFrameMargins(m_pWidget);
    const QSize most = area.size().shrunkBy(room);
    if (m_pWidget->minimumWidth() > most.width() || m_pWidget->minimumHeight() > most.height())
        m_pWidget->setMinimumSize(m_pWidget->minimumSize().boundedTo(most));
    FitInside(m_pWidget, outer, area, room);
    // A window manager still busy with the restore may place the frame by the old one:
    // another look once it is done.
    if (nLooks <= 1) return;
    QWidget* w = m_pWidget;
    QTimer::singleShot(100, w, [w, nLooks] {
        if (CWnd* self = CWnd::FromWidget(w)) self->KeepInsideScreen(nLooks - 1);
    });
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
    } else if (const auto* scroll = platform::DialogScroll::Of(m_pWidget)) {
        s = scroll->ViewSize(); // a scrolled window's client area ends at its scroll bars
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
