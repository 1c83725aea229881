// The model management dialogs: the list as "Camera2.dat" holds it, the editor's
// checks, and every change written to the file at once.
#include <fstream>

#include <QHeaderView>
#include <QTableWidget>

#include "res/dlg_156_modelmgr.h"
#include "res/dlg_158_regmodel.h"
#include "store/Base64.h"
#include "tests/ui/options_driver.h"
#include "ui/dialogs/DlgModelMgr.h"
#include "ui/dialogs/DlgRegModel.h"

using namespace options_test;

namespace {

using Models = std::vector<std::string>; // "name||template", in file order

// Each test gets a program folder from ProgramFolder, whose m_dir holds the "Camera2.dat" that
// these helpers read and write directly.
class ModelDialogs : public ProgramFolder {
protected:
    // Each entry becomes one Base64-encoded line ending in CRLF, in the order given.
    void WriteModels(const Models& models)
    {
        std::ofstream out(m_dir.file("Camera2.dat"), std::ios::binary);
        for (const std::string& m : models) out << CBase64().EncodeText(m) << "\r\n";
    }
    // The model file, read back line by line.
    Models FileModels()
    {
        Models models;
        std::ifstream in(m_dir.file("Camera2.dat"), std::ios::binary);
        // Lines split on LF lose a trailing CR before decoding, so the result is the decoded
        // entries in file order, and empty for a missing file.
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            models.push_back(CBase64().DecodeText(line.c_str()));
        }
        return models;
    }
    static QTableWidget* List(const CDialog& dlg) { return Control<QTableWidget>(dlg, IDC_MODEL_LIST); }
    // The list's rows as "name||template".
    static Models Rows(const CDialog& dlg)
    {
        Models rows;
        QTableWidget* t = List(dlg);
        for (int r = 0; t && r < t->rowCount(); ++r)
            rows.push_back(t->item(r, 1)->text().toStdString() + "||" + t->item(r, 2)->text().toStdString());
        return rows;
    }
    // Clicks the centre of the row's name cell; with Ctrl the row is added to the selection
    // instead of replacing it.
    static void ClickRow(const CDialog& dlg, int row, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTableWidget* t = List(dlg);
        QRect r = t->visualItemRect(t->item(row, 1));
        QTest::mouseClick(t->viewport(), Qt::LeftButton, mods, r.center());
    }
    static bool Enabled(const CDialog& dlg, int id) { return Control<QAbstractButton>(dlg, id)->isEnabled(); }
    // Runs the editor that the next command opens: fills it and saves. The editor is
    // cancelled when a check keeps it open.
    void EditNext(const std::string& name, const std::string& url, bool expectNameDisabled = false)
    {
        // The handler is registered before the command that opens the editor; when the name is
        // expected disabled, as in modify, only the URL is typed.
        OnNextModal<CDlgRegModel>([=](CDlgRegModel& d) {
            EXPECT_EQ(!Edit(d, IDC_REG_MODEL_NAME)->isEnabled(), expectNameDisabled);
            if (!expectNameDisabled) Type(d, IDC_REG_MODEL_NAME, name);
            Type(d, IDC_REG_MODEL_URL, url);
            Click(d, IDOK);
        });
    }
};

// One editor input and the single warning it should raise.
struct EditorCase {
    std::string name;
    std::string url;
    const char* message; // nullptr: accepted
};

std::string Repeat(const char* s, int n)
{
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

} // namespace

// Row data counts from 1, so the second row holds 2; modify and delete stay disabled until a row
// is clicked.
TEST_F(ModelDialogs, ListShowsTheFileAndOnlyAddStartsEnabled)
{
    WriteModels({"Axis||rtsp://{%ip}:{%port}/axis-media", "Hik||rtsp://{%name}:{%password}@{%ip}/Streaming/{%ch}"});
    CDlgModelMgr dlg;
    Open(dlg, IDD_MODEL_MGR);
    EXPECT_EQ(Rows(dlg), FileModels());
    QTableWidget* t = List(dlg);
    EXPECT_EQ(t->horizontalHeaderItem(1)->text(), "Camera Model");
    EXPECT_EQ(t->horizontalHeaderItem(2)->text(), "RTSP URL");
    EXPECT_EQ(dlg.m_listModel.GetItemData(1), 2u);
    EXPECT_TRUE(Enabled(dlg, IDC_MODEL_ADD));
    EXPECT_FALSE(Enabled(dlg, IDC_MODEL_MODIFY));
    EXPECT_FALSE(Enabled(dlg, IDC_MODEL_DELETE));
    ClickRow(dlg, 1);
    EXPECT_TRUE(Enabled(dlg, IDC_MODEL_MODIFY));
    EXPECT_TRUE(Enabled(dlg, IDC_MODEL_DELETE));
}

