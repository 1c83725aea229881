// CWnd: a window of the program, backed by a QWidget; messages, timers and
// notifications travel through Qt's event queue.
//
// How messages reach a window:
//  - Every message goes through the virtual WindowProc(message, wParam, lParam). Its
//    default hands the known messages to the On... handlers below (WM_COMMAND to
//    OnCommand, WM_NOTIFY to OnNotify, WM_TIMER to OnTimer, ...) and private messages
//    (WM_USER and WM_APP ranges) to DefWindowProc, which answers 0. Override WindowProc
//    for private messages, OnCommand for command ids (LOWORD(wParam) = id, HIWORD =
//    notification code: BN_CLICKED, CBN_SELCHANGE, ...), OnNotify for WM_NOTIFY
//    records (lParam points to an NMHDR). Call the base class for what you do not handle.
//  - Controls tell their parent window: buttons, statics with SS_NOTIFY, combo and list
//    boxes by WM_COMMAND; list views and sliders by WM_NOTIFY. A control object first
//    gets its own notification through OnChildNotify (reflection); when that returns
//    TRUE the parent is not told.
//  - Mouse, size, paint and close events of the widget become WM_ messages. A handler
//    that wants Qt's own behaviour as well calls Default() (the base class handlers do).
//  - Key presses pass, in order, CWinApp::ProcessMessageFilter, then PreTranslateMessage
//    of the focus window and each of its parents, then the dialog keys (Enter, Escape);
//    returning TRUE consumes the key.
//
// Threads: every member runs on the user-interface thread, except PostMessage and
// InvalidateFromAnyThread, which any thread may call while the CWnd object lives. They
// queue the request; it runs on the user-interface thread. A request to a window that
// has been destroyed is dropped.
#pragma once

#include <map>
#include <memory>

#include "platform/core/CString.h"
#include "platform/ui/WinDefs.h"

class QWidget;
class CDC;
class CFont;
class CMenu;
class CWnd;

namespace platform {
class WndBridge;
struct PostQueue;
}

inline BOOL IsWindow(HWND h);

class CWnd {
public:
    CWnd();
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // Creation. lpszClassName is ignored (one window class). A child (WS_CHILD) needs
    // a parent; nID is its control id. Runs OnCreate; -1 from it fails the creation.
    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                        const RECT& rect, CWnd* pParentWnd, UINT nID, void* pContext = nullptr);
    BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                  int x, int y, int nWidth, int nHeight, HWND hWndParent, UINT_PTR nIDorHMenu,
                  void* lpParam = nullptr);
    // Sends WM_DESTROY to this window and its child windows, then deletes the widget.
    virtual BOOL DestroyWindow();
    // Attaches this object to the control nID of pParent (the dialog's data exchange does
    // it through DDX_Control). PreSubclassWindow runs first.
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    QWidget* Detach();

    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }
    // The window object of a widget made by this layer (nullptr when it has none).
    static CWnd* FromWidget(QWidget* w);
    QWidget* GetWidget() const { return m_pWidget; }

    // Messages
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Thread-safe: queues the message for WindowProc on the user-interface thread.
    // Messages posted to one window arrive in the order they were posted. FALSE when
    // the window does not exist.
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Thread-safe: asks for a repaint of the whole window on the user-interface thread.
    // Requests that pile up before the repaint are merged into one.
    void InvalidateFromAnyThread();
    // Lets Qt handle the event being dispatched as well (no-op outside an event).
    void Default();

    // Handlers; the defaults do what the framework's defaults do.
    virtual int OnCreate(LPCREATESTRUCT lpCreateStruct);
    virtual void OnDestroy();
    virtual void OnPaint();
    virtual void OnSize(UINT nType, int cx, int cy);
    virtual void OnTimer(UINT_PTR nIDEvent);
    virtual void OnClose();
    virtual void OnSysCommand(UINT nID, LPARAM lParam);
    virtual void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    virtual void OnLButtonDown(UINT nFlags, CPoint point);
    virtual void OnLButtonUp(UINT nFlags, CPoint point);
    virtual void OnLButtonDblClk(UINT nFlags, CPoint point);
    virtual void OnRButtonDown(UINT nFlags, CPoint point);
    virtual void OnRButtonUp(UINT nFlags, CPoint point);
    virtual void OnMouseMove(UINT nFlags, CPoint point);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual void PreSubclassWindow();
    virtual void PostNcDestroy();

    // Timers: WM_TIMER with nIDEvent to OnTimer every nElapse ms. A second SetTimer
    // with the same id restarts it.
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, void* lpfnTimer = nullptr);
    BOOL KillTimer(UINT_PTR nIDEvent);

    // Shape and state
    BOOL ShowWindow(int nCmdShow);
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    // Window rectangle in screen coordinates (frame included for a top-level window).
    void GetWindowRect(LPRECT lpRect) const;
    // Client rectangle: (0, 0, width, height); a list's is its item area.
    void GetClientRect(LPRECT lpRect) const;
    void ScreenToClient(LPPOINT lpPoint) const;
    void ScreenToClient(LPRECT lpRect) const;
    void ClientToScreen(LPPOINT lpPoint) const;
    void ClientToScreen(LPRECT lpRect) const;
    // The window rectangle that holds the client rectangle given (adds the frame).
    void CalcWindowRect(LPRECT lpClientRect) const;
    void Invalidate(BOOL bErase = TRUE);
    void SetRedraw(BOOL bRedraw = TRUE);
    BOOL SetForegroundWindow();
    void BringWindowToTop();
    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* GetParent() const;

    // Text and font
    void SetWindowText(LPCTSTR lpszString);
    void GetWindowText(CString& rString) const;
    void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
    CFont* GetFont() const;
    void SetIcon(HICON hIcon, BOOL bBigIcon);

    // Styles: only the bits the layer knows have an effect when changed later
    // (SS_NOTIFY, WS_VISIBLE, WS_DISABLED; WS_EX_APPWINDOW is kept and ignored).
    DWORD GetStyle() const;
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);

    // Controls of a dialog or window, by id
    CWnd* GetDlgItem(int nID) const;
    void SetDlgItemText(int nID, LPCTSTR lpszString);

    // The system menu: a copy the program may append to; Alt+Space shows it and the
    // chosen item arrives as WM_SYSCOMMAND with its id. bRevert TRUE: back to the
    // standard items, returns nullptr.
    CMenu* GetSystemMenu(BOOL bRevert);

    HWND m_hWnd = nullptr;

