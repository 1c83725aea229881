// The settings dialog: the flags it shows from "Setting.dat", what "Apply" writes,
// the autostart entry it adds and removes, and Cancel writing nothing.
#include <filesystem>
#include <fstream>

#include <QCheckBox>
#include <QRadioButton>

#include "res/dlg_130_setting.h"
#include "tests/ui/options_driver.h"
#include "ui/dialogs/DlgSetting.h"

using namespace options_test;

namespace {

// Each test starts with no Setting.dat, and the autostart entry lies inside the test folder.
class SettingDialog : public ProgramFolder {
protected:
    // The caller's text must end each of its own lines; only the section header is added here.
    void WriteFlags(const char* text)
    {
        std::ofstream(SettingFile()) << "[information]\n" << text;
    }
    // A missing control reads as unchecked, just as an unchecked box does.
    bool Checked(const CDialog& dlg, int id)
    {
        auto* b = Control<QAbstractButton>(dlg, id);
        return b && b->isChecked();
    }
    // ProgramFolder points XDG_CONFIG_HOME at the test folder, so the entry is looked for there.
    std::filesystem::path AutoStartEntry() const { return m_dir.path() / "config/autostart/Norvanta.desktop"; }
    std::string Flags()
    {
        std::string s;
        for (const char* key : {"autocamera", "autostart", "autotray", "requireauthapp", "requireauthcam"})
            s += std::string(key) + "=" + ReadSetting("information", key) + " ";
        return s;
    }
};

} // namespace

TEST_F(SettingDialog, ShowsTheFileAndApplyRewritesEveryFlag)
{
    // A password flag of 2 shows as "Yes" and is stored as 1; a start flag of 2 acts
    // as on and shows checked.
    WriteFlags("autocamera=2\nautostart=0\nautotray=1\nrequireauthapp=2\nrequireauthcam=0\n");
    // Clearing the held flags shows that opening the dialog reads the file, not what is already in
    // memory.
    theSetting.m_setting = SETTINGINFO{};
    CDlgSetting dlg;
    Open(dlg, IDD_SETTING);
    EXPECT_EQ(theSetting.m_setting.nRequireAuthApp, 2) << "opening reloads the flags";
    EXPECT_TRUE(Checked(dlg, IDC_SETTING_AUTO_CAMERA));
    EXPECT_FALSE(Checked(dlg, IDC_SETTING_AUTO_START));
    EXPECT_TRUE(Checked(dlg, IDC_SETTING_AUTO_TRAY));
    EXPECT_TRUE(Checked(dlg, IDC_SETTING_AUTH_APP_YES));
    EXPECT_FALSE(Checked(dlg, IDC_SETTING_AUTH_APP_NO));
    EXPECT_FALSE(Checked(dlg, IDC_SETTING_AUTH_CAM_YES));
    EXPECT_TRUE(Checked(dlg, IDC_SETTING_AUTH_CAM_NO));

    Click(dlg, IDOK);
    EXPECT_FALSE(IsOpen(dlg));
    // The stored 2s come back as 1s: autocamera=2 is saved as 1, and requireauthapp=2 is saved as
    // 1.
    EXPECT_EQ(Flags(), "autocamera=1 autostart=0 autotray=1 requireauthapp=1 requireauthcam=0 ");
    EXPECT_TRUE(theSetting.IsAppAuthRequired());
    EXPECT_FALSE(theSetting.IsCamAuthRequired());
    EXPECT_FALSE(std::filesystem::exists(AutoStartEntry()));
    EXPECT_TRUE(m_warnings.Texts().empty());
}

