// The security setting dialog: registers the administrator name and password that the
// login dialog checks. The password is stored only as its digest text.
#pragma once

#include "platform/ui/Dialog.h"

class CDlgRegUser : public CDialog {
public:
    explicit CDlgRegUser(CWnd* pParent = nullptr);

    CString m_strName;
    CString m_strPassword;
    CString m_strConfirm;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
};
