/*
 * CImageList keeps icon handles in the order they are added, and CListCtrl maps list-view rows and
 * subitems onto the rows and columns of a QTableWidget. Each column's header item keeps its format
 * under kAlignRole, so cells made later take that column's alignment. A row's item data and icon
 * live on its column 0 cell under kDataRole. Selection positions are row numbers plus one, so row
 * 0 is never a null position; InsertItem needs at least one column.
 */
#include "platform/ui/ListCtrl.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QIcon>
#include <QTableWidget>

#include "platform/ui/QtInterop.h"
#include "platform/ui/WndBridge.h"

using namespace platform;

// CImageList

CImageList::CImageList() = default;
CImageList::~CImageList() = default;

// Only the size and a created flag are kept; the other arguments are ignored, and a second Create
// clears the icons, so indices restart at 0.
BOOL CImageList::Create(int cx, int cy, UINT, int, int)
{
    m_icons.clear();
    m_cx = cx;
    m_cy = cy;
    m_created = true;
    return TRUE;
}

int CImageList::Add(HICON hIcon)
{
    // Adding fails with -1 before Create or for a null icon; the returned index is the icon's
    // place in the list.
    if (!m_created || !hIcon) return -1;
    m_icons.push_back(hIcon);
    return int(m_icons.size()) - 1;
}

COLORREF CImageList::SetBkColor(COLORREF cr)
{
    COLORREF old = m_bk;
    m_bk = cr;
    return old;
}

QIcon CImageList::GetIcon(int nImage) const
{
    // An index out of range gives an empty icon.
    if (nImage < 0 || nImage >= int(m_icons.size())) return QIcon();
    return IconOf(m_icons[size_t(nImage)]);
}

// CListCtrl

static QTableWidget* Table(const CWnd* w) { return qobject_cast<QTableWidget*>(w->GetWidget()); }

static Qt::Alignment ColumnAlignment(int fmt)
{
    // The low two bits of the format choose the alignment; any other value there aligns left.
    int a = fmt & 3;
    return (a == LVCFMT_CENTER ? Qt::AlignHCenter : a == LVCFMT_RIGHT ? Qt::AlignRight : Qt::AlignLeft)
           | Qt::AlignVCenter;
}

static constexpr int kAlignRole = Qt::UserRole + 1;
static constexpr int kDataRole = Qt::UserRole + 2;

int CListCtrl::InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat, int nWidth, int)
{
    QTableWidget* t = Table(this);
    if (!t || nCol < 0) return -1;
    // A column past the end is appended, and the index actually used is returned.
    nCol = std::min(nCol, t->columnCount());
    t->insertColumn(nCol);
    auto* h = new QTableWidgetItem(ToQ(lpszColumnHeading));
    h->setTextAlignment(ColumnAlignment(nFormat));
    h->setData(kAlignRole, nFormat);
    t->setHorizontalHeaderItem(nCol, h);
    if (nWidth >= 0) SetColumnWidth(nCol, nWidth);
    return nCol;
}

BOOL CListCtrl::SetColumnWidth(int nCol, int cx)
{
    QTableWidget* t = Table(this);
    if (!t || nCol < 0 || nCol >= t->columnCount()) return FALSE;
    // A width of 0 hides the column the way the list view does: it keeps its place.
    t->horizontalHeader()->setMinimumSectionSize(0);
    t->setColumnWidth(nCol, std::max(cx, 0));
    return TRUE;
}

DWORD CListCtrl::SetExtendedStyle(DWORD dwNewStyle)
{
    DWORD old = m_dwExStyleLv;
    m_dwExStyleLv = dwNewStyle;
    // Grid lines show exactly when the new style has LVS_EX_GRIDLINES; the other bits are only
    // stored.
    if (QTableWidget* t = Table(this)) t->setShowGrid(dwNewStyle & LVS_EX_GRIDLINES);
    return old;
}

CImageList* CListCtrl::SetImageList(CImageList* pImageList, int)
{
    CImageList* old = m_pImageList;
    m_pImageList = pImageList;
    QTableWidget* t = Table(this);
    if (t && pImageList) {
        const CSize s(pImageList->m_cx, pImageList->m_cy);
        t->setIconSize(QSize(s.cx, s.cy));
        // Rows become as tall as the larger of the icon and a text line plus 2: a 16-pixel icon
        // and a 13-pixel font line give 16.
        int text = QFontMetrics(t->font()).height() + 2;
        // A minimum of 1 lets the row height follow the icon rather than the header's own minimum.
        t->verticalHeader()->setMinimumSectionSize(1);
        t->verticalHeader()->setDefaultSectionSize(std::max<int>(s.cy, text));
        // Rows that already exist are resized here; later rows get their height in InsertItem.
        for (int r = 0; r < t->rowCount(); ++r) t->setRowHeight(r, std::max<int>(s.cy, text));
    }
    return old;
}

