/*
 * Builds dialog windows from resource templates as Qt widgets, runs modal loops for them, and
 * moves values between controls and members. Running modal loops, dialogs and windows are kept on
 * three stacks, innermost last, which DoModal and RunModalWindow push and pop around a nested
 * QEventLoop. PostQuitMessage sets g_quit and exits every running loop, so each nested loop
 * returns -1; the flag clears only when the outermost loop unwinds. CreateFromTemplate scales
 * template units to pixels, makes each control with MakeControl and wires Qt signals to WM_COMMAND
 * and WM_NOTIFY. The DDX_ functions run inside UpdateData, which catches the CUserException that
 * CDataExchange::Fail throws.
 */
#include "platform/ui/Dialog.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QTableWidget>
#include <QWindowStateChangeEvent>

#include "platform/core/AppContext.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DC.h"
#include "platform/ui/DialogFit.h"
#include "platform/ui/DialogScroll.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/Resource.h"
#include "platform/ui/SliderCtrl.h"
#include "platform/ui/Static.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WndBridge.h"

namespace platform {

namespace {
// The nested event loops of running modal windows, innermost last; QuitModalLoops exits each one.
std::vector<QEventLoop*> g_modalLoops;
// The dialogs whose modal loops run, the innermost last.
std::vector<CDialog*> g_modalDialogs;
// The windows whose modal loops run, the dialogs' and the warning box's, the innermost
// last.
std::vector<QPointer<QWidget>> g_modalWindows;
// Once set, it stays set until the outermost modal loop returns, so every nested loop unwinds with
// -1, and a modal loop asked for meanwhile is not started.
bool g_quit = false;
// The exit code most recently passed to QuitModalLoops.
int g_quitCode = 0;
// Set while the application's own event loop runs. Asking Qt to quit outside it would
// end every later event loop at once.
bool g_inAppLoop = false;

// Exits each running modal loop with -1; their callers then see g_quit and return -1. The
// application loop is told to exit only while it runs.
void QuitModalLoops(int code)
{
    g_quit = true;
    g_quitCode = code;
    for (QEventLoop* loop : g_modalLoops) loop->exit(-1);
    if (g_inAppLoop && QCoreApplication::instance()) QCoreApplication::exit(code);
}
} // namespace

// A null widget counts as not shown.
bool IsShownWindow(const QWidget* w) { return w && w->isVisible() && !w->isMinimized(); }

// The window a modal dialog opened without a parent belongs to, as the original
// system picks it: the innermost modal dialog that is shown, else the main window when
// it is shown. None (a window of its own) before the main window or while it is hidden.
QWidget* DefaultOwner()
{
    // Walks from the innermost dialog outwards, so the most nested shown dialog wins.
    for (auto it = g_modalDialogs.rbegin(); it != g_modalDialogs.rend(); ++it)
        if (IsShownWindow((*it)->GetWidget())) return (*it)->GetWidget();
    CWnd* main = AfxGetMainWnd();
    QWidget* w = main ? main->GetWidget() : nullptr;
    // Returns the main window's top-level window, not the widget itself.
    return IsShownWindow(w) ? w->window() : nullptr;
}

// A QPointer to a destroyed window compares as null, so it never matches a non-null w.
bool IsModalDialogWidget(const QWidget* w)
{
    return w && std::any_of(g_modalWindows.begin(), g_modalWindows.end(), [w](const QPointer<QWidget>& p) { return p == w; });
}

QWidget* ShownOwner(QWidget* wanted)
{
    // Falls back to DefaultOwner when wanted is null or its top-level window is hidden or
    // minimised.
    QWidget* w = wanted ? wanted->window() : nullptr;
    return IsShownWindow(w) ? w : DefaultOwner();
}

namespace {

// Gives a blocking window to a shown owner: transient for it, centred on it, shown
// and on top, back from minimised. Qt hides a window it reparents; the window's modal
// loop runs on.
void GiveToOwner(QWidget* w, QWidget* owner)
{
    // State, modality and focus are read before setParent, because the reparented window is hidden
    // and they are put back afterwards; the minimised bit is dropped so the window returns
    // restored.
    const Qt::WindowStates state = w->windowState() & ~Qt::WindowMinimized;
    const Qt::WindowModality modality = w->windowModality();
    QPointer<QWidget> focus = w->focusWidget();
    // Keeps every flag except the window type, which becomes Qt::Dialog so the window is transient
    // for its owner.
    w->setParent(owner, (w->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
    w->setWindowModality(modality);
    w->setWindowState(state);
    // Placed by its client area: what Qt knows of the frame of a window just taken off
    // the screen may be its frame or none.
    const QMargins frame = ExpectedFrameMargins(owner);
    // PlaceFrame places the frame, so the client area is offset by the frame's top-left margins;
    // with margins left 8 and top 30 and a frame placed at (100, 50), the client goes to (108,
    // 80).
    const QPoint at = PlaceFrame(w->size().grownBy(frame), owner->frameGeometry(), AvailableArea(owner));
    w->setGeometry(QRect(at + QPoint(frame.left(), frame.top()), w->size()));
    w->show();
    w->raise();
    w->activateWindow();
    if (focus) focus->setFocus(Qt::OtherFocusReason);
}

} // namespace

// Chains the running modal windows back onto a shown main window: the first is given to main, each
// later one to the window before it, so every window stays above the one that opened it.
void ReturnModalWindows(QWidget* main)
{
    if (!IsShownWindow(main)) return;
    // Which were shown before: Qt hides the windows that belong to one it reparents.
    std::vector<std::pair<QPointer<QWidget>, bool>> windows;
    // Visibility is snapshotted before any reparenting, since reparenting one window hides the
    // ones that belong to it.
    for (const QPointer<QWidget>& p : g_modalWindows) windows.emplace_back(p, p && p->isVisible());
    QWidget* owner = main;
    for (const auto& [p, shown] : windows) {
        QWidget* w = p;
        // The main window's own loop, and a window hidden on purpose (the camera
        // dialog while its search runs).
        if (!w || w == main || !shown) continue;
        QWidget* current = w->parentWidget() ? w->parentWidget()->window() : nullptr;
        // A window that is not yet a dialog, or whose owner is not shown, is reparented; otherwise
        // it is only shown again if reparenting its owner hid it.
        if (w->windowType() != Qt::Dialog || !IsShownWindow(current)) {
            GiveToOwner(w, owner);
        } else if (!w->isVisible()) {
            w->show();
            w->raise();
            w->activateWindow();
        }
        // The next window in the chain is owned by this one, whether or not it had to be moved.
        owner = w;
    }
}

namespace {
// A modal window without a window object of its own goes with its owner when
// minimised, as a dialog does.
class MinimiseFilter : public QObject {
protected:
    // Calls UndoMinimise with the earlier state only on the change into minimised; returning false
    // lets the widget still see the event.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && e->type() == QEvent::WindowStateChange && w->isMinimized()) {
            auto before = static_cast<QWindowStateChangeEvent*>(e)->oldState();
            if (!(before & Qt::WindowMinimized)) UndoMinimise(w, before);
        }
        return false;
    }
};
} // namespace

// Runs a QDialog on its own nested loop and returns its finished() code, or -1 when a quit was
// pending or arrives while it runs. The filter lives on this stack frame for the whole call.
int RunModalWindow(QDialog* w)
{
    int result = -1;
    MinimiseFilter minimise;
    w->installEventFilter(&minimise);
    QEventLoop loop;
    // finished() stores the dialog's code and ends the loop; a quit also ends it, but the result
    // is then replaced with -1 below.
    QObject::connect(w, &QDialog::finished, &loop, [&result, &loop](int r) {
        result = r;
        loop.exit(0);
    });
    w->setWindowModality(Qt::ApplicationModal);
    g_modalWindows.emplace_back(w);
    // With a quit pending the window is never shown and the call returns -1 at once.
    if (!g_quit) {
        w->show();
        g_modalLoops.push_back(&loop);
        loop.exec(QEventLoop::DialogExec);
        g_modalLoops.pop_back();
    }
    if (g_quit) result = -1;
    // Only the outermost loop clears the flag, so outer loops still see the quit when they return.
    if (g_modalLoops.empty()) g_quit = false;
    // Removes this window and any destroyed ones from the stack.
    std::erase_if(g_modalWindows, [w](const QPointer<QWidget>& p) { return !p || p == w; });
    return result;
}

// Runs a caller's loop as a modal wait; the caller must connect something that exits it. Returns
// false when a quit was pending or came during the wait.
bool RunModalWait(QEventLoop& loop)
{
    if (!g_quit) {
        g_modalLoops.push_back(&loop);
        loop.exec(QEventLoop::DialogExec);
        g_modalLoops.pop_back();
    }
    const bool quit = g_quit;
    if (g_modalLoops.empty()) g_quit = false;
    return !quit;
}

// Marks the application loop as running so QuitModalLoops may call QCoreApplication::exit only
// during it.
int RunAppLoop()
{
    g_inAppLoop = true;
    int code = QApplication::exec();
    g_inAppLoop = false;
    return code;
}

// Connects a list view's mouse and selection to its parent's WM_NOTIFY.
class ListViewFilter : public QObject {
public:
    // Parented to the table, so it is deleted with it; it filters the viewport because mouse
    // events over the cells go there.
    explicit ListViewFilter(QTableWidget* t) : QObject(t), m_table(t) { t->viewport()->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        auto type = e->type();
        // Presses and moves pass untouched; the filter always returns false so Qt's own selection
        // handling still runs.
        if (type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick) return false;
        auto* me = static_cast<QMouseEvent*>(e);
        QModelIndex idx = m_table->indexAt(me->position().toPoint());
        // -1 when the click lands below the last row or outside any cell.
        int item = idx.isValid() ? idx.row() : -1;
        if (type == QEvent::MouseButtonDblClick && me->button() == Qt::LeftButton)
            NotifyCode(m_table, NM_DBLCLK, item);
        else if (type == QEvent::MouseButtonRelease && me->button() == Qt::LeftButton)
            NotifyCode(m_table, NM_CLICK, item);
        else if (type == QEvent::MouseButtonRelease && me->button() == Qt::RightButton)
            NotifyCode(m_table, NM_RCLICK, item);
        return false;
    }

private:
    QTableWidget* m_table;
};

// Builds an LVN_ITEMCHANGED for one row's selection change; the old state is taken as the opposite
// of the new one, and the struct lives on this stack frame for the NotifyParent call.
static void NotifyItemChanged(QTableWidget* t, int row, bool selected)
{
    NMLISTVIEW nm;
    nm.hdr.hwndFrom = CWnd::FromWidget(t);
    nm.hdr.idFrom = UINT_PTR(WidgetId(t));
    nm.hdr.code = LVN_ITEMCHANGED;
    nm.iItem = row;
    nm.uChanged = LVIF_STATE;
    nm.uNewState = selected ? LVIS_SELECTED : 0;
    nm.uOldState = selected ? 0 : LVIS_SELECTED;
    NotifyParent(t, WM_NOTIFY, WPARAM(nm.hdr.idFrom), LPARAM(&nm));
}

// Builds one control of a template; returns its widget and the window object for it.
static QWidget* MakeControl(const DialogItem& it, QWidget* parent, std::unique_ptr<CWnd>& wnd, int& defId)
{
    // Stays null for a kind no case handles; the caller then skips the item.
    QWidget* w = nullptr;
    DWORD style = it.style;
    switch (it.kind) {
    case DLG_BUTTON: {
        // Any type other than group box, check box or radio button becomes a push button.
        DWORD type = style & BS_TYPEMASK;
        if (type == BS_GROUPBOX) {
            auto* g = new QGroupBox(ToQ(it.text), parent);
            w = g;
            wnd = std::make_unique<CButton>();
        } else if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX) {
            auto* c = new QCheckBox(ToQ(it.text), parent);
            QObject::connect(c, &QAbstractButton::clicked, c, [c] { NotifyCommand(c, BN_CLICKED); });
            w = c;
            wnd = std::make_unique<CButton>();
        } else if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) {
            auto* r = new QRadioButton(ToQ(it.text), parent);
            // Qt's own exclusivity spans every radio button with the same parent, so it is turned
            // off and groups are kept by kGroupProperty instead.
            r->setAutoExclusive(false);
            QObject::connect(r, &QAbstractButton::clicked, r, [r] {
                // An automatic radio button checks itself and clears the rest of its group.
                r->setChecked(true);
                // Siblings with the same group value, counted from WS_GROUP items in
                // CreateFromTemplate, are cleared.
                for (QObject* o : r->parentWidget()->children()) {
                    auto* other = qobject_cast<QRadioButton*>(o);
                    if (other && other != r && other->property(kGroupProperty) == r->property(kGroupProperty))
                        other->setChecked(false);
                }
                NotifyCommand(r, BN_CLICKED);
            });
            w = r;
            wnd = std::make_unique<CButton>();
        } else {
            auto* b = new QPushButton(ToQ(it.text), parent);
            // A push button is default only when its template type is BS_DEFPUSHBUTTON, whose id
            // then replaces defId; with several, the last one's id stays.
            b->setAutoDefault(false);
            if (type == BS_DEFPUSHBUTTON) {
                b->setDefault(true);
                defId = it.id;
            }
            QObject::connect(b, &QAbstractButton::clicked, b, [b] { NotifyCommand(b, BN_CLICKED); });
            w = b;
            wnd = std::make_unique<CButton>();
        }
        break;
    }
    case DLG_EDIT: {
        auto* e = new QLineEdit(parent);
        if (style & ES_PASSWORD) e->setEchoMode(QLineEdit::Password);
        if (style & ES_NUMBER)
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
        if (style & ES_READONLY) e->setReadOnly(true);
        // The low two style bits hold the alignment; any other value keeps Qt's default.
        if ((style & 3) == ES_CENTER) e->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        else if ((style & 3) == ES_RIGHT) e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        e->setText(ToQ(it.text));
        // Connected after setText, so the template's initial text sends no EN_CHANGE.
        QObject::connect(e, &QLineEdit::textChanged, e, [e] { NotifyCommand(e, EN_CHANGE); });
        w = e;
        wnd = std::make_unique<CEdit>();
        break;
    }
    case DLG_STATIC: {
        DWORD type = style & SS_TYPEMASK;
        auto* l = new QLabel(parent);
        HookStaticWidget(l);
        l->setTextFormat(Qt::PlainText);
        if (type == SS_BITMAP) {
            // The bitmap is stretched to the label's template rectangle.
            l->setScaledContents(true);
            CBitmap bmp;
            if (bmp.LoadBitmap(it.image)) l->setPixmap(QPixmap::fromImage(bmp.GetImage()));
        } else if (type == SS_ICON) {
            // The icon is rendered at 32 by 32 pixels.
            l->setPixmap(IconOf(LoadIconResource(it.image)).pixmap(32, 32));
        } else if (type == SS_ETCHEDFRAME) {
            l->setFrameStyle(QFrame::Box | QFrame::Sunken);
        } else if (type == SS_ETCHEDHORZ) {
            l->setFrameStyle(QFrame::HLine | QFrame::Sunken);
        } else {
            Qt::Alignment h = type == SS_CENTER ? Qt::AlignHCenter : type == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
            // For text, SS_CENTERIMAGE picks vertical centring; otherwise the text sits at the
            // top.
            l->setAlignment(h | ((style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop));
            l->setWordWrap(true);
            l->setText(ToQ(it.text));
        }
        w = l;
        wnd = std::make_unique<CStatic>();
        break;
    }
    case DLG_COMBOBOX: {
        auto* c = new QComboBox(parent);
        // Only CBS_DROPDOWN is editable; NoInsert keeps typed text from being added as an item.
        c->setEditable((style & 3) == CBS_DROPDOWN);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setMaxVisibleItems(12);
        // activated fires only on a user's choice, not on a programmatic change of the current
        // item.
        QObject::connect(c, &QComboBox::activated, c, [c] { NotifyCommand(c, CBN_SELCHANGE); });
        w = c;
        wnd = std::make_unique<CComboBox>();
        break;
    }
    case DLG_LISTBOX: {
        auto* l = new QListWidget(parent);
        l->setSelectionMode(QAbstractItemView::SingleSelection);
        QObject::connect(l, &QListWidget::itemClicked, l, [l] { NotifyCommand(l, LBN_SELCHANGE); });
        QObject::connect(l, &QListWidget::itemDoubleClicked, l, [l] { NotifyCommand(l, LBN_DBLCLK); });
        w = l;
        wnd = std::make_unique<CListBox>();
        break;
    }
    case DLG_LISTVIEW: {
        auto* t = new QTableWidget(0, 0, parent);
        t->verticalHeader()->hide();
        t->horizontalHeader()->setStretchLastSection(false);
        t->horizontalHeader()->setHighlightSections(false);
        t->setSelectionBehavior(QAbstractItemView::SelectRows);
        t->setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                    : QAbstractItemView::ExtendedSelection);
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        t->setShowGrid(false);
        t->setWordWrap(false);
        t->setTabKeyNavigation(false);
        // The selection model reports one index per cell, so rows are deduplicated: selecting row
        // 2 of a three-column table gives three indexes but one notification. Deselected rows are
        // sent before selected ones.
        QObject::connect(t->selectionModel(), &QItemSelectionModel::selectionChanged, t,
                         [t](const QItemSelection& sel, const QItemSelection& desel) {
                             QList<int> off, on;
                             for (const QModelIndex& i : desel.indexes())
                                 if (!off.contains(i.row())) off.append(i.row());
                             for (const QModelIndex& i : sel.indexes())
                                 if (!on.contains(i.row())) on.append(i.row());
                             for (int r : off) NotifyItemChanged(t, r, false);
                             for (int r : on) NotifyItemChanged(t, r, true);
                         });
        new ListViewFilter(t);
        w = t;
        wnd = std::make_unique<CListCtrl>();
        break;
    }
    case DLG_TRACKBAR: {
        auto* s = new QSlider(Qt::Horizontal, parent);
        HookSliderWidget(s);
        // Range is 0 to 100 until the control object changes it.
        s->setRange(0, 100);
        if (style & TBS_AUTOTICKS) s->setTickPosition(QSlider::TicksBelow);
        w = s;
        wnd = std::make_unique<CSliderCtrl>();
        break;
    }
    }
    return w;
}

} // namespace platform

