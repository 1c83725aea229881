// The anchor layout on a real dialog: exact arithmetic, the minimum-size reference and
// the table's capacity.
#include <gtest/gtest.h>

#include "platform/ui/Dialog.h"
#include "platform/ui/Resource.h"
#include "ui/controls/AnchorLayout.h"

namespace {

// Checks CAnchorLayout on a real dialog sized 300 x 200. The tests place child controls in pixels,
// add anchors, call Init with the dialog and then pass window rectangles of chosen sizes to
// Relayout before reading the controls back. The expected rectangles show that an axis with no
// anchor moves by half the size change. They also show that fractions are kept in doubles between
// calls and that LAYOUT_MINSIZE measures from the controls' extent.
constexpr UINT kTemplate = 9101;
const DialogTemplate kHost{kTemplate, "", 100, 100, WS_POPUP | WS_THICKFRAME, 0, "MS Shell Dlg", 8, {}};

// A dialog of 300 x 200 pixels with controls placed in pixels.
struct Fixture {
    CDialog dlg{kTemplate};
    std::vector<std::unique_ptr<CWnd>> ctrls;
    Fixture()
    {
        // Registered before Create, which is given the same id that the dlg member was built with.
        platform::RegisterDialogTemplate(kHost);
        dlg.Create(kTemplate);
        dlg.MoveWindow(0, 0, 300, 200);
    }
    // The rectangle r is in the dialog's client pixels; the returned pointer lets a test move the
    // control directly.
    CWnd* Add(int id, CRect r)
    {
        auto c = std::make_unique<CWnd>();
        c->Create(nullptr, "", WS_CHILD | WS_VISIBLE, r, &dlg, UINT(id));
        ctrls.push_back(std::move(c));
        return ctrls.back().get();
    }
    // Returns client coordinates so the result compares directly with the rectangles given to Add.
    CRect Place(int id)
    {
        CRect r;
        dlg.GetDlgItem(id)->GetWindowRect(&r);
        dlg.ScreenToClient(&r);
        return r;
    }
    // Keeps the dialog's screen top-left and changes only the size, so Relayout sees a pure resize
    // unless the caller offsets it.
    CRect Window(int w, int h)
    {
        CRect r;
        dlg.GetWindowRect(&r);
        return CRect(r.left, r.top, r.left + w, r.top + h);
    }
};

// Relayout takes a pointer, so a copy is made to accept the temporary that Window returns.
void Relay(CAnchorLayout& layout, CRect window) { layout.Relayout(&window); }

} // namespace

TEST(AnchorLayout, EachFlagMovesOrStretchesByTheSizeChange)
{
    struct Case {
        UINT flags;
        CRect expected; // after the window grows by 40 x 20 from 300 x 200
    };
    // For growth of 40 x 20, ANCHOR_TOP alone moves 10..50 right by half of 40 to 30..70. Adding
    // ANCHOR_RIGHT moves it the full 40. ANCHOR_LEFT alone moves 10..30 down by 10 to 20..40.
    const Case cases[] = {
        {ANCHOR_TOP | ANCHOR_LEFT, CRect(10, 10, 50, 30)},
        {ANCHOR_TOP, CRect(30, 10, 70, 30)},
        {ANCHOR_TOP | ANCHOR_RIGHT, CRect(50, 10, 90, 30)},
        {ANCHOR_BOTTOM | ANCHOR_LEFT, CRect(10, 30, 50, 50)},
        {ANCHOR_TOP | ANCHOR_BOTTOM | ANCHOR_LEFT, CRect(10, 10, 50, 50)},
        {0xF0, CRect(10, 10, 90, 50)},
        {ANCHOR_LEFT, CRect(10, 20, 50, 40)},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.Add(1, CRect(10, 10, 50, 30));
        CAnchorLayout layout;
        layout.AddAnchor(1, c.flags);
        layout.Init(&f.dlg, 0);
        Relay(layout, f.Window(340, 220));
        EXPECT_EQ(f.Place(1), c.expected) << std::hex << c.flags;
    }
}

