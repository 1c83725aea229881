// The report-mode list view (CListCtrl) over QTableWidget, and CImageList over QIcon.
#pragma once

#include <vector>

#include <QIcon>

#include "platform/ui/Wnd.h"

class CImageList {
public:
    CImageList();
    ~CImageList();
    BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
    int Add(HICON hIcon);
    COLORREF SetBkColor(COLORREF cr);
    // A null icon when there is no such image.
    QIcon GetIcon(int nImage) const;

private:
    friend class CListCtrl; // sizes its rows to the images
    std::vector<HICON> m_icons;
    int m_cx = 0;
    int m_cy = 0;
    COLORREF m_bk = 0xFFFFFFFF;
    bool m_created = false;
};
constexpr UINT ILC_MASK = 0x1;
constexpr UINT ILC_COLOR32 = 0x20;

// Report view: columns with header, width and alignment; items with sub-item texts,
// an image of the small image list and item data. LVN_ITEMCHANGED reaches the parent
// for every change of an item's selection (by the user or the program); NM_CLICK,
// NM_DBLCLK and NM_RCLICK (with the item under the mouse, -1 for none) for the mouse.
class CListCtrl : public CWnd {
public:
    int InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT,
                     int nWidth = -1, int nSubItem = -1);
    BOOL SetColumnWidth(int nCol, int cx);
    DWORD SetExtendedStyle(DWORD dwNewStyle);
    CImageList* SetImageList(CImageList* pImageList, int nImageListType);

    int InsertItem(int nItem, LPCTSTR lpszItem);
    int InsertItem(int nItem, LPCTSTR lpszItem, int nImage);
    BOOL SetItemText(int nItem, int nSubItem, LPCTSTR lpszText);
    CString GetItemText(int nItem, int nSubItem) const;
    BOOL SetItemData(int nItem, DWORD_PTR dwData);
    DWORD_PTR GetItemData(int nItem) const;
    BOOL DeleteItem(int nItem);
    BOOL DeleteAllItems();
    int GetItemCount() const;

    POSITION GetFirstSelectedItemPosition() const;
    int GetNextSelectedItem(POSITION& pos) const;
    int GetNextItem(int nItem, int nFlags) const;
    BOOL SetItemState(int nItem, UINT nState, UINT nMask);

private:
    CImageList* m_pImageList = nullptr;
    DWORD m_dwExStyleLv = 0;
};
