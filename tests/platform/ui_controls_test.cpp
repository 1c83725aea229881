// The standard controls, menus and the device context.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QSlider>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "platform/ui/ComboBox.h"
#include "platform/ui/DC.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/Menu.h"
#include "platform/ui/QtInterop.h"
#include "platform/ui/Resource.h"
#include "platform/ui/SliderCtrl.h"

namespace {

// Template id that ControlsDlg registers and that each test passes to Create.
constexpr UINT kTemplate = 9002;
// Control ids numbered from 2001 in this order; the template entries and the DDX_Control calls
// refer to them by name.
enum : int { kSorted = 2001, kOrdered, kList, kView, kSlider, kEditable };
// Sizes are in dialog units. The styles choose what is tested: two sorted combos (one drop-down
// list, one editable), one combo kept in insertion order, a sorted notifying list box, a
// single-selection report list view and an auto-tick trackbar.
const DialogTemplate kControls{
    kTemplate, "Controls", 300, 200, WS_POPUP | WS_CAPTION, 0, "MS Shell Dlg", 8,
    {
        {DLG_COMBOBOX, kSorted, "", 5, 5, 80, 60, CBS_DROPDOWNLIST | CBS_SORT},
        {DLG_COMBOBOX, kOrdered, "", 90, 5, 80, 60, CBS_DROPDOWNLIST},
        {DLG_LISTBOX, kList, "", 5, 25, 80, 40, LBS_SORT | LBS_NOTIFY},
        {DLG_LISTVIEW, kView, "", 90, 25, 200, 80, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS},
        {DLG_TRACKBAR, kSlider, "", 5, 110, 150, 20, TBS_AUTOTICKS},
        {DLG_COMBOBOX, kEditable, "", 180, 5, 80, 60, CBS_DROPDOWN | CBS_SORT},
    }};

// One recorded message: code is the command or notification code, id the sending control, and item
// the list-view row or -1 where no row applies.
struct Note {
    UINT code;
    int id;
    int item;
};

// Records each command and notification that reaches the dialog, so the tests can check which ones
// arrive and in what order.
class ControlsDlg : public CDialog {
public:
    // Registering in the constructor makes the template known before Create(kTemplate) looks it
    // up.
    ControlsDlg() : CDialog(kTemplate) { platform::RegisterDialogTemplate(kControls); }
    CComboBox m_sorted, m_ordered, m_editable;
    CListBox m_list;
    CListCtrl m_view;
    CSliderCtrl m_slider;
    std::vector<Note> notes;

protected:
    // Attaches each member to the widget built from the template entry with the matching id, so
    // calls on the members act on the shown controls.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, kSorted, m_sorted);
        DDX_Control(pDX, kOrdered, m_ordered);
        DDX_Control(pDX, kList, m_list);
        DDX_Control(pDX, kView, m_view);
        DDX_Control(pDX, kSlider, m_slider);
        DDX_Control(pDX, kEditable, m_editable);
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // HIWORD holds the notification code, such as CBN_SELCHANGE, and LOWORD the control id;
        // commands name no row, so item is -1. The base class still handles the command
        // afterwards.
        notes.push_back({HIWORD(wParam), LOWORD(wParam), -1});
        return CDialog::OnCommand(wParam, lParam);
    }
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) override
    {
        // The common hdr lets the code be read first; iItem is read only for notifications other
        // than NM_CUSTOMDRAW.
        auto* nm = reinterpret_cast<NMLISTVIEW*>(lParam);
        // Custom-draw notifications carry a different structure, so for them -1 is stored instead
        // of reading iItem.
        if (nm->hdr.code != NM_CUSTOMDRAW) notes.push_back({nm->hdr.code, int(nm->hdr.idFrom), nm->iItem});
        else notes.push_back({nm->hdr.code, int(nm->hdr.idFrom), -1});
        *pResult = 0;
        // A zero result and TRUE mark the notification as handled here.
        return TRUE;
    }
};

// Reads the entries through GetLBText in the combo's own order, so its order can be compared with
// a vector.
std::vector<CString> ComboItems(CComboBox& c)
{
    std::vector<CString> items;
    for (int i = 0; i < c.GetCount(); ++i) {
        CString s;
        c.GetLBText(i, s);
        items.push_back(s);
    }
    return items;
}

} // namespace

