// The settings dialog: the five option flags. "Apply" stores them and brings the
// session autostart entry in line with the autostart flag.
#pragma once

#include "platform/ui/Dialog.h"

class CDlgSetting : public CDialog {
public:
    explicit CDlgSetting(CWnd* pParent = nullptr);

    int m_nAutoCamera = 0;
    int m_nAutoStart = 0;
    int m_nAutoTray = 0;
    int m_nAuthAppRadio = 0; // 0 = Yes, 1 = No
    int m_nAuthCamRadio = 0; // 0 = Yes, 1 = No

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
};