static QTableWidgetItem* Cell(QTableWidget* t, int row, int col)
{
    // Cells are made on first use; a new one takes its column header's alignment, left when the
    // column has no header item.
    QTableWidgetItem* it = t->item(row, col);
    if (!it) {
        it = new QTableWidgetItem();
        QTableWidgetItem* h = t->horizontalHeaderItem(col);
        it->setTextAlignment(ColumnAlignment(h ? h->data(kAlignRole).toInt() : LVCFMT_LEFT));
        t->setItem(row, col, it);
    }
    return it;
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem) { return InsertItem(nItem, lpszItem, -1); }

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem, int nImage)
{
    QTableWidget* t = Table(this);
    if (!t || t->columnCount() == 0) return -1;
    // Clamping makes a negative index insert at the top and a large one append.
    nItem = std::clamp(nItem, 0, t->rowCount());
    t->insertRow(nItem);
    if (m_pImageList) t->setRowHeight(nItem, t->verticalHeader()->defaultSectionSize());
    QTableWidgetItem* it = Cell(t, nItem, 0);
    it->setText(ToQ(lpszItem));
    it->setData(kTextBytesRole, KeptBytes(lpszItem));
    // A new row's item data starts at 0.
    it->setData(kDataRole, QVariant::fromValue(quintptr(0)));
    if (m_pImageList && nImage >= 0)
        it->setIcon(m_pImageList->GetIcon(nImage));
    return nItem;
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCTSTR lpszText)
{
    QTableWidget* t = Table(this);
    // Text is only set in an existing row and column.
    if (!t || nItem < 0 || nItem >= t->rowCount() || nSubItem < 0 || nSubItem >= t->columnCount()) return FALSE;
    QTableWidgetItem* it = Cell(t, nItem, nSubItem);
    it->setText(ToQ(lpszText));
    it->setData(kTextBytesRole, KeptBytes(lpszText));
    return TRUE;
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const
{
    QTableWidget* t = Table(this);
    if (!t || nItem < 0 || nItem >= t->rowCount() || nSubItem < 0 || nSubItem >= t->columnCount()) return CString();
    QTableWidgetItem* it = t->item(nItem, nSubItem);
    // A cell never set reads back as an empty string.
    return it ? TextBack(it->text(), it->data(kTextBytesRole)) : CString();
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData)
{
    QTableWidget* t = Table(this);
    if (!t || nItem < 0 || nItem >= t->rowCount()) return FALSE;
    Cell(t, nItem, 0)->setData(kDataRole, QVariant::fromValue(quintptr(dwData)));
    return TRUE;
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const
{
    QTableWidget* t = Table(this);
    // An invalid row, or one whose first cell was never made, gives 0, not an error value.
    if (!t || nItem < 0 || nItem >= t->rowCount() || !t->item(nItem, 0)) return 0;
    return DWORD_PTR(t->item(nItem, 0)->data(kDataRole).value<quintptr>());
}

BOOL CListCtrl::DeleteItem(int nItem)
{
    QTableWidget* t = Table(this);
    if (!t || nItem < 0 || nItem >= t->rowCount()) return FALSE;
    t->removeRow(nItem);
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems()
{
    QTableWidget* t = Table(this);
    if (!t) return FALSE;
    t->setRowCount(0);
    return TRUE;
}

int CListCtrl::GetItemCount() const { return Table(this) ? Table(this)->rowCount() : 0; }

static std::vector<int> SelectedRows(QTableWidget* t)
{
    std::vector<int> rows;
    if (!t) return rows;
    for (const QModelIndex& i : t->selectionModel()->selectedRows()) rows.push_back(i.row());
    // Sorted so that iteration and the searches below run from top to bottom.
    std::sort(rows.begin(), rows.end());
    return rows;
}

POSITION CListCtrl::GetFirstSelectedItemPosition() const
{
    auto rows = SelectedRows(Table(this));
    // Nothing selected gives a null position.
    return rows.empty() ? nullptr : reinterpret_cast<POSITION>(uintptr_t(rows.front()) + 1);
}

int CListCtrl::GetNextSelectedItem(POSITION& pos) const
{
    int item = int(reinterpret_cast<uintptr_t>(pos)) - 1;
    auto rows = SelectedRows(Table(this));
    // The current row is decoded from pos, and the next selected row after it is looked up in a
    // fresh list: with rows 2 and 5 selected, the first position 3 returns 2 and becomes 6, which
    // returns 5 and becomes null.
    auto it = std::upper_bound(rows.begin(), rows.end(), item);
    pos = it == rows.end() ? nullptr : reinterpret_cast<POSITION>(uintptr_t(*it) + 1);
    return item;
}

int CListCtrl::GetNextItem(int nItem, int nFlags) const
{
    QTableWidget* t = Table(this);
    if (!t) return -1;
    // With LVNI_SELECTED the answer is the first selected row after nItem, so nItem -1 gives the
    // first selected row; otherwise it is just the next row, or -1 after the last.
    if (nFlags & int(LVNI_SELECTED)) {
        for (int r : SelectedRows(t))
            if (r > nItem) return r;
        return -1;
    }
    return nItem + 1 < t->rowCount() ? nItem + 1 : -1;
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask)
{
    QTableWidget* t = Table(this);
    if (!t || nItem < -1 || nItem >= t->rowCount()) return FALSE;
    // An item of -1 applies to every row; in an empty table, last is -1 and nothing changes.
    int first = nItem < 0 ? 0 : nItem, last = nItem < 0 ? t->rowCount() - 1 : nItem;
    for (int r = first; r <= last; ++r) {
        QModelIndex idx = t->model()->index(r, 0);
        // The whole row is selected or deselected by the state bit, only when the mask names the
        // selection.
        if (nMask & LVIS_SELECTED)
            t->selectionModel()->select(idx, ((nState & LVIS_SELECTED) ? QItemSelectionModel::Select
                                                                       : QItemSelectionModel::Deselect)
                                                 | QItemSelectionModel::Rows);
        // Focus is only given, never taken: the current index moves without changing the
        // selection.
        if ((nMask & LVIS_FOCUSED) && (nState & LVIS_FOCUSED))
            t->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
    }
    return TRUE;
}
