// The administrator login: its modes, its checks in order and what a login writes.
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include <QPointer>

#include "store/AdminDigest.h"
#include "tests/ui/options_driver.h"
#include "ui/DlgAuth.h"

using namespace options_test;

namespace {

struct LoginRun {
    INT_PTR result = -1;
    bool stayedOpen = false;
    std::string nameShown;  // the name field as the dialog opened
    std::string passwordAfter; // the password field when the dialog stayed open
};

// Runs a login modally; steps act inside its loop. A login the steps leave open is
// noted and cancelled.
LoginRun RunLogin(int mode, const std::function<void(CDlgAuth&)>& steps)
{
    LoginRun run;
    QTimer::singleShot(0, qApp, [&run, steps] {
        auto* dlg = dynamic_cast<CDlgAuth*>(CWnd::FromWidget(QApplication::activeModalWidget()));
        ASSERT_NE(dlg, nullptr) << "the login did not open";
        run.nameShown = Text(*dlg, IDC_AUTH_NAME);
        steps(*dlg);
        QPointer<QWidget> guard(dlg->GetWidget());
        QTimer::singleShot(50, qApp, [&run, guard, dlg] {
            if (!guard || QApplication::activeModalWidget() != guard) return;
            run.stayedOpen = true;
            run.passwordAfter = Text(*dlg, IDC_AUTH_PASSWORD);
            dlg->EndDialog(IDCANCEL);
        });
    });
    CDlgAuth dlg;
    dlg.m_strTitle = "User Login";
    dlg.SetMode(mode);
    run.result = dlg.DoModal();
    return run;
}

class LoginTest : public ProgramFolder {};

void WriteFile(const std::string& path, const std::string& data) { std::ofstream(path, std::ios::binary) << data; }
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST_F(LoginTest, DefaultAdministratorLogsInAndIsWrittenToTheFile)
{
    ASSERT_FALSE(HasSettingFile());
    LoginRun run = RunLogin(0, [](CDlgAuth& dlg) {
        EXPECT_EQ(dlg.GetWidget()->focusWidget(), dlg.GetDlgItem(IDC_AUTH_PASSWORD)->GetWidget())
            << "the name is given: the password has the focus";
        CString title;
        dlg.GetDlgItem(IDC_AUTH_TITLE)->GetWindowText(title);
        EXPECT_EQ(title, "User Login");
        Type(dlg, IDC_AUTH_PASSWORD, "admin");
        Click(dlg, IDOK);
    });
    EXPECT_EQ(run.nameShown, "root");
    EXPECT_EQ(run.result, IDOK);
    EXPECT_TRUE(m_warnings.Texts().empty());
    EXPECT_EQ(ReadSetting("information", "authid"), "root");
    EXPECT_EQ(ReadSetting("information", "authpw"), MakeAdminPasswordDigest("admin").GetString());
}

// Each failed check with its message, whether the dialog stays open, and the order
// of the checks (a name check comes before the password's).
TEST_F(LoginTest, ChecksGiveTheirMessagesInOrder)
{
    struct Case {
        int mode;
        const char* name;
        const char* password;
        const char* message;
        bool staysOpen;
    } cases[] = {
        {0, "", "admin", "Please type your administrator name.", true},
        {0, "root", "", "Please type your password.", true},
        {0, "", "", "Please type your administrator name.", true},
        {0, "Root", "admin", "Not registered user.", true},
        {0, "root ", "admin", "Not registered user.", true},
        {0, "root", "Admin", "Wrong password.", false},
        {2, "root", "admin", "Wrong user name or password.", false},
        {2, "", "admin", "Please type your administrator name.", true},
        {1, "modelkeeper", "admin", "Wrong user name or password.", false},
        {2, "modelkeeper", "wrong", "Wrong password.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("mode ") + std::to_string(c.mode) + " name '" + c.name + "' password '" +
                     c.password + "'");
        m_warnings.Clear();
        LoginRun run = RunLogin(c.mode, [&c](CDlgAuth& dlg) {
            Type(dlg, IDC_AUTH_NAME, c.name);
            Type(dlg, IDC_AUTH_PASSWORD, c.password);
            Click(dlg, IDOK);
        });
        EXPECT_EQ(run.result, IDCANCEL);
        EXPECT_EQ(run.stayedOpen, c.staysOpen);
        if (c.staysOpen) {
            EXPECT_EQ(run.passwordAfter, c.password) << "the typed password stays in its field";
        }
        ASSERT_EQ(m_warnings.Entries().size(), 1u);
        EXPECT_EQ(m_warnings.Texts()[0], c.message);
        EXPECT_EQ(m_warnings.Entries()[0].type, 1);
    }
    EXPECT_FALSE(HasSettingFile()) << "a failed login writes nothing";
}

TEST_F(LoginTest, HiddenModeChecksTheBuiltInNameAndKeepsTheStoredName)
{
    theSetting.SaveAuthInfo("keeper", MakeAdminPasswordDigest("s3cret"), 0);
    LoginRun run = RunLogin(2, [](CDlgAuth& dlg) {
        EXPECT_EQ(dlg.GetWidget()->focusWidget(), dlg.GetDlgItem(IDC_AUTH_NAME)->GetWidget());
        Type(dlg, IDC_AUTH_NAME, "modelkeeper");
        Type(dlg, IDC_AUTH_PASSWORD, "s3cret");
        Click(dlg, IDOK);
    });
    EXPECT_EQ(run.nameShown, "") << "the hidden modes never show the stored name";
    EXPECT_EQ(run.result, IDOK);
    EXPECT_TRUE(m_warnings.Texts().empty());
    EXPECT_EQ(ReadSetting("information", "authid"), "keeper");
    EXPECT_EQ(ReadSetting("information", "authpw"), MakeAdminPasswordDigest("s3cret").GetString());

    run = RunLogin(1, [](CDlgAuth& dlg) {
        Type(dlg, IDC_AUTH_NAME, "servicekey");
        Type(dlg, IDC_AUTH_PASSWORD, "s3cret");
        Click(dlg, IDOK);
    });
    EXPECT_EQ(run.result, IDOK);
}

TEST_F(LoginTest, EnterConfirmsAndEscapeCancels)
{
    LoginRun run = RunLogin(0, [](CDlgAuth& dlg) {
        Type(dlg, IDC_AUTH_PASSWORD, "admin");
        QTest::keyClick(dlg.GetDlgItem(IDC_AUTH_PASSWORD)->GetWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(run.result, IDOK);
    run = RunLogin(0, [](CDlgAuth& dlg) {
        Type(dlg, IDC_AUTH_PASSWORD, "admin");
        QTest::keyClick(dlg.GetDlgItem(IDC_AUTH_PASSWORD)->GetWidget(), Qt::Key_Escape);
    });
    EXPECT_EQ(run.result, IDCANCEL);
    EXPECT_FALSE(run.stayedOpen);
}

// A settings file of the older program keeps the name and the password's digest in
// Windows-1252: the name is shown readably, and the name and password match whether
// the user leaves the shown name alone or types them again.
TEST_F(LoginTest, Windows1252CredentialsOfOlderFilesLogIn)
{
    const std::string ansiFile = std::string("[information]\r\nauthid=Jos\xe9\r\nauthpw=") +
                                 MakeAdminPasswordDigest("p\xe4ss").GetString() + "\r\n";
    struct Case {
        const char* name; // typed over the shown name; nullptr leaves it
        const char* password;
        INT_PTR result;
        const char* message;
    } cases[] = {
        {nullptr, "p\xc3\xa4ss", IDOK, nullptr},
        {"Jos\xc3\xa9", "p\xc3\xa4ss", IDOK, nullptr},
        {"Jose", "p\xc3\xa4ss", IDCANCEL, "Not registered user."},
        {nullptr, "pass", IDCANCEL, "Wrong password."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(shown name)");
        WriteFile(SettingFile(), ansiFile);
        m_warnings.Clear();
        LoginRun run = RunLogin(0, [&c](CDlgAuth& dlg) {
            if (c.name) Type(dlg, IDC_AUTH_NAME, c.name);
            Type(dlg, IDC_AUTH_PASSWORD, c.password);
            Click(dlg, IDOK);
        });
        EXPECT_EQ(run.nameShown, "Jos\xc3\xa9");
        EXPECT_EQ(run.result, c.result);
        EXPECT_EQ(m_warnings.Texts(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        EXPECT_EQ(ReadFile(SettingFile()), ansiFile) << "the file keeps its bytes";
    }

    // A password set later by this program is kept as the digest of its UTF-8 bytes.
    theSetting.SaveAuthInfo("Jos\xe9", MakeAdminPasswordDigest("p\xc3\xa4ss"), 0);
    LoginRun run = RunLogin(0, [](CDlgAuth& dlg) {
        Type(dlg, IDC_AUTH_PASSWORD, "p\xc3\xa4ss");
        Click(dlg, IDOK);
    });
    EXPECT_EQ(run.result, IDOK);
    EXPECT_EQ(ReadSetting("information", "authid"), "Jos\xe9");
}

// A settings file that cannot be read, or that lost its login, accepts no login at
// all: not the default one either.
TEST_F(LoginTest, UnknownStoredLoginAcceptsNone)
{
    struct Case {
        const char* content;  // nullptr: a folder in the file's place
        std::string said;
    };
    const std::string file = SettingFile();
    for (const Case& c : {Case{nullptr, "Cannot read " + file + " (Is a directory), so the administrator login "
                                        "cannot be checked."},
                          Case{"[information]\r\nrequireauthapp=1\r\n",
                               file + " has lost the administrator login, so it cannot be checked."}}) {
        std::filesystem::remove_all(file);
        if (c.content) std::ofstream(file) << c.content;
        else std::filesystem::create_directory(file);
        m_warnings.Clear();
        LoginRun run = RunLogin(0, [](CDlgAuth& dlg) {
            Type(dlg, IDC_AUTH_NAME, "root");
            Type(dlg, IDC_AUTH_PASSWORD, "admin");
            Click(dlg, IDOK);
        });
        EXPECT_EQ(run.result, IDCANCEL);
        EXPECT_EQ(run.nameShown, "");
        EXPECT_EQ(m_warnings.Texts(), std::vector<std::string>{c.said});
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(file)) << "the login wrote nothing";
    EXPECT_EQ(ReadSetting("information", "authid"), "<none>");
}
