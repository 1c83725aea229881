// Renders every dialog template of the program offscreen into PNG files, for review:
//     render-dialogs <output folder>
// Each template gives dialog_<id>.png as the template alone shows it (the dialog
// classes fill their controls at run time).
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

#include "platform/ui/Dialog.h"
#include "platform/ui/Resource.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: render-dialogs <output folder>\n");
        return 2;
    }
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "render-dialogs: cannot make %s\n", argv[1]);
        return 1;
    }
    int failures = 0;
    for (const auto& [id, tmpl] : platform::DialogTemplates()) {
        // A child template needs a window to live in.
        CWnd host;
        host.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 2000, 1400, nullptr, 0);
        CDialog dlg(id);
        if (!dlg.Create(id, (tmpl->style & WS_CHILD) ? &host : nullptr)) {
            std::fprintf(stderr, "render-dialogs: template %u cannot be built\n", id);
            ++failures;
            continue;
        }
        QWidget* w = dlg.GetWidget();
        QPixmap picture = w->grab();
        QString file = out.filePath(QStringLiteral("dialog_%1.png").arg(id));
        if (!picture.save(file)) {
            std::fprintf(stderr, "render-dialogs: cannot write %s\n", qPrintable(file));
            ++failures;
            continue;
        }
        std::printf("%s\n", qPrintable(file));
    }
    return failures ? 1 : 0;
}
