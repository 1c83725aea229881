/*
 * Tests the camera table that CInterfaceSetting keeps both in memory and in Camera.dat under the
 * program directory. They cover the 508-byte little-endian record layout, the owner-only file
 * mode, loading whole records, and the rules for add, modify, delete and lookup. Each fixture test
 * gets its own fresh temporary program directory. Files are built byte for byte with Records and
 * checked with IntAt and TextAt, or reloaded through a second CInterfaceSetting to see what a save
 * wrote. A camera is keyed by number plus name; most lookups compare names without case, and
 * IsCameraExist compares them with case.
 */
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>

#include <unistd.h>

#include "tests/store/StoreFixture.h"

namespace {

// Reads a 32-bit little-endian integer at offset, taking the highest byte into the shift first.
// For port 8554 the bytes 6A 21 00 00 build 0x21 and then 0x216A. data.at throws if the data ends
// too soon.
int32_t IntAt(const std::string& data, size_t offset)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | uint8_t(data.at(offset + size_t(i)));
    return int32_t(v);
}

// Returns the field's text up to its first NUL, or the whole field if it has no NUL.
std::string TextAt(const std::string& data, size_t offset, size_t size)
{
    std::string field = data.substr(offset, size);
    return field.substr(0, field.find('\0'));
}

using CameraStore = StoreTest;

TEST_F(CameraStore, SaveWritesBareLittleEndianRecordsOwnerOnly)
{
    CAMERAINFO a = MakeCamera(3, "Gate");
    a.nFps = 25;
    a.nImagesPerSec = 2;
    a.nDeleteDays = 7;
    a.nSaveMode = 1;
    StoreFieldText(a.szHost, "10.0.0.7");
    a.nChannel = 1;
    a.nStream = 2;
    a.nCustom = -1;
    a.nPort = 8554;
    StoreFieldText(a.szModel, "Dome");
    a.nModelIndex = 4;
    StoreFieldText(a.szLoginId, "viewer");
    StoreFieldText(a.szPassword, "s3cret");
    StoreFieldText(a.szImageFolder, "/srv/snap/gate");
    a.nSensitivity = 61;
    a.nResolution = 1;
    CAMERAINFO b = MakeCamera(0, "Yard");
    ASSERT_TRUE(m_store.AddCamera(a));
    ASSERT_TRUE(m_store.AddCamera(b));

    std::string data = ReadFile("Camera.dat");
    // Two cameras of 508 bytes each, with no header or count before them.
    ASSERT_EQ(data.size(), 2 * 508u);
    // Readable and writable by the owner only; the records carry login names and passwords.
    EXPECT_EQ(Mode("Camera.dat"), 0600u);
    EXPECT_EQ(IntAt(data, 0), 3);
    // MakeCamera zeroed offset 4 and this test sets nothing there, so it is stored as 0.
    EXPECT_EQ(IntAt(data, 4), 0);
    EXPECT_EQ(IntAt(data, 8), 25);
    EXPECT_EQ(IntAt(data, 12), 2);
    EXPECT_EQ(IntAt(data, 16), 7);
    EXPECT_EQ(IntAt(data, 20), 1);
    EXPECT_EQ(TextAt(data, 24, 32), "10.0.0.7");
    EXPECT_EQ(data.substr(24 + 8, 32 - 8 + 12), std::string(36, '\0'));  // after the NUL, and reserved
    EXPECT_EQ(IntAt(data, 68), 1);
    EXPECT_EQ(IntAt(data, 72), 2);
    EXPECT_EQ(IntAt(data, 76), -1);
    EXPECT_EQ(IntAt(data, 80), 8554);
    EXPECT_EQ(TextAt(data, 84, 32), "Dome");
    EXPECT_EQ(IntAt(data, 116), 4);
    EXPECT_EQ(TextAt(data, 120, 32), "Gate");
    EXPECT_EQ(TextAt(data, 152, 32), "viewer");
    EXPECT_EQ(TextAt(data, 184, 64), "s3cret");
    EXPECT_EQ(TextAt(data, 248, 252), "/srv/snap/gate");
    EXPECT_EQ(IntAt(data, 500), 61);
    EXPECT_EQ(IntAt(data, 504), 1);
    // The second record starts at 508, so its name sits at 508 + 120.
    EXPECT_EQ(TextAt(data, 508 + 120, 32), "Yard");

    // A second store reads the same file, and memcmp shows both records come back identical byte
    // for byte.
    CInterfaceSetting again;
    again.LoadCameraList();
    ASSERT_EQ(again.m_arrCamera.GetSize(), 2);
    EXPECT_EQ(0, memcmp(&again.m_arrCamera[0], &a, sizeof a));
    EXPECT_EQ(0, memcmp(&again.m_arrCamera[1], &b, sizeof b));
}

