#include "ui/dialogs/DlgRegModel.h"

#include "platform/core/Charset.h"
#include "platform/ui/Edit.h"
#include "res/dlg_158_regmodel.h"
#include "store/InterfaceSetting.h"
#include "ui/Warning.h"

namespace {
// The room in a CAMERAMODEL record, without the terminating NUL.
constexpr int kModelMax = int(sizeof(CAMERAMODEL::szModel)) - 1;
constexpr int kUrlMax = int(sizeof(CAMERAMODEL::szUrl)) - 1;

// A typed name that shows like a stored one is that model, whichever bytes it has.
BOOL ModelExists(const CString& strModel, const CString& strUrl)
{
    for (const std::string& form : platform::TypedForms(strModel.str()))
        if (theSetting.IsModelExist(form, strUrl, 0)) return TRUE;
    return FALSE;
}
} // namespace

CDlgRegModel::CDlgRegModel(CWnd* pParent) : CDialog(IDD_REG_MODEL, pParent) {}

void CDlgRegModel::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_REG_MODEL_NAME, m_strModel);
    DDX_Text(pDX, IDC_REG_MODEL_URL, m_strUrl);
}

BOOL CDlgRegModel::OnInitDialog()
{
    CDialog::OnInitDialog();
    CWnd* name = GetDlgItem(IDC_REG_MODEL_NAME);
    if (m_bModify) {
        if (name) name->EnableWindow(FALSE); // the name keys the entry
    } else {
        if (name) name->EnableWindow(TRUE);
        m_strModel.Empty();
        m_strUrl.Empty();
    }
    if (auto* edit = dynamic_cast<CEdit*>(name)) edit->SetLimitText(kModelMax);
    if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(IDC_REG_MODEL_URL))) edit->SetLimitText(kUrlMax);
    UpdateData(FALSE);
    return TRUE;
}

void CDlgRegModel::OnOK()
{
    UpdateData(TRUE);
    if (m_strModel.IsEmpty()) {
        ShowWarning(this, "Please type model name.", 1);
        return;
    }
    if (m_strUrl.Find("{%ip}") < 0) {
        ShowWarning(this, "RTSP URL should include token {%ip}.", 1);
        return;
    }
    // The fields limit characters; texts of many-byte characters can still be longer
    // than the record holds, and are refused rather than cut.
    if (m_strModel.GetLength() > kModelMax) {
        ShowWarning(this, "Camera model name can have at most 63 characters.", 1);
        return;
    }
    if (m_strUrl.GetLength() > kUrlMax) {
        ShowWarning(this, "RTSP URL can have at most 127 characters.", 1);
        return;
    }
    // The model file joins name and template with "||" and splits each line at its
    // first "||": such a name would come back as another name and template.
    if (m_strModel.Find("||") >= 0 || m_strModel.Right(1) == "|") {
        ShowWarning(this, "Camera model name cannot contain \"||\" or end with \"|\".", 1);
        return;
    }
    if (!m_bModify && ModelExists(m_strModel, m_strUrl)) {
        ShowWarning(this, "This camera model is already in use.", 1);
        return;
    }
    EndDialog(IDOK);
}
