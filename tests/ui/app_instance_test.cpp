// The application object: the single-instance lock across processes, the refusal of a
// second start, the start-up login, a whole run of the main window and its end by a
// stop signal, and the autostart entry.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <QMessageBox>

#include "res/resource.h"
#include "store/AdminDigest.h"
#include "tests/common/FifoGuard.h"
#include "tests/common/Unprivileged.h"
#include "tests/ui/mainwnd_driver.h"
#include "ui/DlgAuth.h"
#include "ui/QuelmarkApp.h"
#include "ui/Warning.h"

using namespace mainwnd_test;
using namespace options_test;

namespace {

// A child process that takes theApp's lock and holds it until told to end. The child
// only makes system calls, as a forked copy of a threaded process should.
class LockHolder {
public:
    LockHolder()
    {
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            close(toChild[1]);
            close(fromChild[0]);
            theApp.m_hMutex = -1; // the parent's, not the child's
            char held = theApp.IsAlreadyRunning() ? 'n' : 'y';
            (void)!write(fromChild[1], &held, 1);
            char c;
            (void)!read(toChild[0], &c, 1); // until the parent closes its end
            _exit(0);
        }
        close(toChild[0]);
        close(fromChild[1]);
        m_release = toChild[1];
        char held = 0;
        m_held = read(fromChild[0], &held, 1) == 1 && held == 'y';
        close(fromChild[0]);
    }
    ~LockHolder() { End(); }
    bool Held() const { return m_held; }
    // The process ends; its lock goes with it.
    void End()
    {
        if (m_release >= 0) close(m_release);
        m_release = -1;
        if (m_pid > 0) waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_held = false;
};

class AppTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        theApp.ReleaseInstanceLock();
        m_savedLock = theApp.m_strLockName;
        theApp.m_strLockName.Format("norvanta-test-%d-%s", int(getpid()), kInstanceGuid);
        theApp.m_strAppDir = m_dir.dir().c_str();
    }
    void TearDown() override
    {
        theApp.ReleaseInstanceLock();
        theApp.m_strLockName = m_savedLock;
        theApp.m_strAppDir = "";
        theApp.m_hAccel = nullptr;
        MainWindowTest::TearDown();
    }
    CString m_savedLock;
};

// Sets the three variables that name a desktop session for the life of the object.
class SessionEnv {
public:
    SessionEnv(const char* wayland, const char* display, const char* session)
    {
        const char* values[] = {wayland, display, session};
        for (int i = 0; i < 3; ++i) {
            const char* old = getenv(kNames[i]);
            m_old[i] = old ? std::string(1, '=') + old : std::string();
            if (values[i]) setenv(kNames[i], values[i], 1);
            else unsetenv(kNames[i]);
        }
    }
    ~SessionEnv()
    {
        for (int i = 0; i < 3; ++i) {
            if (m_old[i].empty()) unsetenv(kNames[i]);
            else setenv(kNames[i], m_old[i].c_str() + 1, 1);
        }
    }

private:
    static constexpr const char* kNames[3] = {"WAYLAND_DISPLAY", "DISPLAY", "XDG_SESSION_ID"};
    std::string m_old[3];
};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST_F(AppTest, LockIsPerProcessAndVanishesWithIt)
{
    {
        LockHolder other;
        ASSERT_TRUE(other.Held());
        EXPECT_TRUE(theApp.IsAlreadyRunning());
        other.End();
        EXPECT_FALSE(theApp.IsAlreadyRunning()) << "the lock ends with the process that held it";
    }
    LockHolder second;
    EXPECT_FALSE(second.Held()) << "this process holds it now";
}