// Two sessions in turn; the second shows what the first one stored.
TEST_F(SettingDialog, ClicksDecideEachFlagAndTheAutostartEntry)
{
    // No settings file: the password questions default to "Yes", the rest off.
    {
        CDlgSetting dlg;
        Open(dlg, IDD_SETTING);
        EXPECT_TRUE(Checked(dlg, IDC_SETTING_AUTH_APP_YES));
        EXPECT_TRUE(Checked(dlg, IDC_SETTING_AUTH_CAM_YES));
        Click(dlg, IDC_SETTING_AUTO_START);
        Click(dlg, IDC_SETTING_AUTO_CAMERA);
        Click(dlg, IDC_SETTING_AUTH_APP_NO);
        EXPECT_FALSE(Checked(dlg, IDC_SETTING_AUTH_APP_YES)) << "a radio pair is one group";
        EXPECT_TRUE(Checked(dlg, IDC_SETTING_AUTH_CAM_YES)) << "the other pair is untouched";
        Click(dlg, IDOK);
    }
    // autotray was never clicked and stays 0. The camera password keeps its default "Yes" and is
    // written as 1.
    EXPECT_EQ(Flags(), "autocamera=1 autostart=1 autotray=0 requireauthapp=0 requireauthcam=1 ");
    EXPECT_FALSE(theSetting.IsAppAuthRequired()) << "takes effect at once";
    ASSERT_TRUE(std::filesystem::exists(AutoStartEntry()));
    std::ifstream entry(AutoStartEntry());
    std::string text((std::istreambuf_iterator<char>(entry)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("[Desktop Entry]"), std::string::npos) << text;
    EXPECT_NE(text.find("Exec="), std::string::npos) << text;

    // Unchecking removes the entry again; the other flags come back as stored.
    {
        CDlgSetting dlg;
        Open(dlg, IDD_SETTING);
        EXPECT_TRUE(Checked(dlg, IDC_SETTING_AUTO_START));
        EXPECT_TRUE(Checked(dlg, IDC_SETTING_AUTH_APP_NO));
        Click(dlg, IDC_SETTING_AUTO_START);
        Click(dlg, IDC_SETTING_AUTH_CAM_NO);
        Click(dlg, IDOK);
    }
    // autocamera stays 1 as stored, even though the second session never touched it.
    EXPECT_EQ(Flags(), "autocamera=1 autostart=0 autotray=0 requireauthapp=0 requireauthcam=0 ");
    EXPECT_FALSE(std::filesystem::exists(AutoStartEntry()));
}

TEST_F(SettingDialog, ApplyWritesTheEntryEvenWhenTheBoxDidNotChange)
{
    // The box starts checked and is not clicked, yet OK still creates the entry: the entry follows
    // the flag that is stored, not a change to the box.
    WriteFlags("autostart=1\n");
    CDlgSetting dlg;
    Open(dlg, IDD_SETTING);
    Click(dlg, IDOK);
    EXPECT_TRUE(std::filesystem::exists(AutoStartEntry()));
}

TEST_F(SettingDialog, CancelWritesNothing)
{
    WriteFlags("autostart=0\nrequireauthapp=1\n");
    // The write time and flags are taken before opening, so a Cancel that rewrote the same values
    // would still show up.
    auto before = std::filesystem::last_write_time(SettingFile());
    std::string flags = Flags();
    CDlgSetting dlg;
    Open(dlg, IDD_SETTING);
    Click(dlg, IDC_SETTING_AUTO_START);
    Click(dlg, IDC_SETTING_AUTH_APP_NO);
    Click(dlg, IDCANCEL);
    EXPECT_FALSE(IsOpen(dlg));
    EXPECT_EQ(Flags(), flags);
    EXPECT_EQ(std::filesystem::last_write_time(SettingFile()), before);
    EXPECT_FALSE(std::filesystem::exists(AutoStartEntry()));
    // The held flag keeps the value from the file, despite the click on No.
    EXPECT_TRUE(theSetting.IsAppAuthRequired());
}

TEST_F(SettingDialog, ApplyOverAnUnreadableFileSaysSoAndChangesNothing)
{
    // A folder in place of the file makes the read fail.
    std::filesystem::create_directory(SettingFile());
    CDlgSetting dlg;
    Open(dlg, IDD_SETTING);
    EXPECT_TRUE(Checked(dlg, IDC_SETTING_AUTH_APP_YES)) << "an unread file asks for every login";
    EXPECT_TRUE(Checked(dlg, IDC_SETTING_AUTH_CAM_YES));
    Click(dlg, IDC_SETTING_AUTO_START);
    Click(dlg, IDC_SETTING_AUTH_APP_NO);
    Click(dlg, IDOK);
    EXPECT_EQ(m_warnings.Texts(), std::vector<std::string>{SettingFile() + " could not be read, so it is not written "
                                                                           "over. The change was not saved."});
    // The refused save keeps the dialog open and leaves the folder and the held flag as they were.
    EXPECT_TRUE(IsOpen(dlg));
    EXPECT_TRUE(theSetting.IsAppAuthRequired());
    EXPECT_TRUE(std::filesystem::is_directory(SettingFile()));
    EXPECT_FALSE(std::filesystem::exists(AutoStartEntry())) << "the entry follows only a stored flag";
}
