// Dialogs from templates: data exchange, the modal loop, Enter, Escape, the close box
// and quitting, and accelerators that reach the main window from any window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "platform/core/AppContext.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Menu.h"
#include "platform/ui/QtInterop.h"
#include "platform/ui/Resource.h"
#include "platform/ui/WinApp.h"

namespace {

// Template id that FormDlg registers and creates by.
constexpr UINT kTemplate = 9001;
// Control ids numbered from 1001; kRadioA to kRadioC and kOther are buttons in the template.
enum : int { kName = 1001, kCount, kSecret, kCheck, kRadioA, kRadioB, kRadioC, kCombo, kOther };
// WS_GROUP on kRadioA and kRadioC starts two radio groups, A with B and C alone; OK is the default
// push button that Enter presses.
const DialogTemplate kForm{
    kTemplate, "Form", 200, 120, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, "MS Shell Dlg", 8,
    {
        {DLG_EDIT, kName, "", 5, 5, 80, 12, WS_TABSTOP},
        {DLG_EDIT, kCount, "", 5, 20, 40, 12, ES_NUMBER},
        {DLG_EDIT, kSecret, "", 5, 35, 40, 12, ES_PASSWORD},
        {DLG_BUTTON, kCheck, "Check", 5, 50, 60, 10, BS_AUTOCHECKBOX},
        {DLG_BUTTON, kRadioA, "A", 5, 62, 30, 10, BS_AUTORADIOBUTTON | WS_GROUP},
        {DLG_BUTTON, kRadioB, "B", 40, 62, 30, 10, BS_AUTORADIOBUTTON},
        {DLG_BUTTON, kRadioC, "C", 75, 62, 30, 10, BS_AUTORADIOBUTTON | WS_GROUP},
        {DLG_COMBOBOX, kCombo, "", 100, 5, 80, 60, CBS_DROPDOWNLIST | CBS_SORT},
        {DLG_BUTTON, IDOK, "OK", 100, 100, 40, 14, BS_DEFPUSHBUTTON},
        {DLG_BUTTON, IDCANCEL, "Cancel", 150, 100, 40, 14, BS_PUSHBUTTON},
        {DLG_BUTTON, kOther, "Other", 150, 80, 40, 14, BS_PUSHBUTTON},
    }};

// Replaces the warning presenter while it lives: each warning text is recorded and answered with
// IDOK, so no box is shown; the destructor removes it.
class Recorder {
public:
    Recorder()
    {
        platform::SetWarningPresenter([this](void*, const char* t, int) {
            texts.push_back(t);
            return IDOK;
        });
    }
    ~Recorder() { platform::SetWarningPresenter(nullptr); }
    std::vector<std::string> texts;
};

// A form with one field of each DDX kind; the initial member values are what the widgets must show
// after Create.
class FormDlg : public CDialog {
public:
    FormDlg(CWnd* parent = nullptr) : CDialog(kTemplate, parent) { platform::RegisterDialogTemplate(kForm); }
    CString m_strName = "first";
    int m_nCount = 7;
    CString m_strSecret = "pw";
    int m_nCheck = 1;
    // Index within the radio group, so 1 checks kRadioB.
    int m_nRadio = 1;
    // -1 leaves the kRadioC group with no button checked.
    int m_nOther = -1;
    CComboBox m_combo;
    // Called at the end of OnInitDialog, so a test can act during creation, for example call
    // EndDialog before the modal loop starts.
    std::function<void(FormDlg&)> onInit;
    // Counts kOther commands, which are consumed here and never reach CDialog.
    int others = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        // The exchange runs in this order and stops at the first failing field, which the
        // bad-number test depends on.
        CDialog::DoDataExchange(pDX);
        DDX_Control(pDX, kCombo, m_combo);
        DDX_Text(pDX, kName, m_strName);
        DDX_Text(pDX, kCount, m_nCount);
        DDX_Text(pDX, kSecret, m_strSecret);
        DDX_Check(pDX, kCheck, m_nCheck);
        DDX_Radio(pDX, kRadioA, m_nRadio);
        // kRadioC's group holds one button, so m_nOther reads 0 when it is checked and -1
        // otherwise.
        DDX_Radio(pDX, kRadioC, m_nOther);
    }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        if (onInit) onInit(*this);
        return TRUE;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (LOWORD(wParam) == kOther) {
            ++others;
            return TRUE;
        }
        // Other commands, IDOK and IDCANCEL among them, go to the base class, which ends the
        // dialog.
        return CDialog::OnCommand(wParam, lParam);
    }
};

