// Menus (CMenu, shown with QMenu) and accelerator tables, loaded from the program's
// resource tables (platform/ui/Resource.h).
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/Wnd.h"

constexpr UINT MF_STRING = 0x0;
constexpr UINT MF_BYCOMMAND = 0x0;
constexpr UINT MF_GRAYED = 0x1;
constexpr UINT MF_DISABLED = 0x2;
constexpr UINT MF_CHECKED = 0x8;
constexpr UINT MF_POPUP = 0x10;
constexpr UINT MF_BYPOSITION = 0x400;
constexpr UINT MF_SEPARATOR = 0x800;

constexpr UINT TPM_LEFTBUTTON = 0x0;
constexpr UINT TPM_LEFTALIGN = 0x0;
constexpr UINT TPM_RIGHTBUTTON = 0x2;
constexpr UINT TPM_RETURNCMD = 0x100;

class CMenu {
public:
    CMenu();
    ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    BOOL LoadMenu(UINT nIDResource);
    BOOL CreatePopupMenu();
    BOOL DestroyMenu();

    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    CMenu* GetSubMenu(int nPos) const;
    int GetMenuItemCount() const;
    UINT GetMenuItemID(int nPos) const;
    // The default item is shown bold. fByPos FALSE: uItem is a command id.
    BOOL SetDefaultItem(UINT uItem, BOOL fByPos = FALSE);
    // Position of the default item, or -1.
    int GetDefaultItemPos() const;

    // Shows the menu at (x, y) and waits for the choice. The chosen command is posted to
    // pWnd as WM_COMMAND (id, 0); with TPM_RETURNCMD it is returned instead (0: none).
    BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect = nullptr);

    struct Item {
        UINT nFlags = 0;
        UINT nId = 0;
        CString strText;
        std::unique_ptr<CMenu> pSub;
    };
    const std::vector<Item>& Items() const { return m_items; }

private:
    int Find(UINT nItem, UINT nFlags) const;
    std::vector<Item> m_items;
    int m_nDefault = -1;
    bool m_bLoaded = false;
};

// nullptr when no table has the id.
HACCEL LoadAccelerators(UINT nID);
// A WM_KEYDOWN or WM_SYSKEYDOWN whose key and modifiers (Shift, Ctrl, Alt, all three
// compared) match an entry is sent to hWnd as WM_COMMAND (MAKEWPARAM(cmd, 1), 0);
// returns TRUE then.
int TranslateAccelerator(HWND hWnd, HACCEL hAccTable, MSG* lpMsg);