// The model table gets "Axis" and a name stored in Windows-1252, so the duplicate check is tried
// against both.
TEST_F(ModelDialogs, EditorChecksInOrder)
{
    theSetting.m_arrModel = {};
    CAMERAMODEL existing{};
    StoreFieldText(existing.szModel, "Axis");
    StoreFieldText(existing.szUrl, "rtsp://{%ip}/a");
    theSetting.m_arrModel.Add(existing);
    StoreFieldText(existing.szModel, "Cam\xe9ra"); // as an older file holds it
    theSetting.m_arrModel.Add(existing);

    // Each case fails on the first check it breaks, in this order: empty name, missing lowercase
    // {%ip} (so {%IP} and an empty URL fail), duplicate name, bars in the name, then byte length.
    // 32 times é is 64 bytes in UTF-8 against the name's 63; the URL case is 13 plus 120 bytes,
    // 133 against 127, while 13 plus 114 is exactly 127.
    const EditorCase cases[] = {
        {"", "no token", "Please type model name."},
        {"Cam", "rtsp://{%IP}/live", "RTSP URL should include token {%ip}."},
        {"Cam", "", "RTSP URL should include token {%ip}."},
        {"Axis", "rtsp://{%ip}/other", "This camera model is already in use."},
        {"Cam\u00e9ra", "rtsp://{%ip}/other", "This camera model is already in use."},
        // The file splits a line at its first "||": such names would come back changed.
        {"Cam||X", "rtsp://{%ip}/", "Camera model name cannot contain \"||\" or end with \"|\"."},
        {"Cam|", "rtsp://{%ip}/", "Camera model name cannot contain \"||\" or end with \"|\"."},
        // Within the fields' character limits, but more bytes than the record holds.
        {Repeat("\u00e9", 32), "rtsp://{%ip}/", "Camera model name can have at most 63 characters."},
        {"Cam", "rtsp://{%ip}/" + Repeat("\u00e9", 60), "RTSP URL can have at most 127 characters."},
        {"axis", "rtsp://{%ip}/a", nullptr}, // the duplicate check heeds letter case
        {" Cam | 1 ", "{%ip}", nullptr},     // nothing is trimmed, one bar is fine
        {std::string(63, 'n'), "rtsp://{%ip}/" + std::string(114, 'v'), nullptr},
    };
    // Each case gets a fresh editor and cleared warnings; a refused case must raise just its one
    // message and keep the editor open, an accepted one must close it with the typed text
    // unchanged.
    for (const EditorCase& c : cases) {
        SCOPED_TRACE("name '" + c.name + "' url '" + c.url + "'");
        m_warnings.Clear();
        CDlgRegModel dlg;
        Open(dlg, IDD_REG_MODEL);
        Type(dlg, IDC_REG_MODEL_NAME, c.name);
        Type(dlg, IDC_REG_MODEL_URL, c.url);
        Click(dlg, IDOK);
        if (c.message) {
            EXPECT_EQ(m_warnings.Texts(), std::vector<std::string>{c.message});
            EXPECT_TRUE(IsOpen(dlg));
        } else {
            EXPECT_TRUE(m_warnings.Texts().empty());
            EXPECT_FALSE(IsOpen(dlg));
            EXPECT_EQ(dlg.m_strModel, c.name);
            EXPECT_EQ(dlg.m_strUrl, c.url);
        }
    }
    EXPECT_FALSE(std::filesystem::exists(m_dir.file("Camera2.dat"))) << "the editor alone writes nothing";
}

