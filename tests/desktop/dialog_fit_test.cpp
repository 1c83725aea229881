// Every dialog of the program on a real X server under a real window manager: the frame
// it opens with lies wholly inside the screen's available area, it keeps its template's
// proportions, and no text is cut; the search dialog's device column has its width.
#include <cmath>
#include <functional>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include "common/TempDir.h"
#include "common/WaitFor.h"
#include "desktop/desktop_driver.h"
#include "platform/core/AppContext.h"
#include "platform/ui/DialogFit.h"
#include "platform/ui/DialogScroll.h"
#include "platform/ui/WndBridge.h"
#include "platform/ui/Resource.h"
#include "res/dlg_129_addcam.h"
#include "res/dlg_130_setting.h"
#include "res/dlg_132_auth.h"
#include "res/dlg_135_findonvif.h"
#include "res/dlg_136_reguser.h"
#include "res/dlg_154_ftpinfo.h"
#include "res/dlg_156_modelmgr.h"
#include "res/dlg_158_regmodel.h"
#include "res/resource.h"
#include "store/InterfaceSetting.h"
#include "ui/AboutDlg.h"
#include "ui/DlgAuth.h"
#include "ui/WarningRecorder.h"
#include "ui/dialogs/DlgAddCam.h"
#include "ui/dialogs/DlgFindOnvif.h"
#include "ui/dialogs/DlgFtpInfo.h"
#include "ui/dialogs/DlgModelMgr.h"
#include "ui/dialogs/DlgRegModel.h"
#include "ui/dialogs/DlgRegUser.h"
#include "ui/dialogs/DlgSetting.h"

namespace {

std::string Describe(const QRect& r)
{
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + "+" + std::to_string(r.x()) + "+" +
           std::to_string(r.y());
}

// The texts of a dialog that its controls cannot show whole.
std::vector<std::string> CutTexts(QWidget* dlg)
{
    std::vector<std::string> cut;
    auto report = [&](QWidget* w, const QString& text) {
        cut.push_back(text.toStdString() + " in " + Describe(w->geometry()));
    };
    for (QWidget* w : dlg->findChildren<QWidget*>()) {
        // Hidden and disabled for good, as the FTP dialog's folder row.
        if (!w->isVisibleTo(dlg) && !w->isEnabled()) continue;
        QFontMetrics fm(w->font());
        if (auto* l = qobject_cast<QLabel*>(w); l && !l->text().isEmpty()) {
            int flags = (l->wordWrap() ? Qt::TextWordWrap : 0) | int(l->alignment());
            QRect need = fm.boundingRect(QRect(0, 0, l->width(), 100000), flags, l->text());
            if (need.width() > l->width() || need.height() > l->height()) report(l, l->text());
        } else if (auto* b = qobject_cast<QPushButton*>(w); b && !b->text().isEmpty()) {
            // The text and the button's bevel on both sides.
            if (fm.horizontalAdvance(b->text()) + 8 > b->width() || fm.height() + 4 > b->height())
                report(b, b->text());
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            auto* c = static_cast<QAbstractButton*>(w);
            if (c->sizeHint().width() > c->width() || fm.height() > c->height()) report(c, c->text());
        } else if (auto* g = qobject_cast<QGroupBox*>(w); g && !g->title().isEmpty()) {
            if (fm.horizontalAdvance(g->title()) + 16 > g->width()) report(g, g->title());
        }
    }
    return cut;
}

// The controls of a dialog that overlap one another only in part (a frame may hold
// what is drawn in it), and those that scrolling cannot bring wholly into view.
std::vector<std::string> OverlappingOrOutOfReach(QWidget* dlg)
{
    std::vector<QWidget*> controls;
    std::vector<QScrollBar*> bars;
    for (QWidget* w : dlg->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (auto* bar = qobject_cast<QScrollBar*>(w); bar && !CWnd::FromWidget(w)) bars.push_back(bar);
        else if (w->isVisibleTo(dlg) && CWnd::FromWidget(w)) controls.push_back(w);
    }
    std::vector<std::string> faults;
    auto name = [](QWidget* w) {
        QString text = platform::WidgetText(w).GetString();
        return std::to_string(platform::WidgetId(w)) + (text.isEmpty() ? "" : " \"" + text.toStdString() + "\"") +
               " in " + Describe(w->geometry());
    };
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j) {
            QRect a = controls[i]->geometry(), b = controls[j]->geometry();
            if (a.intersects(b) && !a.contains(b) && !b.contains(a))
                faults.push_back(name(controls[i]) + " overlaps " + name(controls[j]));
        }
    // The view that the scroll bars leave; every control fits it, and scrolled to each
    // end the view reaches the controls' outermost edges.
    QRect view = dlg->rect();
    for (QScrollBar* bar : bars) {
        if (bar->orientation() == Qt::Vertical) view.setRight(bar->x() - 1);
        else view.setBottom(bar->y() - 1);
    }
    // The about box's picture is a few units larger than the box, as its template has it.
    constexpr int kSlack = 5;
    QRect all;
    for (QWidget* c : controls) {
        all |= c->geometry();
        if (c->width() > view.width() + kSlack || c->height() > view.height() + kSlack)
            faults.push_back(name(c) + " is larger than the view " + Describe(view));
    }
    if (all.left() < 0 || all.top() < 0) faults.push_back("controls start outside the view at " + Describe(all));
    for (QScrollBar* bar : bars) bar->setValue(bar->maximum());
    all = QRect();
    for (QWidget* c : controls) all |= c->geometry();
    if (all.right() > view.right() + kSlack || all.bottom() > view.bottom() + kSlack)
        faults.push_back("scrolled to the end, controls end outside the view " + Describe(view) + " at " +
                         Describe(all));
    for (QScrollBar* bar : bars) bar->setValue(0);
    return faults;
}

