// The standard controls (static, button, edit, combo box, list box, slider), each a
// CWnd over its Qt widget (QLabel/QGroupBox, QPushButton/QCheckBox/QRadioButton,
// QLineEdit, QComboBox, QListWidget, QSlider).
#pragma once

#include "platform/ui/Wnd.h"

class CBitmap;

namespace platform {
// Give a static's (QLabel) and a slider's (QSlider) widget the control's own event
// handling; the template builder calls them for each one it makes.
void HookStaticWidget(QWidget* w);
void HookSliderWidget(QWidget* w);
} // namespace platform

// With SS_NOTIFY a static tells its parent STN_CLICKED when the left button goes down
// and comes up on it.
class CStatic : public CWnd {
public:
    // Shows a bitmap (SS_BITMAP) or icon (SS_ICON) scaled to the control.
    void SetIcon(HICON hIcon);
};

class CButton : public CWnd {};

class CEdit : public CWnd {
public:
    void SetLimitText(UINT nMax);
};

// Items keep their insertion order, or are sorted (CBS_SORT: byte-wise, ignoring the
// case of A to Z) as AddString adds them; InsertString puts an item at an index.
class CComboBox : public CWnd {
public:
    int AddString(LPCTSTR lpszString);
    int InsertString(int nIndex, LPCTSTR lpszString);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    // -1 clears the selection. Sends no CBN_SELCHANGE, as for the user's choice.
    int SetCurSel(int nSelect);
    void GetLBText(int nIndex, CString& rString) const;
    int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const;
    int SetItemData(int nIndex, DWORD_PTR dwItemData);
    DWORD_PTR GetItemData(int nIndex) const;
};

class CListBox : public CWnd {
public:
    int AddString(LPCTSTR lpszItem);
    int InsertString(int nIndex, LPCTSTR lpszItem);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int nSelect);
    int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const;
    int SetItemData(int nIndex, DWORD_PTR dwItemData);
    DWORD_PTR GetItemData(int nIndex) const;
};

// A horizontal trackbar. It tells its parent NM_CUSTOMDRAW (stage CDDS_PREPAINT) each
// time it paints, and NM_RELEASEDCAPTURE when the mouse button comes up on it.
class CSliderCtrl : public CWnd {
public:
    void SetRange(int nMin, int nMax, BOOL bRedraw = FALSE);
    int GetPos() const;
    void SetPos(int nPos);
};
