// The administrator login: checks a typed name and password against the stored
// credentials (mode 0) or the name against a built-in digest (modes 1 and 2).
#pragma once

#include "platform/ui/Dialog.h"
#include "res/dlg_132_auth.h"

class CDlgAuth : public CDialog {
public:
    explicit CDlgAuth(CWnd* pParent = nullptr);

    void SetMode(int nMode) { m_nMode = nMode; }

    CString m_strTitle;
    CString m_strName;
    CString m_strPassword;
    int m_nMode = 0;

    // The digest texts of the two hidden administrator names (modes 1 and 2).
    static const char* const kBuiltinDigest1;
    static const char* const kBuiltinDigest2;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
};
