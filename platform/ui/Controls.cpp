/*
 * Implements the standard control classes on the Qt widget behind each CWnd, found with
 * qobject_cast on GetWidget; when the widget is of another type, getters return the error code or
 * 0 and setters do nothing. Statics and sliders get WidgetHooks tables, so mouse releases and
 * paints turn into notifications to the parent (STN_CLICKED, NM_CUSTOMDRAW, NM_RELEASEDCAPTURE).
 * Combo and list items store the caller's original text bytes under kTextBytesRole beside the Qt
 * text, and ItemText reads both back for sorting, searching and GetLBText.
 */
#include "platform/ui/Controls.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QSlider>

#include "platform/ui/DC.h"
#include "platform/ui/Resource.h"
#include "platform/ui/WndBridge.h"

using namespace platform;

namespace {

// Sorted insertion compares bytes with A to Z folded to lower case, as the list boxes do.
int CompareItems(const CString& a, const CString& b) { return a.CompareNoCase(b); }

// Linear scan that stops at the first item sorting after text, so a new item goes after any equal
// ones: with items "apple" and "Banana", inserting "banana" gives 2, because both existing items
// compare less than or equal to it.
template <class Getter>
int SortedIndex(int count, const CString& text, Getter get)
{
    int i = 0;
    while (i < count && CompareItems(get(i), text) <= 0) ++i;
    return i;
}

} // namespace

// CStatic

namespace {

// Acts only for statics with SS_NOTIFY; returning false leaves the event to the widget's normal
// handling.
bool StaticMouse(WndBridge& bridge, QMouseEvent* e, UINT message, bool* pConsumed)
{
    QWidget* w = bridge.Widget();
    CWnd* wnd = CWnd::FromWidget(w);
    if (!wnd || !(wnd->GetStyle() & SS_NOTIFY)) return false;
    if (message == WM_LBUTTONDOWN) {
        *pConsumed = true; // keep the release for the click
        return true;
    }
    if (message == WM_LBUTTONUP) {
        // A click counts only when the button comes up inside the control, so pressing and then
        // dragging off it sends nothing.
        if (w->rect().contains(e->position().toPoint())) NotifyCommand(w, STN_CLICKED);
        *pConsumed = true;
        return true;
    }
    return false;
}

// Statics need no paint hook, only the mouse one.
const WidgetHooks kStaticHooks{nullptr, StaticMouse};

} // namespace

void platform::HookStaticWidget(QWidget* w) { SetWidgetHooks(w, &kStaticHooks); }

void CStatic::SetIcon(HICON hIcon)
{
    // Only a QLabel can show it; the icon is rendered as a 32 by 32 pixmap.
    if (auto* l = qobject_cast<QLabel*>(GetWidget())) l->setPixmap(IconOf(hIcon).pixmap(32, 32));
}

// CButton

// CEdit

void CEdit::SetLimitText(UINT nMax)
{
    // 0 means no explicit limit and is turned into 32767 characters.
    if (auto* e = qobject_cast<QLineEdit*>(GetWidget())) e->setMaxLength(nMax ? int(nMax) : 32767);
}

// CComboBox

static QComboBox* Combo(const CWnd* w) { return qobject_cast<QComboBox*>(w->GetWidget()); }
static CString ItemText(const QComboBox* c, int i)
{
    return TextBack(c->itemText(i), c->itemData(i, kTextBytesRole));
}

int CComboBox::AddString(LPCTSTR lpszString)
{
    QComboBox* c = Combo(this);
    if (!c) return CB_ERR;
    int at = c->count();
    if (GetStyle() & CBS_SORT)
        at = SortedIndex(c->count(), lpszString, [c](int i) { return ItemText(c, i); });
    return InsertString(at, lpszString);
}

int CComboBox::InsertString(int nIndex, LPCTSTR lpszString)
{
    QComboBox* c = Combo(this);
    if (!c || nIndex > c->count()) return CB_ERR;
    if (nIndex < 0) nIndex = c->count();
    int sel = c->currentIndex();
    QString edit = c->isEditable() ? c->currentText() : QString();
    c->blockSignals(true);
    c->insertItem(nIndex, ToQ(lpszString), QVariant::fromValue(quintptr(0)));
    c->setItemData(nIndex, KeptBytes(lpszString), kTextBytesRole);
    // Inserting never selects anything of its own accord.
    c->setCurrentIndex(sel >= nIndex && sel >= 0 ? sel + 1 : sel);
    if (c->isEditable() && sel < 0) c->setEditText(edit);
    c->blockSignals(false);
    return nIndex;
}

