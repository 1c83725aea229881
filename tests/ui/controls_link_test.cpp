// The hyperlink, the sensitivity slider, the about box and the warning box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include "platform/ui/Dialog.h"
#include "platform/ui/Resource.h"
#include "tests/common/TempDir.h"
#include "ui/AboutDlg.h"
#include "ui/UrlCatcher.h"
#include "ui/Warning.h"
#include "ui/WarningRecorder.h"
#include "ui/controls/HyperLink.h"
#include "ui/controls/SliderCtrlEx.h"

namespace {

// Tests the hyperlink, slider, about box and warning box controls. LinksDlg registers its
// template, and DoDataExchange attaches the three members to the template's controls when Create
// builds the dialog; the tests then work through those members. Modal boxes are driven by a
// zero-delay QTimer::singleShot, which fires inside the modal loop that the click or DoModal
// starts. Warnings are captured by WarningRecorder, and opened addresses by UrlCatcher. Slider
// reports go through a plain function callback into a global vector.
constexpr UINT kTemplate = 9102;
// Ids of this test's own template.
enum : int { kSite = 2001, kVersion, kSlider };
// Positions are in dialog units; the site static spans 10..160 across and 10..18 down, as mapped
// later with MapDialogRect.
const DialogTemplate kLinks{
    kTemplate, "Links", 300, 120, WS_POPUP | WS_CAPTION, 0, "MS Shell Dlg", 8,
    {
        {DLG_STATIC, kSite, "example.test", 10, 10, 150, 8, SS_RIGHT},
        {DLG_STATIC, kVersion, "", 10, 30, 100, 8, SS_LEFT},
        {DLG_TRACKBAR, kSlider, "", 10, 60, 200, 20, TBS_AUTOTICKS},
    }};

// Holds the arguments of one position callback.
struct Report {
    UINT_PTR value;
    int pos;
    BOOL down;
};
// Global because the callback is a plain function with no capture; tests clear it before counting.
std::vector<Report> g_reports;
void OnPos(CWnd*, UINT_PTR value, int pos, BOOL down) { g_reports.push_back({value, pos, down}); }

class LinksDlg : public CDialog {
public:
    // Registration happens here so the Create(kTemplate) calls in the tests find the template.
    LinksDlg() : CDialog(kTemplate) { platform::RegisterDialogTemplate(kLinks); }
    CHyperLink m_site, m_version;
    CSliderCtrlEx m_slider;

protected:
    // The members can be set up before Create, as with SetLinkUrl, and take effect once attached
    // here.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, kSite, m_site);
        DDX_Control(pDX, kVersion, m_version);
        DDX_Control(pDX, kSlider, m_slider);
    }
};

// Gives the control's rectangle in the dialog's client pixels.
CRect PlaceOf(CWnd& dlg, CWnd& ctl)
{
    CRect r;
    ctl.GetWindowRect(&r);
    dlg.ScreenToClient(&r);
    return r;
}

} // namespace

TEST(HyperLink, ErrorTexts)
{
    struct Case {
        int code;
        const char* text;
    };
    // Codes 26, 0, 31 and 2 have their own wording; other codes such as 4 and 33 fall back to the
    // text with the code in it.
    const Case cases[] = {
        {26, "Unable to open hyperlink:\n\nA sharing violation occurred. "},
        {4, "Unable to open hyperlink:\n\nUnknown Error (4) occurred."},
        {33, "Unable to open hyperlink:\n\nUnknown Error (33) occurred."},
        {0, "Unable to open hyperlink:\n\nThe operating system is out\nof memory or resources."},
        {31, "Unable to open hyperlink:\n\nThere is no application associated\nwith the given filename extension."},
        {2, "Unable to open hyperlink:\n\nThe specified file was not found."},
    };
    for (const Case& c : cases) EXPECT_EQ(CHyperLink::OpenErrorText(c.code), c.text) << c.code;
}

TEST(HyperLink, TextAndAddressStandInForEachOther)
{
    LinksDlg dlg;
    dlg.m_version.SetLinkUrl("https://norvanta.test/");
    ASSERT_TRUE(dlg.Create(kTemplate));
    EXPECT_EQ(dlg.m_site.GetLinkUrl(), "example.test") << "an unset address is the window text";
    EXPECT_EQ(dlg.m_site.GetWidget()->toolTip(), "example.test");
    CString shown;
    dlg.m_version.GetWindowText(shown);
    EXPECT_EQ(shown, "https://norvanta.test/") << "an empty text shows the address";
    // SS_NOTIFY is absent from the template, so the link sets it itself; the expected colour is 0,
    // 0, 238 with a pointing-hand cursor.
    EXPECT_TRUE(dlg.m_site.GetStyle() & SS_NOTIFY);
    EXPECT_EQ(dlg.m_site.GetWidget()->palette().color(QPalette::WindowText), QColor(0, 0, 238));
    EXPECT_EQ(dlg.m_site.GetWidget()->cursor().shape(), Qt::PointingHandCursor);
}