TEST_F(AppTest, LockIsPerDesktopSession)
{
    struct Session {
        const char* wayland;
        const char* display;
        const char* session;
    };
    struct Case {
        Session a, b;
        bool same;
    };
    const Case cases[] = {
        {{nullptr, ":0", "1"}, {nullptr, ":0.1", "2"}, true}, // another screen of one display
        {{nullptr, ":0", nullptr}, {nullptr, "unix:0", nullptr}, true},
        {{nullptr, ":0", "1"}, {nullptr, ":1", "1"}, false}, // a second display
        {{nullptr, "localhost:10.0", nullptr}, {nullptr, ":10", nullptr}, false},
        {{"wayland-0", ":0", nullptr}, {"wayland-0", ":1", nullptr}, true}, // its X server is a guest
        {{"wayland-0", nullptr, nullptr}, {"wayland-1", nullptr, nullptr}, false},
        {{nullptr, nullptr, "3"}, {nullptr, nullptr, "4"}, false},
    };
    for (const Case& c : cases) {
        CString a, b;
        {
            SessionEnv env(c.a.wayland, c.a.display, c.a.session);
            a = CQuelmarkApp::InstanceLockName();
        }
        {
            SessionEnv env(c.b.wayland, c.b.display, c.b.session);
            b = CQuelmarkApp::InstanceLockName();
        }
        EXPECT_EQ(a == b, c.same) << a.GetString() << " / " << b.GetString();
        EXPECT_LE(a.GetLength(), 107);
    }
    std::string longName(200, 'w');
    SessionEnv env(longName.c_str(), nullptr, nullptr);
    EXPECT_LE(CQuelmarkApp::InstanceLockName().GetLength(), 107) << "a long name fits an abstract socket";

    // Across processes: an instance on one display leaves another display free.
    std::string first = ":" + std::to_string(getpid()) + "1", second = ":" + std::to_string(getpid()) + "2";
    SessionEnv one(nullptr, first.c_str(), nullptr);
    theApp.m_strLockName = CQuelmarkApp::InstanceLockName();
    LockHolder running;
    ASSERT_TRUE(running.Held());
    EXPECT_TRUE(theApp.IsAlreadyRunning());
    SessionEnv two(nullptr, second.c_str(), nullptr);
    theApp.m_strLockName = CQuelmarkApp::InstanceLockName();
    EXPECT_FALSE(theApp.IsAlreadyRunning()) << "the second display's session runs its own instance";
}

TEST_F(AppTest, SecondStartShowsTheWarningAndEnds)
{
    LockHolder running;
    ASSERT_TRUE(running.Held());
    EXPECT_FALSE(theApp.StartProgram());
    EXPECT_EQ(m_warnings.Texts(), std::vector<std::string>{"Application is already running in system tray."});
    EXPECT_EQ(theApp.m_pMainWnd, nullptr);
}

TEST_F(AppTest, CancelledStartLoginEndsBeforeAnyWindow)
{
    WritePrivateProfileStringA("information", "requireauthapp", "1", SettingFile().c_str());
    std::string title;
    OnNextModal<CDlgAuth>([&title](CDlgAuth& auth) {
        title = TitleOf(auth);
        Click(auth, IDCANCEL);
    });
    EXPECT_FALSE(theApp.StartProgram());
    EXPECT_EQ(title, "User Login");
    EXPECT_EQ(theApp.m_hAccel, nullptr) << "nothing after the login ran";
}

TEST_F(AppTest, RunsTheMainWindowUntilTrayExit)
{
    // As the settings dialog stores them: no login anywhere.
    SETTINGINFO flags{};
    ASSERT_TRUE(theSetting.SaveSetting(flags));
    bool sawWindow = false;
    QTimer::singleShot(0, qApp, [&] {
        auto* main = dynamic_cast<CQuelmarkDlg*>(AfxGetMainWnd());
        ASSERT_NE(main, nullptr);
        sawWindow = main->GetWidget()->isVisible() && main->GetParent() != nullptr;
        EXPECT_NE(theApp.m_hAccel, nullptr);
        main->PostMessage(WM_COMMAND, MAKEWPARAM(ID_TRAY_EXIT, 0), 0);
    });
    EXPECT_FALSE(theApp.StartProgram());
    EXPECT_TRUE(sawWindow);
    EXPECT_EQ(theApp.m_pMainWnd, nullptr);
    EXPECT_EQ(platform::AppDir(), m_dir.dir().c_str());
    EXPECT_TRUE(m_warnings.Texts().empty());
}

