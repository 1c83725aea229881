#include "platform/ui/Wnd.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QWindowStateChangeEvent>

#include "platform/core/Charset.h"
#include "platform/ui/DC.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogFit.h"
#include "platform/ui/Menu.h"
#include "platform/ui/WndBridge.h"


namespace platform {

int g_dispatchDepth = 0;
namespace {
constexpr QEvent::Type kPostedEvent = QEvent::Type(QEvent::User + 101);
Qt::KeyboardModifiers g_keyMods;
} // namespace

void SetKeyModifiers(Qt::KeyboardModifiers mods) { g_keyMods = mods; }

QString ToQ(const char* s) { return QString::fromStdString(ShownUtf8(s ? s : "")); }
CString FromQ(const QString& s) { return CString(s.toUtf8().toStdString()); }

bool KeptMatches(const QVariant& kept, const QString& shown)
{
    return kept.typeId() == QMetaType::QByteArray && ToQ(kept.toByteArray().constData()) == shown;
}

CString TextBack(const QString& shown, const QVariant& kept)
{
    return KeptMatches(kept, shown) ? CString(kept.toByteArray().toStdString()) : FromQ(shown);
}

int WidgetId(const QWidget* w)
{
    QVariant v = w ? w->property(kIdProperty) : QVariant();
    return v.isValid() ? v.toInt() : 0;
}

CWnd* OwningWnd(QWidget* w)
{
    for (; w; w = w->parentWidget())
        if (CWnd* p = CWnd::FromWidget(w)) return p;
    return nullptr;
}

CString WidgetText(const QWidget* w)
{
    if (!w) return CString();
    QVariant kept = w->property(kTextBytesProperty);
    QString shown;
    if (w->isWindow()) shown = w->windowTitle();
    else if (auto* b = qobject_cast<const QAbstractButton*>(w)) shown = b->text();
    else if (auto* l = qobject_cast<const QLabel*>(w)) shown = l->text();
    else if (auto* e = qobject_cast<const QLineEdit*>(w)) shown = e->text();
    else if (auto* g = qobject_cast<const QGroupBox*>(w)) shown = g->title();
    else if (auto* c = qobject_cast<const QComboBox*>(w)) {
        shown = c->currentText();
        int i = c->currentIndex();
        if (!KeptMatches(kept, shown) && i >= 0 && c->itemText(i) == shown) kept = c->itemData(i, kTextBytesRole);
    } else shown = w->windowTitle();
    return TextBack(shown, kept);
}

void SetWidgetText(QWidget* w, const CString& text)
{
    if (!w) return;
    QString q = ToQ(text);
    w->setProperty(kTextBytesProperty, KeptBytes(text));
    if (w->isWindow()) w->setWindowTitle(q);
    else if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(q);
    else if (auto* l = qobject_cast<QLabel*>(w)) l->setText(q);
    else if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(q);
    else if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(q);
    else if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (c->isEditable()) c->setEditText(q);
    } else w->setWindowTitle(q);
}

LRESULT NotifyParent(QWidget* pControl, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!pControl) return 0;
    LRESULT result = 0;
    if (CWnd* self = CWnd::FromWidget(pControl))
        if (self->OnChildNotify(message, wParam, lParam, &result)) return result;
    CWnd* parent = OwningWnd(pControl->parentWidget());
    return parent ? parent->SendMessage(message, wParam, lParam) : 0;
}

LRESULT NotifyCommand(QWidget* pControl, WORD code)
{
    return NotifyParent(pControl, WM_COMMAND, MAKEWPARAM(UINT(WidgetId(pControl)), code),
                        LPARAM(CWnd::FromWidget(pControl)));
}

LRESULT NotifyCode(QWidget* pControl, UINT code, int iItem)
{
    NMLISTVIEW nm;
    nm.hdr.hwndFrom = CWnd::FromWidget(pControl);
    nm.hdr.idFrom = UINT_PTR(WidgetId(pControl));
    nm.hdr.code = code;
    nm.iItem = iItem;
    return NotifyParent(pControl, WM_NOTIFY, WPARAM(nm.hdr.idFrom), LPARAM(&nm));
}

WndBridge::WndBridge(CWnd* pWnd, QWidget* pWidget, std::shared_ptr<PostQueue> queue)
    : QObject(pWidget), m_pWnd(pWnd), m_pWidget(pWidget), m_queue(std::move(queue))
{
    pWidget->installEventFilter(this);
    std::lock_guard<std::mutex> lock(m_queue->lock);
    m_queue->target = this;
    m_queue->items.clear();
    m_queue->invalidatePending = false;
}

