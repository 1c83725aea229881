#include "ui/QuelmarkApp.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include <QApplication>
#include <QDialog>
#include <QWidget>

#include "monitor/CamMonitor.h"
#include "platform/core/AppContext.h"
#include "platform/core/FileUtil.h"
#include "platform/core/HostAddress.h"
#include "platform/ui/Menu.h"
#include "res/resource.h"
#include "store/InterfaceSetting.h"
#include "ui/DlgAuth.h"
#include "ui/QuelmarkDlg.h"
#include "ui/StopSignals.h"
#include "ui/Warning.h"

CQuelmarkApp theApp;

namespace {

// How long the shut-down waits for capture threads that were told to stop.
constexpr int kCaptureThreadExitMs = 5000;

CString ExecutablePath()
{
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return CString();
    // An upgrade that replaced the running file leaves this mark on the link; the new
    // file is at the same path.
    std::string path = exe.string();
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        path.resize(path.size() - deleted.size());
    return CString(path.c_str());
}

} // namespace

CQuelmarkApp::CQuelmarkApp() : CWinApp("Norvanta") { m_strLockName = InstanceLockName(); }

CString CQuelmarkApp::SessionKey()
{
    auto env = [](const char* name) {
        const char* v = getenv(name);
        return std::string(v ? v : "");
    };
    // Each desktop session has a display of its own: a Wayland socket in the user's
    // runtime folder, or an X display number, unique on the machine. The login
    // session's id alone would not do: a program started by a user service lacks it.
    if (std::string wayland = env("WAYLAND_DISPLAY"); !wayland.empty()) return ("wayland:" + wayland).c_str();
    if (std::string x = env("DISPLAY"); !x.empty()) {
        // ":0", ":0.0" and "unix:0" name the same display; a host name stays.
        size_t colon = x.rfind(':');
        std::string host = colon == std::string::npos ? "" : x.substr(0, colon);
        std::string number = colon == std::string::npos ? x : x.substr(colon + 1);
        number = number.substr(0, number.find('.'));
        if (host == "unix") host.clear();
        return ("x11:" + host + ":" + number).c_str();
    }
    if (std::string session = env("XDG_SESSION_ID"); !session.empty()) return ("session:" + session).c_str();
    return "none";
}

CString CQuelmarkApp::InstanceLockName()
{
    std::string key = SessionKey().GetString();
    // An abstract socket name holds 107 bytes: a long key goes in as its FNV-1a hash.
    if (key.size() > 40) {
        uint64_t h = 14695981039346656037ull;
        for (unsigned char c : key) h = (h ^ c) * 1099511628211ull;
        char hex[17];
        snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
        key = std::string("hash:") + hex;
    }
    CString name;
    name.Format("norvanta-%u-%s-%s", unsigned(getuid()), kInstanceGuid, key.c_str());
    return name;
}

CQuelmarkApp::~CQuelmarkApp() { ReleaseInstanceLock(); }

BOOL CQuelmarkApp::InitInstance()
{
    platform::SetWarningPresenter(platform::MessageBoxPresenter);
    platform::SetHostResolver([](const char* host) { return ::ResolveHostAddress(host); });
    return StartProgram();
}

BOOL CQuelmarkApp::StartProgram()
{
    // A signal from here on ends the program through the shut-down below; without this
    // it would die at once, with uploads cut unsaid and snapshot files half written.
    m_bStopping = false;
    CStopSignals stopSignals([this](int sig) { StopBySignal(sig); });
    struct Attended {
        ~Attended() { platform::SetWarningsUnattended(false); }
    } attended;

    CWinApp::InitInstance();
    if (IsAlreadyRunning()) {
        ShowWarning(nullptr, "Application is already running in system tray.", 1);
        return FALSE;
    }

    // Empty until now in the program; a test may have chosen its own folder.
    if (m_strAppDir.IsEmpty()) m_strAppDir = ExecutableDir();
    platform::SetAppDir(m_strAppDir);
    theSetting.RemoveLeftoverCopies();
    if (!platform::CanWriteFolder(m_strAppDir)) {
        CString text;
        text.Format("The program folder %s cannot be written. Changes to cameras, models and settings "
                    "cannot be saved.",
                    m_strAppDir.GetString());
        ShowWarning(nullptr, text, 1);
    }
    if (!theSetting.LoadSetting()) ShowWarning(nullptr, theSetting.GetFileError(), 1);
    CString ftpProblem;
    if (!theSetting.LoadFtpInfo(&ftpProblem)) ShowWarning(nullptr, ftpProblem, 1);
    // A signal that ended one of the warnings above ends the start: the quit it asked
    // for was spent on that box's loop.
    if (m_bStopping) return FALSE;
    if (theSetting.IsAppAuthRequired()) {
        CDlgAuth dlg;
        dlg.m_strTitle = "User Login";
        if (dlg.DoModal() != IDOK || m_bStopping) return FALSE;
    }

    m_hAccel = LoadAccelerators(IDR_ACCELERATOR);
    auto pFrame = std::make_unique<CFrameWnd>();
    pFrame->Create(nullptr, nullptr);
    {
        CQuelmarkDlg dlg(pFrame.get());
        m_pMainWnd = &dlg;
        dlg.DoModal();
        m_pMainWnd = nullptr;
        pFrame->DestroyWindow();
        pFrame.reset();
        // The window's OnDestroy told every monitor to stop; their capture threads wind
        // down on their own, each within a fraction of a second. None may reach the
        // network past this point.
        if (!CCamMonitor::WaitForCaptureThreads(kCaptureThreadExitMs))
            fprintf(stderr, "Some camera capture threads had not ended after %d ms.\n", kCaptureThreadExitMs);
    }
    return FALSE;
}

