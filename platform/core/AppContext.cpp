/*
 * Keeps the process-wide settings that the lower layers read: the program directory, the warning
 * presenter, the unattended flag and the host resolver, all behind one mutex. Warn and ResolveHost
 * copy the callback under the lock and call it after releasing it, so a slow box or lookup never
 * blocks the setters and a callback may itself call a setter without deadlock.
 */
#include "platform/core/AppContext.h"

#include <mutex>

#include "platform/core/DiagLog.h"
#include "platform/core/HostAddress.h"
#include "platform/core/Types.h"

namespace platform {
namespace {

std::mutex g_lock;
CString g_appDir;
WarningFn g_warn;
bool g_unattended = false;
ResolveFn g_resolve;

} // namespace

// Read without the lock, so it must not be changed while other threads run.
const CString& AppDir()
{
    // Set once at start-up before any reader runs; tests set it before they start monitors.
    return g_appDir;
}

void SetAppDir(const CString& dir)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_appDir = dir;
}

int Warn(void* owner, const char* text, int type)
{
    WarningFn fn;
    bool unattended;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        fn = g_warn;
        unattended = g_unattended;
    }
    if (unattended) {
        DiagWarn("warning", "%s (not shown: the program is stopping)", text ? text : "");
        // A Yes/No box answers No, any other type OK.
        return type == 2 ? IDNO : IDOK;
    }
    // Without a presenter, 0 means no box could be shown.
    return fn ? fn(owner, text, type) : 0;
}

void SetWarningsUnattended(bool bUnattended)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_unattended = bUnattended;
}

void SetWarningPresenter(WarningFn fn)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_warn = std::move(fn);
}

CString ResolveHost(const char* host)
{
    ResolveFn fn;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        fn = g_resolve;
    }
    // Without an installed resolver the platform lookup is used.
    return fn ? fn(host) : ResolveHostAddress(host);
}

void SetHostResolver(ResolveFn fn)
{
    std::lock_guard<std::mutex> lock(g_lock);
    // Setting an empty function brings back the platform lookup.
    g_resolve = std::move(fn);
}

} // namespace platform
