#include "platform/web/WebEngine.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <cstdio>
#include <unistd.h>

namespace platform::web {

namespace {

void appendChromiumFlags(const QByteArray& flags) {
    QByteArray current = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!current.isEmpty()) {
        current.append(' ');
    }
    current.append(flags);
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", current);
}

// Settings every profile of the program shares: no plug-ins, no windows
// opened by script, no clipboard access, no navigation by dropping a file.
void restrict(QWebEngineSettings* s) {
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    s->setAttribute(QWebEngineSettings::WebGLEnabled, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    s->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    s->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
}

QWebEngineProfile* makeProfile() {
    prepareWebEngine();
    // A profile without a storage name is off the record.
    auto* profile = new QWebEngineProfile(QCoreApplication::instance());
    profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    profile->setSpellCheckEnabled(false);
    restrict(profile->settings());
    return profile;
}

// The engine's notes that it draws without OpenGL (always so on a display
// without it, and harmless) are dropped; every other message passes on.
QtMessageHandler previousHandler = nullptr;

void quietEngineNotes(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QLatin1String("WebEngineContext used before QtWebEngineCore::initialize()")) ||
        message == QLatin1String("No suitable graphics backend found")) {
        return;
    }
    if (previousHandler != nullptr) {
        previousHandler(type, context, message);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }
}

} // namespace

// The engine shares OpenGL contexts with the application; the attribute must
// be set before the application object exists, so it is set when the
// program's libraries are loaded.
static void shareOpenGLContexts() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}
Q_CONSTRUCTOR_FUNCTION(shareOpenGLContexts)

void prepareWebEngine() {
    static bool prepared = false;
    if (prepared) {
        return;
    }
    prepared = true;
    if (::geteuid() == 0) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    previousHandler = qInstallMessageHandler(quietEngineNotes);
    // The engine's start-up report (its command line, the graphics back end).
    QLoggingCategory::setFilterRules(
        QStringLiteral("qt.webenginecontext.info=false\nqt.webenginecontext.debug=false"));
    appendChromiumFlags("--process-per-site --renderer-process-limit=1 --disable-logging --log-level=3");
}

QWebEngineProfile* programProfile() {
    static QWebEngineProfile* profile = makeProfile();
    return profile;
}

QWebEngineProfile* authorizationProfile() {
    static QWebEngineProfile* profile = makeProfile();
    return profile;
}

QWebEngineProfile* outsideProfile() {
    static QWebEngineProfile* profile = makeProfile();
    return profile;
}

} // namespace platform::web
