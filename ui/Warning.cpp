#include "ui/Warning.h"

#include "platform/core/AppContext.h"

int ShowWarning(HWND hOwner, LPCSTR pszText, int nType)
{
    return platform::Warn(hOwner, pszText ? pszText : "", nType == 2 ? 2 : 1);
}