WndBridge::~WndBridge()
{
    {
        std::lock_guard<std::mutex> lock(m_queue->lock);
        if (m_queue->target == this) m_queue->target = nullptr;
    }
    // The widget is going away with us still hooked: the window object lets go of it.
    if (m_pWnd) m_pWnd->HandleDestroyed();
}

void WndBridge::Unhook()
{
    if (m_pWidget) m_pWidget->removeEventFilter(this);
    std::lock_guard<std::mutex> lock(m_queue->lock);
    if (m_queue->target == this) m_queue->target = nullptr;
    m_pWnd = nullptr;
}

LRESULT WndBridge::Dispatch(UINT message, WPARAM wParam, LPARAM lParam, bool* pDefault)
{
    CWnd* wnd = m_pWnd;
    bool savedDefault = wnd->m_bDefault;
    wnd->m_bDefault = false;
    ++g_dispatchDepth;
    LRESULT r = wnd->WindowProc(message, wParam, lParam);
    --g_dispatchDepth;
    if (pDefault) *pDefault = wnd->m_bDefault;
    // The handler may have destroyed the window; the object itself still lives.
    wnd->m_bDefault = savedDefault;
    return r;
}

static UINT MouseFlags(const QMouseEvent* e)
{
    UINT f = 0;
    if (e->buttons() & Qt::LeftButton) f |= MK_LBUTTON;
    if (e->buttons() & Qt::RightButton) f |= MK_RBUTTON;
    if (e->modifiers() & Qt::ShiftModifier) f |= MK_SHIFT;
    if (e->modifiers() & Qt::ControlModifier) f |= MK_CONTROL;
    return f;
}

bool WndBridge::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_pWidget || !m_pWnd) return false;
    CWnd* wnd = m_pWnd;
    bool def = true;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        QPoint p = me->position().toPoint();
        UINT msg = 0;
        if (event->type() == QEvent::MouseMove) msg = WM_MOUSEMOVE;
        else if (me->button() == Qt::LeftButton)
            msg = event->type() == QEvent::MouseButtonPress     ? WM_LBUTTONDOWN
                  : event->type() == QEvent::MouseButtonRelease ? WM_LBUTTONUP
                                                                : WM_LBUTTONDBLCLK;
        else if (me->button() == Qt::RightButton && event->type() != QEvent::MouseButtonDblClick)
            msg = event->type() == QEvent::MouseButtonPress ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        if (!msg) return false;
        QPointer<QWidget> alive(m_pWidget);
        Dispatch(msg, MouseFlags(me), MAKELPARAM(p.x(), p.y()), &def);
        if (!alive || !m_pWnd) return true;
        bool isStatic = qobject_cast<QLabel*>(m_pWidget) != nullptr;
        bool notifies = isStatic && (m_pWnd->GetStyle() & SS_NOTIFY);
        if (notifies && msg == WM_LBUTTONDOWN) return true; // keep the release for the click
        if (notifies && msg == WM_LBUTTONUP) {
            if (m_pWidget->rect().contains(p)) NotifyCommand(m_pWidget, STN_CLICKED);
            return true;
        }
        if (msg == WM_LBUTTONUP && qobject_cast<QSlider*>(m_pWidget)) {
            // Let the slider finish its drag first, then report the released capture.
            m_pWidget->removeEventFilter(this);
            QCoreApplication::sendEvent(m_pWidget, event);
            if (alive) m_pWidget->installEventFilter(this);
            if (alive) NotifyCode(m_pWidget, NM_RELEASEDCAPTURE);
            return true;
        }
        return !def;
    }
    case QEvent::Paint: {
        if (qobject_cast<QSlider*>(m_pWidget)) {
            NMCUSTOMDRAW nm;
            nm.hdr.hwndFrom = wnd;
            nm.hdr.idFrom = UINT_PTR(WidgetId(m_pWidget));
            nm.hdr.code = NM_CUSTOMDRAW;
            nm.dwDrawStage = CDDS_PREPAINT;
            NotifyParent(m_pWidget, WM_NOTIFY, WPARAM(nm.hdr.idFrom), LPARAM(&nm));
            return false;
        }
        Dispatch(WM_PAINT, 0, 0, &def);
        return !def;
    }
    case QEvent::Resize: {
        auto* re = static_cast<QResizeEvent*>(event);
        UINT type = m_pWidget->isMinimized() ? SIZE_MINIMIZED
                    : m_pWidget->isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED;
        Dispatch(WM_SIZE, type, MAKELPARAM(re->size().width(), re->size().height()), nullptr);
        return false;
    }
    case QEvent::Close:
        event->ignore();
        Dispatch(WM_SYSCOMMAND, SC_CLOSE, 0, nullptr);
        return true;
    case QEvent::WindowStateChange: {
        auto* se = static_cast<QWindowStateChangeEvent*>(event);
        if (m_pWidget->isMinimized() && !(se->oldState() & Qt::WindowMinimized))
            Dispatch(WM_SYSCOMMAND, SC_MINIMIZE, 0, nullptr);
        return false;
    }
    default:
        return false;
    }
}