TEST(AnchorLayout, HalvesAccumulateAndSizeChangesUndoExactly)
{
    Fixture f;
    f.Add(1, CRect(10, 10, 50, 30));
    CAnchorLayout layout;
    layout.AddAnchor(1, 0);
    layout.Init(&f.dlg, 0);
    // With flags 0 the change of 1 moves the control by 0.5 on each axis, giving dLeft 10.5, which
    // truncates to 10. The next 0.5 reaches 11.0.
    Relay(layout, f.Window(301, 201));
    EXPECT_EQ(f.Place(1), CRect(10, 10, 50, 30)) << "half a pixel is truncated away";
    EXPECT_DOUBLE_EQ(layout.GetEntry(0).dLeft, 10.5);
    Relay(layout, f.Window(302, 202));
    EXPECT_EQ(f.Place(1), CRect(11, 11, 51, 31)) << "two halves make a pixel";
    // The change from 302 to 245 is half of -57, taking dLeft from 11.0 to -17.5. Going back to
    // 300 adds 27.5 and returns exactly to 10.0.
    Relay(layout, f.Window(245, 163));
    Relay(layout, f.Window(300, 200));
    EXPECT_EQ(f.Place(1), CRect(10, 10, 50, 30));
    EXPECT_DOUBLE_EQ(layout.GetEntry(0).dLeft, 10.0);
}

TEST(AnchorLayout, AMoveWithoutSizeChangeTouchesNothing)
{
    Fixture f;
    CWnd* c = f.Add(1, CRect(10, 10, 50, 30));
    CAnchorLayout layout;
    layout.AddAnchor(1, ANCHOR_RIGHT);
    layout.Init(&f.dlg, 0);
    // The arguments are x, y, width and height, giving the client rectangle 3, 4, 8, 10.
    c->MoveWindow(3, 4, 5, 6); // moved behind the layout's back
    CRect moved = f.Window(300, 200);
    moved.OffsetRect(100, 50);
    // The size stays 300 x 200, so no anchor has a change to apply and the manual placement
    // survives.
    Relay(layout, moved);
    EXPECT_EQ(f.Place(1), CRect(3, 4, 8, 10));
}

TEST(AnchorLayout, MinimumSizeSpreadsControlsToTheRealSize)
{
    Fixture f;
    f.Add(1, CRect(200, 10, 294, 30)); // ends 6 pixels short of the right edge
    f.Add(2, CRect(10, 40, 294, 60));
    f.Add(3, CRect(10, 70, 100, 190));
    CAnchorLayout layout;
    layout.AddAnchor(1, ANCHOR_TOP | ANCHOR_RIGHT);
    layout.AddAnchor(2, ANCHOR_TOP | ANCHOR_LEFT | ANCHOR_RIGHT);
    layout.AddAnchor(3, ANCHOR_TOP | ANCHOR_LEFT);
    layout.AddAnchor(99, ANCHOR_RIGHT); // no such control: skipped
    // The results imply a reference right edge of 294, the widest control's edge. At 300, control
    // 1 moves right by 6 and control 2 widens by 6.
    layout.Init(&f.dlg, LAYOUT_MINSIZE);
    Relay(layout, f.Window(300, 200));
    EXPECT_EQ(f.Place(1), CRect(206, 10, 300, 30));
    EXPECT_EQ(f.Place(2), CRect(10, 40, 300, 60)) << "the stretched control ends flush";
    EXPECT_EQ(f.Place(3), CRect(10, 70, 100, 190));
    EXPECT_EQ(layout.GetArea().right, 300);
}

TEST(AnchorLayout, NoControlsMeansNothingMovesAndNoDialogEmptiesTheTable)
{
    Fixture f;
    CAnchorLayout cell;
    cell.Init(&f.dlg, LAYOUT_MINSIZE);
    cell.Relayout(nullptr);
    Relay(cell, f.Window(500, 400));
    EXPECT_EQ(cell.GetCount(), 0);

    CAnchorLayout none;
    none.AddAnchor(1, 0);
    // Init without a dialog drops the anchor added before it.
    none.Init(nullptr, LAYOUT_MINSIZE);
    EXPECT_EQ(none.GetCount(), 0);
    none.Relayout(nullptr);
}

TEST(AnchorLayout, HoldsExactly256Entries)
{
    CAnchorLayout layout;
    // Adding entries needs no dialog; entries are kept in the order they were added.
    for (int i = 0; i < 256; ++i) ASSERT_TRUE(layout.AddAnchor(i, 0));
    EXPECT_FALSE(layout.AddAnchor(256, 0));
    EXPECT_EQ(layout.GetCount(), 256);
    EXPECT_EQ(layout.GetEntry(255).nId, 255);
}
