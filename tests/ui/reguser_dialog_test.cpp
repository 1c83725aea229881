// The security setting dialog: its checks in order, what reaches "Setting.dat", and
// that a login afterwards takes the new credentials only.
#include <filesystem>
#include <fstream>
#include <iterator>

#include <QLineEdit>

#include "res/dlg_136_reguser.h"
#include "store/AdminDigest.h"
#include "tests/ui/options_driver.h"
#include "ui/DlgAuth.h"
#include "ui/dialogs/DlgRegUser.h"

using namespace options_test;

namespace {

// Each test starts in a fresh program folder with no Setting.dat, so HasSettingFile shows whether
// the dialog stored anything at all.
class RegUserDialog : public ProgramFolder {
protected:
    // Opens the dialog modeless, then types the three fields in order. Typing replaces whatever a
    // field held, so the name the dialog fills in itself is overwritten.
    void OpenFilled(CDlgRegUser& dlg, const std::string& name, const std::string& password,
                    const std::string& confirm)
    {
        Open(dlg, IDD_REG_USER);
        Type(dlg, IDC_REG_USER_NAME, name);
        Type(dlg, IDC_REG_USER_PASSWORD, password);
        Type(dlg, IDC_REG_USER_CONFIRM, confirm);
    }
};

// One refused input and the single warning it must raise. passwordsCleared tells whether both
// password fields are emptied after the warning.
struct Refusal {
    const char* name;
    const char* password;
    const char* confirm;
    const char* message;
    bool passwordsCleared;
};

} // namespace