void WndBridge::customEvent(QEvent* event)
{
    if (event->type() != kPostedEvent) return;
    PostedMsg m{};
    {
        std::lock_guard<std::mutex> lock(m_queue->lock);
        if (m_queue->items.empty()) return;
        m = m_queue->items.front();
        m_queue->items.pop_front();
        if (m.invalidate) m_queue->invalidatePending = false;
    }
    if (!m_pWnd) return;
    if (m.invalidate) {
        m_pWidget->update();
        return;
    }
    Dispatch(m.message, m.wParam, m.lParam, nullptr);
}

void WndBridge::timerEvent(QTimerEvent* event)
{
    if (!m_pWnd) return;
    for (const auto& [id, qtId] : m_pWnd->m_timers) {
        if (qtId == event->timerId()) {
            Dispatch(WM_TIMER, WPARAM(id), 0, nullptr);
            return;
        }
    }
}

} // namespace platform

using namespace platform;

CWnd::CWnd() : m_queue(std::make_shared<PostQueue>()) {}

CWnd::~CWnd()
{
    if (m_pWidget) {
        if (m_bOwnsWidget) DestroyWindow();
        else Detach();
    }
}

CWnd* CWnd::FromWidget(QWidget* w)
{
    if (!w) return nullptr;
    QVariant v = w->property(kWndProperty);
    return v.isValid() ? reinterpret_cast<CWnd*>(v.value<quintptr>()) : nullptr;
}

void CWnd::AttachWidget(QWidget* pWidget, DWORD dwStyle, DWORD dwExStyle, int nID, bool bOwns)
{
    m_pWidget = pWidget;
    m_hWnd = this;
    m_dwStyle = dwStyle;
    m_dwExStyle = dwExStyle;
    m_bOwnsWidget = bOwns;
    pWidget->setProperty(kWndProperty, QVariant::fromValue(quintptr(this)));
    pWidget->setProperty(kIdProperty, nID);
    m_pBridge = new WndBridge(this, pWidget, m_queue);
}

QWidget* CWnd::Detach()
{
    QWidget* w = m_pWidget;
    if (!w) return nullptr;
    for (const auto& t : m_timers) m_pBridge->killTimer(t.second);
    m_timers.clear();
    m_pBridge->Unhook();
    m_pBridge->deleteLater();
    if (FromWidget(w) == this) w->setProperty(kWndProperty, QVariant());
    m_pBridge = nullptr;
    m_pWidget = nullptr;
    m_hWnd = nullptr;
    return w;
}

void CWnd::HandleDestroyed()
{
    m_pBridge = nullptr;
    m_pWidget = nullptr;
    m_hWnd = nullptr;
    m_timers.clear();
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    if (!pParent || m_pWidget) return FALSE;
    CWnd* current = pParent->GetDlgItem(int(nID));
    if (!current) return FALSE;
    DWORD style = current->m_dwStyle;
    DWORD exStyle = current->m_dwExStyle;
    QWidget* w = current->Detach();
    AttachWidget(w, style, exStyle, int(nID), false);
    PreSubclassWindow();
    return TRUE;
}

