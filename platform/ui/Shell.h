// What the program asks of the desktop: open a web address (QDesktopServices, then
// xdg-open) and pick a folder (QFileDialog).
#pragma once

#include "platform/core/CString.h"
#include "platform/ui/WinDefs.h"

namespace platform {

// Opens pszUrl with the desktop's handler. Returns a code above 32 on success, else
// 2 when no opener exists at all or 31 when no handler took the address.
int OpenUrl(const char* pszUrl);

// Lets the user choose a folder; FALSE when cancelled.
BOOL BrowseForFolder(CWnd* pOwner, const char* pszTitle, CString& rPath);

} // namespace platform