TEST_F(ModelDialogs, EditorFieldsHoldWhatTheRecordHolds)
{
    CDlgRegModel dlg;
    Open(dlg, IDD_REG_MODEL);
    // Typing 70 characters keeps only the first 63, and the URL field allows 127, the same limits
    // the editor's checks apply.
    Type(dlg, IDC_REG_MODEL_NAME, std::string(70, 'n'));
    EXPECT_EQ(Text(dlg, IDC_REG_MODEL_NAME), std::string(63, 'n'));
    EXPECT_EQ(Edit(dlg, IDC_REG_MODEL_URL)->maxLength(), 127);
}

TEST_F(ModelDialogs, AddAppendsToTheFileAndTheList)
{
    WriteModels({"Axis||rtsp://{%ip}/a"});
    CDlgModelMgr dlg;
    Open(dlg, IDD_MODEL_MGR);

    // "AXIS" differs from "Axis" only in letter case, so the duplicate check lets it through and
    // it is appended after the existing entry in both file and list.
    EditNext("AXIS", "rtsp://{%ip}:{%port}/b");
    Click(dlg, IDC_MODEL_ADD);
    const Models expected{"Axis||rtsp://{%ip}/a", "AXIS||rtsp://{%ip}:{%port}/b"};
    EXPECT_EQ(FileModels(), expected);
    EXPECT_EQ(Rows(dlg), expected);

    // A refused or cancelled editor changes nothing.
    EditNext("Axis", "rtsp://{%ip}/c");
    // The handler clicks OK once; the warning keeps the editor open, and the file must still hold
    // only the two entries.
    Click(dlg, IDC_MODEL_ADD);
    EXPECT_EQ(m_warnings.Texts(), std::vector<std::string>{"This camera model is already in use."});
    OnNextModal<CDlgRegModel>([](CDlgRegModel& d) {
        Type(d, IDC_REG_MODEL_NAME, "New");
        Type(d, IDC_REG_MODEL_URL, "rtsp://{%ip}/");
        Click(d, IDCANCEL);
    });
    Click(dlg, IDC_MODEL_ADD);
    EXPECT_EQ(FileModels(), expected);
}

TEST_F(ModelDialogs, ModifyChangesOnlyThePickedTemplate)
{
    // Two templates of one model: the row's template tells them apart.
    WriteModels({"Axis||rtsp://{%ip}/one", "Axis||rtsp://{%ip}/two", "Hik||rtsp://{%ip}/h"});
    // Both rows share the name "Axis", so the entry is picked by the row's template and only row 1
    // changes.
    CDlgModelMgr dlg;
    Open(dlg, IDD_MODEL_MGR);
    ClickRow(dlg, 1);
    OnNextModal<CDlgRegModel>([](CDlgRegModel& d) {
        EXPECT_FALSE(Edit(d, IDC_REG_MODEL_NAME)->isEnabled()) << "the name cannot change";
        EXPECT_EQ(Text(d, IDC_REG_MODEL_NAME), "Axis");
        EXPECT_EQ(Text(d, IDC_REG_MODEL_URL), "rtsp://{%ip}/two");
        Type(d, IDC_REG_MODEL_URL, "rtsp://{%ip}/2");
        Click(d, IDOK);
    });
    Click(dlg, IDC_MODEL_MODIFY);
    const Models expected{"Axis||rtsp://{%ip}/one", "Axis||rtsp://{%ip}/2", "Hik||rtsp://{%ip}/h"};
    EXPECT_EQ(FileModels(), expected);
    EXPECT_EQ(Rows(dlg), expected);

    // A double click on a row opens the same editor for that row.
    EditNext("", "rtsp://{%ip}/H", true);
    QTableWidget* t = List(dlg);
    ClickRow(dlg, 2); // QTest's double click lacks the first click that selects the row
    QTest::mouseDClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, t->visualItemRect(t->item(2, 1)).center());
    EXPECT_EQ(FileModels().at(2), "Hik||rtsp://{%ip}/H");
    EXPECT_TRUE(m_warnings.Texts().empty());
}

