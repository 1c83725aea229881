// The data files when they cannot be read or written, are links, are cut short or
// damaged, and when a save is killed half-way.
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/Profile.h"
#include "store/AdminDigest.h"
#include "store/Base64.h"
#include "tests/common/FifoGuard.h"
#include "tests/common/Unprivileged.h"
#include "tests/store/StoreFixture.h"

namespace fs = std::filesystem;

namespace {

// Joins the raw bytes of each record in the order given. This is the layout the camera file is
// expected to have: n cameras give exactly n * sizeof(CAMERAINFO) bytes, with no header.
std::string Records(std::initializer_list<CAMERAINFO> cameras)
{
    std::string data;
    for (const CAMERAINFO& c : cameras) data.append(reinterpret_cast<const char*>(&c), sizeof c);
    return data;
}

// One line of the model file: the Base64 form of "name||template" followed by CR LF.
std::string ModelLine(const std::string& text) { return CBase64().EncodeText(text) + "\r\n"; }

class DataFiles : public StoreTest {
protected:
    // Walks the whole temporary folder, subfolders such as "real" included, and collects every
    // name containing ".tmp-". Tests require this list to be empty after saves, so no temporary
    // copy may stay next to a data file or a link's target.
    std::vector<std::string> Leftovers() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(m_tmp.path()))
            if (e.path().filename().string().find(".tmp-") != std::string::npos) names.push_back(e.path().string());
        return names;
    }
};

// How a file is made unreadable: a folder in its place, or mode 000 for an ordinary
// user (root reads anything, so the test then takes the ordinary user's ids).
enum class Unreadable { Folder, NoPermission };

struct TableCase {
    const char* file;
    Unreadable how;
    const char* reason;
};

class UnreadableTable : public DataFiles, public testing::WithParamInterface<TableCase> {};

// For each case, the failed load must report the system's reason, and a later add must be refused
// and leave the file as it was.
TEST_P(UnreadableTable, IsSaidAndNeverSavedOver)
{
    const TableCase& c = GetParam();
    const bool cameras = std::string(c.file) == "Camera.dat";
    // The contents are kept so the end of the test can compare the file byte for byte. It holds
    // three camera records or two model lines.
    const std::string stored = cameras ? Records({MakeCamera(0, "A"), MakeCamera(1, "B"), MakeCamera(2, "C")})
                                       : ModelLine("Dome||rtsp://{%ip}/a") + ModelLine("Box||rtsp://{%ip}/b");
    if (c.how == Unreadable::Folder) {
        fs::create_directory(Path(c.file));
    } else {
        WriteFile(c.file, stored);
    }
    // The ordinary user's ids are taken before the chmod and given back before the file is read
    // again. A root process would otherwise read the mode-000 file.
    Unprivileged user(m_tmp.path());
    if (c.how == Unreadable::NoPermission) chmod(Path(c.file).c_str(), 0);

    const std::string unread = "Cannot read " + Path(c.file) + " (" + c.reason + "). The " +
                               (cameras ? "cameras" : "camera models") +
                               " it holds cannot be shown or changed until it can be read.";
    const std::string refused =
        Path(c.file) + " could not be read, so it is not written over. The change was not saved.";
    if (cameras) {
        EXPECT_FALSE(m_store.LoadCameraList());
        EXPECT_EQ(m_store.GetFileError().str(), unread);
        CAMERAINFO d = MakeCamera(3, "D");
        EXPECT_FALSE(m_store.AddCamera(d));
        // The failed load leaves the table empty, and the refused add does not put the new row
        // into memory either.
        EXPECT_EQ(m_store.m_arrCamera.GetSize(), 0);
    } else {
        EXPECT_FALSE(m_store.LoadModelList());
        EXPECT_EQ(m_store.GetFileError().str(), unread);
        CAMERAMODEL m = MakeModel("New", "rtsp://{%ip}/n");
        EXPECT_FALSE(m_store.AddModel(m));
        EXPECT_EQ(m_store.m_arrModel.GetSize(), 0);
    }
    // The refusal message from the add replaces the load's message, so only the later text is
    // checked here.
    EXPECT_EQ(m_store.GetFileError().str(), refused);
    user.Restore();
    if (c.how == Unreadable::Folder) {
        EXPECT_TRUE(fs::is_directory(Path(c.file)));
    } else {
        EXPECT_EQ(ReadFile(c.file), stored);
    }
    EXPECT_TRUE(Leftovers().empty());
}

INSTANTIATE_TEST_SUITE_P(Tables, UnreadableTable,
                         testing::Values(TableCase{"Camera.dat", Unreadable::Folder, "Is a directory"},
                                         TableCase{"Camera.dat", Unreadable::NoPermission, "Permission denied"},
                                         TableCase{"Camera2.dat", Unreadable::Folder, "Is a directory"},
                                         TableCase{"Camera2.dat", Unreadable::NoPermission, "Permission denied"}));

