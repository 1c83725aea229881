/*
 * Tests the settings kept in Setting.dat in profile (INI) form. LoadSetting and SaveSetting handle
 * the [information] flags, and LoadAuthInfo and SaveAuthInfo handle the login. LoadFtpInfo and
 * SaveFtpInfo handle the [Property] keys volume1 to volume5, which hold the FTP server, port,
 * user, password and folder in Base64, and volume6, which holds the transfer flag as a plain
 * number. Each save changes only its own keys and keeps the other lines of the file. Each load
 * falls back to defaults for anything missing or unreadable, and reports what it left out through
 * its return value and a message.
 */
#include <string>

#include "platform/core/Profile.h"
#include "store/AdminDigest.h"
#include "store/Base64.h"
#include "tests/store/StoreFixture.h"

namespace {

using SettingStore = StoreTest;

// When there is no file, every load gives its defaults, and none of them creates Setting.dat.
TEST_F(SettingStore, FreshInstallGivesTheDefaults)
{
    m_store.LoadSetting();
    EXPECT_EQ(m_store.m_setting.nAutoCamera, 0);
    EXPECT_EQ(m_store.m_setting.nAutoStart, 0);
    EXPECT_EQ(m_store.m_setting.nAutoTray, 0);
    EXPECT_EQ(m_store.m_setting.nRequireAuthApp, 1);
    EXPECT_EQ(m_store.m_setting.nRequireAuthCam, 1);
    EXPECT_TRUE(m_store.IsAppAuthRequired());
    EXPECT_TRUE(m_store.IsCamAuthRequired());

    m_store.LoadAuthInfo();
    EXPECT_EQ(m_store.m_strAuthId, "root");
    // The default password is kept as the digest of "admin" and never as the plain word.
    EXPECT_EQ(m_store.m_strAuthPw, MakeAdminPasswordDigest("admin"));

    m_store.LoadFtpInfo();
    FTPINFO ftp = m_store.GetFtpInfo();
    EXPECT_EQ(ftp.strServer, "");
    EXPECT_EQ(ftp.strPort, "");
    EXPECT_EQ(ftp.strUser, "");
    EXPECT_EQ(ftp.strPassword, "");
    EXPECT_EQ(ftp.strFolder, "/");
    EXPECT_EQ(ftp.nTransfer, 0);
    // IsFtpEnabled reports nTransfer.
    EXPECT_EQ(m_store.IsFtpEnabled(), 0);
    EXPECT_FALSE(Exists("Setting.dat"));
}

TEST_F(SettingStore, FlagsRoundTripAndAnyNonZeroRequiresTheLogin)
{
    // The fields go in file order: autocamera, autostart, autotray, requireauthapp and
    // requireauthcam. The value 2 is written as it stands.
    m_store.SaveSetting({1, 0, 1, 2, 0});
    EXPECT_EQ(ReadFile("Setting.dat"),
              "[information]\r\nautocamera=1\r\nautostart=0\r\nautotray=1\r\nrequireauthapp=2\r\n"
              "requireauthcam=0\r\n");
    // The file gets owner-only read/write permissions.
    EXPECT_EQ(Mode("Setting.dat"), 0600u);

    CInterfaceSetting again;
    again.LoadSetting();
    EXPECT_EQ(again.m_setting.nAutoCamera, 1);
    EXPECT_EQ(again.m_setting.nAutoTray, 1);
    EXPECT_EQ(again.m_setting.nRequireAuthApp, 2);
    EXPECT_TRUE(again.IsAppAuthRequired()) << "as the settings dialog shows it: Yes";
    EXPECT_FALSE(again.IsCamAuthRequired());
}

TEST_F(SettingStore, AuthInfoWritesTheNameOnlyWithFlagZero)
{
    // With flag 0, both the name and the password are written. With flag 2, only the password
    // reaches the file, while the member still takes the new name. So the file ends up holding
    // "admin2" with "digest-b".
    m_store.SaveAuthInfo("admin2", "digest-a", 0);
    m_store.SaveAuthInfo("hidden", "digest-b", 2);
    EXPECT_EQ(m_store.m_strAuthId, "hidden");
    CInterfaceSetting again;
    again.LoadAuthInfo();
    EXPECT_EQ(again.m_strAuthId, "admin2");
    EXPECT_EQ(again.m_strAuthPw, "digest-b");

    // A 70-character name is written whole but loads cut to its first 63 characters.
    std::string longName(70, 'n');
    m_store.SaveAuthInfo(longName.c_str(), "d", 0);
    EXPECT_NE(ReadFile("Setting.dat").find("authid=" + longName + "\r\n"), std::string::npos);
    again.LoadAuthInfo();
    EXPECT_EQ(again.m_strAuthId.str(), longName.substr(0, 63));
}

TEST_F(SettingStore, FtpSettingsAreStoredInBase64AndReadBack)
{
    // Bytes above 0x7F survive the Base64 round trip.
    const char* password = "p\xE4ss\xFC";  // bytes of the ANSI code page above 0x7F
    ASSERT_TRUE(m_store.SaveFtpInfo("ftp.example", "21", "cam", password, "/", 1));
    std::string file = ReadFile("Setting.dat");
    // The expected Base64 values follow from the inputs: "ftp.example" gives ZnRwLmV4YW1wbGU= and
    // "21" gives MjE=.
    EXPECT_NE(file.find("[Property]\r\nvolume1=ZnRwLmV4YW1wbGU=\r\nvolume2=MjE=\r\nvolume3=Y2Ft\r\n"),
              std::string::npos);
    EXPECT_NE(file.find("volume5=Lw==\r\nvolume6=1\r\n"), std::string::npos);

    CInterfaceSetting again;
    again.LoadFtpInfo();
    FTPINFO ftp = again.GetFtpInfo();
    EXPECT_EQ(ftp.strServer, "ftp.example");
    EXPECT_EQ(ftp.strPort, "21");
    EXPECT_EQ(ftp.strUser, "cam");
    EXPECT_EQ(ftp.strPassword, password);
    EXPECT_EQ(ftp.strFolder, "/");
    EXPECT_EQ(again.IsFtpEnabled(), 1);

    // Empty texts are written empty; an empty folder reads as "/".
    ASSERT_TRUE(m_store.SaveFtpInfo("", "", "", "", "", 0));
    EXPECT_NE(ReadFile("Setting.dat").find("volume4=\r\nvolume5=\r\nvolume6=0\r\n"), std::string::npos);
    again.LoadFtpInfo();
    // An empty folder loads as "/", while an empty server stays empty.
    EXPECT_EQ(again.GetFtpInfo().strFolder, "/");
    EXPECT_EQ(again.GetFtpInfo().strServer, "");
}

// Leading digits of volume6 are read as the number, so "1a" gives 1, "  7  " gives 7, and "", "x1"
// or anything without leading digits gives 0. Decoding of volume1 stops at the first stray
// character, so "!!!" gives "".
TEST_F(SettingStore, FtpValuesAsOtherProgramsMayLeaveThem)
{
    struct {
        const char* volume1;
        const char* volume6;
        const char* server;
        int transfer;
    } cases[] = {
        {"ZnRw", "1a", "ftp", 1},
        {"ZnRw", "", "ftp", 0},
        {"ZnRw!!garbage", "x1", "ftp", 0},    // decoding stops at the first stray byte
        {"AGZ0cA==", "-1", "", -1},            // a leading NUL empties the text
        {"!!!", "  7  ", "", 7},
    };
    for (const auto& c : cases) {
        // LF-only line ends are accepted, and so is a file with no [information] section.
        WriteFile("Setting.dat", std::string("[Property]\nvolume1=") + c.volume1 + "\nvolume6=" + c.volume6 + "\n");
        m_store.LoadFtpInfo();
        FTPINFO ftp = m_store.GetFtpInfo();
        EXPECT_EQ(ftp.strServer, c.server) << c.volume1;
        EXPECT_EQ(ftp.nTransfer, c.transfer) << c.volume6;
    }
}

TEST_F(SettingStore, FtpTextsLongerThanTheValueBufferAreRefused)
{
    // A text of exactly FTP_TEXT_MAX characters saves and loads back.
    std::string fits(FTP_TEXT_MAX, 'f');
    ASSERT_TRUE(m_store.SaveFtpInfo("srv", "21", "u", "p", fits.c_str(), 1));
    CInterfaceSetting again;
    again.LoadFtpInfo();
    EXPECT_EQ(again.GetFtpInfo().strFolder.str(), fits);

    std::string tooLong(FTP_TEXT_MAX + 1, 'x');
    std::string before = ReadFile("Setting.dat");
    // A text one character longer makes the save fail, leaving both the member and the file
    // unchanged.
    EXPECT_FALSE(m_store.SaveFtpInfo(tooLong.c_str(), "21", "u", "p", "/", 0));
    EXPECT_EQ(m_store.GetFtpInfo().strServer, "srv");
    EXPECT_EQ(ReadFile("Setting.dat"), before);
}

// A stored value over its 1023-character field, or one whose text no save could write
// back, is left out whole and said; whatever loads saves back unchanged.
TEST_F(SettingStore, FtpValuesLongerThanTheirFieldAreLeftOutAndSaid)
{
    const std::string user = CBase64().EncodeText("cam");
    std::string most;  // what 255 groups "QQQQ" decode to: 765 bytes
    for (int i = 0; i < 255; ++i) most += "A\x04\x10";
    struct Case {
        const char* key;
        std::string value;
        std::string loads;    // the member's text
        const char* leftOut;  // the setting named as left out; nullptr: none
    } cases[] = {
        {"volume3", std::string(1020, 'Q'), most, nullptr},  // the most a save writes
        {"volume3", std::string(1021, 'Q'), most, nullptr},  // the odd character adds no byte
        {"volume3", std::string(1023, 'Q'), "", "user name"},                 // 767 bytes: cannot be saved back
        {"volume3", std::string(1100, 'Q'), "", "user name"},                 // over the field
        {"volume1", std::string(10000, 'Q'), "", "server"},
        {"volume4", "QUJD" + std::string(9996, '!'), "", "password"},          // over the field, whatever it decodes to
        {"volume5", std::string(10000, 'Q'), "/", "folder"},                   // the folder's default
        {"volume5", "!!!!", "/", nullptr},                                     // decodes to no folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " of " + std::to_string(c.value.size()));
        const std::string key = c.key;
        std::string file = "[Property]\r\n";
        // volume1 and volume3 are written unless one of them is the key under test, so that the
        // other values can be checked alongside it.
        if (key != "volume1") file += "volume1=" + CBase64().EncodeText("ftp.local") + "\r\n";
        if (key != "volume3") file += "volume3=" + user + "\r\n";
        WriteFile("Setting.dat", file + key + "=" + c.value + "\r\nvolume6=1\r\n");
        CInterfaceSetting store;
        CString problem;
        // The load returns FALSE exactly when a value was left out, and it names that value in the
        // message.
        EXPECT_EQ(store.LoadFtpInfo(&problem), c.leftOut ? FALSE : TRUE);
        FTPINFO ftp = store.GetFtpInfo();
        const CString& got = key == "volume1" ? ftp.strServer : key == "volume3" ? ftp.strUser
                             : key == "volume4" ? ftp.strPassword : ftp.strFolder;
        EXPECT_EQ(got.str(), c.loads);
        EXPECT_EQ(ftp.strServer, key == "volume1" ? "" : "ftp.local") << "the other values still load";
        EXPECT_EQ(ftp.strUser.str(), key == "volume3" ? c.loads : "cam");
        EXPECT_EQ(ftp.nTransfer, 1);
        if (c.leftOut) {
            EXPECT_EQ(problem.str(), "The FTP " + std::string(c.leftOut) + " stored in " + Path("Setting.dat") +
                                         " is longer than the 765 characters a setting can hold, so it was left "
                                         "out. Type it again in the FTP settings (Ctrl+Alt+F); saving them replaces "
                                         "it in the file.");
        } else {
            EXPECT_EQ(problem, "");
        }

        // Whatever loaded, even an emptied or defaulted value, must save and then reload with no
        // problem.
        ASSERT_TRUE(store.SaveFtpInfo(ftp.strServer, ftp.strPort, ftp.strUser, ftp.strPassword, ftp.strFolder,
                                      ftp.nTransfer))
            << "what loaded saves back";
        CInterfaceSetting again;
        EXPECT_TRUE(again.LoadFtpInfo(&problem)) << problem.str();
        FTPINFO back = again.GetFtpInfo();
        EXPECT_EQ(back.strServer, ftp.strServer);
        EXPECT_EQ(back.strUser, ftp.strUser);
        EXPECT_EQ(back.strPassword, ftp.strPassword);
        EXPECT_EQ(back.strFolder, ftp.strFolder);
    }

    // Several at once are named together.
    WriteFile("Setting.dat", "[Property]\r\nvolume1=" + std::string(2000, 'Q') + "\r\nvolume4=" +
                                 std::string(2000, 'Q') + "\r\n");
    // With two values over the field, the message names both, joined by "and", and uses the plural
    // wording.
    CString problem;
    EXPECT_FALSE(m_store.LoadFtpInfo(&problem));
    EXPECT_EQ(problem.str().rfind("The FTP server and password stored in ", 0), 0u) << problem.str();
    EXPECT_NE(problem.Find(" are longer than the 765 characters a setting can hold, so they were left out. Type "
                           "them again"),
              -1);
}

TEST_F(SettingStore, SavesKeepTheOtherLinesOfTheFile)
{
    WriteFile("Setting.dat", "; kept comment\r\n[information]\r\nremovetimer=20240102030405\r\n\r\n"
                             "[Property]\r\nvolume6=1\r\n");
    // New keys are added after removetimer within the same section, and the comment line and the
    // blank line stay in place.
    m_store.SaveSetting({0, 0, 0, 1, 1});
    m_store.SaveFtpInfo("h", "", "", "", "/", 0);
    std::string file = ReadFile("Setting.dat");
    EXPECT_EQ(file.rfind("; kept comment\r\n[information]\r\nremovetimer=20240102030405\r\nautocamera=0\r\n", 0), 0u);
    char stamp[64];
    // The stamp still reads back through the profile API.
    GetPrivateProfileStringA("information", "removetimer", "", stamp, sizeof stamp, Path("Setting.dat").c_str());
    EXPECT_STREQ(stamp, "20240102030405");
}

TEST_F(SettingStore, BinaryJunkRequiresALoginAndAcceptsNone)
{
    std::string junk;
    // Because 131 is odd, i*131+7 modulo 256 runs through all 256 byte values, so the 4096 bytes
    // repeat them sixteen times.
    for (int i = 0; i < 4096; ++i) junk += char((i * 131 + 7) & 0xFF);
    WriteFile("Setting.dat", junk);
    // On junk, LoadSetting fails, yet both logins stay required. The password loads empty and
    // GetAuthProblem reports why, and the FTP folder falls back to "/".
    EXPECT_FALSE(m_store.LoadSetting());
    m_store.LoadAuthInfo();
    m_store.LoadFtpInfo();
    EXPECT_TRUE(m_store.IsAppAuthRequired());
    EXPECT_TRUE(m_store.IsCamAuthRequired());
    EXPECT_EQ(m_store.m_strAuthPw, "");
    EXPECT_FALSE(m_store.GetAuthProblem().IsEmpty());
    EXPECT_EQ(m_store.GetFtpInfo().strFolder, "/");
}

} // namespace