// A stop signal ends whatever is open (the exit login, a message box, or nothing but
// the main window) and the main window's loop, as "Exit " does but without a login; a
// second signal while it stops changes nothing. Each case runs the program's start.
TEST_F(AppTest, StopSignalEndsWhatIsOpenAndTheProgramWithoutTheExitLogin)
{
    struct Case {
        const char* name;
        int sig;
        bool exitLogin; // the close box asks the exit login first
        bool box;       // a Yes/No message box is open (the real one, not the recorder)
    };
    const Case cases[] = {
        {"exit login", SIGTERM, true, false},
        {"main window only", SIGHUP, false, false},
        {"message box", SIGINT, false, true}, // last: it takes the recorder's place
    };
    SETTINGINFO flags{};
    ASSERT_TRUE(theSetting.SaveSetting(flags));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.box) platform::SetWarningPresenter(platform::MessageBoxPresenter);
        std::string loginTitle;
        int boxAnswer = 0, laterAnswer = 0;
        bool closeReturned = false;
        // Only the signal may end the run; one that does not arrive fails here rather
        // than hang.
        bool hung = false;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&hung] {
            hung = true;
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->reject();
            PostQuitMessage(0);
        });
        guard.start(20000);
        QTimer::singleShot(0, qApp, [&] {
            auto* main = dynamic_cast<CQuelmarkDlg*>(AfxGetMainWnd());
            ASSERT_NE(main, nullptr);
            if (c.exitLogin) {
                theSetting.m_setting.nRequireAuthApp = 1;
                OnNextModal<CDlgAuth>([&loginTitle, &c](CDlgAuth& auth) {
                    loginTitle = TitleOf(auth);
                    raise(c.sig);
                    raise(c.sig);
                });
                main->OnSysCommand(SC_CLOSE, 0);
                closeReturned = true;
            } else if (c.box) {
                QTimer::singleShot(0, qApp, [&c] {
                    ASSERT_TRUE(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
                    raise(c.sig);
                });
                boxAnswer = ShowWarning(main->GetSafeHwnd(), "Do you want to delete camera?", 2);
                // A box asked for after the signal waits on nobody.
                laterAnswer = ShowWarning(main->GetSafeHwnd(), "Do you want to delete camera?", 2);
            } else {
                raise(c.sig);
            }
        });
        EXPECT_FALSE(theApp.StartProgram());
        ASSERT_FALSE(hung) << "the signal did not end the program";
        EXPECT_EQ(theApp.m_pMainWnd, nullptr);
        EXPECT_TRUE(theApp.m_bStopping);
        if (c.exitLogin) {
            EXPECT_EQ(loginTitle, "Exit Application");
            EXPECT_TRUE(closeReturned) << "the login ended unconfirmed";
        }
        if (c.box) {
            EXPECT_EQ(boxAnswer, IDNO) << "the box's answer is the one that deletes nothing";
            EXPECT_EQ(laterAnswer, IDNO);
        } else {
            EXPECT_TRUE(m_warnings.Texts().empty());
        }
        // The signals end a test process again once the program is done.
        struct sigaction now {};
        sigaction(c.sig, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_DFL);
        theSetting.m_setting.nRequireAuthApp = 0;
    }
    platform::SetWarningPresenter(nullptr);
}

