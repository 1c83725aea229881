// CSystemTray: the program's icon in the notification area (QSystemTrayIcon), with the
// tray menu on a right click and the menu's default command on a double click. Where
// no notification area exists the icon waits for one and the program runs on.
#pragma once

#include <memory>

#include "platform/ui/Wnd.h"

class QSystemTrayIcon;
class CMenu;

class CSystemTray : public CWnd {
public:
    static constexpr int kMaxTip = 127; // bytes

    CSystemTray();
    ~CSystemTray() override;

    BOOL CreateTrayIcon(CWnd* pParent, UINT uCallbackMessage, LPCSTR pszTip, HICON hIcon, UINT uID,
                        BOOL bHidden = FALSE, LPCSTR pszBalloonText = nullptr,
                        LPCSTR pszBalloonTitle = nullptr, DWORD dwBalloonIcon = 0,
                        UINT uBalloonSeconds = 10);
    BOOL RemoveTrayIcon();
    // The icon's callback: wParam the icon id, low word of lParam the mouse message
    // (WM_RBUTTONUP: the menu; WM_LBUTTONDBLCLK: the default command).
    virtual LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam);
    virtual void PrepareTrayMenu(CMenu* pPopup);

    void SetNotifyTarget(CWnd* pTarget) { m_pNotifyTarget = pTarget; }
    const CString& GetTip() const { return m_strTip; }
    BOOL IsShown() const { return !m_bNotShown; }
    BOOL IsDeleted() const { return m_bDeleted; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    class ModalClickFilter;
    std::unique_ptr<QSystemTrayIcon> m_pIcon;
    std::unique_ptr<ModalClickFilter> m_pModalFilter;
    CString m_strTip;
    UINT m_uID = 0;
    UINT m_uCallbackMessage = 0;
    BOOL m_bNotShown = TRUE;
    BOOL m_bDeleted = TRUE;
    CWnd* m_pNotifyTarget = nullptr;
    UINT m_nDefaultItem = 0;
    BOOL m_bDefaultByPos = TRUE;
};
