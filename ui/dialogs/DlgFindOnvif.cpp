#include "ui/dialogs/DlgFindOnvif.h"

#include <memory>
#include <string>

#include <QApplication>
#include <QPalette>

#include "onvif/FailureText.h"
#include "onvif/OnvifInterface.h"
#include "platform/ui/Button.h"
#include "res/dlg_135_findonvif.h"
#include "ui/Warning.h"
#include "ui/dialogs/WaitCursor.h"

namespace {

COLORREF WindowColour()
{
    QColor c = QApplication::palette().color(QPalette::Base);
    return RGB(c.red(), c.green(), c.blue());
}

// Every result comes back as its base type; the record is deleted through its own type.
template <typename Record>
std::unique_ptr<Record> Take(CBaseRetInfo* p)
{
    return std::unique_ptr<Record>(static_cast<Record*>(p));
}

std::string Std(const CString& s) { return std::string(s.GetString(), static_cast<size_t>(s.GetLength())); }

const char kPickDeviceFirst[] = "Search for camera devices and pick one first, or type the device's service address.";

} // namespace

CDlgFindOnvif::CDlgFindOnvif(CWnd* pParent) : CDialog(IDD_FIND_ONVIF, pParent) {}

CDlgFindOnvif::~CDlgFindOnvif()
{
    // The rows' devices must go while the list still exists.
    if (GetSafeHwnd()) DestroyWindow();
}

void CDlgFindOnvif::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SERVICE_ADDRESS, m_cboServiceAddress);
    DDX_Control(pDX, IDC_PROFILE_TOKEN, m_cboProfileToken);
    DDX_Control(pDX, IDC_DEVICE_LIST, m_lstDevices);
    DDX_Control(pDX, IDC_SCOPES, m_lstScopes);
    DDX_Text(pDX, IDC_USER_ID, m_strUserId);
    DDX_Text(pDX, IDC_USER_PASSWORD, m_strUserPassword);
    DDX_Text(pDX, IDC_MANUFACTURER, m_strManufacturer);
    DDX_Text(pDX, IDC_MODEL_NAME, m_strModelName);
    DDX_Text(pDX, IDC_CAMERA_URL, m_strCameraUrl);
}

BOOL CDlgFindOnvif::OnInitDialog()
{
    CDialog::OnInitDialog();
    // A 1 x 20 image list gives the rows their height; the rows show no image.
    m_imageList.Create(1, 20, ILC_COLOR32 | ILC_MASK, 0, 0);
    m_imageList.SetBkColor(WindowColour());
    CRect rc;
    m_lstDevices.GetClientRect(&rc);
    m_lstDevices.InsertColumn(0, "Found Camera Devices", LVCFMT_CENTER, rc.Width() - 30);
    m_lstDevices.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_ONECLICKACTIVATE);
    m_lstDevices.SetImageList(&m_imageList, LVSIL_SMALL);
    return TRUE;
}