TEST(Controls, ComboBoxesSortOrKeepInsertionOrder)
{
    ControlsDlg dlg;
    ASSERT_TRUE(dlg.Create(kTemplate));
    // Mixed case on purpose: the sorted combo is expected to order these without regard to case,
    // as "Alpha", "alpha2", "beta", "gamma".
    for (const char* s : {"beta", "Alpha", "gamma", "alpha2"}) {
        dlg.m_sorted.AddString(s);
        dlg.m_ordered.AddString(s);
    }
    EXPECT_EQ(ComboItems(dlg.m_sorted), (std::vector<CString>{"Alpha", "alpha2", "beta", "gamma"}));
    // Without CBS_SORT the order of the AddString calls is kept.
    EXPECT_EQ(ComboItems(dlg.m_ordered), (std::vector<CString>{"beta", "Alpha", "gamma", "alpha2"}));
    // InsertString places the item at the index and returns it; the list becomes beta, first,
    // Alpha, gamma, alpha2.
    EXPECT_EQ(dlg.m_ordered.InsertString(1, "first"), 1);
    EXPECT_EQ(dlg.m_ordered.GetCurSel(), -1) << "inserting selects nothing";
    // The exact search ignores case: "ALPHA" finds "Alpha", which the insertion moved to index 2.
    EXPECT_EQ(dlg.m_ordered.FindStringExact(-1, "ALPHA"), 2);
    EXPECT_EQ(dlg.m_ordered.FindStringExact(-1, "none"), CB_ERR);
    // The data belongs to index 2, which now holds "Alpha".
    dlg.m_ordered.SetItemData(2, 77);
    EXPECT_EQ(dlg.m_ordered.GetItemData(2), 77u);

    dlg.notes.clear();
    EXPECT_EQ(dlg.m_ordered.SetCurSel(3), 3);
    EXPECT_TRUE(dlg.notes.empty()) << "the program's own choice sends no CBN_SELCHANGE";
    // -1 clears the selection and returns CB_ERR; GetCurSel then reports -1.
    EXPECT_EQ(dlg.m_ordered.SetCurSel(-1), CB_ERR);
    EXPECT_EQ(dlg.m_ordered.GetCurSel(), -1);
    auto* combo = qobject_cast<QComboBox*>(dlg.m_ordered.GetWidget());
    // Emitting activated directly stands for a user's pick without opening the popup; it must
    // yield exactly one CBN_SELCHANGE carrying the combo's id.
    emit combo->activated(2); // what the user's choice in the list emits
    ASSERT_EQ(dlg.notes.size(), 1u);
    EXPECT_EQ(dlg.notes[0].code, CBN_SELCHANGE);
    EXPECT_EQ(dlg.notes[0].id, kOrdered);
}

TEST(Controls, EditableComboKeepsTypedText)
{
    ControlsDlg dlg;
    ASSERT_TRUE(dlg.Create(kTemplate));
    dlg.m_editable.AddString("b");
    // The text is set while an item exists and another is added after it, so sorting the items
    // must leave the edit text alone.
    dlg.m_editable.SetWindowText("typed");
    dlg.m_editable.AddString("a");
    CString text;
    dlg.m_editable.GetWindowText(text);
    EXPECT_EQ(text, "typed");
    // Sorted, although "b" was added first.
    EXPECT_EQ(ComboItems(dlg.m_editable), (std::vector<CString>{"a", "b"}));
}

TEST(Controls, SortedListBox)
{
    ControlsDlg dlg;
    ASSERT_TRUE(dlg.Create(kTemplate));
    for (const char* s : {"scope/b", "scope/A", "scope/c"}) dlg.m_list.AddString(s);
    // "scope/A" sorts first of the three; nothing is selected until SetCurSel.
    EXPECT_EQ(dlg.m_list.FindStringExact(-1, "scope/A"), 0);
    EXPECT_EQ(dlg.m_list.GetCurSel(), LB_ERR);
    dlg.m_list.SetCurSel(2);
    EXPECT_EQ(dlg.m_list.GetCurSel(), 2);
    dlg.m_list.ResetContent();
    EXPECT_EQ(dlg.m_list.GetCount(), 0);
}