using namespace platform;

// Data exchange

CWnd* CDataExchange::PrepareCtrl(int nIDC)
{
    // Recorded so Fail can focus the control whose value failed.
    m_idLastControl = nIDC;
    return m_pDlgWnd ? m_pDlgWnd->GetDlgItem(nIDC) : nullptr;
}

void CDataExchange::Fail()
{
    // Focuses the last prepared control and selects a line edit's text before throwing, which
    // UpdateData catches.
    if (m_pDlgWnd)
        if (CWnd* c = m_pDlgWnd->GetDlgItem(m_idLastControl)) {
            c->SetFocus();
            if (auto* e = qobject_cast<QLineEdit*>(c->GetWidget())) e->selectAll();
        }
    throw CUserException{};
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    CWnd* c = pDX->PrepareEditCtrl(nIDC);
    if (!c) return;
    if (pDX->m_bSaveAndValidate) c->GetWindowText(value);
    else c->SetWindowText(value);
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value)
{
    CWnd* c = pDX->PrepareEditCtrl(nIDC);
    if (!c) return;
    if (!pDX->m_bSaveAndValidate) {
        CString s;
        s.Format("%d", value);
        c->SetWindowText(s);
        return;
    }
    CString s;
    c->GetWindowText(s);
    // Whitespace is trimmed first, so " 42 " gives 42; "4x" stops at x and fails, "3000000000"
    // exceeds INT_MAX and fails, and empty text fails too.
    s.Trim();
    char* end = nullptr;
    errno = 0;
    long long v = s.IsEmpty() ? 0 : std::strtoll(s.GetString(), &end, 10);
    if (s.IsEmpty() || !end || *end != '\0' || errno != 0 || v < INT_MIN || v > INT_MAX) {
        platform::Warn(pDX->m_pDlgWnd, "Please enter an integer.", 1);
        pDX->Fail();
    }
    // Reached only with a valid value, since Fail throws.
    value = int(v);
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    CWnd* c = pDX->PrepareCtrl(nIDC);
    auto* b = qobject_cast<QAbstractButton*>(c ? c->GetWidget() : nullptr);
    if (!b) return;
    if (pDX->m_bSaveAndValidate) {
        auto* cb = qobject_cast<QCheckBox*>(b);
        // Only a QCheckBox can report indeterminate; other buttons map through isChecked.
        value = cb && cb->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE
                : b->isChecked()                              ? BST_CHECKED
                                                              : BST_UNCHECKED;
    } else if (auto* cb = qobject_cast<QCheckBox*>(b); cb && value == BST_INDETERMINATE) {
        // Tristate is switched on only when loading an indeterminate value.
        cb->setTristate(true);
        cb->setCheckState(Qt::PartiallyChecked);
    } else {
        b->setChecked(value == BST_CHECKED);
    }
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value)
{
    // The value is the index of the checked button within the group starting at nIDC, counting
    // only radio buttons, or -1 when none is checked.
    CWnd* first = pDX->PrepareCtrl(nIDC);
    if (!first || !first->GetWidget() || !first->GetWidget()->parentWidget()) return;
    QVariant group = first->GetWidget()->property(kGroupProperty);
    std::vector<QRadioButton*> buttons;
    bool started = false;
    for (QObject* o : first->GetWidget()->parentWidget()->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w) continue;
        if (w == first->GetWidget()) started = true;
        if (!started) continue;
        // Children are scanned in creation order, which is template order; a widget with another
        // group value ends the group, while non-radio widgets of the same group are passed over.
        if (w->property(kGroupProperty) != group) break;
        if (auto* r = qobject_cast<QRadioButton*>(w)) buttons.push_back(r);
    }
    if (pDX->m_bSaveAndValidate) {
        value = -1;
        // If several buttons are checked, the last one wins.
        for (size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i]->isChecked()) value = int(i);
    } else {
        for (size_t i = 0; i < buttons.size(); ++i) buttons[i]->setChecked(int(i) == value);
    }
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    // A control already attached is left alone, so repeated UpdateData calls attach each control
    // only once.
    if (rControl.GetSafeHwnd()) return;
    if (!rControl.SubclassDlgItem(UINT(nIDC), pDX->m_pDlgWnd)) return;
}

