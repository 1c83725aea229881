/*
 * Opens addresses through Qt's desktop services, falling back to a detached xdg-open, and asks for
 * folders through QFileDialog.
 */
#include "platform/ui/Shell.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "platform/ui/QtInterop.h"
#include "platform/ui/Wnd.h"

namespace platform {

int OpenUrl(const char* pszUrl)
{
    QUrl url = QUrl::fromUserInput(ToQ(pszUrl));
    // fromUserInput adds a scheme to a bare address such as a host name.
    if (url.isValid() && QDesktopServices::openUrl(url)) return 42;
    // Without a desktop session the services fail; xdg-open still may find a handler.
    QString xdg = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    // 2 means no opener could be tried at all.
    if (xdg.isEmpty()) return 2;
    // startDetached only reports that xdg-open was started, not that a handler accepted the
    // address.
    return QProcess::startDetached(xdg, {ToQ(pszUrl)}) ? 42 : 31;
}

BOOL BrowseForFolder(CWnd* pOwner, const char* pszTitle, CString& rPath)
{
    // The dialog is parented to the owner's top-level window so that it opens over it.
    QWidget* parent = pOwner && pOwner->GetWidget() ? pOwner->GetWidget()->window() : nullptr;
    QString dir = QFileDialog::getExistingDirectory(parent, ToQ(pszTitle), QString(),
                                                    QFileDialog::ShowDirsOnly);
    if (dir.isEmpty()) return FALSE;
    rPath = FromQ(dir);
    return TRUE;
}

} // namespace platform
