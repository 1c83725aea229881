/*
 * Tests how CInterfaceSetting keeps camera models in Camera2.dat. AddModel, ModifyModel and
 * DeleteModel each rewrite the file as one Base64 line per model, encoding "name||template" and
 * ending in CRLF. LoadModelList reads the file back into m_arrModel and keeps the good lines when
 * others are damaged. A second CInterfaceSetting that loads the file shows what actually reached
 * the disk. Lookups by name ignore case, except the name given to IsModelExist.
 */
#include <filesystem>
#include <string>

#include "store/Base64.h"
#include "tests/store/StoreFixture.h"

namespace {

// Gives the Base64 of a "name||template" text, without the line end, in the form the store writes
// each line.
std::string Line(const std::string& text)
{
    return CBase64().EncodeText(text);
}

std::string Urls(CInterfaceSetting& store, const char* name)
{
    CStringArray urls;
    store.GetModelUrls(name, urls);
    std::string all;
    for (const CString& u : urls) all += u.str() + ";";
    return all;
}

using ModelStore = StoreTest;

TEST_F(ModelStore, SaveWritesOneBase64LinePerModelWithCrLf)
{
    CAMERAMODEL dome = MakeModel("Dome", "rtsp://{%ip}:{%port}/ch{%ch}");
    // The template itself holds "||". It is written as it stands and loads back whole, so a line
    // splits only at its first "||".
    CAMERAMODEL odd = MakeModel("Odd", "rtsp://{%ip}/a||b");
    m_store.AddModel(dome);
    m_store.AddModel(odd);
    EXPECT_EQ(ReadFile("Camera2.dat"),
              Line("Dome||rtsp://{%ip}:{%port}/ch{%ch}") + "\r\n" + Line("Odd||rtsp://{%ip}/a||b") + "\r\n");

    // A fresh instance sees only what was saved to the file.
    CInterfaceSetting again;
    again.LoadModelList();
    ASSERT_EQ(again.m_arrModel.GetSize(), 2);
    EXPECT_STREQ(again.m_arrModel[1].szModel, "Odd");
    EXPECT_STREQ(again.m_arrModel[1].szUrl, "rtsp://{%ip}/a||b");

    // Index 1 is deleted first so that m_arrModel[0] still names a model for the second call.
    again.DeleteModel(again.m_arrModel[1]);
    again.DeleteModel(again.m_arrModel[0]);
    // Deleting the last model leaves an empty file in place rather than removing it.
    EXPECT_TRUE(Exists("Camera2.dat"));
    EXPECT_EQ(ReadFile("Camera2.dat"), "");
}

TEST_F(ModelStore, LoadSkipsDamagedLinesAndKeepsTheRest)
{
    std::string longName(80, 'N');
    // Nine lines count as damaged: the plain text, the two without a "||" (the NUL cuts "B" off
    // before its separator), the 80-character name, the 200-character template, the 3000 Q's
    // counted as three pieces, and the junk. Blank lines, blanks around a line, LF-only ends and a
    // missing final end are accepted.
    std::string file = "\n"                                   // blank line
                       "  " + Line("A||rtsp://a") + " \t\n"  // LF only, blanks around
                       "plain text line\r\n"
                       + Line("no separator here") + "\r\n"
                       + Line(std::string("B\0||x", 5)) + "\r\n"  // the NUL ends the text first
                       + Line(longName + "||rtsp://a") + "\r\n"          // too long for the record
                       + Line("x||rtsp://" + std::string(200, 'u')) + "\r\n"
                       + Line(std::string(63, 'M') + "||" + std::string(127, 'u')) + "\r\n"
                       + std::string(3000, 'Q') + "\n"           // longer than one read
                       + std::string("\x01\xFF\x00junk\r\n", 9)
                       + Line("C||rtsp://c") + "\n"
                       + Line("D||rtsp://d");                   // no final line end, yet whole
    WriteFile("Camera2.dat", file);
    // The load returns false when any line is left out, yet the lines that were read stay in the
    // table.
    EXPECT_FALSE(m_store.LoadModelList());
    // Plain text, no "||" (twice), two too long, three stretches of Q and the junk.
    EXPECT_EQ(std::string(m_store.GetFileError()),
              "9 damaged line(s) of " + Path("Camera2.dat") + " were left out. They are dropped when the models "
              "are next saved.");
    ASSERT_EQ(m_store.m_arrModel.GetSize(), 4);
    EXPECT_STREQ(m_store.m_arrModel[0].szModel, "A");
    EXPECT_STREQ(m_store.m_arrModel[0].szUrl, "rtsp://a");
    // 63 name characters and 127 template characters are the longest that load.
    EXPECT_STREQ(m_store.m_arrModel[1].szModel, std::string(63, 'M').c_str());  // the longest that fit
    EXPECT_EQ(strlen(m_store.m_arrModel[1].szUrl), 127u);
    EXPECT_STREQ(m_store.m_arrModel[2].szModel, "C");
    EXPECT_STREQ(m_store.m_arrModel[3].szModel, "D");
}

// Neither a missing file nor one that cannot be read changes m_arrModel.
TEST_F(ModelStore, MissingFileLeavesTheTable)
{
    CAMERAMODEL m = MakeModel("Kept", "rtsp://k");
    m_store.m_arrModel.Add(m);
    m_store.LoadModelList();
    EXPECT_EQ(m_store.m_arrModel.GetSize(), 1);
    EXPECT_FALSE(Exists("Camera2.dat"));
    std::filesystem::create_directory(Path("Camera2.dat"));  // opens, but cannot be read
    m_store.LoadModelList();
    EXPECT_EQ(m_store.m_arrModel.GetSize(), 1);

    // Kept was only put into memory and never saved, so a fresh load does not find it.
    CInterfaceSetting fresh;
    fresh.LoadModelList();
    EXPECT_EQ(Urls(fresh, "Kept"), "");
}

TEST_F(ModelStore, NamesMatchWithoutCaseExceptInIsModelExist)
{
    CAMERAMODEL a = MakeModel("Dome", "rtsp://one"), b = MakeModel("dome", "rtsp://two"),
                c = MakeModel("Box", "rtsp://box");
    m_store.AddModel(a);
    m_store.AddModel(b);
    m_store.AddModel(c);

    // "DOME" matches both "Dome" and "dome".
    EXPECT_EQ(Urls(m_store, "DOME"), "rtsp://one;rtsp://two;");
    // GetModelUrls appends to the array it is given and keeps what was already there.
    CStringArray urls;
    urls.Add("earlier");
    m_store.GetModelUrls("box", urls);
    ASSERT_EQ(urls.GetSize(), 2);
    EXPECT_EQ(urls[0], "earlier");
    EXPECT_EQ(urls[1], "rtsp://box");

    EXPECT_TRUE(m_store.IsModelExist("dome", "", 0));
    EXPECT_FALSE(m_store.IsModelExist("DOME", "", 0));
    EXPECT_TRUE(m_store.IsModelExist("dome", "rtsp://two", 1));
    EXPECT_FALSE(m_store.IsModelExist("dome", "rtsp://one", 1));
    EXPECT_FALSE(m_store.IsModelExist("dome", "RTSP://two", 1));
}

TEST_F(ModelStore, ModifyMatchesTheNameWithoutCaseAndTheOldTemplateExactly)
{
    CAMERAMODEL a = MakeModel("Dome", "rtsp://one"), b = MakeModel("Dome", "rtsp://two");
    m_store.AddModel(a);
    m_store.AddModel(b);

    // The entry is found by its name, ignoring case, together with the exact old template. Both
    // the name and the template are then replaced, which is why szModel becomes "DOME".
    CAMERAMODEL edit = MakeModel("DOME", "rtsp://2");
    m_store.ModifyModel(edit, "RTSP://two");  // case of the old template differs
    EXPECT_EQ(Urls(m_store, "dome"), "rtsp://one;rtsp://two;");
    m_store.ModifyModel(edit, "rtsp://two");
    EXPECT_STREQ(m_store.m_arrModel[1].szModel, "DOME");
    EXPECT_EQ(Urls(m_store, "dome"), "rtsp://one;rtsp://2;");

    CInterfaceSetting again;
    again.LoadModelList();
    EXPECT_EQ(Urls(again, "Dome"), "rtsp://one;rtsp://2;");
}

TEST_F(ModelStore, DeleteRemovesTheChosenTemplateOfASharedName)
{
    CAMERAMODEL a = MakeModel("Dome", "rtsp://one"), b = MakeModel("dome", "rtsp://two");
    m_store.AddModel(a);
    m_store.AddModel(b);
    // A matching name with a template that is not stored deletes nothing.
    CAMERAMODEL stranger = MakeModel("Dome", "rtsp://three");
    m_store.DeleteModel(stranger);
    EXPECT_EQ(m_store.m_arrModel.GetSize(), 2);
    // Only b's template is removed, and a stays under its own name.
    m_store.DeleteModel(b);
    EXPECT_EQ(Urls(m_store, "dome"), "rtsp://one;");
}

} // namespace