// A pipe in place of a data file (or a socket or device) would hold the start in its
// open for ever: it is said as a file that cannot be read, at once, and never saved
// over, also by a save that no load came before.
TEST_F(DataFiles, APipeInPlaceOfADataFileIsSaidAtOnceAndNeverSavedOver)
{
    // The same reason is expected for all three files. Each file then adds its own sentence about
    // what cannot be done.
    const std::string reason = " (it is a pipe, a socket or a device, not a file). ";
    struct Case {
        const char* file;
        std::function<BOOL(CInterfaceSetting&)> load;
        std::function<BOOL(CInterfaceSetting&)> save;
        // The expected message after "Cannot read " and the path.
        std::string said;  // after the path
    } cases[] = {
        {"Camera.dat", [](CInterfaceSetting& s) { return s.LoadCameraList(); },
         [](CInterfaceSetting& s) {
             CAMERAINFO c = MakeCamera(0, "A");
             return s.AddCamera(c);
         },
         reason + "The cameras it holds cannot be shown or changed until it can be read."},
        {"Camera2.dat", [](CInterfaceSetting& s) { return s.LoadModelList(); },
         [](CInterfaceSetting& s) {
             CAMERAMODEL m = MakeModel("Dome", "rtsp://{%ip}/a");
             return s.AddModel(m);
         },
         reason + "The camera models it holds cannot be shown or changed until it can be read."},
        {"Setting.dat",
         [](CInterfaceSetting& s) {
             // Every reader of the settings file is called in turn, so that any one of them
             // waiting on the pipe would show in pipe.Stop below.
             s.LoadFtpInfo();  // as a capture thread does: must not wait either
             s.LoadAuthInfo();
             EXPECT_EQ(s.LoadRemoveTimer(), "");
             return s.LoadSetting();
         },
         [](CInterfaceSetting& s) {
             s.SaveRemoveTimer("20250101000000");  // as a camera's start does
             return s.SaveFtpInfo("ftp.local", "21", "u", "p", "/", 1);
         },
         reason + "A login is asked for at start and for camera changes, and none is accepted until the file can "
                  "be read. Remove the file to start over with the default login."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Puts a named pipe at the data file's path. Stop is expected to return false, which the
        // test takes to mean that nothing was left waiting to open it.
        FifoGuard pipe(Path(c.file));
        ASSERT_TRUE(pipe.Made());
        // Runs twice: once after a load has already failed, and once with a fresh store that saves
        // first. The refusal must not depend on a load having seen the pipe.
        for (bool loadFirst : {true, false}) {
            CInterfaceSetting store;
            if (loadFirst) {
                EXPECT_FALSE(c.load(store));
                EXPECT_EQ(store.GetFileError().str(), "Cannot read " + Path(c.file) + c.said);
            }
            EXPECT_FALSE(c.save(store)) << (loadFirst ? "after its load" : "with no load before");
            // Only the path is required in the message here, since the wording after a load and
            // without one may differ.
            EXPECT_NE(store.GetFileError().Find(Path(c.file).c_str()), -1) << store.GetFileError().str();
        }
        EXPECT_FALSE(pipe.Stop()) << "something waited on the pipe";
        EXPECT_TRUE(pipe.StillAPipe());
        EXPECT_TRUE(Leftovers().empty());
        // The pipe is removed so the next case starts without it.
        fs::remove(Path(c.file));
    }
}

// The camera table is loaded while the folder can still be written. Then every kind of save runs
// with the folder at mode 0555 and must fail with the write error. The tables in memory, the FTP
// settings, the flags and the login must all stay as they were before the save.
TEST_F(DataFiles, ReadOnlyFolderFailsEverySaveAndKeepsMemoryAsTheFile)
{
    WriteFile("Camera.dat", Records({MakeCamera(0, "A")}));
    WriteFile("Setting.dat", "[information]\r\nauthid=root\r\n");
    ASSERT_TRUE(m_store.LoadCameraList());
    Unprivileged user(m_tmp.path());
    // No new file can be made in a folder without write permission. The expected "Permission
    // denied" for all three files shows that each save fails on this.
    chmod(m_tmp.path().c_str(), 0555);
    const std::string denied = " (Permission denied). The change was not saved.";

    EXPECT_FALSE(m_store.DeleteCamera(0, "A"));
    EXPECT_EQ(m_store.GetFileError().str(), "Cannot write " + Path("Camera.dat") + denied);
    EXPECT_EQ(m_store.m_arrCamera.GetSize(), 1);
    CAMERAMODEL m = MakeModel("Dome", "rtsp://{%ip}");
    EXPECT_FALSE(m_store.AddModel(m));
    EXPECT_EQ(m_store.GetFileError().str(), "Cannot write " + Path("Camera2.dat") + denied);
    EXPECT_EQ(m_store.m_arrModel.GetSize(), 0);
    EXPECT_FALSE(m_store.SaveFtpInfo("host", "21", "user", "pw", "/", 1));
    EXPECT_EQ(m_store.GetFileError().str(), "Cannot write " + Path("Setting.dat") + denied);
    EXPECT_EQ(m_store.GetFtpInfo().strServer, "");
    // Field order, as SaveFlags and WholeFlags use it: autocamera, autostart, autotray,
    // requireauthapp, requireauthcam. The store never ran LoadSetting here, so the 0s checked next
    // are its starting values, and the asked-for autocamera 1 must not appear.
    EXPECT_FALSE(m_store.SaveSetting({1, 1, 1, 0, 0}));
    EXPECT_EQ(m_store.m_setting.nRequireAuthApp, 0) << "the flags in memory stay as loaded";
    EXPECT_EQ(m_store.m_setting.nAutoCamera, 0);
    EXPECT_FALSE(m_store.SaveAuthInfo("eve", "digest", 0));
    EXPECT_EQ(m_store.m_strAuthPw, "");
    user.Restore();
    chmod(m_tmp.path().c_str(), 0700);
    // After all failed saves, the settings file still holds exactly what was written before them.
    EXPECT_EQ(ReadFile("Setting.dat"), "[information]\r\nauthid=root\r\n");
}

// A relative link, an absolute link and a dangling link stand in the data files' places. Every
// save must write the target and keep the link itself.
TEST_F(DataFiles, SavesWriteThroughSymbolicLinks)
{
    fs::create_directories(m_tmp.path() / "real");
    WriteFile("real/cams", Records({MakeCamera(0, "A")}));
    WriteFile("real/settings", "; kept\r\n[information]\r\nauthid=root\r\n");
    fs::create_symlink("real/cams", Path("Camera.dat"));          // relative
    fs::create_symlink(Path("real/settings"), Path("Setting.dat")); // absolute
    // The target does not exist yet. The model save is expected to create real/models through the
    // link.
    fs::create_symlink("real/models", Path("Camera2.dat"));       // dangling: made on save

    ASSERT_TRUE(m_store.LoadCameraList());
    CAMERAINFO b = MakeCamera(1, "B");
    ASSERT_TRUE(m_store.AddCamera(b));
    CAMERAMODEL m = MakeModel("Dome", "rtsp://{%ip}");
    ASSERT_TRUE(m_store.AddModel(m));
    ASSERT_TRUE(m_store.SaveFtpInfo("host", "21", "user", "pw", "/", 1));

    for (const char* name : {"Camera.dat", "Camera2.dat", "Setting.dat"})
        EXPECT_TRUE(fs::is_symlink(Path(name))) << name;
    EXPECT_EQ(ReadFile("real/cams"), Records({MakeCamera(0, "A"), b}));
    EXPECT_EQ(ReadFile("real/models"), ModelLine("Dome||rtsp://{%ip}"));
    // The first 36 bytes are exactly the hand-written lines (8 + 15 + 13 bytes). The FTP save may
    // only add after them.
    EXPECT_EQ(ReadFile("real/settings").substr(0, 36), "; kept\r\n[information]\r\nauthid=root\r\n");
    // The mode is checked on the target. The data written holds a password, and the target is left
    // readable by its owner only.
    EXPECT_EQ(Mode("real/settings"), 0600u);
    EXPECT_TRUE(Leftovers().empty());
}

// A file's own leftover is its real name plus ".tmp-" and exactly six letters or digits. For a
// link, this is the target's name, hence "real/settings.tmp-000000".
TEST_F(DataFiles, OnlyAFilesOwnLeftoversAreRemoved)
{
    fs::create_directories(m_tmp.path() / "real");
    fs::create_symlink("real/settings", Path("Setting.dat"));
    const std::vector<std::string> own = {"Camera.dat.tmp-a1B2c3", "Camera2.dat.tmp-zzzzzz", "real/settings.tmp-000000"};
    // These stay: five characters or seven, a dot among the six, other files' names, and
    // "Setting.dat.tmp-abcdef". Setting.dat is a link here, so its leftovers carry the target's
    // name instead.
    const std::vector<std::string> others = {"Camera.dat.tmp-a1B2c", "Camera.dat.tmp-a1B2c3d", "Camera.dat.tmp-a1B2.3",
                                             "Setting.dat.tmp-abcdef", "notes.tmp-abcdef", "Camera.dat.bak"};
    for (const auto& n : own) WriteFile(n.c_str(), "old password");
    for (const auto& n : others) WriteFile(n.c_str(), "user's");
    m_store.RemoveLeftoverCopies();
    for (const auto& n : own) EXPECT_FALSE(Exists(n.c_str())) << n;
    for (const auto& n : others) EXPECT_TRUE(Exists(n.c_str())) << n;

    // A save takes its own file's leftovers too.
    WriteFile("Camera.dat.tmp-QQQQQQ", "");
    // The camera save, with no load before it, also removes Camera.dat's leftover.
    m_store.SaveCameraList();
    EXPECT_FALSE(Exists("Camera.dat.tmp-QQQQQQ"));
}

// An FTP save rewrites only the [Property] section. The spaces in "  autotray = 1 ", the comment
// lines and the other section stay byte for byte. volume1 is replaced in place, and volume2 to
// volume6 are put right after it, before "; note".
TEST_F(DataFiles, GroupedSettingsKeepEveryOtherLine)
{
    const std::string head = "; written by hand\r\n[information]\r\nauthid=root\r\n  autotray = 1 \r\nremovetimer=20240101000000\r\n";
    const std::string tail = "[Other]\r\nx=y\r\n";
    WriteFile("Setting.dat", head + "[Property]\r\nvolume1=b2xk\r\n; note\r\n" + tail);
    ASSERT_TRUE(m_store.SaveFtpInfo("new", "2121", "u", "p", "/f", 1));
    CBase64 b;
    EXPECT_EQ(ReadFile("Setting.dat"),
              head + "[Property]\r\nvolume1=" + b.EncodeText("new") + "\r\nvolume2=" + b.EncodeText("2121") +
                  "\r\nvolume3=" + b.EncodeText("u") + "\r\nvolume4=" + b.EncodeText("p") + "\r\nvolume5=" +
                  b.EncodeText("/f") + "\r\nvolume6=1\r\n; note\r\n" + tail);
}

// A damaged settings file never gives an easier login than the file asked for, and
// a damaged line costs that line only.
struct SettingCase {
    const char* name;
    std::string content;  // "<dir>": a folder in its place; "<dangling>": a link to a missing file
    bool loads;           // LoadSetting's result
    int app, cam;         // the login flags taken
    const char* problem;  // what GetFileError() holds besides the path
    const char* login;    // the stored name LoadAuthInfo gives; nullptr: no login can be checked
};

// The name root with the default digest. The digest test shows that this digest is the digest of
// "admin".
const std::string kLogin = "authid=root\r\nauthpw=" + std::string(DEFAULT_AUTH_DIGEST) + "\r\n";
// All five flags present and 0: no login asked for, and nothing started automatically.
const std::string kFlags = "autocamera=0\r\nautostart=0\r\nautotray=0\r\nrequireauthapp=0\r\nrequireauthcam=0\r\n";
// keeper / s3cret with both login flags 1, as a user's file holds them.
const std::string kKeeperKeys = "authid=keeper\r\nauthpw=" + MakeAdminPasswordDigest("s3cret").str() +
                                "\r\nautocamera=0\r\nautostart=0\r\nautotray=0\r\n";
// Settings as a user's file holds them: keeper's login with both login flags taken from the
// arguments.
std::string KeeperFile(const char* app = "1", const char* cam = "1")
{
    return "[information]\r\n" + kKeeperKeys + "requireauthapp=" + app + "\r\nrequireauthcam=" + cam + "\r\n";
}
// Only volume1 and volume6. Appended after each settings case to check that a following section
// does not change what the login flags become.
const std::string kFtpSection = "[Property]\r\nvolume1=" + CBase64().EncodeText("ftp.local") + "\r\nvolume6=1\r\n";

// The seed is fixed, so every call and every run gives the same bytes for the same n.
std::string RandomBytes(size_t n)
{
    std::mt19937 random(2024);
    std::string bytes;
    for (size_t i = 0; i < n; ++i) bytes += char(random() & 0xFF);
    return bytes;
}

const char kNoSettings[] = " holds no readable settings (it is empty or damaged). A login is asked for at start and "
                           "for camera changes, and none is accepted. Remove the file to start over with the "
                           "default login.";

class DamagedSetting : public DataFiles, public testing::WithParamInterface<SettingCase> {};

// Each case is loaded with a fresh store, checking LoadSetting's result, both login flags and
// their Is...Required forms, the error text, and then what LoadAuthInfo gives.
TEST_P(DamagedSetting, NeverLowersProtection)
{
    const SettingCase& c = GetParam();
    // Each file alone, and with the FTP settings after it.
    for (bool ftp : {false, true}) {
        SCOPED_TRACE(ftp ? "with [Property]" : "without [Property]");
        // remove_all is used because the previous case or pass may have left a folder or a link at
        // this path.
        fs::remove_all(Path("Setting.dat"));
        if (c.content == "<dir>") fs::create_directory(Path("Setting.dat"));
        else if (c.content == "<dangling>") fs::create_symlink("gone/settings", Path("Setting.dat"));
        else WriteFile("Setting.dat", c.content + (ftp ? "\r\n" + kFtpSection : ""));
        CInterfaceSetting store;
        EXPECT_EQ(store.LoadSetting(), c.loads ? TRUE : FALSE);
        EXPECT_EQ(store.m_setting.nRequireAuthApp, c.app);
        EXPECT_EQ(store.m_setting.nRequireAuthCam, c.cam);
        // The Is...Required results must follow the flags as "not zero", so the -1 case counts as
        // required.
        EXPECT_EQ(store.IsAppAuthRequired(), c.app != 0 ? TRUE : FALSE);
        EXPECT_EQ(store.IsCamAuthRequired(), c.cam != 0 ? TRUE : FALSE);
        std::string error = store.GetFileError().str();
        if (c.problem) {
            EXPECT_NE(error.find(c.problem), std::string::npos) << error;
            EXPECT_NE(error.find(Path("Setting.dat")), std::string::npos) << error;
        } else {
            EXPECT_EQ(error, "");
        }

        store.LoadAuthInfo();
        // An auth problem is reported exactly when no stored login name can be checked.
        EXPECT_EQ(store.GetAuthProblem().IsEmpty(), c.login != nullptr);
        if (c.login) {
            EXPECT_EQ(store.m_strAuthId, c.login);
        } else {
            // With no login, the stored digest is empty. No password's digest is expected to be
            // empty, so no password can match it.
            EXPECT_EQ(store.m_strAuthPw, "") << "no password gives this digest";
        }
        if (c.content == "<dangling>") {
            EXPECT_TRUE(fs::is_symlink(Path("Setting.dat")));
            EXPECT_FALSE(Exists("gone/settings"));
        }
        // Contents starting with '<' stand for a folder or a dangling link. Those cases have no
        // text to add a section to, so the second pass is skipped.
        if (c.content.rfind('<', 0) == 0) break;  // no file to add a section to
    }
}

// Whenever the load fails, both flags become 1. A missing flag also becomes 1, as in LoginOnly,
// which still loads. In SomeFlagsLost, requireauthapp is read as 0 but the missing requireauthcam
// becomes 1. Values that are not numbers, as in FlagsText, make the load fail. Numbers other than
// 0 and 1 are kept as they are.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedSetting,
    testing::Values(
        SettingCase{"Whole", "[information]\r\n" + kLogin + kFlags, true, 0, 0, nullptr, "root"},
        SettingCase{"LoginOnly", "[information]\r\n" + kLogin, true, 1, 1, nullptr, "root"},
        SettingCase{"FlagsOffWithoutLogin", "[information]\r\n" + kFlags, true, 0, 0, nullptr, nullptr},
        SettingCase{"Folder", "<dir>", false, 1, 1, "Cannot read", nullptr},
        SettingCase{"DanglingLink", "<dangling>", false, 1, 1,
                    " (it is a link to a file that does not exist). A login is asked for", nullptr},
        SettingCase{"Empty", "", false, 1, 1, kNoSettings, nullptr},
        SettingCase{"Zeros", std::string(4096, '\0'), false, 1, 1, kNoSettings, nullptr},
        SettingCase{"Random", RandomBytes(4096), false, 1, 1, kNoSettings, nullptr},
        SettingCase{"CutInFirstLine", "[inform", false, 1, 1, kNoSettings, nullptr},
        SettingCase{"SectionLineOnly", "[information]\r\n", false, 1, 1, kNoSettings, nullptr},
        SettingCase{"ByteOrderMark", "\xEF\xBB\xBF" + KeeperFile(), true, 1, 1, nullptr, "keeper"},
        SettingCase{"GarbageInFrontOfFirstLine", "\x13\x88\xfe=\x01" + KeeperFile(), true, 1, 1, nullptr, "keeper"},
        SettingCase{"GarbageForFirstLine", "\x7f\x01garbage\x9a\r\n" + kKeeperKeys + "requireauthapp=1\r\n"
                                                                                       "requireauthcam=1\r\n",
                    true, 1, 1, nullptr, "keeper"},
        SettingCase{"GarbageLineBetweenKeys", "[information]\r\nauthid=keeper\r\n\x01\xff\r\n" + kKeeperKeys.substr(15) +
                                                  "requireauthapp=1\r\nrequireauthcam=1\r\n",
                    true, 1, 1, nullptr, "keeper"},
        SettingCase{"FlagsTwo", KeeperFile("2", "2"), true, 2, 2, nullptr, "keeper"},
        SettingCase{"FlagsMinusOne", KeeperFile("-1", "-1"), true, -1, -1, nullptr, "keeper"},
        SettingCase{"FlagsText", KeeperFile("yes", "on"), false, 1, 1, "has lost some of its option flags", "keeper"},
        SettingCase{"LostLogin", "[information]\r\nautocamera=1\r\n[Property]\r\nvolume6=1\r\n", false, 1, 1,
                    "has lost the administrator login", nullptr},
        SettingCase{"LostDigest", "[information]\r\nauthid=root\r\n", false, 1, 1, "has lost the administrator login",
                    nullptr},
        SettingCase{"LostName", "[information]\r\nauthpw=" + std::string(DEFAULT_AUTH_DIGEST) + "\r\n", false, 1, 1,
                    "has lost the administrator name. Log in as \"root\"", "root"},
        SettingCase{"FlagCutAfterEquals", "[information]\r\n" + kLogin + "requireauthapp=", false, 1, 1,
                    "has lost some of its option flags", "root"},
        SettingCase{"SomeFlagsLost", "[information]\r\n" + kLogin + "autocamera=0\r\nautostart=0\r\nautotray=0\r\n"
                                     "requireauthapp=0\r\n",
                    false, 0, 1, "has lost some of its option flags", "root"}),
    [](const testing::TestParamInfo<SettingCase>& info) { return std::string(info.param.name); });

