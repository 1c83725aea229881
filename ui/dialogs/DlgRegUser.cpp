#include "ui/dialogs/DlgRegUser.h"

#include "platform/ui/Edit.h"
#include "res/dlg_136_reguser.h"
#include "store/AdminDigest.h"
#include "store/InterfaceSetting.h"
#include "ui/Warning.h"

namespace {
// The settings store reads the name back into 64 bytes: a longer name would come back
// cut and no longer match what was typed.
constexpr int kNameMax = 63;
} // namespace

CDlgRegUser::CDlgRegUser(CWnd* pParent) : CDialog(IDD_REG_USER, pParent), m_strName("root") {}

void CDlgRegUser::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_REG_USER_NAME, m_strName);
    DDX_Text(pDX, IDC_REG_USER_PASSWORD, m_strPassword);
    DDX_Text(pDX, IDC_REG_USER_CONFIRM, m_strConfirm);
}

BOOL CDlgRegUser::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (auto* name = dynamic_cast<CEdit*>(GetDlgItem(IDC_REG_USER_NAME))) name->SetLimitText(kNameMax);
    UpdateData(FALSE);
    return TRUE;
}

void CDlgRegUser::OnOK()
{
    UpdateData(TRUE);
    // The settings file drops blanks around a value, so only the name between them is
    // kept; a name of blanks alone would come back empty and no login could match it.
    CString name = m_strName;
    name.Trim(" \t");
    if (name.IsEmpty()) {
        ShowWarning(this, "Please input administrator name.", 1);
        return;
    }
    if (name.GetLength() > kNameMax) {
        // Possible with characters of several bytes within the field's limit.
        ShowWarning(this, "Administrator name can have at most 63 characters.", 1);
        return;
    }
    if (m_strPassword.IsEmpty()) {
        ShowWarning(this, "Please input password.", 1);
        return;
    }
    if (m_strPassword != m_strConfirm) {
        ShowWarning(this, "Not equal password.\nPlease confirm password.", 1);
        m_strPassword.Empty();
        m_strConfirm.Empty();
        UpdateData(FALSE);
        return;
    }
    if (!theSetting.SaveAuthInfo(name, MakeAdminPasswordDigest(m_strPassword), 0)) {
        ShowWarning(this, theSetting.GetFileError(), 1);
        return;
    }
    EndDialog(IDOK);
}
