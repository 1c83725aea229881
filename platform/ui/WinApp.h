// The application object (CWinApp) over QApplication: start, main window, key filter.
//
// The program's main registers its application object (theApp.Register()), then
// calls AfxWinMain, which makes the QApplication, installs the warning box, runs the
// application's InitInstance (which runs the main window modally), then ExitInstance,
// and returns ExitInstance's result.
#pragma once

#include "platform/ui/Wnd.h"

constexpr int MSGF_DIALOGBOX = 0;

class CWinApp {
public:
    // lpszAppName: the program's name, which the window manager shows for a window
    // without a caption and as its class (nullptr: the executable's name).
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // Makes this the application AfxGetApp returns, until it is destroyed, and its name
    // the application's name.
    void Register();

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    // Sees every key press of every window of the program before the windows do;
    // TRUE consumes it.
    virtual BOOL ProcessMessageFilter(int code, MSG* lpMsg);

    CWnd* m_pMainWnd = nullptr;
    LPCTSTR m_pszAppName = nullptr;

private:
    // The application registered before this one, registered again when this one
    // goes (a test may make a short-lived one beside the program's own).
    CWinApp* m_pPrevApp = nullptr;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
int AfxWinMain(int argc, char** argv);

namespace platform {
// Installs the key filter on the running QApplication (AfxWinMain does it; tests that
// make their own QApplication call it once).
void InstallKeyFilter();
// The warning box of the program (a modal QMessageBox, caption "Warning").
int MessageBoxPresenter(void* owner, const char* text, int type);
// Sends Qt's own messages, which may quote the user's texts, through the program's one
// line writer (DiagWriteLine), so they too hold no raw control character. AfxWinMain
// does it.
void InstallQtMessageWriter();
} // namespace platform