TEST_F(AppTest, AutoStartEntryIsWrittenOnceAndRemoved)
{
    std::string entry = m_dir.file("config") + "/autostart/Norvanta.desktop";
    EXPECT_EQ(CQuelmarkApp::AutoStartDir(), (m_dir.file("config") + "/autostart").c_str());
    theApp.SetAutoStart(0); // nothing to remove: no error, nothing made
    EXPECT_FALSE(std::filesystem::exists(entry));

    theApp.SetAutoStart(1);
    theApp.SetAutoStart(1);
    std::string text = ReadFile(entry);
    std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    EXPECT_NE(text.find("[Desktop Entry]\n"), std::string::npos);
    EXPECT_NE(text.find("\nExec=" + exe + "\n"), std::string::npos) << text;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.file("config") + "/autostart"),
                            std::filesystem::directory_iterator{}),
              1);

    theApp.SetAutoStart(0);
    EXPECT_FALSE(std::filesystem::exists(entry));
}

TEST(AutoStartEntry, ExecFieldQuotesAndEscapesThePath)
{
    struct Case {
        const char* path;
        const char* field;
    } cases[] = {
        {"/opt/norvanta/norvanta", "/opt/norvanta/norvanta"},
        {"/home/a b/norvanta", "\"/home/a b/norvanta\""},
        {"/srv/100%/norvanta", "\"/srv/100%%/norvanta\""},
        {"/srv/a\"b$c/n", "\"/srv/a\\\\\"b\\\\$c/n\""},
        {"/srv/back\\slash/n", "\"/srv/back\\\\\\\\slash/n\""},
        {"/srv/two\nlines/n", "\"/srv/two\\nlines/n\""},
    };
    for (const Case& c : cases) EXPECT_EQ(std::string(CQuelmarkApp::DesktopExecField(c.path).GetString()), c.field) << c.path;
}

TEST(AppDirectory, IsTheExecutablesFolderWithATrailingSlash)
{
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(CQuelmarkApp::ExecutableDir(), (exe.parent_path().string() + "/").c_str());
}

TEST_F(AppTest, StartClearsLeftoversAndSaysWhatItCannotReadOrWrite)
{
    std::filesystem::create_directory(SettingFile());
    std::ofstream(m_dir.file("Camera.dat.tmp-a1b2c3")) << "a password";
    const std::string unread = "Cannot read " + SettingFile() + " (Is a directory). A login is asked for at start "
                               "and for camera changes, and none is accepted until the file can be read. Remove "
                               "the file to start over with the default login.";
    for (bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only folder" : "writable folder");
        m_warnings.Clear();
        Unprivileged user(m_dir.path());
        if (readOnly) chmod(m_dir.path().c_str(), 0555);
        std::string title;
        OnNextModal<CDlgAuth>([&title](CDlgAuth& auth) {
            title = TitleOf(auth);
            Click(auth, IDCANCEL);
        });
        EXPECT_FALSE(theApp.StartProgram());
        EXPECT_EQ(title, "User Login") << "the unread file still asks for the login";
        std::vector<std::string> said{unread};
        if (readOnly)
            said.insert(said.begin(), "The program folder " + m_dir.dir() + " cannot be written. Changes to "
                                      "cameras, models and settings cannot be saved.");
        EXPECT_EQ(m_warnings.Texts(), said);
        EXPECT_FALSE(std::filesystem::exists(m_dir.file("Camera.dat.tmp-a1b2c3")));
        user.Restore();
        chmod(m_dir.path().c_str(), 0700);
    }
}

namespace {

// Ends the main window as soon as it runs; says whether it ran.
class MainWindowCloser {
public:
    MainWindowCloser()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* main = dynamic_cast<CQuelmarkDlg*>(AfxGetMainWnd());
            if (!main || !main->GetWidget()->isVisible()) return;
            m_ran = true;
            main->EndDialog(IDCANCEL);
        });
        m_timer.start(10);
    }
    bool Ran() const { return m_ran; }

private:
    QTimer m_timer;
    bool m_ran = false;
};

// A damaged settings file, as a new user meets it: what the start says, which login
// opens the program, whether camera changes ask for one, and what the file holds
// after. The stored login is keeper / s3cret with both login flags 1.
struct DamagedStart {
    const char* name;
    std::string content;  // "<dangling>": a link to a missing file
    bool keeperOpens;     // the stored login opens the program (root / admin never does)
    const char* said;     // the start's warning after the file's path; nullptr: none
};

