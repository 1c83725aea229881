// Scrolling a dialog too large for the screen: QScrollBar and QWidget::scroll.
#include "platform/ui/DialogScroll.h"

#include <algorithm>

#include <QApplication>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <QWidget>

namespace platform {

namespace {

constexpr const char* kScrollProperty = "nvDialogScroll";

// The extent comes from the application style at each call, so bars follow the current style.
int BarExtent() { return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent); }

// Which bars a content of this size needs within the limit: a bar takes room from the
// other direction.
void NeededBars(QSize content, QSize limit, bool* h, bool* v)
{
    *h = content.width() > limit.width();
    *v = content.height() > limit.height();
    // A vertical bar narrows the view, so the width is checked again with the bar's extent:
    // content 500 wide, limit 510 and an extent of 16 give 516 > 510, a horizontal bar.
    if (*v && !*h) *h = content.width() + BarExtent() > limit.width();
    // Checked after the line above, so a horizontal bar that the vertical one forced can in turn
    // ask for a vertical bar only when there was none.
    if (*h && !*v) *v = content.height() + BarExtent() > limit.height();
}

} // namespace

QSize DialogScroll::WindowSize(QSize content, QSize limit)
{
    bool h = false, v = false;
    NeededBars(content, limit, &h, &v);
    // The window grows by the extent of each needed bar, but never past the limit.
    return QSize(std::min(limit.width(), content.width() + (v ? BarExtent() : 0)),
                 std::min(limit.height(), content.height() + (h ? BarExtent() : 0)));
}

DialogScroll::DialogScroll(QWidget* dialog, QSize content, QSize limit)
    : QObject(dialog), m_dialog(dialog), m_content(content)
{
    bool h = false, v = false;
    NeededBars(content, limit, &h, &v);
    // The object's address is kept as a property of the widget, so Of can find it from the widget
    // alone.
    dialog->setProperty(kScrollProperty, QVariant::fromValue(quintptr(this)));
    auto make = [this](Qt::Orientation o) {
        auto* bar = new QScrollBar(o, m_dialog);
        bar->setFocusPolicy(Qt::NoFocus);
        // Either bar's change moves the view to both bars' current values, so a horizontal scroll
        // keeps the vertical offset.
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            ScrollTo(m_hBar ? m_hBar->value() : 0, m_vBar ? m_vBar->value() : 0);
        });
        return bar;
    };
    if (h) m_hBar = make(Qt::Horizontal);
    if (v) m_vBar = make(Qt::Vertical);
    dialog->installEventFilter(this);
    // Focus that moves to a control inside the dialog, such as by Tab, scrolls that control into
    // view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && now != m_dialog && m_dialog->isAncestorOf(now)) ShowWhole(now);
    });
    PlaceBars();
}

DialogScroll* DialogScroll::Of(const QWidget* dialog)
{
    QVariant v = dialog ? dialog->property(kScrollProperty) : QVariant();
    // A widget without the property has no scrolling and gives nullptr.
    return v.isValid() ? reinterpret_cast<DialogScroll*>(v.value<quintptr>()) : nullptr;
}

QSize DialogScroll::ViewSize() const
{
    const int ext = BarExtent();
    return QSize(m_dialog->width() - (m_vBar ? ext : 0), m_dialog->height() - (m_hBar ? ext : 0));
}

void DialogScroll::PlaceBars()
{
    const int ext = BarExtent();
    const QSize view = ViewSize();
    if (m_hBar) {
        m_hBar->setGeometry(0, view.height(), view.width(), ext);
        // The range is how far the content exceeds the view, 0 when it fits.
        m_hBar->setRange(0, std::max(0, m_content.width() - view.width()));
        m_hBar->setPageStep(view.width());
        // One step is a twentieth of the view, at least one pixel.
        m_hBar->setSingleStep(std::max(1, view.width() / 20));
        // Raising keeps the bar above the controls that scroll underneath it.
        m_hBar->raise();
    }
    if (m_vBar) {
        m_vBar->setGeometry(view.width(), 0, ext, view.height());
        m_vBar->setRange(0, std::max(0, m_content.height() - view.height()));
        m_vBar->setPageStep(view.height());
        m_vBar->setSingleStep(std::max(1, view.height() / 20));
        m_vBar->raise();
    }
}

void DialogScroll::ScrollTo(int x, int y)
{
    // Nothing moves for an unchanged offset.
    if (x == m_x && y == m_y) return;
    // Moves every child, the bars too; they go back to the edges afterwards.
    m_dialog->scroll(m_x - x, m_y - y);
    m_x = x;
    m_y = y;
    PlaceBars();
}

void DialogScroll::ShowWhole(QWidget* w)
{
    // The control's rectangle in the dialog's coordinates, which are the view's, since scrolling
    // moves the controls.
    QRect r(w->mapTo(m_dialog, QPoint(0, 0)), w->size());
    const QSize view = ViewSize();
    auto bring = [](QScrollBar* bar, int from, int to, int viewSize) {
        if (!bar) return;
        // A control past the far edge moves back by its overshoot, but no further than its near
        // edge, so that edge stays in view: left 300, right 500 and a 400-pixel view move it by
        // min(100, 300) = 100. Setting the value reaches ScrollTo through valueChanged.
        if (to > viewSize) bar->setValue(bar->value() + std::min(to - viewSize, from));
        else if (from < 0) bar->setValue(bar->value() + from);
    };
    bring(m_hBar, r.left(), r.right() + 1, view.width());
    bring(m_vBar, r.top(), r.bottom() + 1, view.height());
}

bool DialogScroll::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_dialog) return false;
    switch (event->type()) {
    case QEvent::Resize:
        PlaceBars();
        break;
    case QEvent::ChildAdded: // a window made later (a preview) stays under the bars
    case QEvent::Show:
        if (m_hBar) m_hBar->raise();
        if (m_vBar) m_vBar->raise();
        break;
    case QEvent::Wheel: {
        // Wheel turns that no control took scroll the dialog.
        auto* we = static_cast<QWheelEvent*>(event);
        // The vertical bar takes the wheel unless Shift is held; with Shift, or without a vertical
        // bar, the horizontal one does, falling back to the vertical one.
        QScrollBar* bar = m_vBar && !(we->modifiers() & Qt::ShiftModifier) ? m_vBar : m_hBar ? m_hBar : m_vBar;
        if (bar) QApplication::sendEvent(bar, event);
        // The wheel event stops at the dialog whether or not a bar received it.
        return true;
    }
    default:
        break;
    }
    return false;
}

} // namespace platform