// After a damaged first line the keys still count as "information"'s, for later
// saves too: a camera's start stamps the file, and the login must keep working.
TEST_F(DataFiles, SavesAfterADamagedFirstLineKeepTheLogin)
{
    // The first line is garbage rather than a section line. The keys after it must still be read
    // as [information]'s, both by LoadRemoveTimer and by later saves.
    const std::string garbage = "\x7f\x01garbage\x9a\r\n";
    const std::string keys = kKeeperKeys + "requireauthapp=1\r\nrequireauthcam=1\r\n";
    WriteFile("Setting.dat", garbage + keys + "removetimer=20240101000000\r\n");
    EXPECT_EQ(m_store.LoadRemoveTimer(), "20240101000000");
    m_store.SaveRemoveTimer("20250202000000");
    // An existing removetimer line is replaced where it stands, and the garbage line is kept.
    EXPECT_EQ(ReadFile("Setting.dat"), garbage + keys + "removetimer=20250202000000\r\n") << "changed in place";

    WriteFile("Setting.dat", garbage + keys);
    m_store.SaveRemoveTimer("20250202000000");
    // With no removetimer line yet, the save writes "[information]" after the garbage line and
    // before the keys, so the new key and the old ones share that section.
    EXPECT_EQ(ReadFile("Setting.dat"), garbage + "[information]\r\n" + keys + "removetimer=20250202000000\r\n")
        << "the section line is put back in front of the keys";
    ASSERT_TRUE(m_store.SaveFtpInfo("ftp.local", "21", "u", "p", "/", 0));
    EXPECT_TRUE(m_store.LoadSetting());
    m_store.LoadAuthInfo();
    EXPECT_EQ(m_store.m_strAuthId, "keeper");
    EXPECT_EQ(m_store.m_strAuthPw, MakeAdminPasswordDigest("s3cret"));
    EXPECT_EQ(m_store.LoadRemoveTimer(), "20250202000000");
}

