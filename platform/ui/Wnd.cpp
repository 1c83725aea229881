// CWnd over QWidget: making, attaching and destroying windows, their state and
// styles, focus, controls by id and the system menu.
#include "platform/ui/Wnd.h"

#include <QApplication>
#include <QWidget>

#include "platform/ui/DC.h"
#include "platform/ui/Menu.h"
#include "platform/ui/QtInterop.h"
#include "platform/ui/WndBridge.h"

namespace platform {

int WidgetId(const QWidget* w)
{
    // A null widget, or one that was never given an id, both give 0, so 0 can't be told apart from
    // a missing id.
    QVariant v = w ? w->property(kIdProperty) : QVariant();
    return v.isValid() ? v.toInt() : 0;
}

CWnd* OwningWnd(QWidget* w)
{
    // Walks up from the widget itself to the nearest ancestor that has a window object, so a plain
    // child widget inside a control maps to that control; nullptr when none on the way has one.
    for (; w; w = w->parentWidget())
        if (CWnd* p = CWnd::FromWidget(w)) return p;
    return nullptr;
}

} // namespace platform

using namespace platform;

// The queue outlives every bridge and is handed to each one; while no widget is attached its
// target is null, so PostMessage returns FALSE and drops the message.
CWnd::CWnd() : m_queue(std::make_shared<PostQueue>()) {}

CWnd::~CWnd()
{
    // A widget this object made is destroyed (WM_DESTROY runs); one it only borrowed through
    // SubclassDlgItem is let go and stays alive with its parent.
    if (m_pWidget) {
        if (m_bOwnsWidget) DestroyWindow();
        else Detach();
    }
}

CWnd* CWnd::FromWidget(QWidget* w)
{
    if (!w) return nullptr;
    QVariant v = w->property(kWndProperty);
    // The object's address is kept as an integer property of the widget; no property means no
    // window object.
    return v.isValid() ? reinterpret_cast<CWnd*>(v.value<quintptr>()) : nullptr;
}

void CWnd::AttachWidget(QWidget* pWidget, DWORD dwStyle, DWORD dwExStyle, int nID, bool bOwns)
{
    m_pWidget = pWidget;
    // HWND is the object itself, so GetSafeHwnd is non-null exactly while a widget is attached.
    m_hWnd = this;
    m_dwStyle = dwStyle;
    m_dwExStyle = dwExStyle;
    m_bOwnsWidget = bOwns;
    pWidget->setProperty(kWndProperty, QVariant::fromValue(quintptr(this)));
    pWidget->setProperty(kIdProperty, nID);
    // The new bridge takes over the shared queue and empties it, so posts left from an earlier
    // widget are dropped.
    m_pBridge = new WndBridge(this, pWidget, m_queue);
}

QWidget* CWnd::Detach()
{
    QWidget* w = m_pWidget;
    if (!w) return nullptr;
    // Qt timers belong to the bridge, so they are stopped before it goes; it is only scheduled for
    // deletion because it may be inside an event at this moment.
    for (const auto& t : m_timers) m_pBridge->killTimer(t.second);
    m_timers.clear();
    m_pBridge->Unhook();
    m_pBridge->deleteLater();
    // Cleared only if the property still names this object, so a widget that SubclassDlgItem has
    // handed to another object keeps its new link.
    if (FromWidget(w) == this) w->setProperty(kWndProperty, QVariant());
    m_pBridge = nullptr;
    m_pWidget = nullptr;
    m_hWnd = nullptr;
    return w;
}

void CWnd::HandleDestroyed()
{
    // Reached from the bridge's destructor when the widget is deleted before Detach; only the
    // pointers are forgotten, since the timers died with the bridge.
    m_pBridge = nullptr;
    m_pWidget = nullptr;
    m_hWnd = nullptr;
    m_timers.clear();
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    // Fails when this object already has a widget, or when the parent has no child with that id
    // that has a window object.
    if (!pParent || m_pWidget) return FALSE;
    CWnd* current = pParent->GetDlgItem(int(nID));
    if (!current) return FALSE;
    // The style is read before Detach, which strips the old object of its widget; the new object
    // attaches as non-owner, so destroying it leaves the control in place.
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
    // The class name is ignored; a second Create on the same object fails.
    if (m_pWidget) return FALSE;
    QWidget* parent = pParentWnd ? pParentWnd->GetWidget() : nullptr;
    if ((dwStyle & WS_CHILD) && !parent) return FALSE;
    // A window without WS_CHILD becomes a Qt top-level window even when it is given a parent.
    auto* w = new QWidget(parent, (dwStyle & WS_CHILD) ? Qt::Widget : Qt::Window);
    CRect r(rect);
    // Attached before geometry and WM_CREATE, so OnCreate can already use the widget, its children
    // and SendMessage.
    AttachWidget(w, dwStyle, 0, int(nID), true);
    // A rectangle whose right or bottom lies before its left or top gives size 0 rather than a
    // negative one: (10, 10, 5, 5) becomes 0 by 0.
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
    // When OnCreate answers -1 the window is destroyed again (its WM_DESTROY runs) and Create
    // fails.
    if (SendMessage(WM_CREATE, 0, LPARAM(&cs)) == -1) {
        DestroyWindow();
        return FALSE;
    }
    // Disabled and shown only after OnCreate, so the children created there appear together with
    // the window.
    if (dwStyle & WS_DISABLED) w->setEnabled(false);
    if (dwStyle & WS_VISIBLE) w->show();
    return TRUE;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    int x, int y, int nWidth, int nHeight, HWND hWndParent, UINT_PTR nIDorHMenu,
                    void* lpParam)
{
    // The rectangle is built from position and size: (10, 20, 100, 50) gives (10, 20, 110, 70);
    // the extended style is stored only after success, so OnCreate sees none.
    BOOL ok = Create(lpszClassName, lpszWindowName, dwStyle, CRect(x, y, x + nWidth, y + nHeight),
                     hWndParent, UINT(nIDorHMenu), lpParam);
    if (ok) m_dwExStyle = dwExStyle;
    return ok;
}