struct Opened {
    QRect frame;
    QRect client;
    QSize content;
    QRect available;
    std::vector<std::string> cut;
    std::vector<std::string> misplaced;
};

// Runs the dialog modally; once the window manager has mapped and framed it, looks at
// it and at what `also` checks, then cancels it.
Opened OpenAndLook(CDialog& dlg, const std::function<void(CDialog&)>& also = {})
{
    Opened seen;
    bool looked = false;
    QTimer::singleShot(0, qApp, [&] {
        QWidget* w = dlg.GetWidget();
        bool framed = w && !(w->windowFlags() & Qt::FramelessWindowHint);
        bool ready = WaitFor(
            [&] {
                return w->windowHandle() && w->windowHandle()->isExposed() &&
                       (!framed || !w->windowHandle()->frameMargins().isNull());
            },
            10000);
        EXPECT_TRUE(ready) << "the window manager did not map the dialog";
        desktop_test::WaitForPlaced(w);
        seen.frame = w->frameGeometry();
        seen.client = w->geometry();
        seen.available = w->screen()->availableGeometry();
        seen.cut = CutTexts(w);
        // What the template lays out: the view and as far as the bars scroll it.
        seen.content = w->size();
        if (const auto* scroll = platform::DialogScroll::Of(w)) {
            seen.content = scroll->ViewSize();
            for (auto* bar : w->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly))
                (bar->orientation() == Qt::Vertical ? seen.content.rheight() : seen.content.rwidth()) += bar->maximum();
        }
        seen.misplaced = OverlappingOrOutOfReach(w);
        if (also) also(dlg);
        looked = true;
        dlg.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
    EXPECT_TRUE(looked);
    return seen;
}

class DesktopDialogs : public testing::Test {
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("NORVANTA_DESKTOP"))
            GTEST_SKIP() << "needs a desktop: runs under tests/desktop/with-desktop.sh";
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        platform::SetAppDir(m_dir.dir().c_str());
        theSetting.m_arrCamera = {};
        theSetting.m_arrModel = {};
    }

    TempDir m_dir;
    WarningRecorder m_warnings;
};

struct DialogCase {
    const char* name;
    UINT idTemplate;
    std::function<std::unique_ptr<CDialog>(CWnd* owner)> make;
    bool ownerAtCorner = false;
};
void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.name; }

template <class D>
std::function<std::unique_ptr<CDialog>(CWnd*)> Make()
{
    return [](CWnd* owner) -> std::unique_ptr<CDialog> {
        if constexpr (std::is_constructible_v<D, CWnd*>) return std::make_unique<D>(owner);
        else return std::make_unique<D>();
    };
}

const DialogCase kDialogs[] = {
    {"About", IDD_ABOUTBOX, Make<CAboutDlg>()},
    {"AddCamera", IDD_ADD_CAM, Make<CDlgAddCam>()},
    {"AddCameraOverAnOwnerAtTheCorner", IDD_ADD_CAM, Make<CDlgAddCam>(), true},
    {"Settings", IDD_SETTING, Make<CDlgSetting>()},
    {"Login", IDD_DLG_AUTH, Make<CDlgAuth>()},
    {"Search", IDD_FIND_ONVIF, Make<CDlgFindOnvif>()},
    {"Security", IDD_REG_USER, Make<CDlgRegUser>()},
    {"Ftp", IDD_FTP_INFO, Make<CDlgFtpInfo>()},
    {"Models", IDD_MODEL_MGR, Make<CDlgModelMgr>()},
    {"AddModel", IDD_REG_MODEL, Make<CDlgRegModel>()},
};

class DesktopDialogFit : public DesktopDialogs, public testing::WithParamInterface<DialogCase> {};