TEST(HyperLink, FittingKeepsTheAlignedEdge)
{
    LinksDlg dlg;
    ASSERT_TRUE(dlg.Create(kTemplate));
    CRect tmpl(10, 10, 160, 18);
    // Maps the template rectangle 10, 10, 160, 18 from dialog units to pixels so the fitted
    // rectangles can be compared with it.
    dlg.MapDialogRect(&tmpl);
    CRect right = PlaceOf(dlg, dlg.m_site);
    int textWidth = QFontMetrics(dlg.m_site.GetWidget()->font()).horizontalAdvance("example.test");
    EXPECT_EQ(right.right, tmpl.right) << "a right-aligned link keeps its right edge";
    EXPECT_EQ(right.Width(), textWidth);
    CRect left = PlaceOf(dlg, dlg.m_version);
    EXPECT_EQ(left.left, tmpl.left) << "a left-aligned link keeps its left edge";
}

TEST(HyperLink, ClickOpensTheAddressOrReportsTheFailure)
{
    WarningRecorder warnings;
    LinksDlg dlg;
    ASSERT_TRUE(dlg.Create(kTemplate));
    QWidget* site = dlg.m_site.GetWidget();
    {
        UrlCatcher ok;
        QTest::mouseClick(site, Qt::LeftButton, {}, QPoint(2, 2));
        EXPECT_EQ(ok.urls, std::vector<std::string>{"http://example.test"});
        EXPECT_TRUE(warnings.Entries().empty());
    }
    {
        // The desktop refuses, and no xdg-open is found to try next.
        UrlCatcher fails(false);
        // An empty directory becomes PATH, so no fallback opener can be found.
        TempDir empty;
        // PATH comes back however the block is left, so later tests find their tools.
        struct PathSwap {
            // Initialised before the constructor body runs, so the old PATH is saved before it is
            // overwritten.
            QByteArray saved = qgetenv("PATH");
            explicit PathSwap(const std::string& path) { qputenv("PATH", path.c_str()); }
            ~PathSwap() { qputenv("PATH", saved); }
        } emptyPath(empty.dir());
        QTest::mouseClick(site, Qt::LeftButton, {}, QPoint(2, 2));
        ASSERT_EQ(warnings.Entries().size(), 1u);
        // The failure is reported with the text for code 2 as a type-1 box.
        EXPECT_EQ(warnings.Entries()[0].text, CHyperLink::OpenErrorText(2).str());
        EXPECT_EQ(warnings.Entries()[0].type, 1);
        QTest::mouseClick(site, Qt::LeftButton, {}, QPoint(2, 2));
        EXPECT_EQ(warnings.Entries().size(), 2u) << "the link stays usable";
    }
}

TEST(HyperLink, WithOpeningOffAClickShowsOnlyTheAboutBox)
{
    WarningRecorder warnings;
    UrlCatcher opener;
    LinksDlg dlg;
    ASSERT_TRUE(dlg.Create(kTemplate));
    // With opening switched off, the click shows the about box instead of opening an address.
    dlg.m_version.EnableUrlOpening(FALSE);
    dlg.m_version.SetWindowText("Norvanta v1.29");
    dlg.m_version.FitToText();
    bool aboutShown = false;
    // Runs inside the about box's modal loop; clicking the picture closes the box so that the
    // mouseClick below returns.
    QTimer::singleShot(0, qApp, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        auto* picture = box->findChild<QLabel*>();
        ASSERT_NE(picture, nullptr);
        aboutShown = !picture->pixmap().isNull();
        QTest::mouseClick(picture, Qt::LeftButton);
    });
    QTest::mouseClick(dlg.m_version.GetWidget(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(aboutShown);
    EXPECT_TRUE(opener.urls.empty());
    EXPECT_TRUE(warnings.Entries().empty());
}

TEST(HyperLink, HoverEndsOnTheFirstTickAfterTheCursorLeaves)
{
    LinksDlg dlg;
    ASSERT_TRUE(dlg.Create(kTemplate));
    dlg.GetWidget()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.GetWidget()));
    QWidget* site = dlg.m_site.GetWidget();
    // Hovering is checked against the global cursor. Moving the cursor away with QCursor::setPos
    // sends no leave event, so the test waits up to 5000 ms for a later check to clear the state.
    QCursor::setPos(site->mapToGlobal(QPoint(2, 2)));
    QTest::mouseMove(site, QPoint(2, 2));
    ASSERT_TRUE(dlg.m_site.IsHovering());
    QTest::qWait(150);
    EXPECT_TRUE(dlg.m_site.IsHovering()) << "still over the link";
    QCursor::setPos(site->mapToGlobal(QPoint(-50, -50)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dlg.m_site.IsHovering(); }, 5000));
}