// One comment line longer than PROFILE_MAX_SIZE makes the file larger than that bound. It must be
// refused before its FTP settings are read.
TEST_F(DataFiles, SettingFileFarTooLargeIsRefusedUnread)
{
    std::string big = "[information]\r\n" + kLogin + kFlags + "[Property]\r\nvolume1=" + CBase64().EncodeText("old") + "\r\n";
    big += "; " + std::string(PROFILE_MAX_SIZE, 'x') + "\r\n";
    WriteFile("Setting.dat", big);
    EXPECT_FALSE(m_store.LoadSetting());
    EXPECT_EQ(m_store.GetFileError().str().find("Cannot read " + Path("Setting.dat") +
                                               " (it is far larger than any such file)."),
              0u);
    // After the refusal, the app login is required, as for any settings file that fails to load.
    EXPECT_TRUE(m_store.IsAppAuthRequired());
    m_store.LoadFtpInfo();
    EXPECT_EQ(m_store.GetFtpInfo().strServer, "") << "left as it was, not read";
    // The FTP save is refused too, and the large file stays byte for byte.
    EXPECT_FALSE(m_store.SaveFtpInfo("new", "21", "u", "p", "/", 0));
    EXPECT_EQ(ReadFile("Setting.dat"), big);
}

// A table's file far larger than any table is refused on its size before a byte is
// read, said, and never saved over; one that is no regular file (a link to /dev/zero)
// is refused unread as such. The load runs in a child, so that its figures are its
// own.
struct HugeCase {
    const char* file;
    bool endless;
};

