#include "ui/DlgAuth.h"

#include "store/AdminDigest.h"
#include "store/InterfaceSetting.h"
#include "ui/Warning.h"

// Digest texts of the hidden administrator names "servicekey" and "modelkeeper".
const char* const CDlgAuth::kBuiltinDigest1 = "97a04d33e346e99199d2f0e8f2367971";
const char* const CDlgAuth::kBuiltinDigest2 = "544e489851d566d6b76722d501e5bef";

CDlgAuth::CDlgAuth(CWnd* pParent) : CDialog(IDD_DLG_AUTH, pParent) {}

void CDlgAuth::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_AUTH_TITLE, m_strTitle);
    DDX_Text(pDX, IDC_AUTH_NAME, m_strName);
    DDX_Text(pDX, IDC_AUTH_PASSWORD, m_strPassword);
}

BOOL CDlgAuth::OnInitDialog()
{
    CDialog::OnInitDialog();
    theSetting.LoadAuthInfo();
    m_strName = m_nMode == 0 ? theSetting.m_strAuthId : CString();
    UpdateData(FALSE);
    if (!m_strName.IsEmpty()) {
        if (CWnd* pPassword = GetDlgItem(IDC_AUTH_PASSWORD)) pPassword->SetFocus();
        return FALSE;
    }
    return TRUE;
}

void CDlgAuth::OnOK()
{
    UpdateData(TRUE);
    if (m_strName.IsEmpty()) {
        ShowWarning(GetSafeHwnd(), "Please type your administrator name.", 1);
        return;
    }
    if (m_strPassword.IsEmpty()) {
        ShowWarning(GetSafeHwnd(), "Please type your password.", 1);
        return;
    }
    if (m_nMode == 1 || m_nMode == 2) {
        const char* builtin = m_nMode == 1 ? kBuiltinDigest1 : kBuiltinDigest2;
        if (MakeAdminPasswordDigest(m_strName) != builtin) {
            ShowWarning(GetSafeHwnd(), "Wrong user name or password.", 1);
            EndDialog(IDCANCEL);
            return;
        }
    } else if (m_strName != theSetting.m_strAuthId) {
        ShowWarning(GetSafeHwnd(), "Not registered user.", 1);
        return;
    }
    CString digest = MakeAdminPasswordDigest(m_strPassword);
    if (digest != theSetting.m_strAuthPw) {
        ShowWarning(GetSafeHwnd(), "Wrong password.", 1);
        EndDialog(IDCANCEL);
        return;
    }
    theSetting.SaveAuthInfo(m_strName, digest, m_nMode);
    EndDialog(IDOK);
}
