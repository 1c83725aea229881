/*
 * Keeps each menu as an in-memory tree of items and builds Qt widgets from it only when it is
 * shown. LoadMenu rebuilds the tree from a registered template through Fill, and each popup item
 * owns a child CMenu that GetSubMenu hands out. TrackPopupMenu turns the tree into a fresh QMenu
 * through Build, keeps each command id in its action's data and then returns or posts the chosen
 * id. An accelerator handle is the address of a table registered in AccelTemplates, and
 * TranslateAccelerator casts it back to compare each key press against the table.
 */
#include "platform/ui/Menu.h"

#include <QAction>
#include <QMenu>

#include "platform/ui/Resource.h"
#include "platform/ui/WndBridge.h"

using namespace platform;

CMenu::CMenu() = default;
CMenu::~CMenu() = default;

// Appends each template item in order. A popup is appended empty and then filled by recursing into
// the sub-menu just made, at position count - 1. For example, [File {Open, Exit}] gives item 0,
// whose sub-menu holds Open and Exit.
static void Fill(CMenu& menu, const std::vector<MenuTemplate>& items)
{
    for (const MenuTemplate& t : items) {
        if (t.nFlags & MF_POPUP) {
            menu.AppendMenu(MF_POPUP, 0, t.text);
            Fill(*menu.GetSubMenu(menu.GetMenuItemCount() - 1), t.sub);
        } else {
            menu.AppendMenu(t.nFlags, t.nId, t.text);
        }
    }
}

BOOL CMenu::LoadMenu(UINT nIDResource)
{
    auto it = MenuTemplates().find(nIDResource);
    if (it == MenuTemplates().end()) return FALSE;
    // Clearing first makes a second load replace the items rather than add to them, and m_bLoaded
    // must be set before Fill because AppendMenu refuses items on an unloaded menu.
    DestroyMenu();
    m_bLoaded = true;
    Fill(*this, it->second);
    return TRUE;
}

BOOL CMenu::CreatePopupMenu()
{
    DestroyMenu();
    m_bLoaded = true;
    return TRUE;
}

BOOL CMenu::DestroyMenu()
{
    bool was = m_bLoaded;
    m_items.clear();
    m_nDefault = -1;
    m_bLoaded = false;
    return was;
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    // Fails until LoadMenu or CreatePopupMenu has run. A popup item ignores the given id and gets
    // a newly created sub-menu of its own.
    if (!m_bLoaded) return FALSE;
    Item item;
    item.nFlags = nFlags;
    item.nId = UINT(nIDNewItem);
    item.strText = lpszNewItem;
    if (nFlags & MF_POPUP) {
        item.nId = 0;
        item.pSub = std::make_unique<CMenu>();
        item.pSub->CreatePopupMenu();
    }
    m_items.push_back(std::move(item));
    return TRUE;
}

int CMenu::Find(UINT nItem, UINT nFlags) const
{
    // By position the index is only range-checked. By command only plain items can match, so
    // popups and separators are skipped, and with duplicate ids the first one wins.
    if (nFlags & MF_BYPOSITION) return nItem < m_items.size() ? int(nItem) : -1;
    for (size_t i = 0; i < m_items.size(); ++i)
        if (!(m_items[i].nFlags & (MF_POPUP | MF_SEPARATOR)) && m_items[i].nId == nItem) return int(i);
    return -1;
}

CMenu* CMenu::GetSubMenu(int nPos) const
{
    if (nPos < 0 || nPos >= int(m_items.size())) return nullptr;
    return m_items[size_t(nPos)].pSub.get();
}

// -1 marks a menu never created, while 0 marks a created but empty one.
int CMenu::GetMenuItemCount() const { return m_bLoaded ? int(m_items.size()) : -1; }

UINT CMenu::GetMenuItemID(int nPos) const
{
    if (nPos < 0 || nPos >= int(m_items.size())) return UINT(-1);
    const Item& it = m_items[size_t(nPos)];
    // A popup reports -1 and a separator 0, so neither can be taken for a command.
    if (it.nFlags & MF_POPUP) return UINT(-1);
    return (it.nFlags & MF_SEPARATOR) ? 0 : it.nId;
}

