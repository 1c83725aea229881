#include "ui/Warning.h"

#include <QCursor>
#include <QGuiApplication>

#include "platform/core/AppContext.h"

int ShowWarning(HWND hOwner, LPCSTR pszText, int nType)
{
    // A handler that blocks on the network shows the wait cursor, which would also
    // cover the box that reports its failure; the box gets the normal cursor.
    const bool busy = QGuiApplication::overrideCursor() != nullptr;
    if (busy) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    int answer = platform::Warn(hOwner, pszText ? pszText : "", nType == 2 ? 2 : 1);
    if (busy) QGuiApplication::restoreOverrideCursor();
    return answer;
}
