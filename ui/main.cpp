// Norvanta: a desktop monitor for up to nine network cameras.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/ui/WinApp.h"
#include "res/Resources.h"
#include "ui/QuelmarkApp.h"

namespace {

// Returns true only when a stream connect to the socket succeeds; the socket is closed on every
// path.
bool CanReachUnixSocket(const std::string& path, bool abstract)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    size_t offset = abstract ? 1 : 0;
    // The path, after the leading NUL of an abstract name, must leave at least one byte of
    // sun_path free.
    if (path.size() + offset >= sizeof addr.sun_path) {
        close(fd);
        return false;
    }
    memcpy(addr.sun_path + offset, path.data(), path.size());
    // An abstract name counts exactly its bytes; a file path also counts its terminating NUL,
    // already zero from addr{}.
    socklen_t len = socklen_t(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0;
    close(fd);
    return ok;
}

// Qt aborts when it cannot reach the display; tell the user plainly instead. Only a
// local X display (":N") is probed; anything else is left to Qt.
const char* DisplayProblem()
{
    const char* platform = getenv("QT_QPA_PLATFORM");
    if (platform && *platform) return nullptr;
    const char* wayland = getenv("WAYLAND_DISPLAY");
    if (wayland && *wayland) return nullptr;
    const char* display = getenv("DISPLAY");
    if (!display || !*display) return "no display is set (DISPLAY and WAYLAND_DISPLAY are empty)";
    std::string d = display;
    // "unix:0" becomes ":0".
    if (d.rfind("unix:", 0) == 0) d = d.substr(4);
    if (d.empty() || d[0] != ':') return nullptr;
    // The screen suffix is dropped: ":1.0" gives "1" and the path "/tmp/.X11-unix/X1".
    std::string number = d.substr(1, d.find('.') == std::string::npos ? std::string::npos : d.find('.') - 1);
    std::string socketPath = "/tmp/.X11-unix/X" + number;
    // Both the abstract name and the socket file are tried.
    if (CanReachUnixSocket(socketPath, true) || CanReachUnixSocket(socketPath, false)) return nullptr;
    return "the X display named by DISPLAY does not answer";
}

} // namespace

int main(int argc, char** argv)
{
    // The reason is printed and the program exits with 1 before any Qt setup.
    if (const char* problem = DisplayProblem()) {
        fprintf(stderr,
                "Norvanta is a desktop program and needs a graphical display, but %s.\n"
                "Start it from a desktop session (or set DISPLAY to a running X server).\n",
                problem);
        return 1;
    }
    RegisterResources();
    theApp.Register();
    return AfxWinMain(argc, argv);
}