BOOL CMenu::SetDefaultItem(UINT uItem, BOOL fByPos)
{
    // UINT(-1) clears the default. Otherwise the position is stored, even when uItem was given as
    // a command id.
    if (uItem == UINT(-1)) {
        m_nDefault = -1;
        return TRUE;
    }
    int i = Find(uItem, fByPos ? MF_BYPOSITION : MF_BYCOMMAND);
    if (i < 0) return FALSE;
    m_nDefault = i;
    return TRUE;
}

int CMenu::GetDefaultItemPos() const { return m_nDefault; }

// Separators and sub-menus need no id. Every other item becomes an action whose data carries its
// command id, which TrackPopupMenu reads back.
static void Build(const CMenu& menu, QMenu* q)
{
    const auto& items = menu.Items();
    for (size_t i = 0; i < items.size(); ++i) {
        const CMenu::Item& it = items[i];
        if (it.nFlags & MF_SEPARATOR) {
            q->addSeparator();
            continue;
        }
        if (it.pSub) {
            Build(*it.pSub, q->addMenu(ToQ(it.strText)));
            continue;
        }
        QAction* a = q->addAction(ToQ(it.strText));
        a->setData(it.nId);
        a->setEnabled(!(it.nFlags & (MF_GRAYED | MF_DISABLED)));
        if (it.nFlags & MF_CHECKED) {
            a->setCheckable(true);
            a->setChecked(true);
        }
        if (int(i) == menu.GetDefaultItemPos()) {
            QFont f = a->font();
            f.setBold(true);
            a->setFont(f);
            q->setDefaultAction(a);
        }
    }
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT)
{
    if (!m_bLoaded) return FALSE;
    QMenu q;
    Build(*this, &q);
    // Blocks until an item is chosen or the menu is dismissed. A dismissal gives a null action and
    // so id 0.
    QAction* chosen = q.exec(QPoint(x, y));
    UINT id = chosen ? chosen->data().toUInt() : 0;
    // With TPM_RETURNCMD, 0 means no choice. Otherwise the id is posted, not sent, so the command
    // runs after the menu has closed, and TRUE is returned whether or not anything was chosen.
    if (nFlags & TPM_RETURNCMD) return BOOL(id);
    if (id && pWnd) pWnd->PostMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
    return TRUE;
}

// Accelerators

HACCEL LoadAccelerators(UINT nID)
{
    auto it = AccelTemplates().find(nID);
    // The handle is the address of the vector held in the map.
    return it == AccelTemplates().end() ? nullptr : reinterpret_cast<HACCEL>(&it->second);
}

int TranslateAccelerator(HWND hWnd, HACCEL hAccTable, MSG* lpMsg)
{
    if (!hWnd || !hAccTable || !lpMsg) return 0;
    if (lpMsg->message != WM_KEYDOWN && lpMsg->message != WM_SYSKEYDOWN) return 0;
    BYTE held = 0;
    // GetKeyState is negative while a key is held. The modifier set must match exactly, so a
    // Ctrl+S entry does not fire for Ctrl+Shift+S.
    if (GetKeyState(VK_SHIFT) < 0) held |= FSHIFT;
    if (GetKeyState(VK_CONTROL) < 0) held |= FCONTROL;
    if (GetKeyState(VK_MENU) < 0) held |= FALT;
    const auto& table = *reinterpret_cast<const std::vector<ACCEL>*>(hAccTable);
    for (const ACCEL& a : table) {
        // Only FVIRTKEY entries are tried, and their key is compared with the virtual key in
        // wParam. The first entry that matches wins, and its command is sent synchronously.
        if (!(a.fVirt & FVIRTKEY) || a.key != lpMsg->wParam) continue;
        if ((a.fVirt & (FSHIFT | FCONTROL | FALT)) != held) continue;
        hWnd->SendMessage(WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return 1;
    }
    return 0;
}
