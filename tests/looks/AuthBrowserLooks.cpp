// The embedded authorization window for each service it links (Facebook,
// Google, SkyDrive): while the sign-in page is still loading (a local server
// that takes the request and never answers) and once a local sign-in page
// stands, on a wide and on a small work area.
#include "Looks.h"
#include "connectors/auth_browser/frmAuthBrowser.h"
#include "fakes/FakeServices.h"
#include "foundation/ProgramState.h"
#include "platform/ui/WorkArea.h"
#include "platform/web/WebBrowser.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

using connectors::frmAuthBrowser;

// A plain sign-in form of our own, styled in the page itself (a page from a
// file may load no other local file).
QByteArray signInPage(const QString& service) {
    // Both %1 marks take the same single argument. The percent signs in the styles are followed by
    // a semicolon, not a digit, so arg() leaves them alone. The name goes in unescaped and must
    // therefore hold no HTML markup.
    return QStringLiteral(
               "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Sign in</title><style>"
               "body{margin:0;font-family:sans-serif;background:#f2f4f7;color:#1c1e21}"
               ".box{width:340px;margin:48px auto;padding:24px 28px;background:#fff;border-radius:8px;"
               "box-shadow:0 2px 8px rgba(0,0,0,.15)}"
               "h1{font-size:20px;margin:0 0 18px}label{display:block;font-size:13px;margin:10px 0 4px}"
               "input{box-sizing:border-box;width:100%;padding:9px;font-size:14px;border:1px solid #c9ccd1;"
               "border-radius:4px}"
               "button{margin-top:18px;width:100%;padding:10px;font-size:15px;color:#fff;"
               "background:#3b6fd8;border:0;border-radius:4px}"
               "p{font-size:12px;color:#606770;margin:14px 0 0}</style></head><body><div class=\"box\">"
               "<h1>Sign in to %1</h1><form><label for=\"email\">E-mail or phone</label>"
               "<input id=\"email\" value=\"someone@example.org\"><label for=\"pass\">Password</label>"
               "<input id=\"pass\" type=\"password\" value=\"secret\"><button type=\"button\">Sign "
               "in</button>"
               "</form><p>Signing in lets Zembra put your photos on %1.</p></div></body></html>")
        .arg(service)
        .toUtf8();
}

void runEventsFor(int ms) {
    // A nested event loop is used instead of a sleep, so network replies, timers and repaints go
    // on while the time passes.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The module number goes into the window, the name into the sign-in page and the file part into
// the names of pictures and pages; two entries with the same file part would overwrite each other.
struct Service {
    int module;
    const char* name;
    const char* file;
};

constexpr Service Services[] = {
    {frmAuthBrowser::ModuleFacebook, "Facebook", "facebook"},
    {frmAuthBrowser::ModuleGoogle, "Google", "google"},
    {frmAuthBrowser::ModuleSkyDrive, "Skydrive", "skydrive"},
};

void unloadWindow() {
    frmAuthBrowser::Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Goes through two work areas, three services and two states, twelve pictures in all. Each state
// gets its own window, which is unloaded before the next one is asked for.
void renderAuthBrowser(const QString& folder) {
    QDir().mkpath(folder);
    const QString dir = folder + QLatin1Char('/');
    const ProgramStateRecord before = ProgramState;
    QTemporaryDir pages;
    FakeServices::Options hang;
    hang.script = {QStringLiteral("hang")};
    FakeServices pending(hang);
    // A failed start is only reported and the rendering goes on; the wait further down has a time
    // limit, so it cannot block the run.
    if (!pending.started()) {
        std::fprintf(stderr, "render_looks: the local server did not start\n");
    }

    // The suffix comes after the state, so Facebook gives authbrowser_facebook_loading.png on the
    // wide area and authbrowser_facebook_loading_small.png on the small one.
    const struct {
        QRect area;
        const char* suffix;
    } areas[] = {{QRect(0, 0, 1280, 720), ""}, {QRect(0, 0, 800, 560), "_small"}};
    for (const auto& area : areas) {
        const QRect rect = area.area;
        // The provider is in place before any window of this round is made and is put back after
        // the three services. The lambda holds its own copy of the rectangle, so it does not
        // depend on the loop variable.
        const platform::ui::WorkAreaProvider previous =
            platform::ui::setWorkAreaProvider([rect] { return std::optional<QRect>(rect); });
        for (const Service& service : Services) {
            const QString stem = dir + QStringLiteral("authbrowser_%1").arg(QLatin1String(service.file));
            const QString suffix = QLatin1String(area.suffix) + QStringLiteral(".png");

            // The connector has navigated to the service; its page has not come yet.
            frmAuthBrowser& loading = frmAuthBrowser::Get();
            // The module is set before the navigation and before the window shows, here and for
            // the sign-in page below.
            loading.Module = service.module;
            loading.AuthBrowser()->Navigate(pending.base() + QStringLiteral("/signin"));
            loading.show();
            QElapsedTimer clock;
            clock.start();
            // The server never answers, so waiting for completion would be pointless here. The
            // loop ends as soon as the browser reports that it is loading, or after five seconds
            // at the latest.
            while (clock.elapsed() < 5000 &&
                   loading.AuthBrowser()->ReadyState() != platform::web::WebBrowser::READYSTATE_LOADING) {
                runEventsFor(20);
            }
            // Leaves the window some more time to draw its loading state after the browser has
            // changed over.
            runEventsFor(300);
            looks::grabWindow(&loading).save(stem + QStringLiteral("_loading") + suffix);
            unloadWindow();

            // The sign-in page stands.
            const QString page = pages.filePath(QLatin1String(service.file) + QStringLiteral(".html"));
            QFile file(page);
            // The second work area writes the same file again, and WriteOnly empties it first.
            // Closing it flushes the page to disk before the browser is sent there.
            if (file.open(QIODevice::WriteOnly)) {
                file.write(signInPage(QLatin1String(service.name)));
                file.close();
            }
            frmAuthBrowser& signIn = frmAuthBrowser::Get();
            signIn.Module = service.module;
            signIn.AuthBrowser()->Navigate(page);
            signIn.show();
            // A page that fails to load is reported, but the picture is still taken, so the result
            // shows what the window looked like.
            if (!signIn.AuthBrowser()->waitForComplete()) {
                std::fprintf(stderr, "render_looks: the sign-in page did not load\n");
            }
            looks::waitForPaint(signIn.AuthBrowser());
            looks::grabWindow(&signIn).save(stem + QStringLiteral("_signin") + suffix);
            unloadWindow();
        }
        platform::ui::setWorkAreaProvider(previous);
    }
    ProgramState = before;
}

const LookRegistrar registrar("authorization browser", renderAuthBrowser);

} // namespace