TEST(Controls, ListViewColumnsItemsAndNotifications)
{
    ControlsDlg dlg;
    ASSERT_TRUE(dlg.Create(kTemplate));
    // Shown so the table is laid out, which visualRect and the mouse clicks below need.
    dlg.GetWidget()->show();
    CListCtrl& v = dlg.m_view;
    // InsertColumn returns the index of the new column.
    EXPECT_EQ(v.InsertColumn(0, "", LVCFMT_CENTER, 30), 0);
    EXPECT_EQ(v.InsertColumn(1, "Camera No", LVCFMT_CENTER, 90), 1);
    EXPECT_EQ(v.InsertColumn(2, " IP Address", LVCFMT_LEFT, 200), 2);
    v.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_ONECLICKACTIVATE);
    CImageList images;
    // The 24x24 size is what the row-height check below expects.
    images.Create(24, 24, ILC_COLOR32 | ILC_MASK, 0, 0);
    // Icon 128 becomes image 0, which every InsertItem below uses.
    EXPECT_EQ(images.Add(LoadIconResource(128)), 0);
    v.SetImageList(&images, LVSIL_SMALL);
    for (int i = 0; i < 3; ++i) {
        CString no;
        no.Format("Camera (%d)", i + 1);
        // Each row has an empty first cell with image 0; column 1 gets "Camera (1)" to "Camera
        // (3)" and the item data 10 to 12.
        EXPECT_EQ(v.InsertItem(i, "", 0), i);
        v.SetItemText(i, 1, no);
        v.SetItemData(i, DWORD_PTR(i + 10));
    }
    auto* table = qobject_cast<QTableWidget*>(v.GetWidget());
    // LVS_EX_GRIDLINES turns on the table's grid.
    EXPECT_TRUE(table->showGrid());
    EXPECT_EQ(table->rowHeight(0), 24) << "rows are as high as the small images";
    // Column 1's LVCFMT_CENTER reaches the alignment of its cells.
    EXPECT_EQ(table->item(0, 1)->textAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(v.GetItemText(1, 1), "Camera (2)");
    EXPECT_EQ(v.GetItemText(1, 2), "") << "sub-items without text";
    EXPECT_EQ(v.GetItemData(2), 12u);

    // Width 0 hides column 2 and width 200 brings it back; both calls return TRUE.
    EXPECT_TRUE(v.SetColumnWidth(2, 0));
    EXPECT_EQ(table->columnWidth(2), 0);
    EXPECT_TRUE(v.SetColumnWidth(2, 200));
    EXPECT_EQ(table->columnWidth(2), 200);

    dlg.notes.clear();
    // Unlike the combo's SetCurSel, selecting a row from code does send LVN_ITEMCHANGED, here
    // naming row 1.
    v.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    POSITION pos = v.GetFirstSelectedItemPosition();
    // GetNextSelectedItem returns the row and advances pos; with one selected row, pos becomes
    // null.
    EXPECT_EQ(v.GetNextSelectedItem(pos), 1);
    EXPECT_EQ(pos, nullptr) << "one row selected";
    ASSERT_FALSE(dlg.notes.empty());
    EXPECT_EQ(dlg.notes.back().code, LVN_ITEMCHANGED);
    EXPECT_EQ(dlg.notes.back().item, 1);

    dlg.notes.clear();
    // Centre of row 2 in column 1, in viewport coordinates as mouseClick expects.
    QRect row2 = table->visualRect(table->model()->index(2, 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, row2.center());
    EXPECT_EQ(v.GetNextItem(-1, LVNI_SELECTED), 2);
    std::vector<UINT> codes;
    for (const Note& n : dlg.notes) codes.push_back(n.code);
    // Two LVN_ITEMCHANGED notes, then NM_CLICK, in that order; the last note names row 2.
    EXPECT_EQ(codes, (std::vector<UINT>{LVN_ITEMCHANGED, LVN_ITEMCHANGED, NM_CLICK}));
    EXPECT_EQ(dlg.notes.back().item, 2);

    dlg.notes.clear();
    // Three pixels above the viewport's bottom edge, below the three rows, so the double click
    // hits no item.
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, QPoint(5, table->viewport()->height() - 3));
    ASSERT_FALSE(dlg.notes.empty());
    EXPECT_EQ(dlg.notes.back().code, NM_DBLCLK);
    EXPECT_EQ(dlg.notes.back().item, -1) << "a double click below the rows names no item";

    // Deleting row 0 moves the others up: row 0 now holds the former row 1 and its data 11.
    EXPECT_TRUE(v.DeleteItem(0));
    EXPECT_EQ(v.GetItemCount(), 2);
    EXPECT_EQ(v.GetItemData(0), 11u);
}