// Joins the raw bytes of each record, the same form the store writes, so tests can build
// Camera.dat directly.
std::string Records(std::initializer_list<CAMERAINFO> records)
{
    std::string data;
    for (const CAMERAINFO& r : records) data.append(reinterpret_cast<const char*>(&r), sizeof r);
    return data;
}

TEST_F(CameraStore, LoadTakesWholeRecordsAndSaysWhenATailIsLeftOut)
{
    CAMERAINFO a = MakeCamera(1, "One");
    CAMERAINFO b = MakeCamera(2, "Two");
    struct {
        std::string file;
        int count;
        int tail; // bytes of an incomplete last record
    } cases[] = {
        {"", 0, 0},
        {Records({a}).substr(0, 300), 0, 300},
        {Records({a, b}).substr(0, 1000), 1, 492},
        {Records({a, b}), 2, 0},
    };
    // Each case overwrites Camera.dat, then checks the record count and whether a leftover tail is
    // reported.
    for (const auto& c : cases) {
        WriteFile("Camera.dat", c.file);
        // A record is added before each load, and the expected counts show that a load replaces
        // the table rather than appending to it.
        m_store.m_arrCamera.Add(a);  // replaced, not appended to
        // Load returns true only when no partial record is left. For example, 1000 bytes hold one
        // 508-byte record plus a 492-byte tail.
        EXPECT_EQ(m_store.LoadCameraList(), c.tail == 0) << c.file.size() << " bytes";
        EXPECT_EQ(m_store.m_arrCamera.GetSize(), c.count) << c.file.size() << " bytes";
        if (c.tail > 0) {
            EXPECT_NE(m_store.GetFileError().Find(("incomplete camera record (" + std::to_string(c.tail) + " bytes)").c_str()),
                      -1)
                << m_store.GetFileError().GetString();
        }
    }
}

TEST_F(CameraStore, MissingFileLeavesTheTableAndCreatesNothing)
{
    CAMERAINFO a = MakeCamera(1, "Kept");
    m_store.m_arrCamera.Add(a);
    // With no Camera.dat the table keeps its record, and no empty file is created.
    m_store.LoadCameraList();
    EXPECT_EQ(m_store.m_arrCamera.GetSize(), 1);
    EXPECT_FALSE(Exists("Camera.dat"));

    // A directory at the file's path can be opened but not read; the table is again left as it
    // was.
    std::filesystem::create_directory(Path("Camera.dat"));  // opens, but cannot be read
    m_store.LoadCameraList();
    EXPECT_EQ(m_store.m_arrCamera.GetSize(), 1);
}

TEST_F(CameraStore, ZeroSensitivityReadsAs40AndIsSavedSo)
{
    CAMERAINFO a = MakeCamera(1, "One");
    a.nSensitivity = 0;
    WriteFile("Camera.dat", Records({a}));
    m_store.LoadCameraList();
    ASSERT_EQ(m_store.m_arrCamera.GetSize(), 1);
    // A stored 0 is turned into 40 in memory only.
    EXPECT_EQ(m_store.m_arrCamera[0].nSensitivity, 40);
    // The file keeps the 0 until SaveCameraList writes the table back.
    EXPECT_EQ(IntAt(ReadFile("Camera.dat"), 500), 0);  // only in memory until the next save
    m_store.SaveCameraList();
    EXPECT_EQ(IntAt(ReadFile("Camera.dat"), 500), 40);
}