BOOL CWnd::Create(LPCTSTR, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, void* pContext)
{
    if (m_pWidget) return FALSE;
    QWidget* parent = pParentWnd ? pParentWnd->GetWidget() : nullptr;
    if ((dwStyle & WS_CHILD) && !parent) return FALSE;
    auto* w = new QWidget(parent, (dwStyle & WS_CHILD) ? Qt::Widget : Qt::Window);
    CRect r(rect);
    AttachWidget(w, dwStyle, 0, int(nID), true);
    w->setGeometry(r.left, r.top, std::max<LONG>(r.Width(), 0), std::max<LONG>(r.Height(), 0));
    SetWidgetText(w, lpszWindowName);
    CREATESTRUCT cs;
    cs.lpCreateParams = pContext;
    cs.hwndParent = pParentWnd;
    cs.hMenu = nID;
    cs.x = r.left;
    cs.y = r.top;
    cs.cx = r.Width();
    cs.cy = r.Height();
    cs.style = LONG(dwStyle);
    cs.lpszName = lpszWindowName;
    if (SendMessage(WM_CREATE, 0, LPARAM(&cs)) == -1) {
        DestroyWindow();
        return FALSE;
    }
    if (dwStyle & WS_DISABLED) w->setEnabled(false);
    if (dwStyle & WS_VISIBLE) w->show();
    return TRUE;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    int x, int y, int nWidth, int nHeight, HWND hWndParent, UINT_PTR nIDorHMenu,
                    void* lpParam)
{
    BOOL ok = Create(lpszClassName, lpszWindowName, dwStyle, CRect(x, y, x + nWidth, y + nHeight),
                     hWndParent, UINT(nIDorHMenu), lpParam);
    if (ok) m_dwExStyle = dwExStyle;
    return ok;
}

BOOL CFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCTSTR, DWORD dwExStyle, void* pContext)
{
    if (!CWnd::Create(lpszClassName, lpszWindowName, dwStyle & ~WS_CHILD, rect, pParentWnd, 0, pContext))
        return FALSE;
    ModifyStyleEx(0, dwExStyle);
    return TRUE;
}

void CWnd::SendDestroyTree()
{
    // Parents hear WM_DESTROY before their children, as the framework does it.
    std::vector<CWnd*> tree;
    tree.push_back(this);
    for (QWidget* child : m_pWidget->findChildren<QWidget*>())
        if (CWnd* c = FromWidget(child)) tree.push_back(c);
    for (CWnd* c : tree)
        if (c->m_pWidget) c->SendMessage(WM_DESTROY);
    for (size_t i = tree.size(); i-- > 1;)
        if (tree[i]->m_pWidget) tree[i]->Detach();
}

BOOL CWnd::DestroyWindow()
{
    if (!m_pWidget) return FALSE;
    SendDestroyTree();
    if (!m_pWidget) return TRUE;
    QWidget* w = Detach();
    w->hide();
    if (g_dispatchDepth > 0) w->deleteLater();
    else delete w;
    PostNcDestroy();
    return TRUE;
}

void CWnd::PostNcDestroy() {}
void CWnd::PreSubclassWindow() {}

// Messages

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return WindowProc(message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    std::lock_guard<std::mutex> lock(m_queue->lock);
    if (!m_queue->target) return FALSE;
    m_queue->items.push_back(PostedMsg{message, wParam, lParam, false});
    // One wake-up per message keeps the order of posts across windows too.
    QCoreApplication::postEvent(m_queue->target, new QEvent(kPostedEvent));
    return TRUE;
}

void CWnd::InvalidateFromAnyThread()
{
    std::lock_guard<std::mutex> lock(m_queue->lock);
    if (!m_queue->target || m_queue->invalidatePending) return;
    m_queue->invalidatePending = true;
    m_queue->items.push_back(PostedMsg{WM_PAINT, 0, 0, true});
    QCoreApplication::postEvent(m_queue->target, new QEvent(kPostedEvent));
}

void CWnd::Default() { m_bDefault = true; }

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        return OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_SIZE:
        OnSize(UINT(wParam), GET_X_LPARAM(lParam) & 0xFFFF, (lParam >> 16) & 0xFFFF);
        return 0;
    case WM_TIMER:
        OnTimer(UINT_PTR(wParam));
        return 0;
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_SYSCOMMAND:
        OnSysCommand(UINT(wParam), lParam);
        return 0;
    case WM_GETMINMAXINFO:
        OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
        return 0;
    case WM_COMMAND:
        if (!OnCommand(wParam, lParam)) return DefWindowProc(message, wParam, lParam);
        return 0;
    case WM_NOTIFY: {
        LRESULT r = 0;
        if (!OnNotify(wParam, lParam, &r)) return DefWindowProc(message, wParam, lParam);
        return r;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MOUSEMOVE: {
        CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        UINT flags = UINT(wParam);
        if (message == WM_LBUTTONDOWN) OnLButtonDown(flags, pt);
        else if (message == WM_LBUTTONUP) OnLButtonUp(flags, pt);
        else if (message == WM_LBUTTONDBLCLK) OnLButtonDblClk(flags, pt);
        else if (message == WM_RBUTTONDOWN) OnRButtonDown(flags, pt);
        else if (message == WM_RBUTTONUP) OnRButtonUp(flags, pt);
        else OnMouseMove(flags, pt);
        return 0;
    }
    default:
        return DefWindowProc(message, wParam, lParam);
    }
}