TEST(Controls, ListsShowStoredTextReadablyAndHandBackItsBytes)
{
    ControlsDlg dlg;
    ASSERT_TRUE(dlg.Create(kTemplate));
    CListCtrl& v = dlg.m_view;
    v.InsertColumn(0, "Name", LVCFMT_LEFT, 90);
    // Bytes that are not valid UTF-8 are stored as given; the table shows them converted, and
    // GetItemText hands back the stored bytes rather than the shown text.
    v.InsertItem(0, "Pf\xf6rtner");
    v.SetItemText(0, 0, "Einfahrt S\xfc" "d \x8d");
    // A string that is already valid UTF-8 comes back unchanged as well.
    v.InsertItem(1, "Tor \xc3\xbc");
    auto* table = qobject_cast<QTableWidget*>(v.GetWidget());
    EXPECT_EQ(table->item(0, 0)->text(), QString::fromUtf8("Einfahrt S\xc3\xbc" "d \xc2\x8d"));
    EXPECT_EQ(v.GetItemText(0, 0), "Einfahrt S\xfc" "d \x8d");
    EXPECT_EQ(v.GetItemText(1, 0), "Tor \xc3\xbc");
    // Editing the cell through Qt replaces the kept bytes, so the new text is what GetItemText
    // returns.
    table->item(0, 0)->setText("Neu");
    EXPECT_EQ(v.GetItemText(0, 0), "Neu") << "a changed cell gives its new text";

    // Sorting and lookups see the stored bytes too.
    for (const char* s : {"\xe9t\xe9", "Abc"}) {
        // The sorted list box and the sorted combo get the same strings; sorting and
        // FindStringExact work on the stored bytes, putting "Abc" at 0 and the other string at 1.
        dlg.m_list.AddString(s);
        dlg.m_sorted.AddString(s);
    }
    CString last;
    dlg.m_sorted.GetLBText(1, last);
    EXPECT_EQ(dlg.m_list.FindStringExact(-1, "Abc"), 0);
    EXPECT_EQ(last, "\xe9t\xe9");
    EXPECT_EQ(dlg.m_list.FindStringExact(-1, "\xe9t\xe9"), 1);
    auto* list = qobject_cast<QListWidget*>(dlg.m_list.GetWidget());
    // The stored bytes travel with the list item under platform::kTextBytesRole.
    EXPECT_EQ(list->item(1)->data(platform::kTextBytesRole).toByteArray(), QByteArray("\xe9t\xe9"));
}

TEST(Controls, SliderTellsPaintsAndReleasedCapture)
{
    ControlsDlg dlg;
    ASSERT_TRUE(dlg.Create(kTemplate));
    // Waiting for exposure lets repaint paint the slider and emit NM_CUSTOMDRAW.
    dlg.GetWidget()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.GetWidget()));
    // 40 lies inside the range 1..100, so GetPos returns it unchanged.
    dlg.m_slider.SetRange(1, 100);
    dlg.m_slider.SetPos(40);
    EXPECT_EQ(dlg.m_slider.GetPos(), 40);
    dlg.notes.clear();
    dlg.m_slider.GetWidget()->repaint();
    ASSERT_FALSE(dlg.notes.empty());
    EXPECT_EQ(dlg.notes.back().code, NM_CUSTOMDRAW);
    dlg.notes.clear();
    // Ending the click releases the mouse capture; other notes may arrive with it, so the loop
    // only searches for NM_RELEASEDCAPTURE from kSlider.
    QTest::mouseClick(dlg.m_slider.GetWidget(), Qt::LeftButton);
    bool released = false;
    for (const Note& n : dlg.notes) released |= n.code == NM_RELEASEDCAPTURE && n.id == kSlider;
    EXPECT_TRUE(released);
}

