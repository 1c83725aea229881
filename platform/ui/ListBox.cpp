// CListBox over QListWidget: its items, their data and the selection.
#include "platform/ui/ListBox.h"

#include <QListWidget>

#include "platform/ui/ItemSearch.h"
#include "platform/ui/QtInterop.h"

using namespace platform;

static QListWidget* List(const CWnd* w) { return qobject_cast<QListWidget*>(w->GetWidget()); }
static CString ItemText(const QListWidget* l, int i)
{
    // TextBack rebuilds the CString from the shown text and the bytes stored with the item at
    // insertion.
    return TextBack(l->item(i)->text(), l->item(i)->data(kTextBytesRole));
}

int CListBox::AddString(LPCTSTR lpszItem)
{
    QListWidget* l = List(this);
    if (!l) return LB_ERR;
    int at = l->count();
    // With LBS_SORT the position comes from the current items' texts; otherwise the item is
    // appended.
    if (GetStyle() & LBS_SORT) at = SortedIndex(l->count(), lpszItem, [l](int i) { return ItemText(l, i); });
    return InsertString(at, lpszItem);
}

int CListBox::InsertString(int nIndex, LPCTSTR lpszItem)
{
    QListWidget* l = List(this);
    // An index past the end fails, while a negative one appends.
    if (!l || nIndex > l->count()) return LB_ERR;
    if (nIndex < 0) nIndex = l->count();
    l->insertItem(nIndex, ToQ(lpszItem));
    // The bytes kept with the item are what ItemText reads back.
    l->item(nIndex)->setData(kTextBytesRole, KeptBytes(lpszItem));
    return nIndex;
}

void CListBox::ResetContent() { if (QListWidget* l = List(this)) l->clear(); }
int CListBox::GetCount() const { return List(this) ? List(this)->count() : LB_ERR; }

int CListBox::GetCurSel() const
{
    QListWidget* l = List(this);
    if (!l) return LB_ERR;
    auto sel = l->selectedItems();
    // The row of the first selected item; LB_ERR when nothing is selected.
    return sel.isEmpty() ? LB_ERR : l->row(sel.first());
}

int CListBox::SetCurSel(int nSelect)
{
    QListWidget* l = List(this);
    if (!l) return LB_ERR;
    if (nSelect < 0 || nSelect >= l->count()) {
        l->clearSelection();
        // Any index out of range clears the selection; -1 asks for exactly that and returns 0,
        // other values return LB_ERR.
        return nSelect == -1 ? 0 : LB_ERR;
    }
    l->setCurrentRow(nSelect);
    return nSelect;
}

int CListBox::FindStringExact(int nIndexStart, LPCTSTR lpszFind) const
{
    QListWidget* l = List(this);
    if (!l) return LB_ERR;
    // The search begins after nIndexStart and wraps; a start of -1 begins at item 0, since (-1 + 1
    // + count) % count = 0.
    int found = FindExactItem(l->count(), nIndexStart, lpszFind, [l](int i) { return ItemText(l, i); });
    return found >= 0 ? found : LB_ERR;
}

int CListBox::SetItemData(int nIndex, DWORD_PTR dwItemData)
{
    QListWidget* l = List(this);
    if (!l || nIndex < 0 || nIndex >= l->count()) return LB_ERR;
    // The data is kept under Qt::UserRole as a quintptr.
    l->item(nIndex)->setData(Qt::UserRole, QVariant::fromValue(quintptr(dwItemData)));
    return 0;
}

DWORD_PTR CListBox::GetItemData(int nIndex) const
{
    QListWidget* l = List(this);
    // An invalid index gives LB_ERR converted to DWORD_PTR.
    if (!l || nIndex < 0 || nIndex >= l->count()) return DWORD_PTR(LB_ERR);
    return DWORD_PTR(l->item(nIndex)->data(Qt::UserRole).value<quintptr>());
}
