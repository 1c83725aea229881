// The model management dialog: lists the camera model table with each model's RTSP
// address template and adds, changes and deletes entries. Every change is saved to the
// model file at once and the list is rebuilt from the file.
#pragma once

#include "platform/ui/Dialog.h"
#include "platform/ui/ListCtrl.h"

class CDlgModelMgr : public CDialog {
public:
    explicit CDlgModelMgr(CWnd* pParent = nullptr);

    CListCtrl m_listModel;
    HICON m_hIcon = nullptr;
    CImageList m_imageList;

    void OnAddModel();
    void OnModifyModel();
    void OnDeleteModel();
    // The first selected row, or -1; enables or disables "Modify..." and "Delete".
    int GetSelectedModel();
    // Fills the list from "Camera2.dat"; FALSE when the file could not be read whole.
    BOOL RefreshModelList();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    void EnableRowButtons(BOOL bEnable);
};