// Returns the control's widget cast to T, or null when the id is unknown or the widget is of
// another type.
template <class T>
T* Widget(CWnd& dlg, int id)
{
    CWnd* c = dlg.GetDlgItem(id);
    return c ? qobject_cast<T*>(c->GetWidget()) : nullptr;
}

// Runs f inside the modal loop of the dialog that DoModal is about to show.
void InsideModal(std::function<void()> f) { QTimer::singleShot(0, qApp, std::move(f)); }

} // namespace

TEST(Dialog, DataExchangeRoundTripsEveryKindOfField)
{
    FormDlg dlg;
    ASSERT_TRUE(dlg.Create(kTemplate));
    EXPECT_EQ(Widget<QLineEdit>(dlg, kName)->text(), "first");
    EXPECT_EQ(Widget<QLineEdit>(dlg, kCount)->text(), "7");
    EXPECT_EQ(Widget<QLineEdit>(dlg, kSecret)->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(Widget<QCheckBox>(dlg, kCheck)->isChecked());
    EXPECT_FALSE(Widget<QRadioButton>(dlg, kRadioA)->isChecked());
    EXPECT_TRUE(Widget<QRadioButton>(dlg, kRadioB)->isChecked());
    EXPECT_FALSE(Widget<QRadioButton>(dlg, kRadioC)->isChecked()) << "-1 checks none of its group";
    EXPECT_EQ(dlg.GetDlgItem(kCombo), &dlg.m_combo) << "DDX_Control attaches the member";

    Widget<QLineEdit>(dlg, kName)->setText("second");
    // Spaces around the number are accepted; UpdateData reads -42.
    Widget<QLineEdit>(dlg, kCount)->setText(" -42 ");
    Widget<QCheckBox>(dlg, kCheck)->setChecked(false);
    // Clicks rather than setChecked, so the group's own unchecking runs.
    QTest::mouseClick(Widget<QRadioButton>(dlg, kRadioA), Qt::LeftButton);
    QTest::mouseClick(Widget<QRadioButton>(dlg, kRadioC), Qt::LeftButton);
    EXPECT_FALSE(Widget<QRadioButton>(dlg, kRadioB)->isChecked()) << "a click clears the rest of the group";
    EXPECT_TRUE(Widget<QRadioButton>(dlg, kRadioA)->isChecked()) << "other groups keep theirs";
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.m_strName, "second");
    EXPECT_EQ(dlg.m_nCount, -42);
    EXPECT_EQ(dlg.m_nCheck, 0);
    EXPECT_EQ(dlg.m_nRadio, 0);
    // Each radio member holds the checked index within its group: A is 0 in the first group, C is
    // 0 in the second.
    EXPECT_EQ(dlg.m_nOther, 0);
}

