#pragma once

// The engine-facing parts of WebBrowser: its page, its interceptor and the
// bridge object of the program's script world.
#include <QObject>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestInterceptor>

namespace platform::web {

class WebBrowser;

class BrowserPage final : public QWebEnginePage {
    Q_OBJECT

public:
    BrowserPage(QWebEngineProfile* profile, WebBrowser* browser);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList& oldFiles,
                            const QStringList& acceptedMimeTypes) override;

private:
    WebBrowser* browser_;
};

// Keeps a page to what its kind may load: the program's pages load local
// files and inline data only; a remote page loads no local file but the one
// the program itself navigated to.
class ContentGuard final : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT

public:
    ContentGuard(bool localOnly, QObject* parent)
        : QWebEngineUrlRequestInterceptor(parent), localOnly_(localOnly) {}
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    bool localOnly_;
};

// The one object the program's script world reaches: it takes event reports
// and hands them to the browser through the event loop.
class WebBridge final : public QObject {
    Q_OBJECT

public:
    WebBridge(WebBrowser* browser, QObject* parent) : QObject(parent), browser_(browser) {}
    Q_INVOKABLE void post(const QString& message);

private:
    WebBrowser* browser_;
};

} // namespace platform::web