LRESULT CWnd::DefWindowProc(UINT, WPARAM, LPARAM)
{
    Default();
    return 0;
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }
int CWnd::OnCreate(LPCREATESTRUCT) { return 0; }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnClose() { DestroyWindow(); }

void CWnd::OnSysCommand(UINT nID, LPARAM)
{
    if (!m_pWidget) return;
    switch (nID & 0xFFF0) {
    case SC_CLOSE:
        SendMessage(WM_CLOSE);
        break;
    case SC_MINIMIZE:
        if (!m_pWidget->isMinimized()) m_pWidget->showMinimized();
        break;
    case SC_MAXIMIZE:
        m_pWidget->showMaximized();
        break;
    case SC_RESTORE:
        m_pWidget->showNormal();
        break;
    default:
        break;
    }
}

void CWnd::OnGetMinMaxInfo(MINMAXINFO*) {}
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
BOOL CWnd::OnCommand(WPARAM, LPARAM) { return FALSE; }
BOOL CWnd::OnNotify(WPARAM, LPARAM, LRESULT*) { return FALSE; }
BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }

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
        if (!area.isEmpty()) {
            QMargins expected = frame.isNull() ? platform::ExpectedFrameMargins(m_pWidget) : frame;
            least = least.boundedTo(area.size().shrunkBy(expected));
        }
        m_pWidget->setMinimumSize(least);
    }
}

// Timers

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, void*)
{
    if (!m_pBridge) return 0;
    KillTimer(nIDEvent);
    int qtId = m_pBridge->startTimer(int(nElapse));
    if (qtId == 0) return 0;
    m_timers[nIDEvent] = qtId;
    return nIDEvent;
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent)
{
    auto it = m_timers.find(nIDEvent);
    if (it == m_timers.end() || !m_pBridge) return FALSE;
    m_pBridge->killTimer(it->second);
    m_timers.erase(it);
    return TRUE;
}

// Shape and state

BOOL CWnd::ShowWindow(int nCmdShow)
{
    if (!m_pWidget) return FALSE;
    BOOL was = m_pWidget->isVisible();
    bool top = m_pWidget->isWindow();
    switch (nCmdShow) {
    case SW_HIDE:
        m_pWidget->hide();
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        if (top) m_pWidget->showNormal();
        else m_pWidget->show();
        break;
    case SW_MAXIMIZE:
        if (top) m_pWidget->showMaximized();
        else m_pWidget->show();
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        if (top) m_pWidget->showMinimized();
        break;
    default:
        m_pWidget->show();
        break;
    }
    return was;
}

BOOL CWnd::IsWindowVisible() const { return m_pWidget && m_pWidget->isVisible(); }

BOOL CWnd::EnableWindow(BOOL bEnable)
{
    if (!m_pWidget) return FALSE;
    BOOL wasDisabled = !m_pWidget->isEnabled();
    m_pWidget->setEnabled(bEnable != FALSE);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const { return m_pWidget && m_pWidget->isEnabled(); }
BOOL CWnd::IsIconic() const { return m_pWidget && m_pWidget->isMinimized(); }
BOOL CWnd::IsZoomed() const { return m_pWidget && m_pWidget->isMaximized(); }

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

void CWnd::Invalidate(BOOL) { if (m_pWidget) m_pWidget->update(); }

void CWnd::SetRedraw(BOOL bRedraw)
{
    if (!m_pWidget) return;
    m_pWidget->setUpdatesEnabled(bRedraw != FALSE);
}

BOOL CWnd::SetForegroundWindow()
{
    if (!m_pWidget) return FALSE;
    m_pWidget->window()->raise();
    m_pWidget->window()->activateWindow();
    return TRUE;
}

void CWnd::BringWindowToTop() { if (m_pWidget) m_pWidget->window()->raise(); }

CWnd* CWnd::SetFocus()
{
    CWnd* old = GetFocus();
    if (m_pWidget) m_pWidget->setFocus(Qt::OtherFocusReason);
    return old;
}

CWnd* CWnd::GetFocus() { return OwningWnd(QApplication::focusWidget()); }

CWnd* CWnd::GetParent() const
{
    return m_pWidget ? OwningWnd(m_pWidget->parentWidget()) : nullptr;
}

// Text and font

void CWnd::SetWindowText(LPCTSTR lpszString) { SetWidgetText(m_pWidget, lpszString); }
void CWnd::GetWindowText(CString& rString) const { rString = WidgetText(m_pWidget); }

void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
    if (!m_pWidget || !pFont) return;
    m_pWidget->setFont(pFont->GetQFont());
    if (bRedraw) m_pWidget->update();
}

