// The camera dialog: enters a new camera record or changes a stored one, and tries
// the fields out in a live preview before anything is stored.
#pragma once

#include "monitor/CamMonitor.h"
#include "platform/core/CString.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"
#include "store/Records.h"
#include "ui/controls/SliderCtrlEx.h"

class CDlgFindOnvif;
class CStreamAddress;

class CDlgAddCam : public CDialog {
public:
    explicit CDlgAddCam(CWnd* pParent = nullptr);
    ~CDlgAddCam() override;

    // Puts the dialog in edit mode for the stored record with this number and name.
    void SetEditCamera(int nCameraNo, const CString& strCameraName);

    // The main window's accelerators: TRUE shows, FALSE hides.
    void ShowSearchButton(BOOL bShow);
    void ShowPortFields(BOOL bShow);
    void ShowExtraFields(BOOL bShow);

    static void SensitivityCallback(CWnd* pOwner, UINT_PTR nID, int nPos, BOOL bLButtonDown);
    void ShowSensitivity(int nPos);

    // Makes every folder on the way to strPath, then the path itself; failures are
    // ignored (folders that exist, invalid paths).
    static void CreateFolderTree(const CString& strPath);

    void OnSearchCamera();
    void OnTestCamera();
    void OnBrowseFolder();
    void OnSelchangeCameraNo();
    void OnSelchangeModel();
    void OnReleasedCaptureSensitivity(NMHDR* pNMHDR, LRESULT* pResult);

    CCamMonitor m_wndPreview;
    CComboBox m_cboCameraNo;
    CComboBox m_cboResolution;
    CComboBox m_cboModel;
    CSliderCtrlEx m_sliderSensitivity;
    CString m_strCameraName;
    CString m_strHost;
    CString m_strLoginId;
    CString m_strLoginPassword;
    CString m_strImageFolder;
    int m_nPort = 554;
    int m_nChannel = 0;
    int m_nStream = 0;
    int m_nCustom = 0;
    int m_nFps = 30;
    int m_nImagesPerSec = 4;
    int m_nSaveMode = 0;
    int m_nDeleteDays = 1;
    int m_nCameraNo = -1;
    CAMERAINFO m_editedCamera{};

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    // Texts longer than their record field; FALSE after showing a message.
    BOOL CheckTextLengths(BOOL bFolder);
    // The record as the fields stand.
    void BuildRecord(CAMERAINFO& info);
    BOOL Refuse(const char* pszText);
    BOOL RefuseSave(const char* pszClash);
    void ShowControl(int nID, BOOL bShow);
    // The field and its member take a text the search found; an empty one is no find.
    void TakeFoundText(int nID, CString& strMember, const CString& strFound);
    // The login, host and port of the camera the search found, and a model whose
    // template gives its address: a listed one, or one made from the address when the
    // user agrees. An address that fits no template changes nothing and is said.
    void TakeFoundCamera(const CDlgFindOnvif& dlg);
    // FALSE after saying why the address cannot be a camera's.
    BOOL CheckFoundAddress(const CString& strUrl, CStreamAddress& found);
    // The model list's item whose templates, filled from the record, give the address;
    // -1 when none does.
    int FindFoundModel(const CStreamAddress& found, const CAMERAINFO& info, BOOL bLogin);
    // Asks to add a model with the template made from the found address; its new item,
    // or -1.
    int AddFoundModel(const CString& url, const CString& strManufacturer, const CString& strModel);

    // The key of the stored record in edit mode, kept apart from the fields so that
    // a renamed camera still reaches its own record.
    int m_nEditCameraNo = -1;
    CString m_strEditCameraName;
    // The stored record in edit mode, all zero otherwise: texts left as they were are
    // saved back byte for byte.
    CAMERAINFO m_storedCamera{};
};
