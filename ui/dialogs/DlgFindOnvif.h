// The ONVIF search dialog: finds devices by WS-Discovery, shows a device's service
// addresses and scopes, asks it for its information, profiles and a stream address.
#pragma once

#include "platform/core/CString.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/ListCtrl.h"

class CBaseRetInfo;
class CBaseSoapSecurityInfo;

class CDlgFindOnvif : public CDialog {
public:
    explicit CDlgFindOnvif(CWnd* pParent = nullptr);
    ~CDlgFindOnvif() override;

    CComboBox m_cboServiceAddress;
    CComboBox m_cboProfileToken;
    CListBox m_lstScopes;
    CListCtrl m_lstDevices;
    // After "Save" both are empty when the device refused them: not to be handed over.
    CString m_strUserId;
    CString m_strUserPassword;
    CString m_strManufacturer;
    CString m_strModelName;
    CString m_strCameraUrl;
    CImageList m_imageList;

    void OnSearchDevices();
    void OnSelectDevice();
    void OnGetDeviceInfo();
    void OnGetStreamUrl();
    void OnDblclkDeviceList();

    // A new record for the requests, or nullptr when the user id is empty.
    CBaseSoapSecurityInfo* MakeSecurityInfo();
    // What a failure empties before its message shows.
    using ClearStep = void (CDlgFindOnvif::*)();
    // Shows the record's message when it reports a failure, after clear (when given)
    // has emptied what the failure leaves without ground; TRUE on success.
    BOOL CheckResult(const CBaseRetInfo* pResult, ClearStep clear = nullptr);
    // The media service address from GetServices ("" when the device lists none);
    // FALSE, with the failure already shown, when the request failed.
    BOOL GetMediaServiceAddress(CString& strMedia, ClearStep clear = nullptr);
    void DeleteAllDevices();
    void ClearStreamUrl();
    void ClearDeviceInfo();
    void ClearAll();
    void ForgetDevices();
    // The stream address alone; the profile tokens stay.
    void ClearCameraUrl();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnDestroy() override;

private:
    // Shows the device of the selected row; FALSE when no row is selected.
    BOOL ShowSelectedDevice();
    // FALSE, with the device's details emptied and a warning shown, when the
    // service-address field holds no address.
    BOOL CheckServiceAddressField();
    // The device answered a request that needs a login: the login it carried holds.
    void LoginAnswered();

    // The login that the device last turned away; "Save" does not hand it over.
    BOOL m_bLoginRefused = FALSE;
    CString m_strRefusedUserId;
    CString m_strRefusedPassword;
};