protected:
    // Makes the widget of this window: used by Create and by dialogs built from
    // templates. Sets the style, id, owner links and the event bridge.
    void AttachWidget(QWidget* pWidget, DWORD dwStyle, DWORD dwExStyle, int nID, bool bOwns);
    // Ask the parent (or this window) for its minimum size and apply it; again whenever
    // the screen's available area changes.
    void ApplyMinTrackSize();
    // A window that is not maximised and whose frame runs past the screen's available
    // area is put back inside it, made smaller where it has to be; looked at again
    // after a moment, up to nLooks times in all.
    void KeepInsideScreen(int nLooks = 3);

private:
    friend class platform::WndBridge;
    friend class CDialog;
    void HandleDestroyed();
    void SendDestroyTree();

    QWidget* m_pWidget = nullptr;
    platform::WndBridge* m_pBridge = nullptr;
    std::shared_ptr<platform::PostQueue> m_queue;
    std::map<UINT_PTR, int> m_timers; // our id -> Qt timer id
    std::unique_ptr<CMenu> m_pSysMenu;
    mutable std::unique_ptr<CFont> m_pFont;
    DWORD m_dwStyle = 0;
    DWORD m_dwExStyle = 0;
    bool m_bOwnsWidget = false;
    bool m_bDefault = false;
};

inline BOOL IsWindow(HWND h) { return h && h->GetWidget() ? TRUE : FALSE; }

// Key state as of the key event being handled: negative when the key is held
// (VK_SHIFT, VK_CONTROL, VK_MENU).
short GetKeyState(int nVirtKey);
// Cursor position in screen coordinates.
BOOL GetCursorPos(LPPOINT lpPoint);
// Ends every running modal loop (they return -1) and the application's event loop.
void PostQuitMessage(int nExitCode);
void MessageBeep(UINT uType);

// A hidden top-level window (the application's owner window).
class CFrameWnd : public CWnd {
public:
    using CWnd::Create;
    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                const RECT& rect = RECT{}, CWnd* pParentWnd = nullptr, LPCTSTR lpszMenuName = nullptr,
                DWORD dwExStyle = 0, void* pContext = nullptr);
};
