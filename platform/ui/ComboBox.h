// CComboBox: a drop-down list, editable or not, over QComboBox.
#pragma once

#include "platform/ui/Wnd.h"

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