void CComboBox::ResetContent()
{
    if (QComboBox* c = Combo(this)) {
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
    c->setCurrentIndex(valid ? nSelect : -1);
    c->blockSignals(false);
    return valid ? nSelect : CB_ERR;
}

void CComboBox::GetLBText(int nIndex, CString& rString) const
{
    QComboBox* c = Combo(this);
    rString = c && nIndex >= 0 && nIndex < c->count() ? ItemText(c, nIndex) : CString();
}

int CComboBox::FindStringExact(int nIndexStart, LPCTSTR lpszFind) const
{
    QComboBox* c = Combo(this);
    if (!c) return CB_ERR;
    int n = c->count();
    for (int k = 1; k <= n; ++k) {
        // With n = 5 and nIndexStart = 3 the order is 4, 0, 1, 2, 3, so the start item is checked
        // last; nIndexStart = -1 searches 0 to 4. When n is 0 the loop never runs, so no modulo by
        // zero happens.
        int i = (nIndexStart + k + n) % n; // searches after nIndexStart and wraps
        if (ItemText(c, i).CompareNoCase(lpszFind) == 0) return i;
    }
    return CB_ERR;
}

int CComboBox::SetItemData(int nIndex, DWORD_PTR dwItemData)
{
    QComboBox* c = Combo(this);
    if (!c || nIndex < 0 || nIndex >= c->count()) return CB_ERR;
    c->setItemData(nIndex, QVariant::fromValue(quintptr(dwItemData)));
    return 0;
}

DWORD_PTR CComboBox::GetItemData(int nIndex) const
{
    QComboBox* c = Combo(this);
    if (!c || nIndex < 0 || nIndex >= c->count()) return DWORD_PTR(CB_ERR);
    return DWORD_PTR(c->itemData(nIndex).value<quintptr>());
}

// CListBox

static QListWidget* List(const CWnd* w) { return qobject_cast<QListWidget*>(w->GetWidget()); }
static CString ItemText(const QListWidget* l, int i)
{
    // Reads the display text and the bytes that InsertString stored on the same item.
    return TextBack(l->item(i)->text(), l->item(i)->data(kTextBytesRole));
}

int CListBox::AddString(LPCTSTR lpszItem)
{
    QListWidget* l = List(this);
    if (!l) return LB_ERR;
    int at = l->count();
    // With LBS_SORT the index comes from the same scan as the combo box, which keeps the list in
    // order only if every item went through AddString.
    if (GetStyle() & LBS_SORT) at = SortedIndex(l->count(), lpszItem, [l](int i) { return ItemText(l, i); });
    return InsertString(at, lpszItem);
}

int CListBox::InsertString(int nIndex, LPCTSTR lpszItem)
{
    QListWidget* l = List(this);
    if (!l || nIndex > l->count()) return LB_ERR;
    if (nIndex < 0) nIndex = l->count();
    l->insertItem(nIndex, ToQ(lpszItem));
    // The original bytes go on the new item so ItemText can give them back unchanged.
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
    // Reports the row of the first selected item; nothing selected gives LB_ERR.
    return sel.isEmpty() ? LB_ERR : l->row(sel.first());
}

int CListBox::SetCurSel(int nSelect)
{
    QListWidget* l = List(this);
    if (!l) return LB_ERR;
    // -1 clears the selection and returns 0; any other out-of-range index also clears it but
    // returns LB_ERR.
    if (nSelect < 0 || nSelect >= l->count()) {
        l->clearSelection();
        return nSelect == -1 ? 0 : LB_ERR;
    }
    l->setCurrentRow(nSelect);
    return nSelect;
}

int CListBox::FindStringExact(int nIndexStart, LPCTSTR lpszFind) const
{
    QListWidget* l = List(this);
    if (!l) return LB_ERR;
    int n = l->count();
    for (int k = 1; k <= n; ++k) {
        int i = (nIndexStart + k + n) % n;
        if (ItemText(l, i).CompareNoCase(lpszFind) == 0) return i;
    }
    return LB_ERR;
}

int CListBox::SetItemData(int nIndex, DWORD_PTR dwItemData)
{
    QListWidget* l = List(this);
    if (!l || nIndex < 0 || nIndex >= l->count()) return LB_ERR;
    // Item data lives under Qt::UserRole, apart from the text bytes under kTextBytesRole.
    l->item(nIndex)->setData(Qt::UserRole, QVariant::fromValue(quintptr(dwItemData)));
    return 0;
}

DWORD_PTR CListBox::GetItemData(int nIndex) const
{
    QListWidget* l = List(this);
    if (!l || nIndex < 0 || nIndex >= l->count()) return DWORD_PTR(LB_ERR);
    return DWORD_PTR(l->item(nIndex)->data(Qt::UserRole).value<quintptr>());
}

// CSliderCtrl

namespace {

// Sends the parent NM_CUSTOMDRAW with stage CDDS_PREPAINT on every paint; nm is a local, so its
// address passed as LPARAM is valid only during this call.
bool SliderPaint(QWidget* w)
{
    NMCUSTOMDRAW nm;
    nm.hdr.hwndFrom = CWnd::FromWidget(w);
    nm.hdr.idFrom = UINT_PTR(WidgetId(w));
    nm.hdr.code = NM_CUSTOMDRAW;
    nm.dwDrawStage = CDDS_PREPAINT;
    NotifyParent(w, WM_NOTIFY, WPARAM(nm.hdr.idFrom), LPARAM(&nm));
    return false;
}

bool SliderMouse(WndBridge& bridge, QMouseEvent* e, UINT message, bool* pConsumed)
{
    if (message != WM_LBUTTONUP) return false;
    // Let the slider finish its drag first, then report the released capture.
    QWidget* w = bridge.Widget();
    // The release goes on to the slider first so its drag ends before the parent hears
    // NM_RELEASEDCAPTURE, and only when SendPast reports success.
    if (bridge.SendPast(e)) NotifyCode(w, NM_RELEASEDCAPTURE);
    *pConsumed = true;
    return true;
}

// Sliders use both hooks: painting for the custom-draw notice, the mouse for the capture notice.
const WidgetHooks kSliderHooks{SliderPaint, SliderMouse};

} // namespace

void platform::HookSliderWidget(QWidget* w) { SetWidgetHooks(w, &kSliderHooks); }

static QSlider* Slider(const CWnd* w) { return qobject_cast<QSlider*>(w->GetWidget()); }

void CSliderCtrl::SetRange(int nMin, int nMax, BOOL bRedraw)
{
    if (QSlider* s = Slider(this)) {
        s->setRange(nMin, nMax);
        // The range change redraws at once only when asked to.
        if (bRedraw) s->update();
    }
}

// Gives 0, not an error code, when the widget is not a slider.
int CSliderCtrl::GetPos() const { return Slider(this) ? Slider(this)->value() : 0; }
void CSliderCtrl::SetPos(int nPos) { if (QSlider* s = Slider(this)) s->setValue(nPos); }
