// What the application object owns and the lower layers read: the program directory,
// the warning box and host name resolution. The application fills these at start-up;
// tests set them directly.
#pragma once

#include <functional>

#include "platform/core/CString.h"

namespace platform {

// Program directory, ending in "/". Read by every data file name.
const CString& AppDir();
void SetAppDir(const CString& dir);

// The warning box: (owner window or nullptr, text, type 1 = OK, 2 = Yes/No) -> IDOK/IDYES/IDNO,
// 0 when no box can be shown. Only the user-interface thread calls it.
using WarningFn = std::function<int(void* owner, const char* text, int type)>;
int Warn(void* owner, const char* text, int type);
void SetWarningPresenter(WarningFn fn);
// While the program stops unasked (a signal), no box may wait for an answer: Warn then
// writes the text on the standard error and answers OK, or No, which changes nothing.
void SetWarningsUnattended(bool bUnattended);

// Host text to address text ("" when it does not resolve). Safe from any thread.
using ResolveFn = std::function<CString(const char* host)>;
CString ResolveHost(const char* host);
void SetHostResolver(ResolveFn fn);

} // namespace platform