TEST(AboutBox, ALeftClickClosesItAndARightClickDoesNot)
{
    CAboutDlg about;
    // Fires once DoModal has started. A right click leaves the box visible, and a left click at
    // 300, 200 closes it with IDOK.
    QTimer::singleShot(0, qApp, [] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        QSize picture = box->findChild<QLabel*>()->size();
        EXPECT_GE(picture.width(), box->width()) << "the picture fills the box";
        EXPECT_GE(picture.height(), box->height());
        QTest::mouseClick(box->findChild<QLabel*>(), Qt::RightButton);
        EXPECT_TRUE(box->isVisible());
        QTest::mouseClick(box->findChild<QLabel*>(), Qt::LeftButton, {}, QPoint(300, 200));
    });
    EXPECT_EQ(about.DoModal(), IDOK);
}

TEST(SliderCtrlEx, ReportsEachNewPositionWhenItPaints)
{
    LinksDlg dlg;
    ASSERT_TRUE(dlg.Create(kTemplate));
    dlg.GetWidget()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.GetWidget()));
    CSliderCtrlEx& s = dlg.m_slider;
    QWidget* w = s.GetWidget();
    s.SetRange(1, 100, FALSE);
    s.SetPos(40);
    // repaint paints at once, so any report from the paint is visible on the next line.
    w->repaint();
    EXPECT_EQ(s.GetLastReportedPos(), CSliderCtrlEx::kNoPos) << "no callback, no report";

    g_reports.clear();
    // The dialog and kSlider come back as the callback's first two arguments, as checked on report
    // 0.
    s.SetPosCallback(OnPos, &dlg, kSlider);
    EXPECT_TRUE(g_reports.empty()) << "setting the callback calls nothing";
    w->repaint();
    ASSERT_EQ(g_reports.size(), 1u) << "the first paint reports whatever the position";
    EXPECT_EQ(g_reports[0].value, UINT_PTR(kSlider));
    EXPECT_EQ(g_reports[0].pos, 40);
    w->repaint();
    // Setting the same position again counts as no move, so painting adds no report.
    s.SetPos(40);
    w->repaint();
    EXPECT_EQ(g_reports.size(), 1u) << "no move, no report";

    w->setFocus();
    QTest::keyClick(w, Qt::Key_Right);
    w->repaint();
    ASSERT_EQ(g_reports.size(), 2u);
    EXPECT_EQ(g_reports[1].pos, 41);
    EXPECT_FALSE(g_reports[1].down) << "a keyboard step has no button held";

    g_reports.clear();
    auto* slider = qobject_cast<QSlider*>(w);
    // Presses roughly where position 40 sits on the range 1..100; SetPos then stands in for the
    // drag while the button is held.
    QPoint start(slider->width() * 40 / 100, slider->height() / 2);
    QTest::mousePress(w, Qt::LeftButton, {}, start);
    s.SetPos(70); // the drag moved it
    w->repaint();
    QTest::mouseRelease(w, Qt::LeftButton, {}, start);
    ASSERT_FALSE(g_reports.empty());
    EXPECT_EQ(g_reports.front().pos, 70);
    EXPECT_TRUE(g_reports.front().down) << "while the button is held";
}

TEST(Warning, ShowWarningPassesTextAndKindAndAnswers)
{
    {
        // The recorder answers IDNO, which only the type-2 box passes back; the others return
        // IDOK.
        WarningRecorder rec(IDNO);
        EXPECT_EQ(ShowWarning(nullptr, "Do you want to delete camera?", 2), IDNO);
        EXPECT_EQ(ShowWarning(nullptr, "Line one\nline two", 1), IDOK);
        EXPECT_EQ(ShowWarning(nullptr, "odd", 7), IDOK) << "any other type is an OK box";
        ASSERT_EQ(rec.Entries().size(), 3u);
        EXPECT_EQ(rec.Entries()[1].text, "Line one\nline two");
        // Type 7 is recorded as type 1.
        EXPECT_EQ(rec.Entries()[2].type, 1);
    }
    // Once the recorder's block ends, no box is shown and the call returns 0.
    EXPECT_EQ(ShowWarning(nullptr, "no box", 2), 0) << "no box: 0, which callers take as No";
}

TEST(Warning, TheBoxShowsTheNormalCursorDuringABusyHandler)
{
    std::vector<Qt::CursorShape> seen;
    // Records the override cursor seen while the box is up, counting "none" as the arrow.
    platform::SetWarningPresenter([&](void*, const char*, int) {
        const QCursor* c = QGuiApplication::overrideCursor();
        seen.push_back(c ? c->shape() : Qt::ArrowCursor);
        return IDOK;
    });
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    ShowWarning(nullptr, "Failed to connect to ftp server.", 0);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor) << "busy again after the box";
    QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    ShowWarning(nullptr, "idle", 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "no cursor is left behind when none was set";
    // Cleared before the test returns, because the presenter holds a reference to the local
    // vector.
    platform::SetWarningPresenter(nullptr);
    EXPECT_EQ(seen, (std::vector<Qt::CursorShape>{Qt::ArrowCursor, Qt::ArrowCursor}));
}