// Printed as the test's parameter name, such as "Camera.dat sparse", in failure messages.
void PrintTo(const HugeCase& c, std::ostream* os) { *os << c.file << (c.endless ? " to /dev/zero" : " sparse"); }

class HugeTable : public DataFiles, public testing::WithParamInterface<HugeCase> {};

TEST_P(HugeTable, IsRefusedUnreadAndNeverSavedOver)
{
    const HugeCase& c = GetParam();
    const bool cameras = std::string(c.file) == "Camera.dat";
    auto load = [cameras](CInterfaceSetting& s) { return cameras ? s.LoadCameraList() : s.LoadModelList(); };
    auto size = [cameras](CInterfaceSetting& s) { return cameras ? s.m_arrCamera.GetSize() : s.m_arrModel.GetSize(); };
    // 2 to the 30th power, that is 1 GiB.
    const off_t huge = off_t(1) << 30;
    if (c.endless) {
        fs::create_symlink("/dev/zero", Path(c.file));
    } else {
        WriteFile(c.file, "");
        // Extends an empty file to 1 GiB without writing data, so its size is huge while it takes
        // no disk blocks.
        ASSERT_EQ(truncate(Path(c.file).c_str(), huge), 0);  // sparse: no disk taken
    }
    // The load runs in a forked child. The child reports through a pipe whether the load
    // succeeded, the processor time used, and how much its peak memory grew. The parent's own
    // memory and time are not counted.
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // After 60 seconds SIGALRM ends the child. The parent's read then gets fewer bytes and the
        // assertion below fails.
        alarm(60);  // a load that never ends fails the test rather than hang it
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        CInterfaceSetting store;
        long figures[3] = {load(store) ? 1L : 0L, 0, 0};
        getrusage(RUSAGE_SELF, &after);
        // Processor time, not the clock's: a busy machine may hold the child back.
        auto ms = [](const timeval& t) { return long(t.tv_sec) * 1000 + long(t.tv_usec) / 1000; };
        figures[1] = ms(after.ru_utime) + ms(after.ru_stime) - ms(before.ru_utime) - ms(before.ru_stime);
        // ru_maxrss is the peak resident size, so this is how much the peak grew during the load.
        figures[2] = after.ru_maxrss - before.ru_maxrss;  // kB
        (void)!write(pipeFds[1], figures, sizeof figures);
        _exit(0);
    }
    close(pipeFds[1]);
    long figures[3] = {-1, -1, -1};
    // All three longs must arrive. A child that died before writing gives a short read here.
    ASSERT_EQ(read(pipeFds[0], figures, sizeof figures), ssize_t(sizeof figures));
    close(pipeFds[0]);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(figures[0], 0) << "refused";
    // Under one second of processor time and under 16 MiB (16 * 1024 kB) of growth: both are far
    // less than reading 1 GiB would take.
    EXPECT_LT(figures[1], 1000) << "milliseconds of processor time to refuse it";
    EXPECT_LT(figures[2], 16 * 1024) << "kB of memory taken";

    CAMERAINFO camera = MakeCamera(0, "Kept");
    CAMERAMODEL model = MakeModel("Kept", "rtsp://{%ip}/k");
    // One row is put into memory first, to check that the failed load keeps the table as it was
    // rather than emptying it.
    cameras ? m_store.m_arrCamera.Add(camera) : m_store.m_arrModel.Add(model);
    EXPECT_FALSE(load(m_store));
    const std::string reason = c.endless ? "it is a pipe, a socket or a device, not a file" : "it is far larger than any such file";
    EXPECT_EQ(m_store.GetFileError().str(), "Cannot read " + Path(c.file) + " (" + reason + "). The " +
                                                (cameras ? "cameras" : "camera models") +
                                                " it holds cannot be shown or changed until it can be read.");
    EXPECT_EQ(size(m_store), 1) << "the table is left as it was";
    EXPECT_FALSE(cameras ? m_store.AddCamera(camera) : m_store.AddModel(model));
    EXPECT_FALSE(cameras ? m_store.SaveCameraList() : m_store.SaveModelList());
    // The link to /dev/zero is checked to stay a link. The size checks below apply only to the
    // sparse file.
    if (c.endless) {
        EXPECT_TRUE(fs::is_symlink(Path(c.file)));
        return;
    }
    struct stat st{};
    ASSERT_EQ(stat(Path(c.file).c_str(), &st), 0);
    EXPECT_EQ(st.st_size, huge);
    // Fewer than 64 blocks after the refused saves shows that no data was written into the sparse
    // file.
    EXPECT_LT(st.st_blocks, 64) << "still sparse: nothing was written";

    // The largest file that is read, and one byte more.
    std::string largest;
    int count = 0;
    // Cameras: as many whole records as fit in CAMERA_FILE_MAX, with ids cycling 0 to 8. Models:
    // whole lines while they fit, then '\n' up to exactly MODEL_FILE_MAX. The blank lines add no
    // models, so count stays the number of lines.
    if (cameras) {
        for (count = 0; size_t(count) < CAMERA_FILE_MAX / sizeof(CAMERAINFO); ++count)
            largest += Records({MakeCamera(count % 9, "c")});
    } else {
        const std::string line = ModelLine("Dome||rtsp://{%ip}/a");
        for (count = 0; largest.size() + line.size() <= MODEL_FILE_MAX; ++count) largest += line;
        largest.resize(MODEL_FILE_MAX, '\n');  // blank lines up to the bound
    }
    WriteFile(c.file, largest);
    EXPECT_TRUE(load(m_store));
    EXPECT_EQ(size(m_store), count);
    if (!cameras) {
        // One byte over MODEL_FILE_MAX makes the model load fail. The camera file is not checked
        // past its bound here.
        WriteFile(c.file, largest + "\n");
        EXPECT_FALSE(load(m_store));
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, HugeTable,
                         testing::Values(HugeCase{"Camera.dat", false}, HugeCase{"Camera.dat", true},
                                         HugeCase{"Camera2.dat", false}, HugeCase{"Camera2.dat", true}),
                         [](const testing::TestParamInfo<HugeCase>& info) {
                             std::string file = info.param.file;
                             // Names such as "CameraSparse" and "Camera2DevZero", from the file
                             // name before its first dot.
                             return file.substr(0, file.find('.')) + (info.param.endless ? "DevZero" : "Sparse");
                         });