std::string Keeper(const char* app = "1", const char* cam = "1")
{
    return "[information]\r\nauthid=keeper\r\nauthpw=" + MakeAdminPasswordDigest("s3cret").str() +
           "\r\nautocamera=0\r\nautostart=0\r\nautotray=0\r\nrequireauthapp=" + app + "\r\nrequireauthcam=" + cam +
           "\r\n";
}

std::string Noise(size_t n)
{
    std::string bytes;
    unsigned x = 12345;
    for (size_t i = 0; i < n; ++i) bytes += char((x = x * 1103515245u + 12345u) >> 23);
    return bytes;
}

const char kHoldsNoSettings[] = " holds no readable settings (it is empty or damaged). A login is asked for at start "
                                "and for camera changes, and none is accepted. Remove the file to start over with "
                                "the default login.";

class DamagedSettingStart : public AppTest, public testing::WithParamInterface<DamagedStart> {
protected:
    // Starts the program and types the login at its start; true when the window ran.
    bool StartWith(const char* name, const char* password)
    {
        OnNextModal<CDlgAuth>([name, password](CDlgAuth& auth) {
            EXPECT_EQ(TitleOf(auth), "User Login");
            Type(auth, IDC_AUTH_NAME, name);
            Type(auth, IDC_AUTH_PASSWORD, password);
            Click(auth, IDOK);
        });
        MainWindowCloser closer;
        theApp.StartProgram();
        return closer.Ran();
    }
};