// Data files of the older program hold Windows-1252 text: it is shown readably and
// goes back byte for byte while the user leaves it alone; typed text goes back as UTF-8.
TEST(Dialog, StoredTextComesBackByteForByteUntilTheUserChangesIt)
{
    struct Case {
        const char* stored;
        const char* shown; // UTF-8
    };
    // Each case pairs stored bytes with the UTF-8 the edit must show; the second is already UTF-8
    // and shown unchanged.
    const Case cases[] = {
        {"Jos\xe9", "Jos\xc3\xa9"},
        {"Caf\xc3\xa9", "Caf\xc3\xa9"},
        {"\x80\x81\x9d x", "\xe2\x82\xac\xc2\x81\xc2\x9d x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        FormDlg dlg;
        dlg.m_strName = c.stored;
        ASSERT_TRUE(dlg.Create(kTemplate));
        QLineEdit* e = Widget<QLineEdit>(dlg, kName);
        EXPECT_EQ(e->text(), QString::fromUtf8(c.shown));
        ASSERT_TRUE(dlg.UpdateData(TRUE));
        EXPECT_EQ(dlg.m_strName, c.stored);

        // Moves the cursor to the end without selecting, so the typed "2" is appended.
        e->end(false);
        QTest::keyClicks(e, "2");
        ASSERT_TRUE(dlg.UpdateData(TRUE));
        EXPECT_EQ(dlg.m_strName, CString(c.shown) + "2") << "changed text is UTF-8";
        // Backspace makes the text equal to what was shown, so the stored bytes are handed back
        // instead of its UTF-8.
        QTest::keyClick(e, Qt::Key_Backspace);
        ASSERT_TRUE(dlg.UpdateData(TRUE));
        EXPECT_EQ(dlg.m_strName, c.stored) << "typed back to what was shown";

        // A drop-down list hands back the bytes of the chosen item.
        dlg.m_combo.AddString(c.stored);
        dlg.m_combo.AddString("Other");
        // The search matches the stored bytes.
        int at = dlg.m_combo.FindStringExact(-1, c.stored);
        ASSERT_GE(at, 0);
        dlg.m_combo.SetCurSel(at);
        CString item, text;
        dlg.m_combo.GetLBText(at, item);
        dlg.m_combo.GetWindowText(text);
        EXPECT_EQ(item, c.stored);
        EXPECT_EQ(text, c.stored);
    }
}

TEST(Dialog, ABadNumberIsReportedAndStopsTheExchangeThere)
{
    Recorder rec;
    // An empty field, trailing letters, a value beyond int range and a doubled sign each fail the
    // integer parse.
    const char* bad[] = {"", "12a", "99999999999", "--1"};
    for (const char* text : bad) {
        FormDlg dlg;
        ASSERT_TRUE(dlg.Create(kTemplate));
        Widget<QLineEdit>(dlg, kName)->setText("kept");
        // The digits-only field refuses typed letters; the program itself can still set them.
        Widget<QLineEdit>(dlg, kCount)->setValidator(nullptr);
        Widget<QLineEdit>(dlg, kCount)->setText(text);
        Widget<QLineEdit>(dlg, kSecret)->setText("not read");
        rec.texts.clear();
        // The exchange fails after one warning; kName, read before kCount, takes "kept", while
        // kSecret, read after it, keeps "pw".
        EXPECT_FALSE(dlg.UpdateData(TRUE)) << text;
        EXPECT_EQ(rec.texts, std::vector<std::string>{"Please enter an integer."}) << text;
        EXPECT_EQ(dlg.m_strName, "kept") << "fields before the bad one are read";
        EXPECT_EQ(dlg.m_nCount, 7) << text;
        EXPECT_EQ(dlg.m_strSecret, "pw") << "fields after it are not";
    }
}

TEST(Dialog, NumberFieldsTakeDigitsOnly)
{
    FormDlg dlg;
    ASSERT_TRUE(dlg.Create(kTemplate));
    QLineEdit* e = Widget<QLineEdit>(dlg, kCount);
    // Cleared so the typed keys start from an empty field.
    e->clear();
    QTest::keyClicks(e, "4a-2");
    // The ES_NUMBER validator drops 'a' and '-', leaving "42".
    EXPECT_EQ(e->text(), "42");
}

TEST(Dialog, KeysAndCloseBoxEndTheModalLoop)
{
    struct Case {
        const char* what;
        std::function<void(FormDlg&)> act;
        INT_PTR result;
    };
    // Each way of ending the loop with the result DoModal must return: Escape and the close box
    // cancel, Enter in an edit and the OK button give IDOK.
    const Case cases[] = {
        {"Escape", [](FormDlg& d) { QTest::keyClick(d.GetWidget(), Qt::Key_Escape); }, IDCANCEL},
        {"Enter", [](FormDlg& d) { QTest::keyClick(d.GetDlgItem(kName)->GetWidget(), Qt::Key_Return); }, IDOK},
        {"close box", [](FormDlg& d) { d.GetWidget()->close(); }, IDCANCEL},
        {"OK button", [](FormDlg& d) { QTest::mouseClick(Widget<QWidget>(d, IDOK), Qt::LeftButton); }, IDOK},
        {"EndDialog in OnInitDialog", nullptr, 55},
    };
    for (const Case& c : cases) {
        FormDlg dlg;
        // An action runs from a zero-delay timer inside the modal loop; without one, onInit calls
        // EndDialog(55) during OnInitDialog, before the loop starts.
        if (c.act) InsideModal([&dlg, &c] { c.act(dlg); });
        else dlg.onInit = [](FormDlg& d) { d.EndDialog(55); };
        EXPECT_EQ(dlg.DoModal(), c.result) << c.what;
        // Once DoModal returns, the dialog's window no longer exists.
        EXPECT_EQ(dlg.GetSafeHwnd(), nullptr) << c.what;
    }
}

TEST(Dialog, EnterOnAFocusedPushButtonClicksThatButton)
{
    FormDlg dlg;
    InsideModal([&dlg] {
        QWidget* other = Widget<QWidget>(dlg, kOther);
        other->setFocus();
        // Return on a focused push button clicks that button instead of the default OK, so others
        // becomes 1 and the dialog stays open until EndDialog(3).
        QTest::keyClick(other, Qt::Key_Return);
        EXPECT_EQ(dlg.others, 1);
        dlg.EndDialog(3);
    });
    EXPECT_EQ(dlg.DoModal(), 3);
}

TEST(Dialog, QuittingEndsEveryRunningModalLoop)
{
    FormDlg outer;
    FormDlg inner(&outer);
    INT_PTR innerResult = 0;
    // The outer dialog's init schedules the inner DoModal, whose loop then schedules
    // PostQuitMessage, so the quit arrives with both loops running.
    outer.onInit = [&](FormDlg&) {
        InsideModal([&] {
            InsideModal([] { PostQuitMessage(18); });
            innerResult = inner.DoModal();
        });
    };
    // Quitting ends both loops with -1.
    EXPECT_EQ(outer.DoModal(), -1);
    EXPECT_EQ(innerResult, -1);
    FormDlg after;
    // The quit must not linger: a later dialog runs and returns its own result.
    InsideModal([&after] { after.EndDialog(IDOK); });
    INT_PTR r = after.DoModal();
    EXPECT_EQ(r, IDOK) << "a later dialog runs normally";
}

// The warning box answers as its button or key says, also after it was given to
// another owner while it ran (which hides it for a moment), and ends when the program
// quits.
TEST(WarningBox, AnswersAsChosenAndOutlivesANewOwner)
{
    // Builds an action that clicks the given standard button of the box.
    auto click = [](QMessageBox::StandardButton b) {
        return [b](QMessageBox* box) { QTest::mouseClick(box->button(b), Qt::LeftButton); };
    };
    struct Case {
        const char* what;
        int type;
        std::function<void(QMessageBox*)> act;
        int answer;
    };
    QWidget owner;
    // Type 2 cases click Yes or No and type 1 clicks Ok; Escape in a type 2 box answers IDNO.
    const Case cases[] = {
        {"Yes", 2, click(QMessageBox::Yes), IDYES},
        {"No", 2, click(QMessageBox::No), IDNO},
        {"Escape", 2, [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }, IDNO},
        {"OK", 1, click(QMessageBox::Ok), IDOK},
        {"new owner, then Yes", 2,
         [&](QMessageBox* box) {
             // Reparenting hides the box; show brings it back before the click.
             box->setParent(&owner, Qt::Dialog);
             box->show();
             QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
         },
         IDYES},
        {"quit", 2, [](QMessageBox*) { PostQuitMessage(18); }, IDNO},
    };
    for (const Case& c : cases) {
        bool acted = false;
        InsideModal([&] {
            // The box is expected to be the active modal widget when the timer fires.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_TRUE(box) << c.what;
            acted = true;
            c.act(box);
        });
        // Blocks until the box closes; afterwards no modal widget may remain.
        EXPECT_EQ(platform::MessageBoxPresenter(nullptr, "Sure?", c.type), c.answer) << c.what;
        EXPECT_TRUE(acted) << c.what;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << c.what;
    }
}

TEST(Dialog, MissingTemplateFails)
{
    CDialog dlg(4242);
    // An unregistered template id makes DoModal return -1.
    EXPECT_EQ(dlg.DoModal(), -1);
}

namespace {

// A main window that records the low word of each WM_COMMAND it receives.
class MainWnd : public CWnd {
public:
    std::vector<UINT> commands;
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        commands.push_back(LOWORD(wParam));
        return TRUE;
    }
};

// An app whose message filter tries accelerator table 148 against the main window first, so keys
// pressed in a modal dialog can still reach it.
class AccelApp : public CWinApp {
public:
    HACCEL accel = LoadAccelerators(148);
    BOOL ProcessMessageFilter(int code, MSG* msg) override
    {
        // The message is consumed only when an accelerator matched; otherwise the base filter sees
        // it.
        if (accel && m_pMainWnd && TranslateAccelerator(m_pMainWnd, accel, msg)) return TRUE;
        return CWinApp::ProcessMessageFilter(code, msg);
    }
};

} // namespace

