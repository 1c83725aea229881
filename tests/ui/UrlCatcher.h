// Takes the web addresses the program opens in place of the desktop: registered as the
// desktop services' handler for http and https while it lives.
#pragma once

#include <string>
#include <vector>

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // takes false: a handler that cannot be called, so that opening fails.
    explicit UrlCatcher(bool takes = true)
    {
        const char* method = takes ? "open" : "missing";
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, method);
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, method);
    }
    ~UrlCatcher() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }
    std::vector<std::string> urls;

public slots:
    void open(const QUrl& url) { urls.push_back(url.toString().toStdString()); }
};
