// The model editor: one model name and its RTSP address template, for "Add..." and
// "Modify..." of the model management dialog.
#pragma once

#include "platform/ui/Dialog.h"

class CDlgRegModel : public CDialog {
public:
    explicit CDlgRegModel(CWnd* pParent = nullptr);

    CString m_strModel;
    CString m_strUrl;
    int m_bModify = 0; // 0 = add a model, 1 = change the template of one

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
};