TEST_F(ModelDialogs, DeleteAsksAndActsOnTheFirstSelectedRow)
{
    WriteModels({"A||rtsp://{%ip}/a", "B||rtsp://{%ip}/b", "C||rtsp://{%ip}/c"});
    CDlgModelMgr dlg;
    Open(dlg, IDD_MODEL_MGR);
    // Ctrl+click adds row 2 to row 1's selection, so two rows are selected when delete runs.
    ClickRow(dlg, 1);
    ClickRow(dlg, 2, Qt::ControlModifier);
    ASSERT_EQ(List(dlg)->selectionModel()->selectedRows().size(), 2);

    // Answering No keeps all three entries; the question is asked once per delete command.
    m_warnings.SetAnswer(IDNO);
    Click(dlg, IDC_MODEL_DELETE);
    EXPECT_EQ(m_warnings.Texts(), std::vector<std::string>{"Do you want to delete model?"});
    EXPECT_EQ(m_warnings.Entries().at(0).type, 2) << "a Yes/No question";
    EXPECT_EQ(FileModels().size(), 3u);

    m_warnings.SetAnswer(IDYES);
    // Yes deletes only the first selected row, B, and C stays.
    Click(dlg, IDC_MODEL_DELETE);
    const Models expected{"A||rtsp://{%ip}/a", "C||rtsp://{%ip}/c"};
    EXPECT_EQ(FileModels(), expected);
    EXPECT_EQ(Rows(dlg), expected);
}

// A model file of the older program holds Windows-1252 text: the rows show it
// readably, and modify and delete find the entry by its stored bytes.
TEST_F(ModelDialogs, Windows1252ModelsAreShownModifiedAndDeleted)
{
    // The entries are stored in Windows-1252 while the rows show UTF-8, so \xe9 appears as
    // \xc3\xa9 in the list.
    WriteModels({"Cam\xe9ra||rtsp://{%ip}/\xe9t\xe9", "Cam\xe9ra||rtsp://{%ip}/b", "Other||rtsp://{%ip}/o"});
    CDlgModelMgr dlg;
    Open(dlg, IDD_MODEL_MGR);
    EXPECT_EQ(Rows(dlg).at(0), "Cam\xc3\xa9ra||rtsp://{%ip}/\xc3\xa9t\xc3\xa9");

    ClickRow(dlg, 0);
    OnNextModal<CDlgRegModel>([](CDlgRegModel& d) {
        EXPECT_EQ(Text(d, IDC_REG_MODEL_NAME), "Cam\xc3\xa9ra");
        Type(d, IDC_REG_MODEL_URL, "rtsp://{%ip}/neu");
        Click(d, IDOK);
    });
    // The name field shows UTF-8, yet the stored name keeps its single Windows-1252 byte, and only
    // the picked entry's template changes.
    Click(dlg, IDC_MODEL_MODIFY);
    EXPECT_EQ(FileModels(),
              (Models{"Cam\xe9ra||rtsp://{%ip}/neu", "Cam\xe9ra||rtsp://{%ip}/b", "Other||rtsp://{%ip}/o"}))
        << "the name keeps its bytes";

    ClickRow(dlg, 1);
    // Row 1 is the second "Cam\xe9ra" entry, matched by its stored bytes and template; the modify
    // raised no warning, so the question is the only text.
    Click(dlg, IDC_MODEL_DELETE);
    EXPECT_EQ(FileModels(), (Models{"Cam\xe9ra||rtsp://{%ip}/neu", "Other||rtsp://{%ip}/o"}));
    EXPECT_EQ(m_warnings.Texts(), std::vector<std::string>{"Do you want to delete model?"});
}