TEST_P(DamagedSettingStart, NeverOpensTheDoorAndSaysWhatToDo)
{
    const DamagedStart& c = GetParam();
    for (bool ftp : {false, true}) {
        SCOPED_TRACE(ftp ? "with [Property]" : "without [Property]");
        std::filesystem::remove_all(SettingFile());
        if (c.content == "<dangling>") std::filesystem::create_symlink("gone/Setting.dat", SettingFile());
        else std::ofstream(SettingFile(), std::ios::binary) << c.content << (ftp ? "\r\n[Property]\r\nvolume6=1\r\n" : "");
        const std::string before = ReadFile(SettingFile());

        m_warnings.Clear();
        EXPECT_EQ(StartWith("keeper", "s3cret"), c.keeperOpens);
        ASSERT_FALSE(m_warnings.Texts().empty() && c.said);
        // A file that cannot be read is said as such; the others by their path.
        if (c.said) {
            EXPECT_EQ(m_warnings.Texts()[0], (c.content == "<dangling>" ? "Cannot read " : "") + SettingFile() + c.said);
        } else {
            EXPECT_TRUE(m_warnings.Texts().empty());
        }
        EXPECT_TRUE(theSetting.IsCamAuthRequired()) << "camera changes ask for the login";

        EXPECT_FALSE(StartWith("root", "admin")) << "the default login never opens a file that exists";
        EXPECT_EQ(ReadFile(SettingFile()), before) << "the file holds what it held";
        if (c.content == "<dangling>") {
            EXPECT_TRUE(std::filesystem::is_symlink(SettingFile()));
            EXPECT_FALSE(std::filesystem::exists(SettingFile())) << "nothing was made at the link's target";
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedSettingStart,
    testing::Values(DamagedStart{"Whole", Keeper(), true, nullptr},
                    DamagedStart{"Empty", "", false, kHoldsNoSettings},
                    DamagedStart{"Zeros", std::string(1024, '\0'), false, kHoldsNoSettings},
                    DamagedStart{"Random", Noise(1024), false, kHoldsNoSettings},
                    DamagedStart{"CutInFirstLine", "[inform", false, kHoldsNoSettings},
                    DamagedStart{"ByteOrderMark", "\xEF\xBB\xBF" + Keeper(), true, nullptr},
                    DamagedStart{"GarbageInFrontOfFirstLine", "\x01\xfe\x80garbage" + Keeper(), true, nullptr},
                    DamagedStart{"GarbageForFirstLine", "#\x93?%\x01\r\n" + Keeper().substr(15), true, nullptr},
                    DamagedStart{"FlagsTwo", Keeper("2", "2"), true, nullptr},
                    DamagedStart{"FlagsMinusOne", Keeper("-1", "-1"), true, nullptr},
                    DamagedStart{"FlagsText", Keeper("yes", "on"), true,
                                 " has lost some of its option flags. A login is asked for wherever they could have "
                                 "required one; apply the settings again to mend the file."},
                    DamagedStart{"DanglingLink", "<dangling>", false,
                                 " (it is a link to a file that does not exist). A login is asked for at start and for "
                                 "camera changes, and none is accepted until the file can be read. Remove the file to "
                                 "start over with the default login."}),
    [](const testing::TestParamInfo<DamagedStart>& info) { return std::string(info.param.name); });

} // namespace

// An FTP value too long for its field is said at start like the other damage, and the
// window opens.
TEST_F(AppTest, StartSaysAnFtpValueTooLongForItsField)
{
    std::ofstream(SettingFile(), std::ios::binary)
        << Keeper("0", "0") << "[Property]\r\nvolume1=" << std::string(10000, 'Q') << "\r\nvolume6=1\r\n";
    MainWindowCloser closer;
    theApp.StartProgram();
    EXPECT_TRUE(closer.Ran());
    EXPECT_EQ(m_warnings.Texts(),
              std::vector<std::string>{"The FTP server stored in " + SettingFile() +
                                       " is longer than the 765 characters a setting can hold, so it was left out. "
                                       "Type it again in the FTP settings (Ctrl+Alt+F); saving them replaces it in "
                                       "the file."});
    EXPECT_EQ(theSetting.GetFtpInfo().strServer, "");
}

// A pipe in place of a data file once held the start in its open for ever, with no
// window and no word. Now it is said as a file that cannot be read, and the start goes
// on: to the main window, or for the settings file to the login that it requires.
TEST_F(AppTest, StartsWithAPipeInPlaceOfADataFileAndSaysSo)
{
    const std::string reason = " (it is a pipe, a socket or a device, not a file). ";
    for (const char* file : {"Camera.dat", "Camera2.dat", "Setting.dat"}) {
        SCOPED_TRACE(file);
        const bool settings = std::string(file) == "Setting.dat";
        std::filesystem::remove(m_dir.file("Camera2.dat"));
        std::filesystem::remove(SettingFile());
        if (!settings) {
            ASSERT_TRUE(theSetting.SaveSetting(SETTINGINFO{})); // no login asked for
        }
        FifoGuard pipe(m_dir.file(file));
        ASSERT_TRUE(pipe.Made());
        m_warnings.Clear();
        bool asked = false;
        if (settings) {
            OnNextModal<CDlgAuth>([&asked](CDlgAuth& auth) {
                asked = true;
                Click(auth, IDCANCEL);
            });
        }
        MainWindowCloser closer;
        theApp.StartProgram();
        EXPECT_FALSE(pipe.Stop()) << "the start waited on the pipe";
        EXPECT_TRUE(pipe.StillAPipe());
        std::string said = "Cannot read " + m_dir.file(file) + reason;
        if (settings) {
            said += "A login is asked for at start and for camera changes, and none is accepted until the file can "
                    "be read. Remove the file to start over with the default login.";
            EXPECT_TRUE(asked) << "the login that the unread settings require";
            EXPECT_FALSE(closer.Ran());
        } else {
            said += std::string("The ") + (file[6] == '2' ? "camera models" : "cameras") +
                    " it holds cannot be shown or changed until it can be read.";
            EXPECT_TRUE(closer.Ran()) << "the main window showed";
        }
        EXPECT_EQ(m_warnings.Texts(), std::vector<std::string>{said});
        std::filesystem::remove(m_dir.file(file));
    }
}