void CQuelmarkApp::StopBySignal(int sig)
{
    if (m_bStopping) {
        fprintf(stderr, "Norvanta: %s while stopping; the stop goes on.\n", CStopSignals::Name(sig));
        return;
    }
    m_bStopping = true;
    fprintf(stderr, "Norvanta: %s: stopping the cameras and ending.\n", CStopSignals::Name(sig));
    // The session is ending or someone asked from outside: nobody is there to answer a
    // box, and the exit login is not asked.
    platform::SetWarningsUnattended(true);
    for (int i = 0; i < 8; ++i) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup) break;
        popup->close();
    }
    // Message boxes and the folder browser run loops of their own; the program's
    // dialogs end with the quit below.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QDialog*>(w); box && box->isVisible()) box->reject();
    PostQuitMessage(0);
}

int CQuelmarkApp::ExitInstance()
{
    ReleaseInstanceLock();
    return CWinApp::ExitInstance();
}

BOOL CQuelmarkApp::ProcessMessageFilter(int code, MSG* lpMsg)
{
    if (m_hAccel && m_pMainWnd && TranslateAccelerator(m_pMainWnd->GetSafeHwnd(), m_hAccel, lpMsg)) return TRUE;
    return CWinApp::ProcessMessageFilter(code, lpMsg);
}

BOOL CQuelmarkApp::IsAlreadyRunning()
{
    if (m_hMutex >= 0) return FALSE; // held by this process already
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return FALSE; // no lock to be had: run rather than refuse
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const CString& name = m_strLockName;
    size_t len = std::min(size_t(name.GetLength()), sizeof addr.sun_path - 1);
    memcpy(addr.sun_path + 1, name.GetString(), len); // leading NUL: abstract namespace
    socklen_t addrLen = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + len);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), addrLen) != 0) {
        bool taken = errno == EADDRINUSE;
        close(fd);
        return taken ? TRUE : FALSE;
    }
    m_hMutex = fd;
    return FALSE;
}

void CQuelmarkApp::ReleaseInstanceLock()
{
    if (m_hMutex < 0) return;
    close(m_hMutex);
    m_hMutex = -1;
}

CString CQuelmarkApp::AutoStartDir()
{
    const char* config = getenv("XDG_CONFIG_HOME");
    std::string base;
    if (config && *config == '/') base = config;
    else if (const char* home = getenv("HOME"); home && *home) base = std::string(home) + "/.config";
    else return CString();
    return CString((base + "/autostart").c_str());
}

CString CQuelmarkApp::ExecutableDir()
{
    std::string path = ExecutablePath().GetString();
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? CString("/") : CString(path.substr(0, slash + 1).c_str());
}

void CQuelmarkApp::SetAutoStart(int bEnable)
{
    CString dir = AutoStartDir();
    CString exe = ExecutablePath();
    if (dir.IsEmpty() || exe.IsEmpty()) return;
    std::error_code ec;
    std::filesystem::path entry = std::filesystem::path(dir.GetString()) / "Norvanta.desktop";
    if (!bEnable) {
        platform::RemoveLeftoverCopies(entry.c_str());
        std::filesystem::remove(entry, ec);
        return;
    }
    std::filesystem::create_directories(entry.parent_path(), ec);
    if (ec) return;
    const std::string text = "[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=Norvanta\n"
                             "Comment=Network camera monitor\n"
                             "Exec=" + DesktopExecField(exe).str() + "\n"
                             "Terminal=false\n"
                             "X-GNOME-Autostart-enabled=true\n";
    // Written whole, so the session never reads half an entry; a user's file like any other.
    const platform::WholeFileWrite entryWrite{.mode = platform::kUmaskMode, .durable = false};
    platform::WriteFileAtomic(entry.c_str(), text.data(), text.size(), entryWrite);
}

CString CQuelmarkApp::DesktopExecField(const char* pszPath)
{
    std::string path = pszPath ? pszPath : "";
    std::string quoted = path;
    if (path.find_first_of(" \t\n\"'\\><~|&;$*?#()`%") != std::string::npos) {
        quoted = "\"";
        for (char c : path) {
            if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
            quoted += c;
        }
        quoted += '"';
    }
    // The key's own escapes: a backslash doubled, a line break kept on the line, and
    // "%" doubled, since a lone one would be read as a field code such as %f.
    std::string field;
    for (char c : quoted) {
        if (c == '\n') field += "\\n";
        else if (c == '\\') field += "\\\\";
        else if (c == '%') field += "%%";
        else field += c;
    }
    return CString(field.c_str());
}

BOOL CQuelmarkApp::IsIPv4Address(const char* pszText) { return ::IsIPv4Address(pszText); }

CString CQuelmarkApp::ResolveHostAddress(const char* pszHost) { return ::ResolveHostAddress(pszHost); }
