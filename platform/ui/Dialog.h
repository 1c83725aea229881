// CDialog and the dialog data exchange, built from the program's dialog templates
// (platform/ui/Resource.h) as Qt widgets; a modal dialog runs its own QEventLoop.
//
// A dialog class:
//     class CDlgSample : public CDialog {
//     public:
//         CDlgSample(CWnd* pParent = nullptr) : CDialog(131, pParent) {}
//         CString m_strName;
//         int m_nCount = 0;
//     protected:
//         void DoDataExchange(CDataExchange* pDX) override
//         {
//             CDialog::DoDataExchange(pDX);
//             DDX_Text(pDX, 1001, m_strName);
//             DDX_Text(pDX, 1002, m_nCount);
//         }
//         BOOL OnInitDialog() override { CDialog::OnInitDialog(); ...; return TRUE; }
//         BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
//         {
//             if (LOWORD(wParam) == 1003 && HIWORD(wParam) == BN_CLICKED) { OnBrowse(); return TRUE; }
//             return CDialog::OnCommand(wParam, lParam); // IDOK -> OnOK, IDCANCEL -> OnCancel
//         }
//     };
//
// Keys: Escape sends IDCANCEL; Enter clicks the focused push button, else the template's
// default push button, else sends IDOK. The close box sends WM_SYSCOMMAND SC_CLOSE, whose
// default is WM_CLOSE and then IDCANCEL.
#pragma once

#include <vector>

#include "platform/ui/Wnd.h"

class CDialog;
class QDialog;
class QEventLoop;
typedef intptr_t INT_PTR;

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
        : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}
    // Remembers the control the next check is about (for the focus after a failure).
    CWnd* PrepareCtrl(int nIDC);
    CWnd* PrepareEditCtrl(int nIDC) { return PrepareCtrl(nIDC); }
    // Gives the last prepared control the focus and ends the exchange (UpdateData FALSE).
    [[noreturn]] void Fail();

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;

private:
    int m_idLastControl = 0;
};

// Thrown by CDataExchange::Fail; caught by UpdateData.
struct CUserException {};

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
// Reading a field that holds no whole number (or one outside the int range) shows
// "Please enter an integer." through the warning box, focuses the field and fails.
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// nIDC is the first button of a group (a WS_GROUP button up to the next one). value is
// the index of the checked button, -1 for none.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

class CDialog : public CWnd {
public:
    explicit CDialog(UINT nIDTemplate = 0, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Runs the dialog modally: builds the window from its template, runs OnInitDialog,
    // shows it and waits for EndDialog. Returns the EndDialog value, -1 when the
    // template is missing or the program quits (PostQuitMessage).
    virtual INT_PTR DoModal();
    // A child or modeless dialog from template nIDTemplate; shown when its template
    // has WS_VISIBLE.
    using CWnd::Create;
    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    void EndDialog(int nResult);
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnClose() override;

    // Dialog units to pixels with this dialog's font (and its scale on a small screen).
    void MapDialogRect(LPRECT lpRect) const;

protected:
    virtual void DoDataExchange(CDataExchange* pDX);

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;

private:
    friend class CWnd;
    // Enter presses the default push button.
    friend bool DialogKey(CDialog* dlg, UINT vk, QWidget* focus);
    BOOL CreateFromTemplate(CWnd* pParent, bool bModal);

    std::vector<std::unique_ptr<CWnd>> m_ownedControls;
    int m_nDefID = IDOK; // the template's BS_DEFPUSHBUTTON; IDOK when none
    int m_nModalResult = -1;
    bool m_bInModal = false;
    bool m_bEnded = false;
    double m_unitX = 1.5; // pixels per dialog unit
    double m_unitY = 1.625;
    void* m_pLoop = nullptr;
};

namespace platform {
// Runs the application's own event loop (AfxWinMain); PostQuitMessage ends it together
// with every modal loop.
int RunAppLoop();
// TRUE for a window whose modal loop runs: a dialog's (DoModal) or the warning box's
// (RunModalWindow).
bool IsModalDialogWidget(const QWidget* w);
// The window a blocking window asked to belong to wanted's window gets: that window
// while it is shown, else the innermost shown modal dialog or the shown main window;
// nullptr (a window of its own) when there is none, as while the main window is in
// the tray.
QWidget* ShownOwner(QWidget* wanted);
// Runs a wait of a modal dialog's own (loop, quit by whoever it waits for), which
// PostQuitMessage ends too. Returns false when the program quits.
bool RunModalWait(QEventLoop& loop);
// Runs a window that ends itself through QDialog::finished (a message box) modally, as
// DoModal runs a dialog; PostQuitMessage ends it. Returns the finished result, -1 when
// the program quits.
int RunModalWindow(QDialog* w);
// The main window is shown again (from the tray, or from minimised): every blocking
// window that came while it was away, a window of its own that the window manager let
// be minimised alone, comes back with it, on top, and belongs to it from then on (a
// nested one to the window under it), so it can be answered and is never again left
// minimised behind a window that takes no input.
void ReturnModalWindows(QWidget* main);
} // namespace platform