// CDialog

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog()
{
    // Destroys the widget if it still exists when the object goes.
    if (GetSafeHwnd()) DestroyWindow();
}

void CDialog::DoDataExchange(CDataExchange*) {}

// Returns FALSE when a DDX call failed; values exchanged before the failing control have already
// been written.
BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const CUserException&) {
        return FALSE;
    }
    return TRUE;
}

BOOL CDialog::OnInitDialog()
{
    // Loads member values into the controls; TRUE asks DoModal to focus the first control that
    // takes Tab.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // A failed validation keeps the dialog open.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM)
{
    UINT id = LOWORD(wParam);
    WORD code = HIWORD(wParam);
    if (code != BN_CLICKED && code != 1) return FALSE; // buttons and accelerators only
    if (id == UINT(IDOK)) {
        OnOK();
        return TRUE;
    }
    if (id == UINT(IDCANCEL)) {
        OnCancel();
        return TRUE;
    }
    // Other ids return FALSE so callers may handle them.
    return FALSE;
}

// Closing is routed as an IDCANCEL click so an override of OnCommand or OnCancel still applies.
void CDialog::OnClose() { SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); }

void CDialog::EndDialog(int nResult)
{
    // In a modal loop this only exits the loop and DoModal destroys the window; a modeless dialog
    // is hidden, not destroyed. m_bEnded lets DoModal skip its loop when OnInitDialog already
    // ended the dialog.
    m_nModalResult = nResult;
    m_bEnded = true;
    if (m_pLoop) static_cast<QEventLoop*>(m_pLoop)->exit(0);
    else if (GetWidget() && !m_bInModal) GetWidget()->hide();
}

