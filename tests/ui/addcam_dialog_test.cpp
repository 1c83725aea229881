// The camera dialog driven as a user would: typing, choosing and clicking, with the
// records checked byte for byte in "Camera.dat".
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include "common/TempDir.h"
#include "platform/core/AppContext.h"
#include "res/dlg_129_addcam.h"
#include "store/InterfaceSetting.h"
#include "tests/ui/options_driver.h"
#include "ui/WarningRecorder.h"
#include "ui/dialogs/DlgAddCam.h"

namespace fs = std::filesystem;
using options_test::Click;
using options_test::Control;
using options_test::Type;

namespace {

// Controls of the camera dialog.
enum {
    // Short names for the dialog's resource ids, the ids by which the driver helpers find each
    // control.
    kSearch = IDC_SEARCH_CAMERA,
    kTest = IDC_TEST_CAMERA,
    kFps = IDC_FPS,
    kImages = IDC_IMAGES_PER_SEC,
    kFolder = IDC_IMAGE_FOLDER,
    kBrowse = IDC_BROWSE_FOLDER,
    kOnMotion = IDC_SAVE_ON_MOTION,
    kAlways = IDC_SAVE_ALWAYS,
    kNumber = IDC_CAMERA_NO,
    kDays = IDC_DELETE_DAYS,
    kLogin = IDC_LOGIN_ID,
    kPassword = IDC_LOGIN_PASSWORD,
    kHost = IDC_HOST,
    kModel = IDC_MODEL,
    kResolution = IDC_RESOLUTION,
    kName = IDC_CAMERA_NAME,
    kSlider = IDC_SENSITIVITY,
    kPort = IDC_PORT,
    kChannel = IDC_CHANNEL,
    kStream = IDC_STREAM,
    kCustom = IDC_CUSTOM,
    kPortLabel = IDC_PORT_LABEL,
    kSensitivity = IDC_SENSITIVITY_VALUE,
};

// Each test gets a fresh temporary folder as the program folder and a WarningRecorder that takes
// every warning the dialog shows. The recorder answers Yes/No boxes with IDYES. m_dir is declared
// first, so it is made before the recorder and removed after it.
class AddCamTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Saves go to Camera.dat in the program folder, and CameraFile reads that same file, so
        // every record the dialog writes lands where the tests look.
        platform::SetAppDir(m_dir.dir().c_str());
        // Both tables are emptied so cameras or models left by an earlier test in this process
        // cannot change which check fails first.
        theSetting.m_arrCamera = {};
        theSetting.m_arrModel = {};
        // SetUp zeroes the settings; TearDown leaves them alone, since the next SetUp zeroes them
        // again.
        memset(&theSetting.m_setting, 0, sizeof theSetting.m_setting);
    }
    void TearDown() override
    {
        theSetting.m_arrCamera = {};
        theSetting.m_arrModel = {};
    }

    // Models go through the setting store, which the dialog reads when it fills its model list on
    // Open.
    static void AddModel(const char* name, const char* url)
    {
        CAMERAMODEL m{};
        strcpy(m.szModel, name);
        strcpy(m.szUrl, url);
        theSetting.AddModel(m);
    }
    // The record starts from c{}, so fields not set stay zero, because tests compare records byte
    // for byte. Its sensitivity of 40 is the stored form, which is 101 minus the slider position,
    // so a dialog showing it would place the slider at 61.
    CAMERAINFO Stored(int no, const char* name, const char* model = "Cam Model")
    {
        CAMERAINFO c{};
        c.nCameraNo = no;
        c.nFps = 25;
        c.nImagesPerSec = 2;
        c.nDeleteDays = 7;
        c.nSaveMode = 0;
        strcpy(c.szHost, "127.0.0.1");
        c.nPort = 554;
        strcpy(c.szModel, model);
        strcpy(c.szCameraName, name);
        strcpy(c.szLoginId, "admin");
        strcpy(c.szPassword, "secret");
        strcpy(c.szImageFolder, m_dir.file("cam").c_str());
        c.nSensitivity = 40;
        return c;
    }
    // Create builds the dialog from resource 129. processEvents lets its start-up work and first
    // layout run before any typing. An ASSERT failure here returns only from Open; the calling
    // test goes on.
    void Open(CDlgAddCam& dlg)
    {
        ASSERT_TRUE(dlg.Create(129, nullptr));
        dlg.ShowWindow(SW_SHOW);
        QApplication::processEvents();
    }

    // setCurrentIndex alone does not emit QComboBox::activated, which Qt sends only for a user's
    // pick. Emitting it here runs the dialog's selection handlers, including the camera-number
    // clash check, as a real choice would.
    static void Choose(CDlgAddCam& dlg, int id, int index)
    {
        QComboBox* c = Control<QComboBox>(dlg, id);
        ASSERT_NE(c, nullptr) << id;
        c->setCurrentIndex(index);
        emit c->activated(index);
    }
    // isVisible is true only when the control and all its parents are shown, so it means something
    // only after Open's ShowWindow.
    static bool Shown(CDlgAddCam& dlg, int id) { return Control<QWidget>(dlg, id)->isVisible(); }

    // Every field filled with a valid value, for the tests of one refusal.
    void FillValid(CDlgAddCam& dlg, const char* name = "Porch", int number = 4)
    {
        Type(dlg, kName, name);
        // For the number combo the value is an index; the default 4 is free in the tests that use
        // it.
        Choose(dlg, kNumber, number);
        Choose(dlg, kModel, 0);
        Choose(dlg, kResolution, 0);
        Type(dlg, kHost, "127.0.0.1");
        Type(dlg, kLogin, "admin");
        Type(dlg, kPassword, "secret");
        // An absolute path inside the temporary folder, which passes the full-path check; the
        // folder itself need not exist yet.
        Type(dlg, kFolder, m_dir.file("snaps"));
    }

    // A missing file gives an empty string. "before" snapshots taken this way can therefore also
    // stand for "no file yet".
    std::string CameraFile() const
    {
        std::ifstream in(m_dir.file("Camera.dat"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The object's raw bytes, the form the store writes one record in, so a file of n records
    // equals n of these strings joined.
    static std::string Bytes(const CAMERAINFO& c) { return std::string(reinterpret_cast<const char*>(&c), sizeof c); }

    TempDir m_dir;
    WarningRecorder m_warnings;
};

TEST_F(AddCamTest, SaveChecksEachFieldInOrderAndStoresTheExactRecord)
{
    // The {%port} token makes the port field show once the model is chosen; the name and password
    // tokens show nothing extra.
    AddModel("Cam Model", "rtsp://{%name}:{%password}@{%ip}:{%port}/live");
    // Camera 2 "Front" is stored first so that the third step can clash with it.
    CAMERAINFO front = Stored(2, "Front");
    ASSERT_TRUE(theSetting.AddCamera(front));
    const std::string before = CameraFile();

    CDlgAddCam dlg;
    Open(dlg);
    // Without SetEditCamera the dialog opens in add mode.
    EXPECT_EQ(dlg.GetWidget()->windowTitle().toStdString(), "Add Camera");

    struct Step {
        std::function<void()> act;
        const char* message;
    };
    // This folder does not exist yet; the final Save must make it (checked below).
    const std::string folder = m_dir.file("snaps/cam3");
    // Each step fills one more field, so the next check in Save's order is the one that fails.
    // Every step must end with exactly one warning, and the steps do not reset what earlier steps
    // typed.
    std::vector<Step> steps = {
        {[] {}, "Please type camera name."},
        {[&] { Type(dlg, kName, "Fron"); }, "Please select camera no."},
        // The number is free for "Fron"; the name typed afterwards is the stored one.
        {[&] { Choose(dlg, kNumber, 2); QTest::keyClicks(Control<QLineEdit>(dlg, kName), "t"); },
         "This port/location is already in use."},
        {[&] { Type(dlg, kName, "Back"); }, "Please confirm onvif model."},
        {[&] { Choose(dlg, kModel, 0); }, "Please confirm image resolution."},
        {[&] { Choose(dlg, kResolution, 1); }, "Please type camera url."},
        {[&] { Type(dlg, kHost, "127.0.0.1"); }, "Please type login id."},
        {[&] { Type(dlg, kLogin, "admin"); }, "Please type password."},
        {[&] { Type(dlg, kPassword, "secret"); }, "Please input correct full path of saved folder."},
        // A relative folder would be made wherever the program was started.
        {[&] { Type(dlg, kFolder, "snaps"); }, "Please input correct full path of saved folder."},
        // A number field the exchange cannot read stops "Save" with its own message.
        {[&] { Type(dlg, kFolder, folder); Type(dlg, kFps, ""); }, "Please enter an integer."},
    };
    // Warnings are cleared before each act, so a message from Choose's own clash check would also
    // show in the comparison.
    for (size_t i = 0; i < steps.size(); ++i) {
        m_warnings.Clear();
        steps[i].act();
        Click(dlg, IDOK);
        // Exactly one message per press: Save stops at its first failing check.
        EXPECT_EQ(m_warnings.Texts(), std::vector<std::string>{steps[i].message}) << "step " << i;
        EXPECT_TRUE(dlg.IsWindowVisible()) << "step " << i;
        // No refused Save may touch Camera.dat.
        EXPECT_EQ(CameraFile(), before) << "step " << i;
    }

    // FPS 0 and 0 images per second pass; the port field of the model's template shows.
    m_warnings.Clear();
    // Still the template's fields: port is shown, and the channel stays hidden because the
    // template has no {%ch}.
    EXPECT_TRUE(Shown(dlg, kPort));
    EXPECT_FALSE(Shown(dlg, kChannel));
    // Zero passes the integer check for FPS and images per second alike; only the empty FPS text
    // of the last step was refused.
    Type(dlg, kFps, "0");
    Type(dlg, kImages, "0");
    Type(dlg, kPort, "8554");
    Type(dlg, kDays, "3");
    // "Always" is stored as save mode 1; the edit test shows "on motion" stored as 0.
    Click(dlg, kAlways);
    // Position 100 is stored as 101 - 100 = 1 (see nSensitivity below).
    dlg.m_sliderSensitivity.SetPos(100);
    Click(dlg, IDOK);
    EXPECT_EQ(m_warnings.Texts(), std::vector<std::string>{});
    // A successful Save closes the dialog.
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_TRUE(fs::is_directory(folder));

    // The expected record is built from zero like the stored ones. The name is the last one typed
    // ("Back"), and the resolution is index 1, chosen in the steps.
    CAMERAINFO want{};
    want.nCameraNo = 2;
    want.nFps = 0;
    want.nImagesPerSec = 0;
    want.nDeleteDays = 3;
    want.nSaveMode = 1;
    strcpy(want.szHost, "127.0.0.1");
    want.nPort = 8554;
    strcpy(want.szModel, "Cam Model");
    want.nModelIndex = 0;
    strcpy(want.szCameraName, "Back");
    strcpy(want.szLoginId, "admin");
    strcpy(want.szPassword, "secret");
    strcpy(want.szImageFolder, folder.c_str());
    want.nSensitivity = 1;
    want.nResolution = 1;
    // The new camera is appended after the one already in the file.
    EXPECT_EQ(CameraFile(), before + Bytes(want));
    // The record the dialog keeps after saving is the same as the one written.
    EXPECT_EQ(Bytes(dlg.m_editedCamera), Bytes(want));
    EXPECT_EQ(dlg.m_nCameraNo, 2);
    EXPECT_EQ(std::string(dlg.m_strCameraName), "Back");
    EXPECT_EQ(std::string(dlg.m_strHost), "127.0.0.1");
}

TEST_F(AddCamTest, EditModeShowsTheStoredRecordAndReplacesIt)
{
    // The template has no {%port}, so nothing here depends on the port field being shown.
    AddModel("Cam Model", "rtsp://{%ip}/live");
    CAMERAINFO other = Stored(5, "Hall");
    // Both records share number 5, so the edit must pick "Garden" by name. Its model is absent
    // from the model table, so the model combo shows no choice (-1 below).
    CAMERAINFO odd = Stored(5, "Garden", "Retired Model");
    // Out-of-range stored values: each is shown as the value the checks below expect, and that
    // shown value is what gets saved.
    odd.nPort = 0;
    odd.nChannel = -1;
    odd.nStream = 3;
    // Resolution 5 is past the list and shows as index 0; save mode 2 leaves both radio buttons
    // unchecked; sensitivity 30 puts the slider at 101 - 30 = 71.
    odd.nResolution = 5;
    odd.nSaveMode = 2;
    odd.nSensitivity = 30;
    strcpy(odd.szImageFolder, m_dir.file("garden").c_str());
    ASSERT_TRUE(theSetting.AddCamera(other));
    ASSERT_TRUE(theSetting.AddCamera(odd));

    CDlgAddCam dlg;
    // Looked up without regard to case; the name given is what the name field shows.
    dlg.SetEditCamera(5, "GARDEN");
    Open(dlg);
    EXPECT_EQ(dlg.GetWidget()->windowTitle().toStdString(), "Modify Camera");
    // In edit mode the number shows the stored one and cannot be changed.
    EXPECT_EQ(Control<QComboBox>(dlg, kNumber)->currentIndex(), 5);
    EXPECT_FALSE(Control<QComboBox>(dlg, kNumber)->isEnabled());
    EXPECT_EQ(Control<QLineEdit>(dlg, kPort)->text(), "554");
    EXPECT_EQ(Control<QLineEdit>(dlg, kChannel)->text(), "0");
    EXPECT_EQ(Control<QLineEdit>(dlg, kStream)->text(), "3");
    EXPECT_EQ(Control<QComboBox>(dlg, kModel)->currentIndex(), -1);
    EXPECT_EQ(Control<QComboBox>(dlg, kResolution)->currentIndex(), 0);
    EXPECT_FALSE(Control<QRadioButton>(dlg, kOnMotion)->isChecked());
    EXPECT_FALSE(Control<QRadioButton>(dlg, kAlways)->isChecked());
    EXPECT_EQ(dlg.m_sliderSensitivity.GetPos(), 71);

    // With no model chosen, Save stops at the model check before any later field.
    Click(dlg, IDOK);
    EXPECT_EQ(m_warnings.Texts(), std::vector<std::string>{"Please confirm onvif model."});

    // The folder tree is made before the save mode is checked.
    m_warnings.Clear();
    // With a model chosen, the next failure is the unchecked save mode, yet the stored folder is
    // made first.
    Choose(dlg, kModel, 0);
    Click(dlg, IDOK);
    EXPECT_EQ(m_warnings.Texts(), std::vector<std::string>{"Please choose mode to save images."});
    EXPECT_TRUE(fs::is_directory(m_dir.file("garden")));

    m_warnings.Clear();
    // "On motion" makes the save mode 0 and lets Save pass.
    Click(dlg, kOnMotion);
    Click(dlg, IDOK);
    EXPECT_TRUE(m_warnings.Texts().empty());
    EXPECT_FALSE(dlg.IsWindowVisible());

    // Everything not listed keeps its stored value, such as the stream 3 and the garden folder.
    CAMERAINFO want = odd;
    strcpy(want.szCameraName, "GARDEN");
    // "Retired Model" is longer than "Cam Model". The dialog must zero the old tail past the new
    // NUL, or the byte comparison fails.
    memset(want.szModel, 0, sizeof want.szModel);
    strcpy(want.szModel, "Cam Model");
    want.nModelIndex = 0;
    want.nPort = 554;
    want.nChannel = 0;
    want.nResolution = 0;
    want.nSaveMode = 0;
    // The edited record replaces "Garden" in place, after "Hall", instead of being appended.
    EXPECT_EQ(CameraFile(), Bytes(other) + Bytes(want));
}

TEST_F(AddCamTest, RenameInEditModeChangesOnlyThatCamera)
{
    AddModel("Cam Model", "rtsp://{%ip}/live");
    // Two cameras share number 1, so only the name tells them apart.
    CAMERAINFO gate = Stored(1, "Gate");
    CAMERAINFO yard = Stored(1, "Yard");
    ASSERT_TRUE(theSetting.AddCamera(gate));
    ASSERT_TRUE(theSetting.AddCamera(yard));

    {
        CDlgAddCam dlg;
        // The record kept for "Gate" must come through the rename untouched.
        dlg.SetEditCamera(1, "Yard");
        Open(dlg);
        Type(dlg, kName, "Garage");
        Click(dlg, IDOK);
        EXPECT_TRUE(m_warnings.Texts().empty());
        EXPECT_FALSE(dlg.IsWindowVisible());
    }
    // Only the name changes, plus the model index that the save fills in.
    CAMERAINFO garage = yard;
    strcpy(garage.szCameraName, "Garage");
    garage.nModelIndex = 0;
    EXPECT_EQ(CameraFile(), Bytes(gate) + Bytes(garage));

    // A new name that another camera of this number has (in any case) is refused.
    CDlgAddCam dlg;
    dlg.SetEditCamera(1, "Garage");
    Open(dlg);
    // Differs from "Gate" only in case, on the same number, so Save refuses it.
    Type(dlg, kName, "GATE");
    Click(dlg, IDOK);
    EXPECT_EQ(m_warnings.Texts(), std::vector<std::string>{"This port/location is already in use."});
    EXPECT_TRUE(dlg.IsWindowVisible());
    EXPECT_EQ(CameraFile(), Bytes(gate) + Bytes(garage));
}

TEST_F(AddCamTest, CameraNumberAndNameClashes)
{
    AddModel("Cam Model", "rtsp://{%ip}/live");
    CAMERAINFO door = Stored(3, "Door");
    ASSERT_TRUE(theSetting.AddCamera(door));
    const std::string before = CameraFile();

    CDlgAddCam dlg;
    Open(dlg);
    // Choosing a number before a name asks for the name and keeps the choice.
    Choose(dlg, kNumber, 3);
    EXPECT_EQ(m_warnings.Texts(), std::vector<std::string>{"Please type camera name."});
    EXPECT_EQ(Control<QComboBox>(dlg, kNumber)->currentIndex(), 3);

    m_warnings.Clear();
    // Choosing the taken number with a clashing name warns at once and clears the choice to -1.
    Type(dlg, kName, "Door");
    Choose(dlg, kNumber, 3);
    EXPECT_EQ(m_warnings.Texts(), std::vector<std::string>{"This port/location is already in use."});
    EXPECT_EQ(Control<QComboBox>(dlg, kNumber)->currentIndex(), -1);

    // The same name in another case passes the list, but the store could never tell the
    // two apart: "Save" refuses it and keeps the dialog open.
    m_warnings.Clear();
    FillValid(dlg, "door", 3);
    EXPECT_TRUE(m_warnings.Texts().empty());
    Click(dlg, IDOK);
    EXPECT_EQ(m_warnings.Texts(), std::vector<std::string>{"This port/location is already in use."});
    EXPECT_TRUE(dlg.IsWindowVisible());
    EXPECT_EQ(CameraFile(), before);

    // Another number is fine.
    m_warnings.Clear();
    // Only the number changes; the case-only clash was tied to number 3.
    Choose(dlg, kNumber, 4);
    Click(dlg, IDOK);
    EXPECT_TRUE(m_warnings.Texts().empty());
    // The second camera is added beside "Door".
    EXPECT_EQ(theSetting.m_arrCamera.GetSize(), 2);
}

// An older file's Windows-1252 name and the same name typed now (UTF-8) are one camera.
TEST_F(AddCamTest, TypedNameThatShowsLikeAStoredWindows1252NameClashes)
{
    AddModel("Cam Model", "rtsp://{%ip}/live");
    // The existing comment above names the two encodings; the typed text below is the other form
    // of this stored name.
    CAMERAINFO door = Stored(3, "T\xfcr");
    ASSERT_TRUE(theSetting.AddCamera(door));
    const std::string before = CameraFile();
    CDlgAddCam dlg;
    Open(dlg);
    // FillValid types the name before choosing the number, so the choice itself clashes and is
    // cleared.
    FillValid(dlg, "T\xc3\xbcr", 3);
    EXPECT_EQ(m_warnings.Texts(), std::vector<std::string>{"This port/location is already in use."});
    EXPECT_EQ(Control<QComboBox>(dlg, kNumber)->currentIndex(), -1);
    // Save checks again: the name typed after the number was chosen.
    m_warnings.Clear();
    // The number is chosen while the name is still "Tor", so the choice passes; only Save can
    // catch the clash.
    Type(dlg, kName, "Tor");
    Choose(dlg, kNumber, 3);
    Type(dlg, kName, "T\xc3\xbcr");
    Click(dlg, IDOK);
    EXPECT_EQ(m_warnings.Texts(), std::vector<std::string>{"This port/location is already in use."});
    EXPECT_EQ(CameraFile(), before);
}

TEST_F(AddCamTest, TextsLongerThanTheirFieldAreRefused)
{
    AddModel("Cam Model", "rtsp://{%ip}/live");
    // A model name longer than 31 characters, so choosing it is enough to make Save refuse.
    AddModel("A model name of forty characters, quite", "rtsp://{%ip}/x");
    struct Case {
        int field;
        int length;
        const char* message;
    };
    // Each length is one past the limit in its message: 32 for 31, 64 for 63, 252 for 251. The
    // model case picks index 1 instead and ignores its length.
    const Case cases[] = {
        {kName, 32, "The camera name can't exceed 31 characters."},
        {kHost, 32, "The IP or host name can't exceed 31 characters."},
        {kLogin, 32, "The login id can't exceed 31 characters."},
        {kPassword, 64, "The password can't exceed 63 characters."},
        {kFolder, 252, "The image location can't exceed 251 characters."},
        {kModel, 0, "The model name can't exceed 31 characters."},
    };
    for (const Case& c : cases) {
        CDlgAddCam dlg;
        Open(dlg);
        FillValid(dlg);
        // The folder text is the temporary folder plus a fill sized from that folder's length, so
        // the whole path reaches the refused length while staying absolute.
        if (c.field == kModel) Choose(dlg, kModel, 1);
        else if (c.field == kFolder) Type(dlg, kFolder, m_dir.file(std::string(c.length - m_dir.dir().size(), 'f')));
        else Type(dlg, c.field, std::string(c.length, 'x'));
        // Cleared after filling, so only Save's own warning is compared.
        m_warnings.Clear();
        Click(dlg, IDOK);
        EXPECT_EQ(m_warnings.Texts(), std::vector<std::string>{c.message}) << c.field;
        EXPECT_EQ(theSetting.m_arrCamera.GetSize(), 0) << c.field;
        // A refused first save makes no file at all.
        EXPECT_FALSE(fs::exists(m_dir.file("Camera.dat"))) << c.field;
    }

    // The longest texts that fit are stored whole.
    CDlgAddCam dlg;
    Open(dlg);
    FillValid(dlg, std::string(31, 'n').c_str());
    Type(dlg, kPassword, std::string(63, 'p'));
    m_warnings.Clear();
    Click(dlg, IDOK);
    EXPECT_TRUE(m_warnings.Texts().empty());
    ASSERT_EQ(theSetting.m_arrCamera.GetSize(), 1);
    EXPECT_EQ(std::string(theSetting.m_arrCamera[0].szCameraName), std::string(31, 'n'));
    EXPECT_EQ(std::string(theSetting.m_arrCamera[0].szPassword), std::string(63, 'p'));
}

// A record from another program's file whose texts fill their fields with no NUL:
// the dialog shows each whole and saves it back byte for byte while it is unchanged;
// a changed text must fit with its NUL, as any typed one.
TEST_F(AddCamTest, FullWidthTextsOfAStoredRecordAreShownWholeAndKeptUnlessChanged)
{
    // 32 characters fill szModel exactly, leaving no room for a NUL, like the other texts below.
    const std::string model(32, 'M');
    AddModel(model.c_str(), "rtsp://{%ip}/live");
    // Stored's values are overwritten by memcpy below for every field in the table.
    CAMERAINFO full = Stored(2, "");
    struct Field {
        char* text;
        size_t size;
        int control;
        std::string value;
    } fields[] = {
        {full.szCameraName, sizeof full.szCameraName, kName, std::string(32, 'n')},
        {full.szHost, sizeof full.szHost, kHost, std::string(32, 'h')},
        {full.szLoginId, sizeof full.szLoginId, kLogin, std::string(32, 'l')},
        {full.szPassword, sizeof full.szPassword, kPassword, std::string(64, 'p')},
        {full.szImageFolder, sizeof full.szImageFolder, kFolder,
         m_dir.dir() + std::string(sizeof full.szImageFolder - m_dir.dir().size(), 'f')},
        {full.szModel, sizeof full.szModel, kModel, model},
    };
    // Exactly f.size bytes are copied, so no field keeps a terminating NUL.
    for (const Field& f : fields) memcpy(f.text, f.value.data(), f.size);
    full.nModelIndex = 0;
    ASSERT_TRUE(theSetting.AddCamera(full));
    const std::string stored = CameraFile();
    // The store writes such a record as it is.
    ASSERT_EQ(stored, Bytes(full));

    // Every edit opens a fresh dialog on the same record and first checks that each control shows
    // its full-width text unchanged.
    auto edit = [&](const std::function<void(CDlgAddCam&)>& change) {
        CDlgAddCam dlg;
        dlg.SetEditCamera(2, FieldText(full.szCameraName));
        Open(dlg);
        for (const Field& f : fields) {
            if (f.control == kModel) EXPECT_EQ(Control<QComboBox>(dlg, kModel)->currentText().toStdString(), f.value);
            else EXPECT_EQ(Control<QLineEdit>(dlg, f.control)->text().toStdString(), f.value) << "shown whole";
        }
        change(dlg);
        m_warnings.Clear();
        Click(dlg, IDOK);
    };
    // Nothing changed, so the record must come back identical, NUL-less fields included.
    edit([](CDlgAddCam&) {});
    EXPECT_TRUE(m_warnings.Texts().empty());
    EXPECT_EQ(CameraFile(), stored) << "saved back byte for byte";

    // A changed text is held to the typed limit: 32 characters are refused, and the file stays as
    // it was.
    edit([](CDlgAddCam& dlg) { Type(dlg, kLogin, std::string(32, 'L')); });
    EXPECT_EQ(m_warnings.Texts(), std::vector<std::string>{"The login id can't exceed 31 characters."});
    EXPECT_EQ(CameraFile(), stored);

    // A short new host is stored; every field not typed in keeps its full-width bytes.
    edit([](CDlgAddCam& dlg) { Type(dlg, kHost, "127.0.0.2"); });
    EXPECT_TRUE(m_warnings.Texts().empty());
    CAMERAINFO want = full;
    StoreFieldText(want.szHost, "127.0.0.2");
    EXPECT_EQ(CameraFile(), Bytes(want)) << "only the changed text";
}

TEST_F(AddCamTest, ModelListAndTheFieldsItsTemplatesNeed)
{
    // Two templates share the name "A", and "a" differs from it only in case. The list shows "A"
    // once but keeps "a" as its own entry (three items below).
    AddModel("A", "rtsp://{%ip}:{%port}/x");
    AddModel("A", "rtsp://{%ip}/ch{%ch}");
    AddModel("a", "rtsp://{%ip}/{%CUST}"); // tokens in any case bring up their fields
    AddModel("B", "rtsp://{%ip}/st{%St}");

    CDlgAddCam dlg;
    Open(dlg);
    QComboBox* models = Control<QComboBox>(dlg, kModel);
    ASSERT_EQ(models->count(), 3);
    EXPECT_EQ(models->itemText(0), "A");
    EXPECT_EQ(models->itemText(1), "a");
    EXPECT_EQ(models->itemText(2), "B");
    // Before any model is chosen, the optional fields and the search button are hidden.
    for (int id : {kPort, kChannel, kStream, kCustom, kSearch}) EXPECT_FALSE(Shown(dlg, id)) << id;

    // "A" gathers the templates of "A" and "a".
    Choose(dlg, kModel, 0);
    // Port comes from the first "A" template, channel from the second, and custom from "a"; none
    // has a stream token.
    EXPECT_TRUE(Shown(dlg, kPort));
    EXPECT_TRUE(Shown(dlg, kPortLabel));
    EXPECT_TRUE(Shown(dlg, kChannel));
    EXPECT_TRUE(Shown(dlg, kCustom));
    EXPECT_FALSE(Shown(dlg, kStream));

    // Choosing "B" recomputes the fields from its own template: stream shows and port hides.
    Choose(dlg, kModel, 2);
    EXPECT_FALSE(Shown(dlg, kPort));
    EXPECT_TRUE(Shown(dlg, kStream));

    // The accelerators' operations, until the next model change.
    dlg.ShowPortFields(TRUE);
    dlg.ShowExtraFields(TRUE);
    dlg.ShowSearchButton(TRUE);
    for (int id : {kPort, kChannel, kStream, kCustom, kSearch}) EXPECT_TRUE(Shown(dlg, id)) << id;
    EXPECT_TRUE(Control<QWidget>(dlg, kSearch)->isEnabled());
    // Hiding the search button also disables it.
    dlg.ShowExtraFields(FALSE);
    dlg.ShowSearchButton(FALSE);
    EXPECT_FALSE(Shown(dlg, kChannel));
    EXPECT_FALSE(Shown(dlg, kSearch));
    EXPECT_FALSE(Control<QWidget>(dlg, kSearch)->isEnabled());
    // A new model choice sets visibility from the templates again, undoing the direct calls.
    Choose(dlg, kModel, 2);
    EXPECT_FALSE(Shown(dlg, kPort));
}

TEST_F(AddCamTest, EmptyModelTableStopsSaveAndTest)
{
    CDlgAddCam dlg;
    Open(dlg);
    // With no models, the combo can never give a valid choice.
    EXPECT_EQ(Control<QComboBox>(dlg, kModel)->count(), 0);
    Type(dlg, kName, "Lobby");
    Choose(dlg, kNumber, 0);
    Click(dlg, IDOK);
    Click(dlg, kTest);
    EXPECT_EQ(m_warnings.Texts(),
              (std::vector<std::string>{"Please confirm onvif model.", "Please confirm onvif model."}));
    // The refused Test started no preview thread.
    EXPECT_FALSE(dlg.m_wndPreview.HasThread());
}

TEST_F(AddCamTest, BrowsedFolderOfMoreThan250CharactersIsRefused)
{
    // A real folder of the given length, and the folder dialog answered as the user
    // would: the folder chosen, or (empty) cancelled.
    auto folderOf = [this](size_t length, char fill) {
        // The fill makes the whole path exactly `length` characters long.
        const std::string base = m_dir.dir();
        const std::string path = base + std::string(length - base.size(), fill);
        fs::create_directory(path);
        return path;
    };
    std::string title;
    // The timer is set before the click because Click opens a modal folder dialog that runs its
    // own event loop. The zero-delay timer fires inside that loop and finds the dialog as the
    // active modal widget.
    auto answer = [&title](const std::string& chosen) {
        QTimer::singleShot(0, qApp, [&title, chosen] {
            auto* fd = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(fd, nullptr);
            title = fd->windowTitle().toStdString();
            // An empty choice cancels, as the user's Cancel would.
            if (chosen.empty()) return fd->reject();
            fd->selectFile(QString::fromStdString(chosen));
            static_cast<QDialog*>(fd)->accept(); // the dialog checks the folder
        });
    };
    CDlgAddCam dlg;
    Open(dlg);
    QLineEdit* folder = Control<QLineEdit>(dlg, kFolder);

    // 250 characters is the longest browsed folder accepted; it goes into the folder field.
    const std::string picked = folderOf(250, 'a');
    answer(picked);
    Click(dlg, kBrowse);
    EXPECT_EQ(title, "Please select folder to save images.");
    EXPECT_EQ(folder->text().toStdString(), picked);
    EXPECT_TRUE(m_warnings.Texts().empty());

    title.clear();
    // Cancelling leaves the earlier folder in the field.
    answer("");
    Click(dlg, kBrowse);
    EXPECT_EQ(title, "Please select folder to save images.");
    EXPECT_EQ(folder->text().toStdString(), picked);

    // At 251 characters the field is emptied and the warning is shown. The limit here is 250,
    // while Save's typed-folder limit is 251.
    answer(folderOf(251, 'b'));
    Click(dlg, kBrowse);
    EXPECT_EQ(folder->text().toStdString(), "");
    EXPECT_EQ(m_warnings.Texts(), std::vector<std::string>{"The string length of image location can't exceed 250 up."});
}

TEST_F(AddCamTest, FolderTreeMakesEveryParent)
{
    struct Case {
        std::string path;
        std::vector<std::string> made;
        std::vector<std::string> notMade;
    };
    // Cases are built from the temporary folder's path so that all of them land inside it.
    const std::string base = m_dir.dir();
    const Case cases[] = {
        {base + "one/two/three", {"one", "one/two", "one/two/three"}, {}},
        // The trailing separator names the last folder; nothing odd is made after it.
        {base + "four/five/", {"four", "four/five"}, {"four/five/\\"}},
        {base + "six\\seven\\", {"six", "six\\seven"}, {"six\\seven\\"}},
        // Only the first 255 characters count.
        {base + std::string(255 - base.size() - 2, 'x') + "/yz", {std::string(255 - base.size() - 2, 'x') + "/y"},
         {std::string(255 - base.size() - 2, 'x') + "/yz"}},
    };
    for (const Case& c : cases) {
        // The function is static and is called with no dialog; the cases build on one another and
        // are not cleared between them.
        CDlgAddCam::CreateFolderTree(c.path.c_str());
        for (const auto& d : c.made) EXPECT_TRUE(fs::is_directory(m_dir.file(d))) << c.path << " -> " << d;
        for (const auto& d : c.notMade) EXPECT_FALSE(fs::exists(m_dir.file(d))) << c.path << " -> " << d;
    }
    // A leading separator alone, and folders that exist, change nothing and do not fail.
    CDlgAddCam::CreateFolderTree("/");
    CDlgAddCam::CreateFolderTree((base + "one/two").c_str());
    EXPECT_TRUE(fs::is_directory(m_dir.file("one/two/three")));
}

TEST_F(AddCamTest, SliderLabelFollowsThePosition)
{
    CDlgAddCam dlg;
    Open(dlg);
    QLabel* label = Control<QLabel>(dlg, kSensitivity);
    QSlider* slider = Control<QSlider>(dlg, kSlider);
    // A new dialog starts at 40, the position whose stored form is 61.
    EXPECT_EQ(slider->value(), 40);
    // The first paint reports the position.
    EXPECT_TRUE(QTest::qWaitFor([&] { return label->text() == "sensitivity: 40"; }, 3000))
        << label->text().toStdString();

    slider->setValue(73);
    EXPECT_TRUE(QTest::qWaitFor([&] { return label->text() == "sensitivity: 73"; }, 3000))
        << label->text().toStdString();

    // Releasing the mouse on the slider hands 101 - position to the preview.
    slider->setValue(90);
    // A click near the left end moves the slider by an amount the test does not fix, so the
    // position is read back afterwards.
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(2, slider->height() / 2));
    // The preview gets the stored form: a position of 40, for example, hands it 61.
    int pos = slider->value();
    EXPECT_EQ(label->text().toStdString(), "sensitivity: " + std::to_string(pos));
    EXPECT_EQ(dlg.m_wndPreview.GetPreviewSensitivity(), 101 - pos);
}

} // namespace
