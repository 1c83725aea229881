#include "ui/DlgAuth.h"

#include <algorithm>
#include <vector>

#include "platform/core/Charset.h"
#include "store/AdminDigest.h"
#include "store/InterfaceSetting.h"
#include "ui/Warning.h"

// Digest texts of the hidden administrator names "servicekey" and "modelkeeper".
const char* const CDlgAuth::kBuiltinDigest1 = "97a04d33e346e99199d2f0e8f2367971";
const char* const CDlgAuth::kBuiltinDigest2 = "544e489851d566d6b76722d501e5bef";

namespace {

// Whether stored holds typed text: in the bytes typed (UTF-8) or, as the older
// program kept it, in Windows-1252.
bool IsStoredAs(const CString& typed, const CString& stored)
{
    std::vector<std::string> forms = platform::TypedForms(typed.str());
    return std::find(forms.begin(), forms.end(), stored.str()) != forms.end();
}

// Whether digest is the digest text of typed in one of the forms the settings file
// may hold it in (the older program digested Windows-1252 bytes).
bool DigestMatches(const CString& typed, const CString& digest)
{
    for (const std::string& form : platform::TypedForms(typed.str()))
        if (MakeAdminPasswordDigest(form) == digest) return true;
    return false;
}

} // namespace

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
    // A stored login that cannot be read is no reason to accept any other.
    if (!theSetting.GetAuthProblem().IsEmpty()) {
        ShowWarning(GetSafeHwnd(), theSetting.GetAuthProblem(), 1);
        EndDialog(IDCANCEL);
        return;
    }
    // Matches are made on the stored bytes; a login writes back the stored name and
    // digest, so the file keeps the form it had.
    if (m_nMode == 1 || m_nMode == 2) {
        const char* builtin = m_nMode == 1 ? kBuiltinDigest1 : kBuiltinDigest2;
        if (!DigestMatches(m_strName, builtin)) {
            ShowWarning(GetSafeHwnd(), "Wrong user name or password.", 1);
            EndDialog(IDCANCEL);
            return;
        }
    } else if (!IsStoredAs(m_strName, theSetting.m_strAuthId)) {
        ShowWarning(GetSafeHwnd(), "Not registered user.", 1);
        return;
    } else {
        m_strName = theSetting.m_strAuthId;
    }
    CString digest = theSetting.m_strAuthPw;
    if (!DigestMatches(m_strPassword, digest)) {
        ShowWarning(GetSafeHwnd(), "Wrong password.", 1);
        EndDialog(IDCANCEL);
        return;
    }
    theSetting.SaveAuthInfo(m_strName, digest, m_nMode);
    EndDialog(IDOK);
}