// Another program's file may fill a text field to its end with no NUL, or keep bytes
// after the NUL: each text is read whole, and a save of the table, for another
// camera's change too, writes every record back byte for byte.
TEST_F(CameraStore, FullWidthTextsAreHeldWholeAndSavedByteForByte)
{
    CAMERAINFO full = MakeCamera(1, "x");
    struct Field {
        char* text;
        size_t size;
        char fill;
    } fields[] = {{full.szHost, sizeof full.szHost, 'h'},          {full.szModel, sizeof full.szModel, 'm'},
                  {full.szCameraName, sizeof full.szCameraName, 'n'}, {full.szLoginId, sizeof full.szLoginId, 'l'},
                  {full.szPassword, sizeof full.szPassword, 'p'},   {full.szImageFolder, sizeof full.szImageFolder, 'f'}};
    // Every text field of the first record is filled to its end, with no NUL.
    for (const Field& f : fields) memset(f.text, f.fill, f.size);
    CAMERAINFO tail = MakeCamera(2, "Tail");
    // 14 bytes: "cam", a NUL, then "left over" with its own NUL. The host reads as "cam", but the
    // bytes after it must survive every save.
    memcpy(tail.szHost, "cam\0left over", 14);  // bytes after the NUL
    const std::string stored = Records({full, tail});
    WriteFile("Camera.dat", stored);

    ASSERT_TRUE(m_store.LoadCameraList());
    ASSERT_EQ(m_store.m_arrCamera.GetSize(), 2);
    const CAMERAINFO r = m_store.m_arrCamera[0];
    // With no NUL in the field, FieldText returns all 32 characters, not 31.
    EXPECT_EQ(FieldText(r.szHost), std::string(32, 'h'));
    EXPECT_EQ(FieldText(r.szModel), std::string(32, 'm'));
    EXPECT_EQ(FieldText(r.szCameraName), std::string(32, 'n'));
    EXPECT_EQ(FieldText(r.szLoginId), std::string(32, 'l'));
    EXPECT_EQ(FieldText(r.szPassword), std::string(64, 'p'));
    EXPECT_EQ(FieldText(r.szImageFolder), std::string(252, 'f'));
    EXPECT_EQ(FieldText(m_store.m_arrCamera[1].szHost), "cam");

    // Found by its whole name, and kept as it is by changes to the other records.
    EXPECT_EQ(m_store.FindCameraIndex(1, std::string(32, 'N').c_str()), 0);
    // Names are compared whole: 31 'n' is only a prefix of the stored 32 and finds nothing, while
    // 32 'N' above matched index 0 without regard to case.
    EXPECT_EQ(m_store.FindCameraIndex(1, std::string(31, 'n').c_str()), -1);
    EXPECT_TRUE(m_store.IsCameraExist(1, std::string(32, 'n').c_str()));
    CAMERAINFO added = MakeCamera(3, "Added");
    ASSERT_TRUE(m_store.AddCamera(added));
    // Adding a camera writes the earlier records back unchanged, tail bytes included, and appends
    // the new one.
    EXPECT_EQ(ReadFile("Camera.dat"), stored + Records({added}));
    ASSERT_TRUE(m_store.DeleteCamera(3, "Added"));
    EXPECT_EQ(ReadFile("Camera.dat"), stored);
    // Saving a record exactly as it was loaded writes the file back identical.
    CAMERAINFO again = r;  // the camera dialog's OK with nothing changed
    ASSERT_TRUE(m_store.ModifyCamera(again));
    EXPECT_EQ(ReadFile("Camera.dat"), stored);
}

TEST_F(CameraStore, LookupsTellNamesApartByCaseOnlyInIsCameraExist)
{
    CAMERAINFO out = MakeCamera(9, "untouched");
    // On an empty table the lookups fail, and GetCameraInfo leaves its output untouched.
    EXPECT_EQ(m_store.FindCameraIndex(0, "Gate"), -1);
    EXPECT_FALSE(m_store.GetCameraInfo(0, "Gate", out));
    EXPECT_STREQ(out.szCameraName, "untouched");

    // A file may hold Gate before GATE under one number; the lookups reach Gate.
    CAMERAINFO gate = MakeCamera(2, "Gate");
    CAMERAINFO upper = MakeCamera(2, "GATE");
    upper.nPort = 99;
    CAMERAINFO other = MakeCamera(2, "Door");
    WriteFile("Camera.dat", Records({gate, upper, other}));
    m_store.LoadCameraList();
    // IsCameraExist compares with case: "GATE" is found, "gate" is not, and a different number
    // never matches.
    EXPECT_TRUE(m_store.IsCameraExist(2, "GATE"));
    EXPECT_FALSE(m_store.IsCameraExist(2, "gate"));
    EXPECT_FALSE(m_store.IsCameraExist(3, "Gate"));
    // FindCameraIndex ignores case and returns the first match, so "gate" and "GATE" both give
    // Gate at index 0.
    EXPECT_EQ(m_store.FindCameraIndex(2, "gate"), 0);
    EXPECT_EQ(m_store.FindCameraIndex(2, "GATE"), 0);
    EXPECT_EQ(m_store.FindCameraIndex(2, "door"), 2);
    EXPECT_EQ(m_store.FindCameraIndex(1, "Door"), -1);
    EXPECT_TRUE(m_store.GetCameraInfo(2, "GATE", out));
    // GetCameraInfo also takes the first case-blind match: Gate, not GATE with port 99.
    EXPECT_STREQ(out.szCameraName, "Gate");
}

