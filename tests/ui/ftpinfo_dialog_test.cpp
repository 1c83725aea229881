// The FTP settings dialog: its checks and what "OK" stores in "Setting.dat", and the
// connection test against a real FTP server on 127.0.0.1.
#include <chrono>
#include <fstream>
#include <functional>

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "res/dlg_154_ftpinfo.h"
#include "store/Base64.h"
#include "tests/common/Servers.h"
#include "tests/common/Unprivileged.h"
#include "tests/ui/options_driver.h"
#include "ui/dialogs/DlgFtpInfo.h"

using namespace options_test;

namespace {

class FtpInfoDialog : public ProgramFolder {
protected:
    // The settings as the file gives them back to a fresh load.
    FTPINFO Stored()
    {
        theSetting.LoadFtpInfo();
        return theSetting.GetFtpInfo();
    }
    void Fill(CDialog& dlg, const std::string& server, const std::string& port, const std::string& user,
              const std::string& password)
    {
        Type(dlg, IDC_FTP_SERVER, server);
        Type(dlg, IDC_FTP_PORT, port);
        Type(dlg, IDC_FTP_USER, user);
        Type(dlg, IDC_FTP_PASSWORD, password);
    }
    // The four texts the dialog shows: server, port, user name and password.
    static void ExpectFields(const CDialog& dlg, const std::string& server, const std::string& port,
                             const std::string& user, const std::string& password)
    {
        EXPECT_EQ(Text(dlg, IDC_FTP_SERVER), server);
        EXPECT_EQ(Text(dlg, IDC_FTP_PORT), port);
        EXPECT_EQ(Text(dlg, IDC_FTP_USER), user);
        EXPECT_EQ(Text(dlg, IDC_FTP_PASSWORD), password);
    }
    // Opens the dialog with the test server's address and credentials typed in.
    void OpenAt(CDlgFtpInfo& dlg, const FtpTestServer& ftp)
    {
        Open(dlg, IDD_FTP_INFO);
        Fill(dlg, "127.0.0.1", std::to_string(ftp.port()), FtpTestServer::kUser, FtpTestServer::kPassword);
    }
    // The message of one connection test with these fields.
    std::string Test(const std::string& server, const std::string& port, const std::string& user,
                     const std::string& password)
    {
        m_warnings.Clear();
        CDlgFtpInfo dlg;
        Open(dlg, IDD_FTP_INFO);
        Fill(dlg, server, port, user, password);
        Click(dlg, IDC_FTP_TEST);
        EXPECT_TRUE(IsOpen(dlg));
        EXPECT_EQ(m_warnings.Entries().size(), 1u);
        return m_warnings.Texts().empty() ? std::string() : m_warnings.Texts().back();
    }
};

struct OkCase {
    const char* server;
    const char* port;
    const char* user;
    const char* password;
    const char* message; // nullptr: stored
};

} // namespace

TEST_F(FtpInfoDialog, OkChecksInOrderAndStoresWhatWasTyped)
{
    // Within the field's 765 characters but 800 bytes: more than the file holds.
    std::string wide;
    for (int i = 0; i < 400; ++i) wide += "\u00e9";
    const OkCase cases[] = {
        {"", "", "", "", "Please type correct server ip address."},
        {"ftp.local", "", "", "", "You can set port within 1~65535."},
        {"ftp.local", "0", "u", "", "You can set port within 1~65535."},
        {"ftp.local", "65536", "u", "", "You can set port within 1~65535."},
        {"ftp.local", "99999999999999999999", "u", "", "You can set port within 1~65535."},
        {"ftp.local", "21", "", "pw", "Please type user name."},
        {"ftp.local", "21", "u", wide.c_str(), "FTP settings can have at most 765 characters each."},
        {"ftp.local", "1", "u", "", nullptr},
        {"ftp.local", "65535", "cam", "wrong but stored", nullptr},
        {"   ", "00021", "u", "p", nullptr}, // blanks pass; the port text is kept as typed
    };
    for (const OkCase& c : cases) {
        SCOPED_TRACE(std::string("server '") + c.server + "' port '" + c.port + "' user '" + c.user + "'");
        std::filesystem::remove(SettingFile());
        m_warnings.Clear();
        CDlgFtpInfo dlg;
        Open(dlg, IDD_FTP_INFO);
        Fill(dlg, c.server, c.port, c.user, c.password);
        Click(dlg, IDOK);
        if (c.message) {
            EXPECT_EQ(m_warnings.Texts(), std::vector<std::string>{c.message});
            EXPECT_TRUE(IsOpen(dlg));
            EXPECT_FALSE(HasSettingFile());
            continue;
        }
        EXPECT_TRUE(m_warnings.Texts().empty());
        EXPECT_FALSE(IsOpen(dlg));
        FTPINFO s = Stored();
        EXPECT_EQ(s.strServer, c.server);
        EXPECT_EQ(s.strPort, c.port);
        EXPECT_EQ(s.strUser, c.user);
        EXPECT_EQ(s.strPassword, c.password);
        EXPECT_EQ(s.strFolder, "/");
        EXPECT_EQ(s.nTransfer, 0);
    }
}

