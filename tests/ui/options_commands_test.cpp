// The main window's option commands: the "Settings" and "Security" buttons, Ctrl+Alt+F
// and the hidden model command open their dialogs; the model table only after the
// administrator login in mode 2.
#include <fstream>

#include "res/dlg_130_setting.h"
#include "res/dlg_136_reguser.h"
#include "res/dlg_154_ftpinfo.h"
#include "res/dlg_156_modelmgr.h"
#include "res/resource.h"
#include "tests/ui/options_driver.h"
#include "ui/DlgAuth.h"
#include "ui/QuelmarkDlg.h"
#include "ui/dialogs/DlgModelMgr.h"

using namespace options_test;

namespace {

// The template a dialog was made from: the id it hands its base class.
struct TemplateOf : CDialog {
    static UINT Get(const CDialog& d) { return d.*(&TemplateOf::m_nIDTemplate); }
};

class OptionCommands : public ProgramFolder {
protected:
    void Command(CQuelmarkDlg& wnd, unsigned id) { wnd.OnCommand(MAKEWPARAM(id, BN_CLICKED), 0); }
};

} // namespace

TEST_F(OptionCommands, ButtonsAndFtpKeyOpenTheirDialogsWithoutALogin)
{
    // Even with every password question on, these commands ask for no login.
    std::ofstream(SettingFile()) << "[information]\nrequireauthapp=1\nrequireauthcam=1\n";
    const struct {
        unsigned command;
        UINT dialog;
        const char* caption;
    } cases[] = {
        {IDC_BTN_SETTINGS, IDD_SETTING, "Settings"},
        {IDC_BTN_SECURITY, IDD_REG_USER, "Security Setting"},
        {ID_FTP_SETTINGS, IDD_FTP_INFO, "FTP Server "},
    };
    CQuelmarkDlg wnd;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        UINT opened = 0;
        CString caption;
        OnNextModal<CDialog>([&](CDialog& d) {
            opened = TemplateOf::Get(d);
            d.GetWindowText(caption);
            Click(d, IDCANCEL);
        });
        Command(wnd, c.command);
        EXPECT_EQ(opened, c.dialog);
        EXPECT_EQ(caption, c.caption);
    }
    EXPECT_TRUE(m_warnings.Texts().empty());
}

TEST_F(OptionCommands, ModelTableOpensOnlyAfterTheAdministratorLogin)
{
    // The login is asked although no password question is on.
    // With the login that the first start stored.
    std::ofstream(SettingFile()) << "[information]\nauthid=root\nauthpw=" << DEFAULT_AUTH_DIGEST
                                 << "\nrequireauthapp=0\nrequireauthcam=0\n";
    CQuelmarkDlg wnd;

    bool managerOpened = false;
    auto login = [&](const char* name, const char* password) {
        OnNextModal<CDlgAuth>([&, name, password](CDlgAuth& auth) {
            EXPECT_EQ(Text(auth, IDC_AUTH_NAME), "") << "mode 2 starts with an empty name";
            CString title;
            auth.GetDlgItem(IDC_AUTH_TITLE)->GetWindowText(title);
            EXPECT_EQ(title, "Administrator Authentication");
            Type(auth, IDC_AUTH_NAME, name);
            Type(auth, IDC_AUTH_PASSWORD, password);
            OnNextModal<CDlgModelMgr>([&](CDlgModelMgr& mgr) {
                managerOpened = TemplateOf::Get(mgr) == IDD_MODEL_MGR;
                QTest::keyClick(mgr.GetWidget(), Qt::Key_Escape);
            }, false);
            Click(auth, IDOK);
        });
        Command(wnd, ID_MODEL_MANAGEMENT);
    };

    // The stored administrator name is not the hidden one.
    login("root", "admin");
    EXPECT_FALSE(managerOpened);
    EXPECT_EQ(m_warnings.Texts(), std::vector<std::string>{"Wrong user name or password."});
    // Let the manager's driver, queued in vain, run out here.
    QTest::qWait(100);

    m_warnings.Clear();
    login("modelkeeper", "admin");
    EXPECT_TRUE(managerOpened);
    EXPECT_TRUE(m_warnings.Texts().empty());
}
