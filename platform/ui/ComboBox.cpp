// CComboBox over QComboBox: its items, their data and the selection.
#include "platform/ui/ComboBox.h"

#include <QComboBox>

#include "platform/ui/ItemSearch.h"
#include "platform/ui/QtInterop.h"

using namespace platform;

// Null when the widget is missing or not a QComboBox, so every method checks it and gives CB_ERR
// or does nothing.
static QComboBox* Combo(const CWnd* w) { return qobject_cast<QComboBox*>(w->GetWidget()); }
static CString ItemText(const QComboBox* c, int i)
{
    // Rebuilds the item's text from its displayed text and the bytes InsertString stored under
    // kTextBytesRole.
    return TextBack(c->itemText(i), c->itemData(i, kTextBytesRole));
}

int CComboBox::AddString(LPCTSTR lpszString)
{
    QComboBox* c = Combo(this);
    if (!c) return CB_ERR;
    int at = c->count();
    // Under CBS_SORT the position is found among the current item texts.
    if (GetStyle() & CBS_SORT)
        at = SortedIndex(c->count(), lpszString, [c](int i) { return ItemText(c, i); });
    return InsertString(at, lpszString);
}

int CComboBox::InsertString(int nIndex, LPCTSTR lpszString)
{
    QComboBox* c = Combo(this);
    // An index equal to the count appends, a larger one fails, and a negative one also appends.
    if (!c || nIndex > c->count()) return CB_ERR;
    if (nIndex < 0) nIndex = c->count();
    int sel = c->currentIndex();
    // The selection and typed text are saved before the insert so they can be put back with
    // signals blocked.
    QString edit = c->isEditable() ? c->currentText() : QString();
    c->blockSignals(true);
    // New items start with data 0, so GetItemData on them gives 0 until SetItemData.
    c->insertItem(nIndex, ToQ(lpszString), QVariant::fromValue(quintptr(0)));
    // Next the old selection stays on the same item: with item 2 selected, inserting at 1 moves it
    // to 3, while inserting at 3 leaves it at 2.
    c->setItemData(nIndex, KeptBytes(lpszString), kTextBytesRole);
    // Inserting never selects anything of its own accord.
    c->setCurrentIndex(sel >= nIndex && sel >= 0 ? sel + 1 : sel);
    // When nothing was selected, an editable box keeps the text the user had typed.
    if (c->isEditable() && sel < 0) c->setEditText(edit);
    c->blockSignals(false);
    return nIndex;
}

void CComboBox::ResetContent()
{
    if (QComboBox* c = Combo(this)) {
        // Signals are blocked so clearing sends no change notification.
        c->blockSignals(true);
        c->clear();
        c->blockSignals(false);
    }
}

int CComboBox::GetCount() const { return Combo(this) ? Combo(this)->count() : CB_ERR; }
int CComboBox::GetCurSel() const { return Combo(this) ? Combo(this)->currentIndex() : CB_ERR; }

int CComboBox::SetCurSel(int nSelect)
{
    QComboBox* c = Combo(this);
    if (!c) return CB_ERR;
    bool valid = nSelect >= 0 && nSelect < c->count();
    c->blockSignals(true);
    // Any out-of-range value, -1 included, clears the selection, and the result is then CB_ERR.
    c->setCurrentIndex(valid ? nSelect : -1);
    c->blockSignals(false);
    return valid ? nSelect : CB_ERR;
}

void CComboBox::GetLBText(int nIndex, CString& rString) const
{
    QComboBox* c = Combo(this);
    // An index out of range gives an empty string.
    rString = c && nIndex >= 0 && nIndex < c->count() ? ItemText(c, nIndex) : CString();
}

int CComboBox::FindStringExact(int nIndexStart, LPCTSTR lpszFind) const
{
    QComboBox* c = Combo(this);
    if (!c) return CB_ERR;
    int found = FindExactItem(c->count(), nIndexStart, lpszFind, [c](int i) { return ItemText(c, i); });
    // A miss is reported as CB_ERR.
    return found >= 0 ? found : CB_ERR;
}

int CComboBox::SetItemData(int nIndex, DWORD_PTR dwItemData)
{
    QComboBox* c = Combo(this);
    if (!c || nIndex < 0 || nIndex >= c->count()) return CB_ERR;
    // The default role is Qt::UserRole, kept apart from the text bytes role.
    c->setItemData(nIndex, QVariant::fromValue(quintptr(dwItemData)));
    return 0;
}

DWORD_PTR CComboBox::GetItemData(int nIndex) const
{
    QComboBox* c = Combo(this);
    // An invalid index gives CB_ERR converted to DWORD_PTR.
    if (!c || nIndex < 0 || nIndex >= c->count()) return DWORD_PTR(CB_ERR);
    return DWORD_PTR(c->itemData(nIndex).value<quintptr>());
}