// Model files as editors and other tools leave them: which lines are kept, and how
// many left out are said. What is kept survives a save and a load.
struct ModelFileCase {
    const char* name;
    std::string content;
    // The expected models in load order, each written as "name||template".
    std::vector<std::string> models;  // "name||template", as loaded
    // The number of damaged lines the error message must report. 0 means the load succeeds with no
    // message.
    int leftOut;
};

const std::string kAxis = "Axis||rtsp://{%name}:{%password}@{%ip}:{%port}/axis";
const std::string kOther = "Other||rtsp://{%ip}:{%port}/x";
// The longest texts expected to fit: a 63-character name, and a template of 13 + 114 = 127
// characters. TooLongForTheRecord shows that a 64-character name is left out.
const std::string kFullName = std::string(63, 'N') + "||rtsp://{%ip}/" + std::string(127 - 13, 'u');

std::string Base64(const std::string& text) { return CBase64().EncodeText(text); }

// Random bytes with every '\n' replaced, so they stay one line of the file.
std::string RandomLine(size_t n)
{
    std::string bytes = RandomBytes(n);
    for (char& c : bytes)
        if (c == '\n') c = 'x';
    return bytes;
}

class ModelFile : public DataFiles, public testing::WithParamInterface<ModelFileCase> {};

TEST_P(ModelFile, KeepsWholeLinesAndSaysHowManyAreLeftOut)
{
    const ModelFileCase& c = GetParam();
    WriteFile("Camera2.dat", c.content);
    // LoadModelList returns true only when no line was left out. The kept lines are loaded either
    // way.
    EXPECT_EQ(m_store.LoadModelList(), c.leftOut == 0 ? TRUE : FALSE);
    std::vector<std::string> loaded;
    for (const CAMERAMODEL& m : m_store.m_arrModel) loaded.push_back(std::string(m.szModel) + "||" + m.szUrl);
    EXPECT_EQ(loaded, c.models);
    EXPECT_EQ(m_store.GetFileError().str(),
              c.leftOut == 0 ? std::string()
                             : std::to_string(c.leftOut) + " damaged line(s) of " + Path("Camera2.dat") +
                                   " were left out. They are dropped when the models are next saved.");

    ASSERT_TRUE(m_store.SaveModelList());
    std::string saved;
    for (const std::string& m : c.models) saved += ModelLine(m);
    // The save writes each kept model as one Base64 line with CR LF. Blank lines, surrounding
    // blanks and left-out lines do not come back.
    EXPECT_EQ(ReadFile("Camera2.dat"), saved) << "each kept line byte for byte";
    CInterfaceSetting again;
    EXPECT_TRUE(again.LoadModelList());
    EXPECT_EQ(again.m_arrModel.GetSize(), int(c.models.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ModelFile,
    testing::Values(
        ModelFileCase{"WholeLines", ModelLine(kAxis) + ModelLine(kOther), {kAxis, kOther}, 0},
        ModelFileCase{"FullWidthTexts", ModelLine(kFullName) + ModelLine(kAxis), {kFullName, kAxis}, 0},
        ModelFileCase{"BlankLinesAndBlanks", "\r\n  " + Base64(kAxis) + " \t\n\r\n", {kAxis}, 0},
        ModelFileCase{"LastLineWithoutLineEnd", ModelLine(kAxis) + Base64(kOther), {kAxis, kOther}, 0},
        ModelFileCase{"LastLineEndsInCr", ModelLine(kAxis) + Base64(kOther) + "\r", {kAxis, kOther}, 0},
        ModelFileCase{"FullWidthLastLineWithoutLineEnd", Base64(kFullName), {kFullName}, 0},
        ModelFileCase{"LastLineCutInsideBase64", ModelLine(kAxis) + Base64(kOther).substr(0, 30), {kAxis}, 1},
        ModelFileCase{"LastLineCutInsideAField", ModelLine(kAxis) + Base64("Other||rtsp://{%ip}:{%po"), {kAxis}, 1},
        ModelFileCase{"LastLineCutAfterTheSeparator", ModelLine(kAxis) + Base64("Other||"), {kAxis}, 1},
        ModelFileCase{"LineBreakInsideTheText",
                      ModelLine("Cut||rtsp://{%ip}/a\r\nsecond") + ModelLine(kAxis) + Base64("Lf||rtsp://{%ip}\n"),
                      {kAxis}, 2},
        ModelFileCase{"NoSeparator", ModelLine("Just a name") + ModelLine(kAxis) + Base64("Still no bars"), {kAxis}, 2},
        ModelFileCase{"RandomBytes", ModelLine(kAxis) + RandomLine(700) + "\r\n" + ModelLine(kOther) + RandomLine(90),
                      {kAxis, kOther}, 2},
        ModelFileCase{"TooLongForTheRecord", ModelLine(std::string(64, 'N') + "||rtsp://{%ip}") + ModelLine(kAxis),
                      {kAxis}, 1}),
    [](const testing::TestParamInfo<ModelFileCase>& info) { return std::string(info.param.name); });

// A model file cut inside its last line, at every point of it: that line loads whole
// or is left out and said, never as a template that ends inside a field ("...:{",
// "...{%po"). A cut between two fields cannot be told from a whole template.
TEST_F(DataFiles, ALastLineCutAnywhereLoadsNoBrokenAddress)
{
    // A template with seven fields, so cuts fall inside many different tokens.
    const std::string encoded = Base64("Cut||rtsp://{%name}:{%password}@{%ip}:{%port}/a?c={%ch}&s={%st}&x={%cust}");
    // cut runs from 0, which leaves only the kAxis line, up to the whole encoded line.
    for (size_t cut = 0; cut <= encoded.size(); ++cut) {
        WriteFile("Camera2.dat", ModelLine(kAxis) + encoded.substr(0, cut));
        CInterfaceSetting store;
        const BOOL whole = store.LoadModelList();
        // A successful load gives 2 models, except at cut 0 where there is no second line. A
        // failed load keeps only kAxis.
        ASSERT_EQ(store.m_arrModel.GetSize(), whole ? (cut == 0 ? 1 : 2) : 1) << "cut after " << cut;
        if (!whole) {
            EXPECT_EQ(store.GetFileError().str().find("1 damaged line(s) of "), 0u) << "cut after " << cut;
        }
        // Every whole token is removed from the loaded template. Any '{', '%' or '}' left over
        // would be part of a field that was cut.
        if (store.m_arrModel.GetSize() < 2) continue;
        std::string address = store.m_arrModel[1].szUrl;
        for (const char* token : {"{%name}", "{%password}", "{%ip}", "{%port}", "{%ch}", "{%st}", "{%cust}"})
            for (size_t at; (at = address.find(token)) != std::string::npos;) address.erase(at, std::strlen(token));
        EXPECT_EQ(address.find_first_of("{%}"), std::string::npos)
            << "cut after " << cut << ": " << store.m_arrModel[1].szUrl;
    }
}

// kill -9 during saves: each kind of save alternates between two whole states in a
// child process that is killed at a random moment; the file is always one of them,
// owner-only, and the next start leaves no temporary copy.
struct KillCase {
    const char* name;
    const char* file;
    void (*save)(CInterfaceSetting&, int state);
    // Returns true only if the file after a kill equals one of the two states the save alternates
    // between.
    bool (*whole)(CInterfaceSetting&, const std::string& data);  // data: the file after the kill
};

void SaveCameras(CInterfaceSetting& s, int state)
{
    // State 0 is 2 cameras named "A" and state 1 is 7 named "B". Their file sizes differ, so the
    // size alone tells which state to compare with.
    s.m_arrCamera = {};
    for (int i = 0; i < 2 + 5 * state; ++i) {
        CAMERAINFO c = MakeCamera(i, state ? "B" : "A");
        s.m_arrCamera.Add(c);
    }
    s.SaveCameraList();
}

bool WholeCameras(CInterfaceSetting&, const std::string& data)
{
    // Exactly 2 records means state A. Any other size is taken as B and must then be exactly 7
    // records, each equal to its own record.
    std::string name = data.size() == 2 * sizeof(CAMERAINFO) ? "A" : "B";
    size_t count = name == "A" ? 2 : 7;
    if (data.size() != count * sizeof(CAMERAINFO)) return false;
    for (size_t i = 0; i < count; ++i)
        if (data.compare(i * sizeof(CAMERAINFO), sizeof(CAMERAINFO), Records({MakeCamera(int(i), name.c_str())})) != 0)
            return false;
    return true;
}

void SaveModels(CInterfaceSetting& s, int state)
{
    s.m_arrModel = {};
    // State 0 is 3 "Ant" lines and state 1 is 7 "Bee" lines, so the whole file equals one string
    // or the other.
    for (int i = 0; i < 3 + 4 * state; ++i) {
        CAMERAMODEL m = MakeModel(state ? "Bee" : "Ant", "rtsp://{%ip}/stream");
        s.m_arrModel.Add(m);
    }
    s.SaveModelList();
}

bool WholeModels(CInterfaceSetting&, const std::string& data)
{
    std::string a, b;
    for (int i = 0; i < 3; ++i) a += ModelLine("Ant||rtsp://{%ip}/stream");
    for (int i = 0; i < 7; ++i) b += ModelLine("Bee||rtsp://{%ip}/stream");
    return data == a || data == b;
}

// Written before the first save. Every settings save must keep these lines at the start of the
// file.
const char kOtherLines[] = "; kept as it is\r\n[information]\r\nremovetimer=20240101000000\r\n";

std::string Ftp(int state, const char* what) { return std::string(state ? "bravo-" : "alpha-") + what; }

void SaveFtp(CInterfaceSetting& s, int state)
{
    s.SaveFtpInfo(Ftp(state, "server").c_str(), state ? "2121" : "21", Ftp(state, "user").c_str(),
                  Ftp(state, "password").c_str(), Ftp(state, "folder").c_str(), state);
}

// The state is chosen by the server name. All six FTP fields must then belong to that same state,
// so a file mixing both states fails.
bool WholeFtp(CInterfaceSetting& s, const std::string& data)
{
    if (data.compare(0, sizeof kOtherLines - 1, kOtherLines) != 0) return false;
    s.LoadFtpInfo();
    FTPINFO f = s.GetFtpInfo();
    int state = f.strServer == "bravo-server" ? 1 : 0;
    return f.strServer == Ftp(state, "server").c_str() && f.strPort == (state ? "2121" : "21") &&
           f.strUser == Ftp(state, "user").c_str() && f.strPassword == Ftp(state, "password").c_str() &&
           f.strFolder == Ftp(state, "folder").c_str() && f.nTransfer == state;
}

void SaveFlags(CInterfaceSetting& s, int state)
{
    s.SaveSetting(state ? SETTINGINFO{0, 1, 0, 1, 0} : SETTINGINFO{1, 0, 1, 0, 1});
}

// nAutoStart gives the state. SaveFlags writes the other four flags as 1 - state or state, so any
// mix fails.
bool WholeFlags(CInterfaceSetting& s, const std::string& data)
{
    if (data.compare(0, sizeof kOtherLines - 1, kOtherLines) != 0) return false;
    s.LoadSetting();
    const SETTINGINFO& f = s.m_setting;
    int state = f.nAutoStart;
    return f.nAutoCamera == 1 - state && f.nAutoTray == 1 - state && f.nRequireAuthApp == state &&
           f.nRequireAuthCam == 1 - state;
}

void SaveLogin(CInterfaceSetting& s, int state)
{
    s.SaveAuthInfo(state ? "bob" : "alice", MakeAdminPasswordDigest(state ? "bob-pw" : "alice-pw"), 0);
}

bool WholeLogin(CInterfaceSetting& s, const std::string& data)
{
    if (data.compare(0, sizeof kOtherLines - 1, kOtherLines) != 0) return false;
    s.LoadAuthInfo();
    return (s.m_strAuthId == "alice" && s.m_strAuthPw == MakeAdminPasswordDigest("alice-pw")) ||
           (s.m_strAuthId == "bob" && s.m_strAuthPw == MakeAdminPasswordDigest("bob-pw"));
}

class KilledSave : public DataFiles, public testing::WithParamInterface<KillCase> {};

// The parent saves state 0 first so the file exists. Each round forks a child that saves states 1,
// 0, 1, ... until it is killed after a random 0 to 15 ms (seed 12345). After every kill the file
// must be whole and have mode 0600.
TEST_P(KilledSave, LeavesAllOldOrAllNew)
{
    const KillCase& c = GetParam();
    if (std::string(c.file) == "Setting.dat") WriteFile("Setting.dat", kOtherLines);
    c.save(m_store, 0);
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delay(0, 15000);  // microseconds
    int kills = 0;
    for (int round = 0; round < 25; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            CInterfaceSetting store;
            // The child's loop never ends, so the only way out is the kill. The child never
            // returns into the test framework.
            for (int state = 1;; state ^= 1) c.save(store, state);
        }
        usleep(useconds_t(delay(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        kills += WIFSIGNALED(status) ? 1 : 0;
        std::string data = ReadFile(c.file);
        ASSERT_TRUE(c.whole(m_store, data)) << "round " << round << ": " << data.size() << " bytes";
        ASSERT_EQ(Mode(c.file), 0600u);
    }
    // All 25 ends must come from the signal, showing that each kill landed while the child was
    // still saving.
    EXPECT_EQ(kills, 25);
    // Killed saves may leave temporary copies. After RemoveLeftoverCopies, none may remain.
    m_store.RemoveLeftoverCopies();  // what the next start does
    EXPECT_TRUE(Leftovers().empty());
}

INSTANTIATE_TEST_SUITE_P(Saves, KilledSave,
                         testing::Values(KillCase{"Cameras", "Camera.dat", SaveCameras, WholeCameras},
                                         KillCase{"Models", "Camera2.dat", SaveModels, WholeModels},
                                         KillCase{"Ftp", "Setting.dat", SaveFtp, WholeFtp},
                                         KillCase{"Options", "Setting.dat", SaveFlags, WholeFlags},
                                         KillCase{"Login", "Setting.dat", SaveLogin, WholeLogin}),
                         [](const testing::TestParamInfo<KillCase>& info) { return std::string(info.param.name); });

} // namespace