TEST(Accelerators, ModifiersMustMatchExactly)
{
    MainWnd main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 10, 10, nullptr, 0));
    HACCEL accel = LoadAccelerators(148);
    ASSERT_NE(accel, nullptr);
    struct Case {
        Qt::KeyboardModifiers mods;
        UINT key;
        UINT command; // 0: not an accelerator
    };
    const Case cases[] = {
        {Qt::ControlModifier | Qt::AltModifier, 'M', 32789},
        {Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, 'M', 32785},
        {Qt::ControlModifier | Qt::AltModifier, 'S', 32778},
        {Qt::ControlModifier | Qt::AltModifier, 'U', 32779},
        {Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, 'U', 0},
        {Qt::ControlModifier, 'M', 0},
        {Qt::AltModifier, 'F', 0},
        {Qt::NoModifier, 'P', 0},
    };
    for (const Case& c : cases) {
        // The modifiers come from the platform's key state rather than from the MSG, so each case
        // sets them before translating.
        platform::SetKeyModifiers(c.mods);
        MSG msg;
        msg.message = WM_KEYDOWN;
        msg.wParam = c.key;
        main.commands.clear();
        int translated = TranslateAccelerator(&main, accel, &msg);
        // Translation must succeed exactly when a command is expected, and deliver only that
        // command to main.
        EXPECT_EQ(translated != 0, c.command != 0) << char(c.key) << " " << int(c.mods);
        if (c.command) EXPECT_EQ(main.commands, std::vector<UINT>{c.command});
        else EXPECT_TRUE(main.commands.empty());
    }
    // Clears the modifiers so later tests start with none.
    platform::SetKeyModifiers(Qt::NoModifier);
}

