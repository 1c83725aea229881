// Renders every dialog template of the program offscreen into PNG files, for review:
//     render-dialogs [--screen WIDTHxHEIGHT] <output folder>
// Each template gives dialog_<id>.png as the template alone shows it (the dialog
// classes fill their controls at run time), laid out for a screen of the given size
// (1920x1080 unless said), where a dialog too large for it is scaled down.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

#include "platform/ui/Dialog.h"
#include "platform/ui/Resource.h"
#include "res/Resources.h"

int main(int argc, char** argv)
{
    int width = 1920, height = 1080;
    char* folder = argc == 2 ? argv[1] : nullptr;
    if (argc == 4 && std::string(argv[1]) == "--screen") {
        char x = 0;
        if (std::sscanf(argv[2], "%d%c%d", &width, &x, &height) == 3 && x == 'x' && width > 0 && height > 0)
            folder = argv[3];
    }
    if (!folder) {
        std::fprintf(stderr, "usage: render-dialogs [--screen WIDTHxHEIGHT] <output folder>\n");
        return 2;
    }
    // The offscreen platform takes its screen from a configuration file.
    char config[] = "/tmp/render-dialogs-XXXXXX";
    int fd = mkstemp(config);
    if (fd < 0) {
        std::perror("render-dialogs");
        return 1;
    }
    std::string screen = "{\"screens\": [{\"name\": \"review\", \"x\": 0, \"y\": 0, \"width\": " +
                         std::to_string(width) + ", \"height\": " + std::to_string(height) +
                         ", \"logicalDpi\": 96}]}\n";
    bool written = write(fd, screen.data(), screen.size()) == ssize_t(screen.size());
    close(fd);
    if (!written) {
        std::fprintf(stderr, "render-dialogs: cannot write %s\n", config);
        unlink(config);
        return 1;
    }
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + std::string(config)).c_str(), 1);
    QApplication app(argc, argv);
    unlink(config);
    RegisterResources();
    QDir out(QString::fromLocal8Bit(folder));
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "render-dialogs: cannot make %s\n", folder);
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