TEST_F(ModelDialogs, CommandsWithoutASelectedRowAskForOne)
{
    WriteModels({"A||rtsp://{%ip}/a"});
    CDlgModelMgr dlg;
    Open(dlg, IDD_MODEL_MGR);
    // Each handler is called directly through a member pointer, so it runs although no row is
    // selected.
    const struct {
        void (CDlgModelMgr::*command)();
        const char* message;
    } cases[] = {
        {&CDlgModelMgr::OnModifyModel, "Please select model you want to modify."},
        {&CDlgModelMgr::OnDeleteModel, "Please select model you want to delete."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // A click and then a cleared selection, with both buttons turned on by hand, so the check
        // sees the handler itself warn and turn both off.
        ClickRow(dlg, 0);
        List(dlg)->clearSelection(); // as after a rebuild, the buttons may still be on
        dlg.GetDlgItem(IDC_MODEL_MODIFY)->EnableWindow(TRUE);
        dlg.GetDlgItem(IDC_MODEL_DELETE)->EnableWindow(TRUE);
        m_warnings.Clear();
        (dlg.*c.command)();
        EXPECT_EQ(m_warnings.Texts(), std::vector<std::string>{c.message});
        EXPECT_FALSE(Enabled(dlg, IDC_MODEL_MODIFY));
        EXPECT_FALSE(Enabled(dlg, IDC_MODEL_DELETE));
        // Neither command changes the file.
        EXPECT_EQ(FileModels().size(), 1u);
    }
}

TEST_F(ModelDialogs, EmptyFileGivesAnEmptyListAndEscapeEndsTheManager)
{
    CDlgModelMgr dlg;
    // The handler runs once the manager is shown modally with no model file present.
    OnNextModal<CDlgModelMgr>([](CDlgModelMgr& d) {
        EXPECT_EQ(List(d)->rowCount(), 0);
        EXPECT_TRUE(Enabled(d, IDC_MODEL_ADD));
        EXPECT_FALSE(Enabled(d, IDC_MODEL_MODIFY));
        QTest::keyClick(d.GetWidget(), Qt::Key_Escape);
    });
    // Escape ends the modal loop with IDCANCEL, and opening and closing the manager creates no
    // model file.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_FALSE(std::filesystem::exists(m_dir.file("Camera2.dat")));
}

TEST_F(ModelDialogs, CutOrUnreadableFilesAreSaidAndLinksWrittenThrough)
{
    const std::string file = m_dir.file("Camera2.dat");
    {
        // The last line lost its end: its template may be cut.
        WriteModels({"Axis||rtsp://{%ip}/a", "Other||rtsp://{%name}:{%password}@{%ip}:{%port}/x"});
        // Cutting 8 bytes removes the CRLF and the last six Base64 characters of the second line,
        // which is then reported as one damaged line and left out.
        std::filesystem::resize_file(file, std::filesystem::file_size(file) - 8);
        CDlgModelMgr dlg;
        Open(dlg, IDD_MODEL_MGR);
        EXPECT_EQ(m_warnings.Texts(), std::vector<std::string>{"1 damaged line(s) of " + file + " were left out. "
                                                               "They are dropped when the models are next saved."});
        EXPECT_EQ(Rows(dlg), Models{"Axis||rtsp://{%ip}/a"});
    }
    {
        m_warnings.Clear();
        std::filesystem::remove(file);
        // A directory in the file's place cannot be read: the manager shows an empty list, and the
        // add that follows is refused rather than written, so the directory stays.
        std::filesystem::create_directory(file);
        theSetting.m_arrModel = {};  // as at start
        CDlgModelMgr dlg;
        Open(dlg, IDD_MODEL_MGR);
        // The editor still accepts the new model; the refusal comes only when the manager saves.
        EditNext("New", "rtsp://{%ip}/n");
        Click(dlg, IDC_MODEL_ADD);
        EXPECT_EQ(m_warnings.Texts(),
                  (std::vector<std::string>{"Cannot read " + file + " (Is a directory). The camera models it holds "
                                            "cannot be shown or changed until it can be read.",
                                            file + " could not be read, so it is not written over. The change was "
                                                   "not saved."}));
        EXPECT_EQ(Rows(dlg), Models{});
        EXPECT_TRUE(std::filesystem::is_directory(file));
    }
    {
        m_warnings.Clear();
        std::filesystem::remove(file);
        std::filesystem::create_directories(m_dir.path() / "kept");
        // The file is a symbolic link to a not yet existing file in "kept", whose directory
        // exists; the add writes through the link, which stays a link, and reading the file back
        // through it gives the list's rows.
        std::filesystem::create_symlink(m_dir.file("kept/models"), file);
        theSetting.m_arrModel = {};
        CDlgModelMgr dlg;
        Open(dlg, IDD_MODEL_MGR);
        EditNext("New", "rtsp://{%ip}/n");
        Click(dlg, IDC_MODEL_ADD);
        EXPECT_TRUE(m_warnings.Texts().empty());
        EXPECT_TRUE(std::filesystem::is_symlink(file));
        EXPECT_EQ(Rows(dlg), Models{"New||rtsp://{%ip}/n"});
        EXPECT_EQ(FileModels(), Rows(dlg));
    }
}