TEST(Accelerators, ReachTheMainWindowFromAModalDialog)
{
    AccelApp app;
    app.Register();
    MainWnd main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 10, 10, nullptr, 0));
    // The filter routes keys only once m_pMainWnd is set.
    app.m_pMainWnd = &main;
    FormDlg dlg;
    InsideModal([&dlg] {
        QWidget* edit = Widget<QWidget>(dlg, kName);
        // Ctrl+Alt+P and Ctrl+Alt+Shift+M are expected to reach main as 32787 and 32785; a plain X
        // matches no accelerator.
        QTest::keyClick(edit, Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
        QTest::keyClick(edit, Qt::Key_M, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
        QTest::keyClick(edit, Qt::Key_X);
        dlg.EndDialog(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // Only the two accelerator commands arrive, in the order the keys were pressed.
    EXPECT_EQ(main.commands, (std::vector<UINT>{32787, 32785}));
    // After DoModal the controls are gone, so the lookup finds no widget.
    EXPECT_EQ(Widget<QLineEdit>(dlg, kName), nullptr);
}

// Enter in a Yes/No warning answers Yes, as on Windows, whichever button the style
// puts first.
TEST(WarningBox, EnterAnswersYes)
{
    int shown = 0;
    InsideModal([&shown] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        ++shown;
        // Yes is the default button, so Return answers IDYES.
        EXPECT_TRUE(box->defaultButton() && box->defaultButton() == box->button(QMessageBox::Yes));
        QTest::keyClick(box, Qt::Key_Return);
    });
    EXPECT_EQ(platform::MessageBoxPresenter(nullptr, "Add it?", 2), IDYES);
    EXPECT_EQ(shown, 1);
}