TEST_F(FtpInfoDialog, OpensWithTheStoredSettingsAndCarriesTheFolder)
{
    theSetting.SaveFtpInfo("10.1.2.3", "2121", "cam", "pw", "/snapshots", 1);
    CDlgFtpInfo dlg;
    Open(dlg, IDD_FTP_INFO);
    ExpectFields(dlg, "10.1.2.3", "2121", "cam", "pw");
    EXPECT_EQ(Edit(dlg, IDC_FTP_PASSWORD)->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(Edit(dlg, IDC_FTP_FOLDER)->isVisible()) << "the folder is carried, not shown";
    EXPECT_FALSE(Edit(dlg, IDC_FTP_FOLDER)->isEnabled());
    EXPECT_TRUE(Control<QAbstractButton>(dlg, IDC_FTP_TRANSFER)->isChecked());

    Click(dlg, IDC_FTP_TRANSFER);
    Type(dlg, IDC_FTP_USER, "other");
    Click(dlg, IDOK);
    FTPINFO s = Stored();
    EXPECT_EQ(s.strUser, "other");
    EXPECT_EQ(s.strFolder, "/snapshots");
    EXPECT_EQ(s.nTransfer, 0);
    EXPECT_EQ(ReadSetting("Property", "volume6"), "0");
}

// A stored value too long for its field was left out at the load (and said at start):
// the field shows it empty, and what the dialog shows is what "OK" stores and loads back.
TEST_F(FtpInfoDialog, AValueTooLongForItsFieldShowsEmptyAndSavesBack)
{
    CBase64 base64;
    std::ofstream(SettingFile(), std::ios::binary)
        << "[Property]\r\nvolume1=" << std::string(10000, 'Q') << "\r\nvolume2=" << base64.EncodeText("2121")
        << "\r\nvolume3=" << base64.EncodeText("cam") << "\r\nvolume4=" << std::string(10000, 'Q')
        << "\r\nvolume6=1\r\n";
    CDlgFtpInfo dlg;
    Open(dlg, IDD_FTP_INFO);
    ExpectFields(dlg, "", "2121", "cam", "");
    Type(dlg, IDC_FTP_SERVER, "ftp.local");
    Click(dlg, IDOK);
    EXPECT_FALSE(IsOpen(dlg));
    EXPECT_TRUE(m_warnings.Texts().empty());

    CString problem;
    EXPECT_TRUE(theSetting.LoadFtpInfo(&problem)) << problem.str();
    FTPINFO s = theSetting.GetFtpInfo();
    EXPECT_EQ(s.strServer, "ftp.local");
    EXPECT_EQ(s.strPort, "2121");
    EXPECT_EQ(s.strUser, "cam");
    EXPECT_EQ(s.strPassword, "");
    EXPECT_EQ(s.nTransfer, 1);
    EXPECT_EQ(ReadSetting("Property", "volume4"), "");
}

TEST_F(FtpInfoDialog, WithoutFtpSettingsThePortIsEmptyAndAskedFor)
{
    CDlgFtpInfo dlg;
    Open(dlg, IDD_FTP_INFO);
    EXPECT_EQ(Text(dlg, IDC_FTP_PORT), "");
    Type(dlg, IDC_FTP_SERVER, "127.0.0.1");
    Type(dlg, IDC_FTP_USER, "u");
    Click(dlg, IDOK);
    EXPECT_EQ(m_warnings.Texts(), std::vector<std::string>{"You can set port within 1~65535."});
    EXPECT_EQ(Edit(dlg, IDC_FTP_PORT)->maxLength(), FTP_TEXT_MAX);
}

TEST_F(FtpInfoDialog, CancelDiscardsEditsEvenAfterAGoodTest)
{
    FtpTestServer ftp;
    ASSERT_TRUE(ftp.ok()) << ftp.error();
    CDlgFtpInfo dlg;
    OpenAt(dlg, ftp);
    Click(dlg, IDC_FTP_TEST);
    EXPECT_EQ(m_warnings.Texts(), std::vector<std::string>{"Connected OK!"});
    EXPECT_FALSE(HasSettingFile()) << "a test stores nothing";
    Click(dlg, IDCANCEL);
    EXPECT_FALSE(IsOpen(dlg));
    EXPECT_FALSE(HasSettingFile());
}

TEST_F(FtpInfoDialog, TestConnectionReportsEachOutcome)
{
    FtpTestServer ftp;
    ASSERT_TRUE(ftp.ok()) << ftp.error();
    const std::string port = std::to_string(ftp.port());
    const std::string user = FtpTestServer::kUser;
    const std::string password = FtpTestServer::kPassword;

    EXPECT_EQ(Test("127.0.0.1", port, user, password), "Connected OK!");
    EXPECT_EQ(Test("127.0.0.1", port, user, "wrong"), "Failed to connect to ftp server.");
    EXPECT_EQ(Test("127.0.0.1", std::to_string(testservers::UnusedLocalPort()), user, password),
              "Failed to connect to ftp server.");
    // The number is reduced to 16 bits, as the client's port is.
    EXPECT_EQ(Test("127.0.0.1", std::to_string(ftp.port() + 65536), user, password), "Connected OK!");
    EXPECT_EQ(Test("   ", port, user, password), "Failed to connect to ftp server.");
    EXPECT_FALSE(HasSettingFile());
}

// A login that takes seconds (a refusal 4 s late, as vsftpd through PAM gives it)
// waits off the user-interface thread: its timers keep firing meanwhile, and the
// refusal is reported as a failed connection.
TEST_F(FtpInfoDialog, ASlowLoginLeavesTheUserInterfaceThreadFree)
{
    FtpTestServer slow({.failDelaySeconds = 4});
    ASSERT_TRUE(slow.ok()) << slow.error();
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(100);
    EXPECT_EQ(Test("127.0.0.1", std::to_string(slow.port()), FtpTestServer::kUser, "wrong"),
              "Failed to connect to ftp server.");
    EXPECT_GE(ticks, 10) << "the user-interface thread waited for the server";
}

// While a slow login (5 s) is tested the dialog says so and takes only Cancel, Escape
// and the close box, any of which closes it at once, as does the program's stop on a
// signal; the test's result is dropped, also after the dialog object is gone and the
// login has ended.
TEST_F(FtpInfoDialog, ClosesDuringASlowTestAndDropsItsResult)
{
    FtpTestServer slow({.failDelaySeconds = 5});
    ASSERT_TRUE(slow.ok()) << slow.error();
    const std::function<void(CDlgFtpInfo&)> closers[] = {
        [](CDlgFtpInfo& d) { Click(d, IDCANCEL); },
        [](CDlgFtpInfo& d) { QTest::keyClick(d.GetWidget(), Qt::Key_Escape); },
        [](CDlgFtpInfo& d) { d.GetWidget()->close(); },
        // The stop on a signal: the dialog put away, every modal loop ended.
        [](CDlgFtpInfo& d) {
            d.GetWidget()->hide();
            PostQuitMessage(0);
        },
    };
    for (const auto& close : closers) {
        m_warnings.Clear();
        std::chrono::steady_clock::time_point closed;
        {
            CDlgFtpInfo dlg;
            Open(dlg, IDD_FTP_INFO);
            Fill(dlg, "127.0.0.1", std::to_string(slow.port()), FtpTestServer::kUser, "wrong");
            bool testing = false;
            QTimer::singleShot(500, [&] {
                auto* test = Control<QAbstractButton>(dlg, IDC_FTP_TEST);
                testing = test->text() == "Testing..." && !test->isEnabled() &&
                          !Control<QAbstractButton>(dlg, IDOK)->isEnabled() && !Edit(dlg, IDC_FTP_SERVER)->isEnabled();
                // Enter sends OK, which nothing takes while the test runs.
                QTest::keyClick(dlg.GetWidget(), Qt::Key_Return);
                closed = std::chrono::steady_clock::now();
                close(dlg);
            });
            Click(dlg, IDC_FTP_TEST);
            auto waited = std::chrono::steady_clock::now() - closed;
            EXPECT_TRUE(testing) << "the dialog did not show the running test";
            // The refusal comes 4.5 s after the close: a busy machine's slow close
            // stays well inside 2 s.
            EXPECT_LT(waited, std::chrono::seconds(2)) << "closing waited for the test";
            EXPECT_FALSE(IsOpen(dlg));
            EXPECT_EQ(dlg.m_pFtpConnection, nullptr);
            EXPECT_FALSE(HasSettingFile()) << "OK was taken during the test";
        }
        // The dialog is gone; its test's thread, woken by the abort, ends on its own.
        QTest::qWait(1000);
        EXPECT_TRUE(m_warnings.Texts().empty()) << m_warnings.Texts().front();
    }
}

TEST_F(FtpInfoDialog, KeepsOnlyTheNewestTestsConnection)
{
    FtpTestServer ftp;
    ASSERT_TRUE(ftp.ok()) << ftp.error();
    CDlgFtpInfo dlg;
    OpenAt(dlg, ftp);
    Click(dlg, IDC_FTP_TEST);
    EXPECT_NE(dlg.m_pFtpConnection, nullptr) << "a good test keeps its connection";
    Type(dlg, IDC_FTP_PASSWORD, "wrong");
    Click(dlg, IDC_FTP_TEST);
    EXPECT_EQ(dlg.m_pFtpConnection, nullptr);
    EXPECT_EQ(m_warnings.Texts(),
              (std::vector<std::string>{"Connected OK!", "Failed to connect to ftp server."}));
}

// An empty port field, and 65557 (21 in 16 bits), both reach the FTP port 21. The
// server needs that port on 127.0.0.1, so the test runs only where it can be had.
TEST_F(FtpInfoDialog, EmptyPortAndWrappedPortTryPort21)
{
    TempDir root;
    testservers::ServerProcess server;
    if (testservers::CanConnect(21) ||
        !server.Start("ftp_server.py", {"--port", "21", "--root", root.path().string(), "--user",
                                        FtpTestServer::kUser, "--password", FtpTestServer::kPassword}))
        GTEST_SKIP() << "port 21 on 127.0.0.1 cannot be had here: " << server.error();
    for (const char* port : {"", "65557"}) {
        SCOPED_TRACE(std::string("port '") + port + "'");
        EXPECT_EQ(Test("127.0.0.1", port, FtpTestServer::kUser, FtpTestServer::kPassword), "Connected OK!");
    }
    server.Stop();
    EXPECT_EQ(Test("127.0.0.1", "", FtpTestServer::kUser, FtpTestServer::kPassword),
              "Failed to connect to ftp server.");
}

TEST_F(FtpInfoDialog, OkInAReadOnlyFolderSaysSoAndKeepsTheStoredSettings)
{
    ASSERT_TRUE(theSetting.SaveFtpInfo("old.host", "21", "old", "oldpw", "/", 1));
    const std::string before = ReadSetting("Property", "volume1");
    Unprivileged user(m_dir.path());
    chmod(m_dir.path().c_str(), 0555);
    CDlgFtpInfo dlg;
    Open(dlg, IDD_FTP_INFO);
    Fill(dlg, "new.host", "2121", "new", "newpw");
    Click(dlg, IDOK);
    EXPECT_EQ(m_warnings.Texts(), std::vector<std::string>{"Cannot write " + SettingFile() +
                                                           " (Permission denied). The change was not saved."});
    EXPECT_TRUE(IsOpen(dlg));
    EXPECT_EQ(theSetting.GetFtpInfo().strServer, "old.host") << "memory holds what the file holds";
    EXPECT_EQ(Stored().strUser, "old");
    user.Restore();
    chmod(m_dir.path().c_str(), 0700);
    EXPECT_EQ(ReadSetting("Property", "volume1"), before);
}