TEST_P(DesktopDialogFit, OpensInsideTheAvailableAreaWithItsProportionsAndTextsWhole)
{
    const DialogCase& c = GetParam();
    // An owner near the bottom right corner: centring over it alone would push the
    // dialog off the screen.
    CWnd owner;
    if (c.ownerAtCorner) {
        QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        ASSERT_TRUE(owner.CreateEx(0, nullptr, "Owner", WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                   area.right() - 300, area.bottom() - 200, 280, 180, nullptr, 0));
        owner.ShowWindow(SW_SHOW);
        ASSERT_TRUE(WaitFor([&] { return owner.GetWidget()->windowHandle()->isExposed(); }, 10000));
    }
    std::unique_ptr<CDialog> dlg = c.make(c.ownerAtCorner ? &owner : nullptr);
    Opened seen = OpenAndLook(*dlg);

    EXPECT_TRUE(seen.available.contains(seen.frame))
        << Describe(seen.frame) << " outside the available " << Describe(seen.available);
    if ((platform::FindDialogTemplate(c.idTemplate)->style & WS_CAPTION) == WS_CAPTION) {
        EXPECT_GT(seen.frame.height(), seen.client.height()) << "framed by the window manager";
    }
    EXPECT_TRUE(seen.cut.empty()) << testing::PrintToString(seen.cut);
    EXPECT_TRUE(seen.misplaced.empty()) << testing::PrintToString(seen.misplaced);

    // Both axes scaled alike: the template's width to height in its own font's units
    // (of the whole layout, when the window scrolls it).
    const DialogTemplate* t = platform::FindDialogTemplate(c.idTemplate);
    ASSERT_NE(t, nullptr);
    QSize base = platform::DialogBaseUnits(platform::DialogFont(*t));
    double wanted = (t->cx * base.width() / 4.0) / (t->cy * base.height() / 8.0);
    EXPECT_NEAR(double(seen.content.width()) / seen.content.height(), wanted, wanted * 0.01);
}

INSTANTIATE_TEST_SUITE_P(EveryDialog, DesktopDialogFit, testing::ValuesIn(kDialogs),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DesktopDialogs, CameraDialogShrinksOnlyOnAScreenTooSmallForIt)
{
    CDlgAddCam dlg;
    Opened seen = OpenAndLook(dlg);
    const DialogTemplate* t = platform::FindDialogTemplate(IDD_ADD_CAM);
    QSize base = platform::DialogBaseUnits(platform::DialogFont(*t));
    int natural = int(std::lround(t->cx * base.width() / 4.0));
    QMargins frame(seen.client.left() - seen.frame.left(), seen.client.top() - seen.frame.top(),
                   seen.frame.right() - seen.client.right(), seen.frame.bottom() - seen.client.bottom());
    bool room = natural + frame.left() + frame.right() <= seen.available.width() &&
                std::lround(t->cy * base.height() / 8.0) + frame.top() + frame.bottom() <= seen.available.height();
    if (room) EXPECT_EQ(seen.client.width(), natural);
    else EXPECT_LT(seen.client.width(), natural);
}

// Where the camera dialog scrolls (1366x768 at a scale of 1.5): a field that takes the
// focus, by the Tab key or a click, is scrolled wholly into view, and the wheel scrolls.
TEST_F(DesktopDialogs, ScrolledCameraDialogShowsTheFocusedField)
{
    CDlgAddCam dlg;
    bool scrolled = false;
    OpenAndLook(dlg, [&](CDialog& d) {
        if (!platform::DialogScroll::Of(d.GetWidget())) return;
        scrolled = true;
        CRect view;
        d.GetClientRect(&view);
        const QRect inView(0, 0, view.Width(), view.Height());
        for (int id : {IDOK, IDC_CAMERA_NAME, IDC_DELETE_DAYS, IDC_BROWSE_FOLDER, IDC_SAVE_ALWAYS}) {
            QWidget* c = d.GetDlgItem(id)->GetWidget();
            c->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            EXPECT_TRUE(inView.contains(c->geometry())) << "control " << id << " at " << Describe(c->geometry());
        }
        QScrollBar* vertical = nullptr;
        for (auto* bar : d.GetWidget()->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly))
            if (bar->orientation() == Qt::Vertical) vertical = bar;
        ASSERT_NE(vertical, nullptr);
        vertical->setValue(0);
        QWidget* label = d.GetWidget()->childAt(2, 2);
        QWheelEvent wheel(QPointF(2, 2), d.GetWidget()->mapToGlobal(QPointF(2, 2)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(label ? label : d.GetWidget(), &wheel);
        EXPECT_GT(vertical->value(), 0) << "the wheel did not scroll";
    });
    if (!scrolled) GTEST_SKIP() << "the camera dialog fits this screen";
}

TEST_F(DesktopDialogs, SearchListColumnIsTheListsClientWidthLessThirty)
{
    CDlgFindOnvif dlg;
    OpenAndLook(dlg, [](CDialog& d) {
        auto* list = qobject_cast<QTableWidget*>(d.GetDlgItem(IDC_DEVICE_LIST)->GetWidget());
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->columnCount(), 1);
        // Laid out now: no rows, so no scroll bar, and the viewport spans the client width.
        CRect rc;
        d.GetDlgItem(IDC_DEVICE_LIST)->GetClientRect(&rc);
        EXPECT_EQ(rc.Width(), list->viewport()->width());
        EXPECT_EQ(list->horizontalHeader()->sectionSize(0), rc.Width() - 30);
        QString title = list->horizontalHeaderItem(0)->text();
        EXPECT_EQ(title, QStringLiteral("Found Camera Devices"));
        EXPECT_GE(list->horizontalHeader()->sectionSize(0), QFontMetrics(list->font()).horizontalAdvance(title) + 8);
    });
}

} // namespace