TEST_F(RegUserDialog, RefusesInOrderAndStoresNothing)
{
    // The cases follow the order of the checks. The first case has both an empty name and a
    // mismatched confirm, yet only the name warning appears, so the name is checked before the
    // passwords.
    const Refusal cases[] = {
        {"", "", "x", "Please input administrator name.", false},
        // Blanks alone would be stored as an empty name that no login can match.
        {"   ", "pw", "pw", "Please input administrator name.", false},
        {"admin", "", "", "Please input password.", false},
        {"admin", "", "x", "Please input password.", false},
        {"admin", "secret", "", "Not equal password.\nPlease confirm password.", true},
        {"admin", "Secret", "secret", "Not equal password.\nPlease confirm password.", true},
        // Within the field's 63 characters but 80 bytes: the file would give it back cut.
        {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"
         "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"
         "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9",
         "pw", "pw", "Administrator name can have at most 63 characters.", false},
    };
    // A new dialog and a cleared recorder for each case, so no warning or text carries over from
    // the case before.
    for (const Refusal& c : cases) {
        SCOPED_TRACE(std::string("name '") + c.name + "' password '" + c.password + "' confirm '" + c.confirm + "'");
        m_warnings.Clear();
        CDlgRegUser dlg;
        OpenFilled(dlg, c.name, c.password, c.confirm);
        Click(dlg, IDOK);
        EXPECT_EQ(m_warnings.Texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(m_warnings.Entries().at(0).type, 1) << "an OK box";
        // A refused OK leaves the dialog shown. IsOpen reads this from the visibility of its
        // widget.
        EXPECT_TRUE(IsOpen(dlg));
        EXPECT_EQ(Text(dlg, IDC_REG_USER_NAME), c.name) << "the name stays";
        // Only a mismatch empties both password fields. The other refusals leave the typed
        // password as it was.
        if (c.passwordsCleared) {
            EXPECT_EQ(Text(dlg, IDC_REG_USER_PASSWORD), "");
            EXPECT_EQ(Text(dlg, IDC_REG_USER_CONFIRM), "");
        } else {
            EXPECT_EQ(Text(dlg, IDC_REG_USER_PASSWORD), c.password);
        }
        // No refusal may write: the folder began without the file and still has none.
        EXPECT_FALSE(HasSettingFile());
    }
}

TEST_F(RegUserDialog, NameFieldLimitsAndPasswordsHidden)
{
    CDlgRegUser dlg;
    Open(dlg, IDD_REG_USER);
    // The limit counts characters, not bytes, so the long accented name in the refusal cases
    // passes the field and must be caught by the dialog's own check.
    EXPECT_EQ(Edit(dlg, IDC_REG_USER_NAME)->maxLength(), 63);
    EXPECT_EQ(Edit(dlg, IDC_REG_USER_PASSWORD)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Edit(dlg, IDC_REG_USER_CONFIRM)->echoMode(), QLineEdit::Password);
}

TEST_F(RegUserDialog, ShowsRootWhateverIsStoredAndRegistersIt)
{
    // The stored name is "operator", but the dialog still shows "root". The name shown does not
    // come from the file, and OK writes "root" over the stored name.
    theSetting.SaveAuthInfo("operator", MakeAdminPasswordDigest("old"), 0);
    CDlgRegUser dlg;
    Open(dlg, IDD_REG_USER);
    EXPECT_EQ(Text(dlg, IDC_REG_USER_NAME), "root");
    EXPECT_EQ(Text(dlg, IDC_REG_USER_PASSWORD), "");
    // The accented character reaches the field as typed text rather than as a key, through Type's
    // non-ASCII path.
    Type(dlg, IDC_REG_USER_PASSWORD, "n\u00e9w pass");
    Type(dlg, IDC_REG_USER_CONFIRM, "n\u00e9w pass");
    Click(dlg, IDOK);
    EXPECT_TRUE(m_warnings.Texts().empty());
    EXPECT_FALSE(IsOpen(dlg));
    EXPECT_EQ(ReadSetting("information", "authid"), "root");
    // The plain password is never stored, only its digest text.
    EXPECT_EQ(ReadSetting("information", "authpw"), MakeAdminPasswordDigest("n\u00e9w pass").GetString());
}

// The fields are valid, so only Cancel keeps the file from being written.
TEST_F(RegUserDialog, CancelKeepsTheStoredCredentials)
{
    CDlgRegUser dlg;
    OpenFilled(dlg, "someone", "pw", "pw");
    Click(dlg, IDCANCEL);
    EXPECT_FALSE(IsOpen(dlg));
    EXPECT_FALSE(HasSettingFile());
}

// Registers Keeper/fresh first, then runs three logins against what was stored.
TEST_F(RegUserDialog, NextLoginTakesOnlyTheNewCredentials)
{
    {
        CDlgRegUser dlg;
        OpenFilled(dlg, "Keeper", "fresh", "fresh");
        Click(dlg, IDOK);
        ASSERT_FALSE(IsOpen(dlg));
    }
    struct Attempt {
        const char* name;
        const char* password;
        INT_PTR result;
        const char* message;
    };
    const Attempt attempts[] = {
        {"keeper", "fresh", -2, "Not registered user."},  // the name is compared exactly
        {"Keeper", "admin", IDCANCEL, "Wrong password."}, // the old password is gone
        {"Keeper", "fresh", IDOK, nullptr},
    };
    for (const Attempt& a : attempts) {
        SCOPED_TRACE(std::string(a.name) + " / " + a.password);
        m_warnings.Clear();
        CDlgAuth login;
        login.m_strTitle = "User Login";
        OnNextModal<CDlgAuth>([&](CDlgAuth& d) {
            Type(d, IDC_AUTH_NAME, a.name);
            Type(d, IDC_AUTH_PASSWORD, a.password);
            Click(d, IDOK);
            // After "Not registered user." the login stays open, so the steps end it with -2. If
            // the login ended on its own, DoModal would return its own result instead of -2.
            if (a.result == -2 && QApplication::activeModalWidget() == d.GetWidget()) d.EndDialog(-2);
        });
        // DoModal blocks, and the steps queued by OnNextModal run inside its loop.
        EXPECT_EQ(login.DoModal(), a.result);
        if (a.message) EXPECT_EQ(m_warnings.Texts(), std::vector<std::string>{a.message});
        else EXPECT_TRUE(m_warnings.Texts().empty());
    }
}

// Setting.dat is a link into kept/. The write must go through the link, keep the link itself, and
// keep the target's comment, existing key and CRLF endings.
TEST_F(RegUserDialog, WritesThroughALinkedSettingsFile)
{
    std::filesystem::create_directories(m_dir.path() / "kept");
    {
        std::ofstream(m_dir.file("kept/settings")) << "; mine\r\n[information]\r\nautotray=1\r\n";
    }
    std::filesystem::create_symlink("kept/settings", SettingFile());
    CDlgRegUser dlg;
    OpenFilled(dlg, "Keeper", "fresh", "fresh");
    Click(dlg, IDOK);
    EXPECT_FALSE(IsOpen(dlg));
    EXPECT_TRUE(m_warnings.Texts().empty());
    EXPECT_TRUE(std::filesystem::is_symlink(SettingFile()));
    std::ifstream in(m_dir.file("kept/settings"), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The new keys are added at the end of the existing section, with the file's CRLF line ends.
    EXPECT_EQ(text, "; mine\r\n[information]\r\nautotray=1\r\nauthid=Keeper\r\nauthpw=" +
                        std::string(MakeAdminPasswordDigest("fresh").GetString()) + "\r\n");
}
