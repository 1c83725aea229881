#include "ui/controls/SystemTray.h"

#include <QSystemTrayIcon>

#include "platform/ui/Menu.h"
#include "platform/ui/QtInterop.h"
#include "platform/ui/WinApp.h"

namespace {
// Cuts text to at most n bytes without leaving half a UTF-8 character at the end.
CString CutBytes(const char* text, int n)
{
    CString s(text ? text : "");
    if (s.GetLength() <= n) return s;
    int end = n;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
    return s.Left(end);
}
} // namespace

CSystemTray::CSystemTray() = default;

CSystemTray::~CSystemTray()
{
    RemoveTrayIcon();
    if (GetSafeHwnd()) DestroyWindow();
}

BOOL CSystemTray::CreateTrayIcon(CWnd*, UINT uCallbackMessage, LPCSTR pszTip, HICON hIcon, UINT uID, BOOL,
                                 LPCSTR, LPCSTR, DWORD, UINT)
{
    if (!GetSafeHwnd() && !CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 0, 0, nullptr, 0)) return FALSE;
    m_uCallbackMessage = uCallbackMessage;
    m_strTip = CutBytes(pszTip, kMaxTip);
    m_uID = uID;
    m_pIcon = std::make_unique<QSystemTrayIcon>(platform::IconOf(hIcon));
    m_pIcon->setToolTip(platform::ToQ(m_strTip));
    QObject::connect(m_pIcon.get(), &QSystemTrayIcon::activated, m_pIcon.get(),
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         UINT mouse = reason == QSystemTrayIcon::Context       ? WM_RBUTTONUP
                                      : reason == QSystemTrayIcon::DoubleClick ? WM_LBUTTONDBLCLK
                                                                               : WM_LBUTTONUP;
                         SendMessage(m_uCallbackMessage, m_uID, LPARAM(mouse));
                     });
    // Qt puts the icon in as soon as a notification area appears, and again whenever
    // the area is made anew, so the icon needs no re-adding of its own.
    m_pIcon->show();
    m_bNotShown = !QSystemTrayIcon::isSystemTrayAvailable();
    m_bDeleted = m_bNotShown;
    return !m_bNotShown;
}

BOOL CSystemTray::RemoveTrayIcon()
{
    if (m_pIcon) m_pIcon->hide();
    m_bNotShown = TRUE;
    m_bDeleted = TRUE;
    return TRUE;
}

LRESULT CSystemTray::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_uCallbackMessage && message == m_uCallbackMessage) return OnTrayNotify(wParam, lParam);
    return CWnd::WindowProc(message, wParam, lParam);
}

void CSystemTray::PrepareTrayMenu(CMenu*) {}

LRESULT CSystemTray::OnTrayNotify(WPARAM wParam, LPARAM lParam)
{
    if (wParam != m_uID) return 0;
    CWnd* target = m_pNotifyTarget ? m_pNotifyTarget : AfxGetMainWnd();
    if (!target) return 0;
    UINT mouse = LOWORD(lParam);
    if (mouse == WM_RBUTTONUP) {
        CMenu menu;
        if (!menu.LoadMenu(m_uID)) return 0;
        CMenu* popup = menu.GetSubMenu(0);
        if (!popup) return 0;
        popup->SetDefaultItem(m_nDefaultItem, m_bDefaultByPos);
        PrepareTrayMenu(popup);
        target->SetForegroundWindow();
        CPoint pt;
        GetCursorPos(&pt);
        popup->TrackPopupMenu(TPM_LEFTBUTTON, pt.x, pt.y, target);
        target->PostMessage(WM_NULL, 0, 0);
        menu.DestroyMenu();
    } else if (mouse == WM_LBUTTONDBLCLK) {
        target->SetForegroundWindow();
        UINT id = m_nDefaultItem;
        if (m_bDefaultByPos) {
            CMenu menu;
            if (!menu.LoadMenu(m_uID)) return 0;
            CMenu* popup = menu.GetSubMenu(0);
            if (!popup) return 0;
            id = popup->GetMenuItemID(int(m_nDefaultItem));
            menu.DestroyMenu();
        }
        target->PostMessage(WM_COMMAND, id, 0);
    }
    return 1;
}