CFont* CWnd::GetFont() const
{
    if (!m_pWidget) return nullptr;
    if (!m_pFont) m_pFont = std::make_unique<CFont>();
    m_pFont->SetQFont(m_pWidget->font());
    return m_pFont.get();
}

DWORD CWnd::GetStyle() const
{
    DWORD s = m_dwStyle & ~(WS_VISIBLE | WS_DISABLED);
    if (m_pWidget && m_pWidget->isVisible()) s |= WS_VISIBLE;
    if (m_pWidget && !m_pWidget->isEnabled()) s |= WS_DISABLED;
    return s;
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT)
{
    DWORD before = GetStyle();
    DWORD after = (before & ~dwRemove) | dwAdd;
    m_dwStyle = after;
    if (m_pWidget) {
        if ((after ^ before) & WS_VISIBLE) m_pWidget->setVisible(after & WS_VISIBLE);
        if ((after ^ before) & WS_DISABLED) m_pWidget->setEnabled(!(after & WS_DISABLED));
    }
    return before != after;
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT)
{
    DWORD before = m_dwExStyle;
    m_dwExStyle = (m_dwExStyle & ~dwRemove) | dwAdd;
    return before != m_dwExStyle;
}

// Controls by id

CWnd* CWnd::GetDlgItem(int nID) const
{
    if (!m_pWidget) return nullptr;
    // Direct children in creation order; the first with the id wins.
    for (QObject* o : m_pWidget->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && w->property(kIdProperty).isValid() && w->property(kIdProperty).toInt() == nID)
            if (CWnd* c = FromWidget(w)) return c;
    }
    return nullptr;
}

void CWnd::SetDlgItemText(int nID, LPCTSTR lpszString)
{
    if (CWnd* c = GetDlgItem(nID)) c->SetWindowText(lpszString);
}

CMenu* CWnd::GetSystemMenu(BOOL bRevert)
{
    if (bRevert || !m_pSysMenu) {
        m_pSysMenu = std::make_unique<CMenu>();
        m_pSysMenu->CreatePopupMenu();
        m_pSysMenu->AppendMenu(MF_STRING, SC_RESTORE, "&Restore");
        m_pSysMenu->AppendMenu(MF_STRING, SC_MINIMIZE, "Mi&nimize");
        m_pSysMenu->AppendMenu(MF_STRING, SC_MAXIMIZE, "Ma&ximize");
        m_pSysMenu->AppendMenu(MF_SEPARATOR);
        m_pSysMenu->AppendMenu(MF_STRING, SC_CLOSE, "&Close");
        if (bRevert) return nullptr;
    }
    return m_pSysMenu.get();
}

void CWnd::SetIcon(HICON hIcon, BOOL)
{
    if (m_pWidget && hIcon) m_pWidget->setWindowIcon(platform::IconOf(hIcon));
}

short GetKeyState(int nVirtKey)
{
    Qt::KeyboardModifiers m = platform::g_keyMods;
    bool down = (nVirtKey == int(VK_SHIFT) && (m & Qt::ShiftModifier))
                || (nVirtKey == int(VK_CONTROL) && (m & Qt::ControlModifier))
                || (nVirtKey == int(VK_MENU) && (m & Qt::AltModifier));
    return down ? short(-128) : 0;
}

BOOL GetCursorPos(LPPOINT lpPoint)
{
    QPoint p = QCursor::pos();
    lpPoint->x = p.x();
    lpPoint->y = p.y();
    return TRUE;
}

void MessageBeep(UINT) { QApplication::beep(); }