TEST(Menus, LoadedMenusHoldTheProgramsItems)
{
    CMenu tray;
    // Menu 146's first submenu has three entries: two commands around a separator.
    ASSERT_TRUE(tray.LoadMenu(146));
    CMenu* popup = tray.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->GetMenuItemCount(), 3);
    EXPECT_EQ(popup->GetMenuItemID(0), 32775u);
    // A separator reports id 0.
    EXPECT_EQ(popup->GetMenuItemID(1), 0u) << "separator";
    EXPECT_EQ(popup->GetMenuItemID(2), 32776u);
    // The item text is kept as stored, trailing space included.
    EXPECT_EQ(popup->Items().at(2).strText, "Exit ");

    CMenu list;
    ASSERT_TRUE(list.LoadMenu(140));
    std::vector<UINT> ids;
    for (int i = 0; i < list.GetSubMenu(0)->GetMenuItemCount(); ++i) ids.push_back(list.GetSubMenu(0)->GetMenuItemID(i));
    // Ids in menu order; the 0 is a separator.
    EXPECT_EQ(ids, (std::vector<UINT>{32772, 32771, 0, 32773, 32774}));
    // An unknown resource id makes LoadMenu fail.
    EXPECT_FALSE(CMenu().LoadMenu(999));

    CString about;
    // String resource 101 loads and returns TRUE.
    EXPECT_TRUE(AfxLoadString(101, about));
    EXPECT_EQ(about, "&About Norvanta");
}

TEST(Menus, TrackPopupMenuPostsTheChosenCommand)
{
    // A bare owner window that records the low word of each WM_COMMAND it receives.
    struct Owner : CWnd {
        std::vector<UINT> commands;
        BOOL OnCommand(WPARAM w, LPARAM) override
        {
            commands.push_back(LOWORD(w));
            return TRUE;
        }
    } owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 10, 10, nullptr, 0));
    CMenu menu;
    menu.LoadMenu(146);
    CMenu* popup = menu.GetSubMenu(0);
    // TRUE takes 0 as a position rather than a command id, making the first item the default.
    popup->SetDefaultItem(0, TRUE);
    // A zero-delay timer fires once TrackPopupMenu's own event loop runs: it checks the popup,
    // activates the third item and presses Return.
    QTimer::singleShot(0, qApp, [] {
        auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(m, nullptr);
        ASSERT_EQ(m->actions().size(), 3);
        EXPECT_TRUE(m->actions()[0]->font().bold()) << "the default item is bold";
        EXPECT_TRUE(m->actions()[1]->isSeparator());
        m->setActiveAction(m->actions()[2]);
        QTest::keyClick(m, Qt::Key_Return);
    });
    EXPECT_TRUE(popup->TrackPopupMenu(TPM_LEFTBUTTON, 10, 10, &owner));
    // The chosen command is posted, so the owner sees nothing until pending events are processed.
    EXPECT_TRUE(owner.commands.empty()) << "the command is posted, not sent";
    QCoreApplication::processEvents();
    // Only the third item's command arrives.
    EXPECT_EQ(owner.commands, std::vector<UINT>{32776});
}

namespace {
// Masks off alpha so pixels compare as 0xRRGGBB.
QRgb Pixel(CBitmap& bmp, int x, int y) { return bmp.GetImage().pixel(x, y) & 0xFFFFFF; }
} // namespace