void CDialog::MapDialogRect(LPRECT r) const
{
    // Each edge is scaled by the units from FitDialog and rounded separately; with m_unitX 1.5, a
    // left of 7 becomes 10.5, rounded away from zero to 11.
    r->left = LONG(std::lround(r->left * m_unitX));
    r->right = LONG(std::lround(r->right * m_unitX));
    r->top = LONG(std::lround(r->top * m_unitY));
    r->bottom = LONG(std::lround(r->bottom * m_unitY));
}

BOOL CDialog::CreateFromTemplate(CWnd* pParent, bool bModal)
{
    const DialogTemplate* t = FindDialogTemplate(m_nIDTemplate);
    // Fails when the template is missing or the window already exists.
    if (!t || GetSafeHwnd()) return FALSE;
    QWidget* parentWidget = pParent ? pParent->GetWidget() : nullptr;
    // WS_CHILD is honoured only for a modeless dialog; a modal one is always a window of its own.
    bool child = (t->style & WS_CHILD) != 0 && !bModal;
    if (child && !parentWidget) return FALSE;
    if (bModal && !parentWidget) parentWidget = DefaultOwner();
    // A window with a shown owner stays with it: the window manager keeps it above the
    // owner, centres it there and never lets it be minimised on its own.
    bool owned = !child && parentWidget && IsShownWindow(parentWidget->window());

    Qt::WindowFlags flags = child ? Qt::Widget : owned ? Qt::Dialog : Qt::Window;
    bool caption = (t->style & WS_CAPTION) == WS_CAPTION;
    if (!child) {
        if (!caption) flags |= Qt::FramelessWindowHint;
        else {
            flags |= Qt::WindowTitleHint | Qt::CustomizeWindowHint;
            if (t->style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            // Minimise and maximise buttons need a thick frame as well as their style bits.
            if (t->style & WS_MINIMIZEBOX && t->style & WS_THICKFRAME) flags |= Qt::WindowMinimizeButtonHint;
            if (t->style & WS_MAXIMIZEBOX && t->style & WS_THICKFRAME) flags |= Qt::WindowMaximizeButtonHint;
        }
    }
    // A child goes into the parent widget; a window goes to the parent's top-level window, or
    // none.
    auto* w = new QWidget(child ? parentWidget : (parentWidget ? parentWidget->window() : nullptr), flags);
    // A window of its own fits, with its frame, in the screen's available area.
    QFont font = DialogFont(*t);
    QRect area = child ? QRect() : AvailableArea(parentWidget);
    QMargins frame = child || (flags & Qt::FramelessWindowHint) ? QMargins() : ExpectedFrameMargins(parentWidget);
    // A window of a fixed size scrolls rather than shrink its texts below reading; one
    // the user sizes keeps shrinking, its own minimum deciding.
    const QSize limit = area.marginsRemoved(frame).size();
    const bool fixedSize = !child && !(t->style & WS_THICKFRAME);
    DialogScale scale = FitDialog(t->cx, t->cy, font, limit, fixedSize);
    // The dialog font changes only when FitDialog had to scale.
    if (scale.scaled) font.setPixelSize(scale.fontPixels);
    w->setFont(font);
    m_unitX = scale.unitX;
    m_unitY = scale.unitY;
    AttachWidget(w, t->style, t->exStyle, 0, true);
    w->setWindowTitle(ToQ(t->caption));
    // The object-name selector keeps the border on the dialog itself and off its children.
    if (!child && (t->style & WS_BORDER) && !caption)
        w->setStyleSheet(QStringLiteral("QWidget#nvDialog { border: 1px solid palette(dark); }"));
    w->setObjectName(QStringLiteral("nvDialog"));

    CRect client(0, 0, t->cx, t->cy);
    MapDialogRect(&client);
    const QSize content(client.Width(), client.Height());
    // Scrolls when a fixed-size dialog exceeds the limit in either direction; content 900 by 500
    // against a limit of 800 by 600 scrolls.
    const bool scrolls = fixedSize && !limit.isEmpty() && !QRect(QPoint(), limit).contains(QRect(QPoint(), content));
    if (scrolls) w->setFixedSize(DialogScroll::WindowSize(content, limit));
    else if (fixedSize) w->setFixedSize(content);
    else w->resize(content);

    // The counter rises at each WS_GROUP item, so items before the first one share group 0.
    int group = 0;
    // MakeControl replaces this with the id of a BS_DEFPUSHBUTTON.
    m_nDefID = IDOK;
    for (const DialogItem& it : t->items) {
        if (it.style & WS_GROUP) ++group;
        std::unique_ptr<CWnd> ctl;
        QWidget* cw = MakeControl(it, w, ctl, m_nDefID);
        if (!cw) continue;
        CRect r(it.x, it.y, it.x + it.cx, it.y + it.cy);
        MapDialogRect(&r);
        int h = r.Height();
        if (it.kind == DLG_COMBOBOX) h = cw->sizeHint().height(); // the template height includes the list
        cw->setGeometry(r.left, r.top, r.Width(), h);
        // Read by the radio button handler and by DDX_Radio.
        cw->setProperty(kGroupProperty, group);
        ctl->AttachWidget(cw, it.style | WS_CHILD, 0, it.id, false);
        if (it.style & WS_DISABLED) cw->setEnabled(false);
        if (it.style & NOT_VISIBLE) cw->hide();
        else cw->show();
        // Control objects live as long as the dialog; DoModal clears them after destroying the
        // window.
        m_ownedControls.push_back(std::move(ctl));
    }
    // The template's height of a combo box includes its list; closed, it takes Qt's
    // height, but no more than the room above the next control under it.
    for (QComboBox* combo : w->findChildren<QComboBox*>(Qt::FindDirectChildrenOnly)) {
        QRect r = combo->geometry();
        int room = r.height();
        // Room shrinks to the distance down to the nearest control that starts lower and overlaps
        // horizontally; a combo at y 20 with a label at y 40 gets 20 pixels, but never less than
        // one line of its font.
        for (QWidget* other : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (other != combo && other->y() > r.y() && other->x() < r.right() && other->geometry().right() > r.x())
                room = std::min(room, other->y() - r.y());
        if (room < r.height()) combo->resize(r.width(), std::max(room, QFontMetrics(combo->font()).height()));
    }
    // Added after every control is placed, so the scroll area holds them all.
    if (scrolls) new DialogScroll(w, content, limit);
    if (!child) {
        // Centred over the owner, or the screen, and wholly inside the available area.
        QRect over = parentWidget && parentWidget->window()->isVisible() ? parentWidget->window()->frameGeometry()
                                                                          : area;
        // Left where Qt puts it when there is neither a visible owner nor an available area.
        if (over.isValid()) w->move(PlaceFrame(w->size().grownBy(frame), over, area));
    }
    return TRUE;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    m_nIDTemplate = nIDTemplate;
    if (!pParentWnd) pParentWnd = m_pParentWnd;
    m_bEnded = false;
    if (!CreateFromTemplate(pParentWnd, false)) return FALSE;
    // Modeless: OnInitDialog runs once the controls exist.
    BOOL focusDefault = OnInitDialog();
    (void)focusDefault;
    // Shown here only when the template asks for WS_VISIBLE and the window is not already visible.
    if (GetWidget() && (GetStyle() & WS_VISIBLE) == 0) {
        const DialogTemplate* t = FindDialogTemplate(m_nIDTemplate);
        if (t && (t->style & WS_VISIBLE)) GetWidget()->show();
    }
    ApplyMinTrackSize();
    return TRUE;
}

INT_PTR CDialog::DoModal()
{
    // Order matters: create, register on the stacks, set modality, run OnInitDialog, show and
    // loop; afterwards unregister, destroy, and clear the controls.
    m_bEnded = false;
    m_nModalResult = -1;
    m_bInModal = true;
    if (!CreateFromTemplate(m_pParentWnd, true)) {
        m_bInModal = false;
        return -1;
    }
    g_modalDialogs.push_back(this);
    QWidget* w = GetWidget();
    g_modalWindows.emplace_back(w);
    w->setWindowModality(Qt::ApplicationModal);
    BOOL focusDefault = OnInitDialog();
    ApplyMinTrackSize();
    // The loop is skipped when OnInitDialog ended the dialog, a quit is pending, or the widget is
    // gone.
    if (!m_bEnded && !g_quit && GetWidget()) {
        w = GetWidget();
        if (!w->isVisible()) w->show();
        w->activateWindow();
        if (focusDefault) {
            // The first control that takes the keyboard.
            for (QObject* o : w->children()) {
                auto* c = qobject_cast<QWidget*>(o);
                if (c && c->isVisible() && c->isEnabled() && (c->focusPolicy() & Qt::TabFocus)) {
                    c->setFocus(Qt::TabFocusReason);
                    break;
                }
            }
        }
        QEventLoop loop;
        // Lets EndDialog exit this loop.
        m_pLoop = &loop;
        g_modalLoops.push_back(&loop);
        loop.exec(QEventLoop::DialogExec);
        g_modalLoops.pop_back();
        m_pLoop = nullptr;
    }
    // A quit overrides whatever EndDialog stored.
    INT_PTR result = g_quit ? -1 : m_nModalResult;
    if (g_modalLoops.empty()) g_quit = false;
    std::erase(g_modalDialogs, this);
    // The widget is read before DestroyWindow so its entry can still be matched.
    std::erase_if(g_modalWindows, [w = GetWidget()](const QPointer<QWidget>& p) { return !p || p == w; });
    if (GetSafeHwnd()) DestroyWindow();
    m_ownedControls.clear();
    m_bInModal = false;
    return result;
}

// Ends every running modal loop, and the application loop when it runs, with nExitCode.
void PostQuitMessage(int nExitCode) { platform::QuitModalLoops(nExitCode); }