TEST_F(CameraStore, AddRefusesAKeyThatTheLookupsCouldNotReach)
{
    CAMERAINFO gate = MakeCamera(2, "Gate");
    CAMERAINFO upper = MakeCamera(2, "GATE");
    CAMERAINFO otherNo = MakeCamera(3, "GATE");
    EXPECT_TRUE(m_store.AddCamera(gate));
    // The case-blind lookups would always reach Gate first, so GATE under number 2 is refused;
    // under number 3 it is a separate key.
    EXPECT_FALSE(m_store.AddCamera(upper));
    EXPECT_TRUE(m_store.AddCamera(otherNo));
    // Only the two accepted records reach the file.
    EXPECT_EQ(ReadFile("Camera.dat").size(), 2 * 508u);
}

TEST_F(CameraStore, ModifyAndDeleteActOnTheKeyedRecordOnly)
{
    CAMERAINFO a = MakeCamera(0, "A"), b = MakeCamera(1, "B"), c = MakeCamera(2, "C");
    m_store.AddCamera(a);
    m_store.AddCamera(b);
    m_store.AddCamera(c);

    // Key (1, "b") matches "B" without regard to case, and the whole record is replaced, name
    // included.
    CAMERAINFO edit = MakeCamera(1, "b");
    edit.nPort = 1234;
    m_store.ModifyCamera(edit);
    EXPECT_EQ(m_store.m_arrCamera[1].nPort, 1234);
    EXPECT_STREQ(m_store.m_arrCamera[1].szCameraName, "b");

    // No match: neither the table nor the file changes.
    std::string before = ReadFile("Camera.dat");
    // A save would recreate the file, so its absence after the unmatched modify and delete shows
    // that neither one saved.
    unlink(Path("Camera.dat").c_str());
    CAMERAINFO stranger = MakeCamera(1, "Nobody");
    m_store.ModifyCamera(stranger);
    m_store.DeleteCamera(5, "A");
    EXPECT_FALSE(Exists("Camera.dat"));
    WriteFile("Camera.dat", before);

    // Deleting by key (1, "B") also reaches the record now named "b"; the reload shows the file
    // lost only that record.
    m_store.DeleteCamera(1, "B");
    m_store.LoadCameraList();
    ASSERT_EQ(m_store.m_arrCamera.GetSize(), 2);
    EXPECT_STREQ(m_store.m_arrCamera[0].szCameraName, "A");
    EXPECT_STREQ(m_store.m_arrCamera[1].szCameraName, "C");

    m_store.DeleteCamera(0, "a");
    m_store.DeleteCamera(2, "C");
    EXPECT_EQ(m_store.m_arrCamera.GetSize(), 0);
    EXPECT_TRUE(Exists("Camera.dat"));
    // Deleting the last record still saves, leaving an empty file rather than no file.
    EXPECT_EQ(ReadFile("Camera.dat").size(), 0u);
}

