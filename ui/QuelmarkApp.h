// The application object: start-up and shut-down order, program directory, the
// single-instance lock, the main window's accelerators and the autostart entry.
#pragma once

#include "platform/core/CString.h"
#include "platform/ui/WinApp.h"

// Private messages of the main window.
constexpr UINT WM_TRAY_NOTIFY = WM_USER + 0x3000;      // 0x3400: tray icon callback
constexpr UINT WM_HIDE_TO_TRAY = 0x3401;
constexpr UINT WM_START_ALL_CAMERAS = 0x3402;
constexpr UINT WM_APP_IGNORE = WM_APP + 10000;         // 0xA710: answered 1, nothing else

// Names the single-instance lock.
inline constexpr const char* kInstanceGuid = "{6B1D4E27-3A90-4F5C-8E12-A7C94D0B3E65}";

class CQuelmarkApp : public CWinApp {
public:
    CQuelmarkApp();
    ~CQuelmarkApp() override;

    // Installs the program's warning box and host resolver, then runs StartProgram.
    BOOL InitInstance() override;
    // The start-up from the instance check to the end of the main window; always FALSE.
    BOOL StartProgram();
    int ExitInstance() override;
    BOOL ProcessMessageFilter(int code, MSG* lpMsg) override;

    // TRUE when another process of this user on this desktop session holds the lock;
    // otherwise takes it.
    BOOL IsAlreadyRunning();
    // Writes (non-zero) or removes the session autostart entry "Norvanta.desktop".
    void SetAutoStart(int bEnable);
    // Releases the single-instance lock (also done by ExitInstance).
    void ReleaseInstanceLock();
    // SIGTERM, SIGINT or SIGHUP while StartProgram runs: ends every open dialog, box
    // and menu and the main window's loop, so the program shuts down as after "Exit ",
    // without the exit login. A later signal only says that the stop goes on.
    void StopBySignal(int sig);

    BOOL IsIPv4Address(const char* pszText);
    CString ResolveHostAddress(const char* pszHost);

    // Program directory with a trailing "/".
    CString m_strAppDir;
    // The single-instance lock while held: a bound abstract-namespace socket, which
    // the kernel frees when the process ends however it ends.
    int m_hMutex = -1;
    // The lock's name: per user and desktop session, after the program's GUID.
    CString m_strLockName;
    HACCEL m_hAccel = nullptr;
    // Set by the first stop signal of a run.
    bool m_bStopping = false;

    // The folder that receives the autostart entry ($XDG_CONFIG_HOME/autostart,
    // by default ~/.config/autostart).
    static CString AutoStartDir();
    // A path as the Exec key of a desktop entry gives it: quoted and escaped where it
    // holds a character the key treats specially, "%" doubled.
    static CString DesktopExecField(const char* pszPath);
    // The folder of /proc/self/exe, ending in "/".
    static CString ExecutableDir();
    // The lock name for this user and the desktop session of the environment.
    static CString InstanceLockName();
    // The desktop session the program shows on, from the environment: the Wayland
    // display, else the X display without its screen number, else the login session.
    static CString SessionKey();
};

extern CQuelmarkApp theApp;