TEST(DeviceContext, MemoryBitmapFillsLinesTextAndStretchedPictures)
{
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
    // A memory DC with no bitmap selected has no HDC yet.
    EXPECT_EQ(mem.GetSafeHdc(), nullptr) << "no bitmap, no drawing";
    CBitmap bmp;
    ASSERT_TRUE(bmp.CreateCompatibleBitmap(&mem, 100, 60));
    // Selecting the bitmap gives the DC a painter; old is put back before the pixels are read.
    CBitmap* old = mem.SelectObject(&bmp);
    ASSERT_NE(mem.GetPainter(), nullptr);
    CRect all(0, 0, 100, 60);
    // A white background, so untouched pixels read 0xFFFFFF.
    mem.FillSolidRect(&all, RGB(255, 255, 255));
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* oldPen = mem.SelectObject(&pen);
    mem.MoveTo(0, 0);
    // Draws the left edge; y 60 lies past the last row, 59, of the 60-row bitmap.
    mem.LineTo(0, 60);
    mem.LineTo(100, 60); // outside the bitmap
    mem.MoveTo(10, 10);
    // Covers x 10 to 19 only, since the end point is not drawn.
    mem.LineTo(20, 10);
    mem.SelectObject(oldPen);

    CFont font;
    ASSERT_TRUE(font.CreateFont(18, 0, 0, 0, FW_HEAVY, FALSE, FALSE, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Tahoma"));
    CFont* oldFont = mem.SelectObject(&font);
    mem.SetTextColor(RGB(255, 0, 0));
    mem.SetBkMode(TRANSPARENT);
    CRect band(0, 20, 100, 60);
    // "I" centred in the band from y 20 to 60, hence the search for red around x 40..59, y 30..49
    // below.
    mem.DrawText("I", &band, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // Measured while the 18-pixel heavy font is still selected.
    CSize extent = mem.GetTextExtent("Invalid");
    mem.SelectObject(oldFont);

    CBitmap placeholder;
    ASSERT_TRUE(placeholder.LoadBitmap(137));
    BITMAP info;
    ASSERT_TRUE(placeholder.GetBitmap(&info));
    // 400x308 is the source size StretchBlt uses below.
    EXPECT_EQ(info.bmWidth, 400);
    EXPECT_EQ(info.bmHeight, 308);
    CDC src;
    src.CreateCompatibleDC(&mem);
    CBitmap* oldSrc = src.SelectObject(&placeholder);
    // The picture's top-left colour, expected at (60,0) after stretching.
    QRgb corner = placeholder.GetImage().pixel(0, 0) & 0xFFFFFF;
    // Shrinks the whole 400x308 picture into 40x20 at (60,0).
    EXPECT_TRUE(mem.StretchBlt(60, 0, 40, 20, &src, 0, 0, 400, 308, SRCCOPY));
    src.SelectObject(oldSrc);
    mem.SelectObject(old);

    EXPECT_EQ(Pixel(bmp, 0, 0), 0x000000u) << "left edge drawn";
    EXPECT_EQ(Pixel(bmp, 0, 59), 0x000000u);
    EXPECT_EQ(Pixel(bmp, 19, 10), 0x000000u);
    EXPECT_EQ(Pixel(bmp, 20, 10), 0xFFFFFFu) << "a line stops short of its end point";
    EXPECT_EQ(Pixel(bmp, 60, 0), corner) << "the picture is stretched into its place";
    EXPECT_GT(extent.cx, 20);
    EXPECT_GE(extent.cy, 18);
    bool red = false;
    for (int x = 40; x < 60; ++x)
        for (int y = 30; y < 50; ++y) red |= qRed(bmp.GetImage().pixel(x, y)) > 200 && qGreen(bmp.GetImage().pixel(x, y)) < 80;
    EXPECT_TRUE(red) << "the text is centred in its band";
}

TEST(DeviceContext, ResourcePicturesHaveTheirSizes)
{
    struct Case {
        UINT id;
        int w, h;
    };
    // Each resource bitmap must load at its listed size.
    for (const Case& c : {Case{137, 400, 308}, Case{139, 900, 525}, Case{141, 94, 55}}) {
        CBitmap b;
        ASSERT_TRUE(b.LoadBitmap(c.id)) << c.id;
        EXPECT_EQ(b.GetImage().size(), QSize(c.w, c.h)) << c.id;
    }
    // Unknown ids fail: LoadBitmap returns false and LoadIconResource null.
    EXPECT_FALSE(CBitmap().LoadBitmap(12345));
    EXPECT_NE(LoadIconResource(128), nullptr);
    EXPECT_EQ(LoadIconResource(12345), nullptr);
}