TEST_F(CameraStore, ModifyWithThePreviousKeyReachesARenamedCamera)
{
    CAMERAINFO a = MakeCamera(0, "Front"), b = MakeCamera(1, "Back");
    m_store.AddCamera(a);
    m_store.AddCamera(b);

    CAMERAINFO renamed = MakeCamera(4, "Porch");
    // Given only the record, the key is the record's own number and name, which are not in the
    // table yet.
    m_store.ModifyCamera(renamed);  // the new key matches nothing
    EXPECT_EQ(m_store.FindCameraIndex(4, "Porch"), -1);
    // With the previous key (0, "Front") the old record is found and replaced by Porch.
    EXPECT_TRUE(m_store.ModifyCamera(renamed, 0, "Front"));
    EXPECT_EQ(m_store.FindCameraIndex(4, "Porch"), 0);

    CAMERAINFO clash = MakeCamera(1, "BACK");
    // (1, "BACK") would clash case-blind with Back, and (7, "Gone") matches nothing, so both fail
    // and the file keeps Porch and Back.
    EXPECT_FALSE(m_store.ModifyCamera(clash, 4, "Porch"));
    EXPECT_FALSE(m_store.ModifyCamera(clash, 7, "Gone"));
    CInterfaceSetting reloaded;
    reloaded.LoadCameraList();
    ASSERT_EQ(reloaded.m_arrCamera.GetSize(), 2);
    EXPECT_STREQ(reloaded.m_arrCamera[0].szCameraName, "Porch");
    EXPECT_STREQ(reloaded.m_arrCamera[1].szCameraName, "Back");
}

TEST_F(CameraStore, FailedSaveTakesTheChangeBackAndSaysWhy)
{
    // Points the program directory at a folder that does not exist, so writing Camera.dat fails.
    platform::SetAppDir((m_tmp.dir() + "missing/").c_str());
    CAMERAINFO a = MakeCamera(0, "A");
    EXPECT_FALSE(m_store.AddCamera(a));
    // The failed save removes the added record again, and GetFileError gives the path, the
    // system's reason and that nothing was saved.
    EXPECT_EQ(m_store.m_arrCamera.GetSize(), 0);
    EXPECT_EQ(std::string(m_store.GetFileError()),
              "Cannot write " + m_tmp.dir() + "missing/Camera.dat (No such file or directory). The change was not saved.");
}

TEST_F(CameraStore, SaveReplacesTheFileWithoutLeavingTemporaries)
{
    CAMERAINFO a = MakeCamera(0, "A");
    m_store.AddCamera(a);
    m_store.AddCamera(a = MakeCamera(1, "B"));
    int files = 0;
    // After two saves the directory holds only Camera.dat, with no temporary file left beside it.
    for (const auto& e : std::filesystem::directory_iterator(m_tmp.path())) {
        ++files;
        EXPECT_EQ(e.path().filename(), "Camera.dat");
    }
    EXPECT_EQ(files, 1);
}

TEST(CameraRecord, StoreFieldTextCutsAndReports)
{
    CAMERAINFO r;
    // Filling every byte with 0x55 shows which bytes StoreFieldText writes.
    memset(&r, 0x55, sizeof r);
    EXPECT_TRUE(StoreFieldText(r.szHost, "cam.local"));
    // The rest of the 32-byte field after "cam.local" is filled with NULs.
    EXPECT_EQ(std::string(r.szHost, 32), std::string("cam.local") + std::string(23, '\0'));
    EXPECT_TRUE(StoreFieldText(r.szCameraName, std::string(31, 'n').c_str()));
    // 32 characters need 33 bytes with the NUL, so the text is cut to 31 and false reports the
    // cut.
    EXPECT_FALSE(StoreFieldText(r.szLoginId, std::string(32, 'x').c_str()));
    EXPECT_EQ(std::string(r.szLoginId), std::string(31, 'x'));
    // The cut stays inside szLoginId; szPassword keeps its 0x55.
    EXPECT_EQ(r.szPassword[0], 0x55);  // the next field is untouched
    // A null text stores an empty string and counts as fitting.
    EXPECT_TRUE(StoreFieldText(r.szModel, nullptr));
    EXPECT_STREQ(r.szModel, "");
}

TEST(CameraRecord, GlobalStoreStartsEmpty)
{
    EXPECT_EQ(theSetting.m_arrCamera.GetSize(), 0);
    EXPECT_EQ(theSetting.m_arrModel.GetSize(), 0);
    EXPECT_TRUE(theSetting.m_strAuthId.IsEmpty());
    EXPECT_EQ(theSetting.m_setting.nRequireAuthApp, 0);
    EXPECT_EQ(theSetting.IsFtpEnabled(), 0);
}

} // namespace
