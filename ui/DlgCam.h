// One cell of the main window's 3 x 3 grid: a child dialog holding a camera monitor
// that covers it, the record last given to it and a (hidden) title.
#pragma once

#include "monitor/CamMonitor.h"
#include "platform/ui/Dialog.h"
#include "res/dlg_133_cam.h"
#include "store/Records.h"
#include "ui/controls/AnchorLayout.h"

class CDlgCam : public CDialog {
public:
    CDlgCam();
    ~CDlgCam() override;

    // Copies the record and hands it to the monitor; neither starts nor stops it.
    void SetCameraInfo(const CAMERAINFO& info);
    void SetTitle(const char* pszTitle);

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;

    CAnchorLayout m_layout;
    CCamMonitor m_wndMonitor;
    CAMERAINFO m_cameraInfo{};
    CString m_strTitle;
};