BOOL CDlgFindOnvif::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_SEARCH_DEVICES: OnSearchDevices(); return TRUE;
        case IDC_SELECT_DEVICE: OnSelectDevice(); return TRUE;
        case IDC_GET_DEVICE_INFO: OnGetDeviceInfo(); return TRUE;
        case IDC_GET_STREAM_URL: OnGetStreamUrl(); return TRUE;
        default: break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CDlgFindOnvif::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (hdr && hdr->idFrom == IDC_DEVICE_LIST && hdr->code == NM_DBLCLK) {
        OnDblclkDeviceList();
        *pResult = 0;
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

void CDlgFindOnvif::OnDestroy()
{
    DeleteAllDevices();
    CDialog::OnDestroy();
}

void CDlgFindOnvif::OnOK()
{
    UpdateData(TRUE);
    // A login the device turned away goes back empty, so that the camera dialog keeps
    // its own, as it does for any empty text.
    if (m_bLoginRefused && m_strUserId == m_strRefusedUserId && m_strUserPassword == m_strRefusedPassword) {
        m_strUserId.Empty();
        m_strUserPassword.Empty();
    }
    EndDialog(IDOK);
}

BOOL CDlgFindOnvif::PreTranslateMessage(MSG* pMsg)
{
    // Enter in a field saves only once there is a stream address to hand over, so that
    // Enter after typing a user name cannot end the search; a focused button still
    // takes it as its click.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && !dynamic_cast<CButton*>(GetFocus())) {
        CString url;
        if (CWnd* field = GetDlgItem(IDC_CAMERA_URL)) field->GetWindowText(url);
        if (url.IsEmpty()) return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

CBaseSoapSecurityInfo* CDlgFindOnvif::MakeSecurityInfo()
{
    // Cameras still on a factory login may have no password: a user name is enough.
    if (m_strUserId.IsEmpty()) return nullptr;
    auto* info = new CBaseSoapSecurityInfo();
    info->SetUser(Std(m_strUserId));
    info->SetPassword(Std(m_strUserPassword));
    return info;
}

BOOL CDlgFindOnvif::CheckResult(const CBaseRetInfo* pResult, ClearStep clear)
{
    if (GetAppTools()->IsSuccess(pResult->GetCode())) return TRUE;
    // The requests carry the login as the members hold it.
    if (IsLoginRefusal(pResult->GetMsg())) {
        m_bLoginRefused = TRUE;
        m_strRefusedUserId = m_strUserId;
        m_strRefusedPassword = m_strUserPassword;
    }
    if (clear) (this->*clear)();
    ShowWarning(GetSafeHwnd(), pResult->GetMsg().c_str(), 0);
    return FALSE;
}

void CDlgFindOnvif::LoginAnswered()
{
    if (m_strUserId == m_strRefusedUserId && m_strUserPassword == m_strRefusedPassword) m_bLoginRefused = FALSE;
}

BOOL CDlgFindOnvif::CheckServiceAddressField()
{
    // The requests ignore blanks around an address, and so does this check.
    CString address;
    m_cboServiceAddress.GetWindowText(address);
    if (!address.Trim(" \t\r\n\f\v").IsEmpty()) return TRUE;
    ClearDeviceInfo();
    ShowWarning(GetSafeHwnd(), kPickDeviceFirst, 0);
    return FALSE;
}

void CDlgFindOnvif::DeleteAllDevices()
{
    if (!m_lstDevices.GetSafeHwnd()) return;
    for (int i = 0; i < m_lstDevices.GetItemCount(); ++i) {
        delete reinterpret_cast<CDevice*>(m_lstDevices.GetItemData(i));
        m_lstDevices.SetItemData(i, 0);
    }
    m_lstDevices.DeleteAllItems();
}

void CDlgFindOnvif::ClearStreamUrl()
{
    m_cboProfileToken.ResetContent();
    m_strCameraUrl.Empty();
    UpdateData(FALSE);
}

void CDlgFindOnvif::ClearDeviceInfo()
{
    m_strManufacturer.Empty();
    m_strModelName.Empty();
    ClearStreamUrl();
}

void CDlgFindOnvif::ClearCameraUrl()
{
    m_strCameraUrl.Empty();
    UpdateData(FALSE);
}

void CDlgFindOnvif::ForgetDevices()
{
    DeleteAllDevices();
    m_cboServiceAddress.ResetContent();
    m_lstScopes.ResetContent();
    m_cboProfileToken.ResetContent();
    m_strManufacturer.Empty();
    m_strModelName.Empty();
    m_strCameraUrl.Empty();
    // Field by field: the login fields keep what is typed in them.
    for (int id : {IDC_MANUFACTURER, IDC_MODEL_NAME, IDC_CAMERA_URL}) SetDlgItemText(id, "");
}

void CDlgFindOnvif::ClearAll()
{
    m_cboServiceAddress.ResetContent();
    m_lstScopes.ResetContent();
    m_strUserId.Empty();
    m_strUserPassword.Empty();
    // A refusal came from the device now left behind.
    m_bLoginRefused = FALSE;
    ClearDeviceInfo();
}

void CDlgFindOnvif::OnSearchDevices()
{
    CWaitCursor wait;
    std::unique_ptr<ISearchDevice> search(GetFactory()->CreateSearchDevice());
    std::unique_ptr<CBaseSoapSecurityInfo> security(MakeSecurityInfo());
    auto result = Take<CDeviceListRetInfo>(search->SearchDevice(security.get()));
    // Rows of an earlier search may answer no more: a failed search lists none, and
    // keeps nothing that Save could pair with the login now typed.
    if (!CheckResult(result.get(), &CDlgFindOnvif::ForgetDevices)) return;

    DeleteAllDevices();
    ClearAll();
    IList<CDevice>* devices = result->GetDeviceList();
    for (int i = 0; i < devices->GetCount(); ++i) {
        const CDevice* found = devices->GetAt(i);
        if (!found) continue;
        auto* copy = new CDevice();
        *copy = *found;
        // The row names the address that picking the device selects.
        int row = m_lstDevices.InsertItem(i, copy->GetPreferredXAddr().c_str());
        if (row < 0) {
            delete copy;
            continue;
        }
        m_lstDevices.SetItemData(row, reinterpret_cast<DWORD_PTR>(copy));
    }
}

BOOL CDlgFindOnvif::ShowSelectedDevice()
{
    POSITION pos = m_lstDevices.GetFirstSelectedItemPosition();
    int row = pos ? m_lstDevices.GetNextSelectedItem(pos) : -1;
    if (row < 0) return FALSE;
    ClearAll();
    if (const auto* device = reinterpret_cast<const CDevice*>(m_lstDevices.GetItemData(row))) {
        for (const std::string& address : device->GetXAddrs()) m_cboServiceAddress.AddString(address.c_str());
        // The list is sorted; select the address that can answer, not the first in order.
        int preferred = m_cboServiceAddress.FindStringExact(-1, device->GetPreferredXAddr().c_str());
        if (m_cboServiceAddress.GetCount() > 0) m_cboServiceAddress.SetCurSel(preferred < 0 ? 0 : preferred);
        for (const std::string& scope : device->GetScopeList()) m_lstScopes.AddString(scope.c_str());
    }
    UpdateData(FALSE);
    return TRUE;
}

void CDlgFindOnvif::OnSelectDevice()
{
    if (!ShowSelectedDevice()) ShowWarning(GetSafeHwnd(), "Please select any a device.", 0);
}

void CDlgFindOnvif::OnDblclkDeviceList() { ShowSelectedDevice(); }

BOOL CDlgFindOnvif::GetMediaServiceAddress(CString& strMedia, ClearStep clear)
{
    std::unique_ptr<IGetServices> request(GetFactory()->CreateGetServices());
    std::unique_ptr<CBaseSoapSecurityInfo> security(MakeSecurityInfo());
    CString address;
    m_cboServiceAddress.GetWindowText(address);
    auto result = Take<CStringMapRetInfo>(request->GetServices(Std(address), security.get()));
    strMedia.Empty();
    if (!CheckResult(result.get(), clear)) return FALSE;
    strMedia = result->GetValue("media").c_str();
    return TRUE;
}

void CDlgFindOnvif::OnGetDeviceInfo()
{
    UpdateData(TRUE);
    if (!CheckServiceAddressField()) return;
    // Each request has its own bound; the first that fails ends the click.
    CWaitCursor wait;
    std::unique_ptr<IGetDeviceInformation> infoRequest(GetFactory()->CreateGetDeviceInformation());
    std::unique_ptr<CBaseSoapSecurityInfo> security(MakeSecurityInfo());
    CString address;
    m_cboServiceAddress.GetWindowText(address);
    auto info = Take<CStringMapRetInfo>(infoRequest->GetDeviceInformation(Std(address), security.get()));
    // Nothing of an earlier device may stay beside the address and login now typed.
    if (!CheckResult(info.get(), &CDlgFindOnvif::ClearDeviceInfo)) return;
    LoginAnswered();

    ClearDeviceInfo();
    m_strManufacturer = info->GetValue("Manufacturer").c_str();
    m_strModelName = info->GetValue("Model").c_str();
    // What the device told shows, whatever the requests after it give.
    UpdateData(FALSE);

    std::unique_ptr<IGetMediaProfiles> profilesRequest(GetFactory()->CreateGetMediaProfiles());
    CString media;
    if (!GetMediaServiceAddress(media)) return;
    auto profiles = Take<CStringListRetInfo>(profilesRequest->GetMediaProfiles(Std(media), security.get()));
    if (!CheckResult(profiles.get())) return;
    LoginAnswered();

    for (const std::string& token : profiles->GetStringList()) m_cboProfileToken.AddString(token.c_str());
    if (m_cboProfileToken.GetCount() > 0) m_cboProfileToken.SetCurSel(0);
    UpdateData(FALSE);
}

void CDlgFindOnvif::OnGetStreamUrl()
{
    UpdateData(TRUE);
    if (!CheckServiceAddressField()) return;
    CWaitCursor wait;
    // A device that no longer answers as before leaves none of its details; a refused
    // profile leaves the others to try.
    CString media;
    if (!GetMediaServiceAddress(media, &CDlgFindOnvif::ClearDeviceInfo)) return;
    CString token;
    m_cboProfileToken.GetWindowText(token);
    std::unique_ptr<IGetStreamUrl> request(GetFactory()->CreateGetStreamUrl());
    std::unique_ptr<CBaseSoapSecurityInfo> security(MakeSecurityInfo());
    auto result = Take<CStringRetInfo>(request->GetStreamUrl(Std(media), Std(token), security.get()));
    if (!CheckResult(result.get(), &CDlgFindOnvif::ClearCameraUrl)) return;
    LoginAnswered();
    m_strCameraUrl = result->GetStringValue().c_str();
    UpdateData(FALSE);
}
