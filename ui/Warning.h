// ShowWarning: the program's one message box (caption "Warning", warning icon).
#pragma once

#include "platform/ui/WinDefs.h"

// nType 2: Yes and No, giving IDYES or IDNO; any other type: OK, giving IDOK. 0 when
// no box can be shown, which callers take as No. The box goes through the platform's
// warning presenter, which tests replace with a recorder.
int ShowWarning(HWND hOwner, LPCSTR pszText, int nType);
