// What the program asks of the desktop: open a web address (QDesktopServices, then
// xdg-open) and pick a folder (QFileDialog).
#pragma once

#include <functional>

#include "platform/core/CString.h"
#include "platform/ui/WinDefs.h"

namespace platform {

// Opens pszUrl with the desktop's handler. Returns a code above 32 on success, else
// 2 when no opener exists at all or 31 when no handler took the address.
int OpenUrl(const char* pszUrl);
// Tests replace the opener (nullptr restores the desktop's).
using UrlOpener = std::function<int(const char* url)>;
void SetUrlOpener(UrlOpener fn);

// Lets the user choose a folder; FALSE when cancelled.
BOOL BrowseForFolder(CWnd* pOwner, const char* pszTitle, CString& rPath);
using FolderPicker = std::function<BOOL(const char* title, CString& path)>;
void SetFolderPicker(FolderPicker fn);

} // namespace platform