BOOL CFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCTSTR, DWORD dwExStyle, void* pContext)
{
    // WS_CHILD is removed, so the frame is always top-level; the menu name is ignored and the id
    // is 0.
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
    // findChildren searches every depth, so grandchildren count too; this window comes first in
    // the list.
    for (QWidget* child : m_pWidget->findChildren<QWidget*>())
        if (CWnd* c = FromWidget(child)) tree.push_back(c);
    for (CWnd* c : tree)
        if (c->m_pWidget) c->SendMessage(WM_DESTROY);
    // Runs from the last index down to 1, so children let go of their widgets in reverse order and
    // the window itself, at index 0, is left for DestroyWindow.
    for (size_t i = tree.size(); i-- > 1;)
        if (tree[i]->m_pWidget) tree[i]->Detach();
}

BOOL CWnd::DestroyWindow()
{
    if (!m_pWidget) return FALSE;
    SendDestroyTree();
    // An OnDestroy may have destroyed this window already; then the widget is gone and must not be
    // deleted twice.
    if (!m_pWidget) return TRUE;
    QWidget* w = Detach();
    w->hide();
    // Inside a handler called by Dispatch, Qt may still be delivering an event to this widget, so
    // it is deleted later from the event loop.
    if (g_dispatchDepth > 0) w->deleteLater();
    else delete w;
    PostNcDestroy();
    return TRUE;
}

void CWnd::PostNcDestroy() {}
void CWnd::PreSubclassWindow() {}

// Shape and state

BOOL CWnd::ShowWindow(int nCmdShow)
{
    // Returns whether the window was visible before the call, not whether the command worked.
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
        // A child is neither minimised nor shown by these commands.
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
    // Returns TRUE when the window was disabled before the call.
    BOOL wasDisabled = !m_pWidget->isEnabled();
    m_pWidget->setEnabled(bEnable != FALSE);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const { return m_pWidget && m_pWidget->isEnabled(); }
BOOL CWnd::IsIconic() const { return m_pWidget && m_pWidget->isMinimized(); }
BOOL CWnd::IsZoomed() const { return m_pWidget && m_pWidget->isMaximized(); }

// bErase is ignored; update() merges repeated requests into one repaint.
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
    // Returns the window that had the focus before, mapped up to its owning window object; nullptr
    // when no focused widget has one.
    CWnd* old = GetFocus();
    if (m_pWidget) m_pWidget->setFocus(Qt::OtherFocusReason);
    return old;
}

CWnd* CWnd::GetFocus() { return OwningWnd(QApplication::focusWidget()); }

CWnd* CWnd::GetParent() const
{
    return m_pWidget ? OwningWnd(m_pWidget->parentWidget()) : nullptr;
}

DWORD CWnd::GetStyle() const
{
    // The stored bits for visible and disabled are replaced by the widget's live state, so a
    // window whose parent is hidden does not report WS_VISIBLE.
    DWORD s = m_dwStyle & ~(WS_VISIBLE | WS_DISABLED);
    if (m_pWidget && m_pWidget->isVisible()) s |= WS_VISIBLE;
    if (m_pWidget && !m_pWidget->isEnabled()) s |= WS_DISABLED;
    return s;
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT)
{
    DWORD before = GetStyle();
    // Worked from the live style, so the widget is touched only for the bits that actually change;
    // TRUE when any bit changed.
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
    // Only stored: nothing here changes the widget.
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

CMenu* CWnd::GetSystemMenu(BOOL bRevert)
{
    // Built once and kept; bRevert rebuilds it with only the standard items, dropping anything
    // appended, and returns nullptr.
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
    // bBigIcon is ignored; a null icon leaves the current one.
    if (m_pWidget && hIcon) m_pWidget->setWindowIcon(platform::IconOf(hIcon));
}

// The beep type is ignored.
void MessageBeep(UINT) { QApplication::beep(); }
