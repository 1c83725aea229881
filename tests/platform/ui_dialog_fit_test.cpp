// Dialog units to pixels: the dialog face, the scale for a screen too small for a
// template, and the placing of a frame inside the available area.
#include <cmath>

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QTableWidget>

#include "platform/ui/Dialog.h"
#include "platform/ui/DialogFit.h"
#include "platform/ui/Resource.h"
#include "res/dlg_135_findonvif.h"

namespace {

using platform::DialogBaseUnits;
using platform::DialogFont;
using platform::FitDialog;
using platform::PlaceFrame;

const DialogTemplate kShell{1, "", 965, 478, WS_POPUP | WS_CAPTION, 0, "MS Shell Dlg", 8, {}};

TEST(DialogFit, ShellFontHasTheOriginalBaseUnits)
{
    QFont f = DialogFont(kShell);
    EXPECT_EQ(f.pixelSize(), 11); // 8 points at 96 dpi, rounded as the original rounds
    ASSERT_EQ(QFontInfo(f).family(), QStringLiteral("DejaVu Sans Condensed")) << "tools/install-deps.sh installs it";
    EXPECT_EQ(DialogBaseUnits(f), QSize(6, 13));
}

TEST(DialogFit, ScalesBothAxesAndTheFontOnlyWhenTheTemplateDoesNotFit)
{
    QFont f = DialogFont(kShell);
    QSize base = DialogBaseUnits(f);
    double w = 965 * base.width() / 4.0, h = 478 * base.height() / 8.0;
    struct Case {
        QSize limit;
        bool scaled;
    } cases[] = {
        {QSize(1912, 1022), false},                     // a 1920x1080 screen
        {QSize(int(std::lround(w)), int(std::lround(h))), false}, // just room enough
        {QSize(1358, 710), true},                       // a 1366x768 screen with a panel
        {QSize(int(w) + 400, int(h) - 100), true},     // too low only
        {QSize(), false},                               // no screen known
    };
    for (const Case& c : cases) {
        platform::DialogScale s = FitDialog(965, 478, f, c.limit);
        SCOPED_TRACE(std::to_string(c.limit.width()) + "x" + std::to_string(c.limit.height()));
        EXPECT_EQ(s.scaled, c.scaled);
        if (!c.scaled) {
            EXPECT_EQ(s.unitX, base.width() / 4.0);
            EXPECT_EQ(s.unitY, base.height() / 8.0);
            EXPECT_EQ(s.fontPixels, 11);
            continue;
        }
        EXPECT_LE(std::lround(965 * s.unitX), c.limit.width());
        EXPECT_LE(std::lround(478 * s.unitY), c.limit.height());
        EXPECT_DOUBLE_EQ(s.unitX / s.unitY, (base.width() / 4.0) / (base.height() / 8.0));
        // The font shrinks no less than the units, so texts keep their room.
        EXPECT_LE(s.fontPixels / 11.0, s.unitX / (base.width() / 4.0) + 1e-9);
        EXPECT_GE(s.fontPixels, platform::kMinDialogFontPixels);
    }
    // A tiny screen: the window still fits, the font stops at its floor.
    platform::DialogScale tiny = FitDialog(965, 478, f, QSize(320, 200));
    EXPECT_LE(std::lround(965 * tiny.unitX), 320);
    EXPECT_EQ(tiny.fontPixels, platform::kMinDialogFontPixels);
    // A dialog that scrolls stops shrinking with its font, so its texts keep their room;
    // one that fits at a readable size shrinks as before.
    platform::DialogScale scrolled = FitDialog(965, 478, f, QSize(320, 200), true);
    EXPECT_EQ(scrolled.fontPixels, platform::kMinDialogFontPixels);
    EXPECT_DOUBLE_EQ(scrolled.unitX, base.width() / 4.0 * platform::kMinDialogFontPixels / 11.0);
    EXPECT_DOUBLE_EQ(scrolled.unitY, base.height() / 8.0 * platform::kMinDialogFontPixels / 11.0);
    platform::DialogScale roomy = FitDialog(965, 478, f, QSize(1358, 710), true);
    EXPECT_DOUBLE_EQ(roomy.unitX, FitDialog(965, 478, f, QSize(1358, 710)).unitX);
}

TEST(DialogFit, FrameGoesCentredThenInsideTheArea)
{
    const QRect area(0, 0, 1366, 744);
    struct Case {
        QSize frame;
        QRect over;
        QPoint at;
    } cases[] = {
        {QSize(400, 300), area, QPoint(482, 221)},                      // centred on the screen
        {QSize(400, 300), QRect(1100, 600, 266, 144), QPoint(966, 444)}, // owner at the corner
        {QSize(400, 300), QRect(-200, -100, 100, 100), QPoint(0, 0)},    // owner off the top left
        {QSize(1500, 800), area, QPoint(0, 0)},                         // larger: top left stays
    };
    for (const Case& c : cases) EXPECT_EQ(PlaceFrame(c.frame, c.over, area), c.at);
}

// A minimum larger than the template grows the window as it is applied; grown from
// where it was centred, it would run past the area's edges, where a window manager
// puts it back when it is un-maximised.
constexpr UINT kSizable = 9003;
const DialogTemplate kSizableTemplate{
    kSizable, "Sizable", 200, 120, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, "MS Shell Dlg", 8, {}};

class LargeMinimumDlg : public CDialog {
public:
    explicit LargeMinimumDlg(QSize least) : CDialog(kSizable), m_least(least)
    {
        platform::RegisterDialogTemplate(kSizableTemplate);
    }
    void OnGetMinMaxInfo(MINMAXINFO* p) override
    {
        p->ptMinTrackSize.x = m_least.width();
        p->ptMinTrackSize.y = m_least.height();
    }
    QSize m_least;
};

TEST(DialogFit, GrownToItsMinimumTheWindowStaysInsideTheArea)
{
    const QRect area = platform::AvailableArea(nullptr);
    ASSERT_FALSE(area.isEmpty());
    const QMargins frame = platform::ExpectedFrameMargins(nullptr);
    struct Case {
        QSize least;
        QSize client;
    } cases[] = {
        {area.size() * 7 / 8, area.size() * 7 / 8},                  // fits the area: centred as before
        {area.size() + QSize(500, 200), area.size().shrunkBy(frame)}, // larger: the area less the frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.least.width()) + "x" + std::to_string(c.least.height()));
        LargeMinimumDlg dlg(c.least);
        ASSERT_TRUE(dlg.Create(kSizable, nullptr));
        QWidget* w = dlg.GetWidget();
        EXPECT_EQ(w->size(), c.client);
        QRect outer(w->pos(), w->size().grownBy(frame));
        EXPECT_TRUE(area.contains(outer)) << outer.x() << "," << outer.y();
        EXPECT_LE(std::abs(outer.center().x() - area.center().x()), 2) << "centred";
        w->showMaximized();
        w->showNormal();
        outer = QRect(w->pos(), w->size().grownBy(frame));
        EXPECT_TRUE(area.contains(outer)) << "shown normal at " << outer.x() << "," << outer.y();
    }
}

// A dialog reads a list's client area in OnInitDialog, before the list is first laid out
// (the desktop test compares it with the laid-out viewport).
TEST(DialogFit, ListClientAreaIsKnownBeforeTheListIsShown)
{
    CDialog dlg(IDD_FIND_ONVIF); // an empty device list in report view
    ASSERT_TRUE(dlg.Create(IDD_FIND_ONVIF, nullptr));
    CWnd* list = dlg.GetDlgItem(IDC_DEVICE_LIST);
    ASSERT_NE(list, nullptr);
    auto* table = qobject_cast<QTableWidget*>(list->GetWidget());
    ASSERT_NE(table, nullptr);
    CRect before;
    list->GetClientRect(&before);
    EXPECT_EQ(before.Width(), table->width() - 2 * table->frameWidth());
    EXPECT_EQ(before.Height(), table->height() - 2 * table->frameWidth());
}

} // namespace
