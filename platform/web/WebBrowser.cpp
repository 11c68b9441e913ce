#include "platform/web/WebBrowser.h"

#include "platform/web/HTMLDocument.h"
#include "platform/web/JavaScriptString.h"
#include "platform/web/WebBrowserInternals.h"
#include "platform/web/WebEngine.h"

#include <QChildEvent>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineView>
#include <algorithm>
#include <utility>

namespace platform::web {

namespace {

// The injected bridge, the web channel, evaluate and execute must share this world:
// window.__zembra is a global of it, and script worlds share the page's elements but not its
// globals.
constexpr quint32 ProgramWorld = QWebEngineScript::ApplicationWorld;

// Synchronous reads waiting in this thread, of every browser, and the
// browsers whose page events wait for them to end.
int waitingReads = 0;
// Weak pointers, because a browser may be deleted while its messages wait; readEnded then finds
// null and skips it.
QList<QPointer<WebBrowser>>& holdingBrowsers() {
    static QList<QPointer<WebBrowser>> browsers;
    return browsers;
}

// Ends one waiting read; the last one hands the held page events on
// through the event loop.
void readEnded() {
    // With two nested reads the count goes from 2 to 1 and nothing is delivered; the outer read
    // takes it to 0 and releases the messages.
    if (--waitingReads > 0) {
        return;
    }
    // The list is emptied before deliveries are queued, so a browser that has to hold messages
    // again can enter itself anew. The delivery is invoked by name, so deliverHeldMessages must
    // stay known to Qt's meta-object system.
    const QList<QPointer<WebBrowser>> browsers = std::exchange(holdingBrowsers(), {});
    for (const QPointer<WebBrowser>& browser : browsers) {
        if (browser) {
            QMetaObject::invokeMethod(browser, "deliverHeldMessages", Qt::QueuedConnection);
        }
    }
}

// A view that never shows the engine's context menu.
class BrowserView final : public QWebEngineView {
public:
    using QWebEngineView::QWebEngineView;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override { event->accept(); }
};

// The key code a page sees for a key, for the keys the program may filter.
int domKeyCode(int key) {
    // Letters, digits and function keys are consecutive in both numberings, so an offset is
    // enough: Key_C gives 65 + 2 = 67 and Key_F5 gives 112 + 4 = 116.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        return 65 + (key - Qt::Key_A);
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        return 48 + (key - Qt::Key_0);
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
        return 112 + (key - Qt::Key_F1);
    }
    switch (key) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    default:
        // 0 means the key is not offered to the filter; eventFilter passes such a key on without
        // asking.
        return 0;
    }
}

// The script of the program's world: the web channel's client and the
// listeners that report element events. Trusted events only, so a page's
// own script cannot forge reports.
QString bridgeScript() {
    QFile client(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    QString source;
    if (client.open(QIODevice::ReadOnly)) {
        source = QString::fromUtf8(client.readAll());
    }
    source += QStringLiteral(R"JS(
(function () {
  if (window.__zembra) { return; }
  var bridge = null, queue = [];
  function send(m) { var s = JSON.stringify(m); if (bridge) { bridge.post(s); } else { queue.push(s); } }
  new QWebChannel(qt.webChannelTransport, function (channel) {
    bridge = channel.objects.bridge;
    for (var i = 0; i < queue.length; ++i) { bridge.post(queue[i]); }
    queue = [];
  });
  window.__zembra = {
    listen: function (id, type) {
      var target = id === '' ? document : document.getElementById(id);
      if (!target) { return false; }
      target.addEventListener(type, function (e) {
        if (!e.isTrusted) { return; }
        send({ id: id, type: type, keyCode: e.keyCode | 0, ctrlKey: !!e.ctrlKey, shiftKey: !!e.shiftKey,
               altKey: !!e.altKey, selectedIndex: typeof target.selectedIndex === 'number' ? target.selectedIndex : -1 });
      }, false);
      return true;
    }
  };
})();
)JS");
    return source;
}

// The script of the program's world in every frame below the top one: when
// the frame's own document has loaded (the engine's load event, which a
// page's script cannot fire), it reports the document's address on the
// console with the browser's secret mark. The program's world is out of the
// pages' reach, so no page can write the mark; the browser also takes only
// an address the engine itself navigated a frame to.
QString frameScript(const QString& mark) {
    return QStringLiteral(R"JS(
(function () {
  if (window.top === window) { return; }
  var mark = %1, log = console.log.bind(console), here = location;
  window.addEventListener('load', function (e) {
    if (e.isTrusted && e.target === document) { log(mark + here.href); }
  }, false);
})();
)JS")
        .arg(toJavaScriptString(mark));
}

} // namespace

// ---- BrowserPage

BrowserPage::BrowserPage(QWebEngineProfile* profile, WebBrowser* browser)
    : QWebEnginePage(profile, browser), browser_(browser) {
    // Pages get no feature (camera, location, notifications …), no full
    // screen, no file system access.
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, Feature feature) {
                setFeaturePermission(origin, feature, PermissionDeniedByUser);
            });
    connect(this, &QWebEnginePage::fullScreenRequested, this,
            [](QWebEngineFullScreenRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
}

bool BrowserPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    // The engine waits for this answer, and false cancels the navigation. Frames come through here
    // too, so the program's decision covers them as well as the main document.
    return browser_->acceptNavigation(url, type == NavigationTypeRedirect, isMainFrame);
}

QWebEnginePage* BrowserPage::createWindow(WebWindowType) {
    return nullptr; // no new windows; newWindowRequested tells the program
}

void BrowserPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int,
                                           const QString&) {
    // Pages' console output is not the program's; only the frame reports
    // of the program's own world are taken.
    browser_->consoleMessage(message);
}

QStringList BrowserPage::chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) {
    return {}; // pages open no file dialogs
}

// ---- ContentGuard

void ContentGuard::interceptRequest(QWebEngineUrlRequestInfo& info) {
    const QString scheme = info.requestUrl().scheme();
    const bool local = scheme == QLatin1String("file");
    const bool inline_ = scheme == QLatin1String("data") || scheme == QLatin1String("blob") ||
                         scheme == QLatin1String("about") || scheme == QLatin1String("qrc");
    // Local-only pages may load files and inline content, and everything else is blocked: an https
    // image in such a page does not load.
    if (localOnly_) {
        info.block(!local && !inline_);
        return;
    }
    // Outside local-only mode a file may be the main document but not part of one: a page may be
    // opened from disk, yet a file image or frame inside a page is blocked.
    const bool topDocument = info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame;
    info.block(local && !topDocument);
}

// ---- WebBridge

void WebBridge::post(const QString& message) {
    // Called inside the engine's callback: hand over through the event loop.
    QPointer<WebBrowser> browser = browser_;
    // Without the queue an event handler would run while the engine is still in its callback, and
    // a synchronous read there would wait on that same engine. The weak pointer covers a browser
    // deleted before the queued call runs.
    QMetaObject::invokeMethod(
        browser_,
        [browser, message] {
            if (browser) {
                browser->deliverMessage(message);
            }
        },
        Qt::QueuedConnection);
}

// ---- WebBrowser

WebBrowser::WebBrowser(Content content, QWidget* parent) : QWidget(parent), content_(content) {
    QWebEngineProfile* profile =
        content == Content::Authorization ? authorizationProfile() : programProfile();
    view_ = new BrowserView(this);
    view_->setContextMenuPolicy(Qt::NoContextMenu);
    view_->setAcceptDrops(false);
    // The frames' completion: a mark no page can know.
    frameMark_ = QStringLiteral("zembra-frame:") +
                 QString::number(QRandomGenerator::system()->generate64(), 16) +
                 QString::number(QRandomGenerator::system()->generate64(), 16) + QLatin1Char(':');
    makePage(profile);
    view_->installEventFilter(this);
    watchFocusProxy();
}

// A page of the given profile with everything the browser's kind needs; it
// takes the place of the page shown before, if any.
void WebBrowser::makePage(QWebEngineProfile* profile) {
    BrowserPage* previous = page_;
    page_ = new BrowserPage(profile, this);
    page_->setUrlRequestInterceptor(new ContentGuard(content_ == Content::ProgramPages, page_));
    if (content_ == Content::RemotePage) {
        page_->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        page_->settings()->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    }
    // The bridge lives in the program's script world, out of the pages'
    // reach; with it go the frames' reports of their completed documents.
    if (content_ != Content::RemotePage) {
        channel_ = new QWebChannel(page_);
        bridge_ = new WebBridge(this, channel_);
        channel_->registerObject(QStringLiteral("bridge"), bridge_);
        page_->setWebChannel(channel_, ProgramWorld);
        QWebEngineScript script;
        script.setName(QStringLiteral("bridge"));
        script.setWorldId(ProgramWorld);
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setRunsOnSubFrames(false);
        script.setSourceCode(bridgeScript());
        page_->scripts().insert(script);
        QWebEngineScript frames;
        frames.setName(QStringLiteral("frames"));
        frames.setWorldId(ProgramWorld);
        frames.setInjectionPoint(QWebEngineScript::DocumentCreation);
        frames.setRunsOnSubFrames(true);
        frames.setSourceCode(frameScript(frameMark_));
        page_->scripts().insert(frames);
    } else {
        // The program's world is made while the page loads, so that the
        // first read after the load does not wait for it.
        QWebEngineScript script;
        script.setName(QStringLiteral("world"));
        script.setWorldId(ProgramWorld);
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setRunsOnSubFrames(false);
        script.setSourceCode(QStringLiteral("void 0;"));
        page_->scripts().insert(script);
    }
    connect(page_, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& request) {
        const QUrl url = request.requestedUrl();
        const bool user = request.isUserInitiated();
        QMetaObject::invokeMethod(
            this, [this, url, user] { Q_EMIT NewWindowRequested(url, user); }, Qt::QueuedConnection);
    });
    connect(page_, &QWebEnginePage::loadStarted, this, [this] {
        rendererAlive_ = true;
        readyState_ = READYSTATE_LOADING;
        handlers_.clear();
    });
    connect(page_, &QWebEnginePage::loadFinished, this, [this](bool ok) { loadEnded(ok, page_->url()); });
    connect(page_, &QWebEnginePage::renderProcessTerminated, this, [this](auto, int) {
        rendererAlive_ = false;
        readyState_ = READYSTATE_COMPLETE;
        loadSucceeded_ = false;
        handlers_.clear();
        QMetaObject::invokeMethod(this, &WebBrowser::RendererGone, Qt::QueuedConnection);
    });
    view_->setPage(page_);
    delete previous;
}

WebBrowser::~WebBrowser() {
    *alive_ = false;
    // The page goes before the view that shows it.
    view_->setPage(nullptr);
    // The page is deleted here, while the browser it calls back into still exists, rather than
    // later by the QObject child cleanup. An evaluate still waiting further up the stack learns of
    // the deletion through its weak pointer to alive_.
    delete page_;
    page_ = nullptr;
}

void WebBrowser::Navigate(const QString& address) {
    QUrl url(address, QUrl::StrictMode);
    if (address.startsWith(QLatin1Char('/')) || !url.isValid() || url.scheme().isEmpty()) {
        url = QUrl::fromLocalFile(address);
    }
    if (content_ == Content::RemotePage) {
        // A page from outside runs in a renderer of its own, where a busy
        // page cannot hold the program's own pages; a local page stays with
        // them.
        QWebEngineProfile* profile = url.isLocalFile() ? programProfile() : outsideProfile();
        if (page_->profile() != profile) {
            makePage(profile);
            rendererAlive_ = true;
        }
    }
    programUrl_ = url;
    readyState_ = READYSTATE_LOADING;
    loadSucceeded_ = false;
    handlers_.clear();
    page_->load(url);
}

QString WebBrowser::LocationURL() const {
    return page_->url().toString(QUrl::FullyEncoded);
}

QString WebBrowser::LocationName() {
    // This is a full synchronous read, so it may run the event loop. A refusal, timeout or script
    // error gives an empty title.
    const ScriptResult r = evaluate(QStringLiteral("return document.title;"));
    return r.ok() ? r.value.toString() : QString();
}

bool WebBrowser::acceptNavigation(const QUrl& url, bool redirect, bool topLevel) {
    NavigationRequest request{url, topLevel, redirect, topLevel && !redirect && url == programUrl_};
    if (request.byProgram) {
        programUrl_.clear(); // one acceptance per Navigate
    }
    bool cancel = false;
    ++callbackDepth_;
    if (beforeNavigate_) {
        cancel = beforeNavigate_(request);
    } else if (content_ == Content::ProgramPages) {
        cancel = !request.byProgram;
    }
    --callbackDepth_;
    if (!cancel) {
        if (topLevel) {
            frameNavigations_.clear();
        } else {
            // The addresses the engine navigated frames to, the latest kept
            // (a page may navigate its frames without end).
            if (frameNavigations_.size() >= MaxFrameNavigations) {
                frameNavigations_.pop_front();
            }
            frameNavigations_.push_back(url.adjusted(QUrl::RemoveFragment));
        }
    }
    return !cancel;
}

void WebBrowser::consoleMessage(const QString& message) {
    if (frameMark_.isEmpty() || !message.startsWith(frameMark_)) {
        return;
    }
    const QUrl url(message.mid(frameMark_.size()), QUrl::StrictMode);
    if (!url.isValid() || std::find(frameNavigations_.begin(), frameNavigations_.end(),
                                    url.adjusted(QUrl::RemoveFragment)) == frameNavigations_.end()) {
        return;
    }
    const QString address = url.toString(QUrl::FullyEncoded);
    QMetaObject::invokeMethod(
        this, [this, address] { Q_EMIT DocumentComplete(address, false); }, Qt::QueuedConnection);
}

void WebBrowser::loadEnded(bool ok, const QUrl& url) {
    // The state is set at once, but the signal is queued, so its handlers run outside the engine's
    // callback and can use evaluate. The address is taken now, since the page may have moved on by
    // then.
    readyState_ = READYSTATE_COMPLETE;
    loadSucceeded_ = ok;
    const QString address = url.toString(QUrl::FullyEncoded);
    QMetaObject::invokeMethod(
        this, [this, address] { Q_EMIT DocumentComplete(address, true); }, Qt::QueuedConnection);
}

bool WebBrowser::waitForComplete(int timeoutMs) {
    if (readyState_ == READYSTATE_COMPLETE) {
        return loadSucceeded_;
    }
    if (callbackDepth_ > 0) {
        return false;
    }
    QPointer<WebBrowser> self = this;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The quit is queued so that the constructor's loadFinished handler has set readyState_ before
    // the loop ends.
    connect(page_, &QWebEnginePage::loadFinished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    connect(page_, &QWebEnginePage::renderProcessTerminated, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    limit.start(timeoutMs);
    // The condition is tested again after every quit, because another load may have begun
    // meanwhile. self comes first: a handler run by the loop may delete the browser, and its
    // members must not be touched then.
    while (self && readyState_ != READYSTATE_COMPLETE && limit.isActive()) {
        loop.exec();
    }
    return self && readyState_ == READYSTATE_COMPLETE && loadSucceeded_;
}

WebBrowser::ScriptResult WebBrowser::evaluate(const QString& functionBody, int timeoutMs) {
    ScriptResult result;
    if (callbackDepth_ > 0) {
        result.status = ScriptResult::Status::NotNow;
        return result;
    }
    if (!rendererAlive_) {
        return result; // nothing would ever answer
    }
    // The answer's state lives on the heap: the callback may come after the
    // wait has given up, or never.
    struct Pending {
        bool done = false;
        QString json;
        QEventLoop loop;
    };
    auto pending = std::make_shared<Pending>();
    // The body runs as a function and its result is wrapped in JSON: "return 3;" answers {"v":3}.
    // Throwing the string "absent" sets n and becomes NoElement, while other exceptions become
    // ScriptError with their text. An undefined result is turned into null, since JSON.stringify
    // would otherwise drop v and the read would look failed.
    const QString script = QStringLiteral("(function(){try{var r=(function(){") + functionBody +
                           QStringLiteral("})();return JSON.stringify({v:r===undefined?null:r});}catch(x){"
                                          "return JSON.stringify({e:String(x),n:x===\"absent\"});}})()");
    std::weak_ptr<Pending> weak = pending;
    page_->runJavaScript(script, ProgramWorld, [weak](const QVariant& answer) {
        if (auto p = weak.lock()) {
            p->done = true;
            p->json = answer.toString();
            p->loop.quit();
        }
    });
    std::weak_ptr<bool> alive = alive_;
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &pending->loop, &QEventLoop::quit);
    auto rendererGone = std::make_shared<bool>(false);
    QMetaObject::Connection crash =
        connect(page_, &QWebEnginePage::renderProcessTerminated, &pending->loop, [pending, rendererGone] {
            *rendererGone = true;
            pending->loop.quit();
        });
    limit.start(timeoutMs);
    ++waitingReads;
    // done is tested before the loop is entered, since a quit that comes before exec has no
    // effect.
    while (!pending->done && limit.isActive() && !*rendererGone) {
        pending->loop.exec();
        // If the browser was deleted during the wait, only locals and file-level state may be used
        // from here on.
        if (alive.expired()) {
            readEnded();
            result.status = ScriptResult::Status::PageGone;
            return result;
        }
    }
    // Both ways out of the wait must undo the increment; a count left above 0 would hold back the
    // events of all browsers for good.
    readEnded();
    // The crash handler holds pending, which owns the loop the connection is tied to;
    // disconnecting breaks that circle so the state can be freed.
    disconnect(crash);
    if (!pending->done) {
        result.status = *rendererGone ? ScriptResult::Status::PageGone : ScriptResult::Status::TimedOut;
        return result;
    }
    // An answer that is not JSON parses to an empty object and ends as ScriptError with empty
    // text.
    const QJsonObject answer = QJsonDocument::fromJson(pending->json.toUtf8()).object();
    if (answer.contains(QLatin1String("v"))) {
        result.status = ScriptResult::Status::Ok;
        result.value = answer.value(QLatin1String("v")).toVariant();
    } else if (answer.value(QLatin1String("n")).toBool()) {
        result.status = ScriptResult::Status::NoElement;
    } else {
        result.status = ScriptResult::Status::ScriptError;
        result.value = answer.value(QLatin1String("e")).toString();
    }
    return result;
}

void WebBrowser::execute(const QString& functionBody) {
    // Nothing waits for an answer, so this can also be used where evaluate would answer NotNow.
    // Script exceptions are dropped.
    page_->runJavaScript(
        QStringLiteral("(function(){try{") + functionBody + QStringLiteral("}catch(x){}})()"), ProgramWorld);
}

HTMLDocument WebBrowser::Document() {
    return HTMLDocument(this);
}

bool WebBrowser::attachEvent(const QString& elementId, const QString& type, EventHandler handler) {
    std::vector<std::pair<QString, EventHandler>> one;
    one.emplace_back(type, std::move(handler));
    return attachEvents(elementId, std::move(one));
}

bool WebBrowser::attachEvents(const QString& elementId,
                              std::vector<std::pair<QString, EventHandler>> handlers) {
    // Remote pages have no bridge, so attaching to them fails here.
    if (bridge_ == nullptr || handlers.empty()) {
        return false;
    }
    // The first listen answers false for a missing element, and the rest
    // are then not tried.
    QString body = QStringLiteral("return !!window.__zembra");
    const QString id = toJavaScriptString(elementId);
    for (const auto& [type, handler] : handlers) {
        body += QStringLiteral("&&window.__zembra.listen(") + id + QLatin1Char(',') +
                toJavaScriptString(type) + QLatin1Char(')');
    }
    body += QLatin1Char(';');
    // One round trip attaches the whole list. An event fired during this read is held until it
    // ends, by which time the handlers below are stored.
    const ScriptResult r = evaluate(body);
    if (!r.ok() || !r.value.toBool()) {
        return false;
    }
    for (auto& [type, handler] : handlers) {
        handlers_[{elementId, type}] = std::move(handler);
    }
    return true;
}

void WebBrowser::deliverMessage(const QString& message) {
    // A handler runs from the event loop itself, never inside the nested
    // wait of a synchronous read (of this page or another): there its own
    // reads would nest a second wait into the first, and the engine holds
    // back the answers to both until the outer wait has given up.
    heldMessages_.append(message);
    deliverHeldMessages();
}

void WebBrowser::deliverHeldMessages() {
    // Each message leaves the list before its handler runs. If that handler reads from a page,
    // newly arriving messages are appended behind the rest, and this loop goes on with them after
    // the handler returns.
    while (!heldMessages_.isEmpty() && waitingReads == 0) {
        dispatchMessage(heldMessages_.takeFirst());
    }
    if (!heldMessages_.isEmpty() && !holdingBrowsers().contains(this)) {
        holdingBrowsers().append(this);
    }
}

void WebBrowser::dispatchMessage(const QString& message) {
    const QJsonObject m = QJsonDocument::fromJson(message.toUtf8()).object();
    const auto found =
        handlers_.find({m.value(QLatin1String("id")).toString(), m.value(QLatin1String("type")).toString()});
    if (found == handlers_.end()) {
        return;
    }
    HTMLEventObj event;
    event.type = found->first.second;
    event.srcElementId = found->first.first;
    event.keyCode = m.value(QLatin1String("keyCode")).toInt();
    event.ctrlKey = m.value(QLatin1String("ctrlKey")).toBool();
    event.shiftKey = m.value(QLatin1String("shiftKey")).toBool();
    event.altKey = m.value(QLatin1String("altKey")).toBool();
    event.selectedIndex = m.value(QLatin1String("selectedIndex")).toInt(-1);
    // A copy: the handler may load another page, which ends the attachments.
    EventHandler handler = found->second;
    handler(event);
}

void WebBrowser::watchFocusProxy() {
    // Keyboard input goes to the view's focus proxy, a widget the engine can create late or
    // replace, so the filter is moved to whichever one is current.
    QWidget* proxy = view_->focusProxy();
    if (proxy != nullptr && proxy != filteredProxy_) {
        proxy->installEventFilter(this);
        proxy->setAcceptDrops(false);
        filteredProxy_ = proxy;
    }
}

bool WebBrowser::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_) {
        // The view's own events pass through unchanged; these three are just moments at which a
        // new focus proxy may have appeared.
        if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished ||
            event->type() == QEvent::FocusIn) {
            watchFocusProxy();
        }
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    // The shortcut check comes first on a display server; the view would
    // turn some keys into editing commands there (Ctrl+K deletes a line).
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        const int code = domKeyCode(key->key());
        // The filter runs inside a key event, so reads it tries are refused. One press can reach
        // it twice, as ShortcutOverride and as KeyPress, so it should give the same answer to
        // both.
        ++callbackDepth_;
        const bool swallow = keyFilter_ && code != 0 &&
                             keyFilter_(KeyStroke{code, key->modifiers().testFlag(Qt::ControlModifier),
                                                  event->type() == QEvent::KeyRelease});
        --callbackDepth_;
        if (swallow) {
            key->accept();
            return true;
        }
        break;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        // Returning true keeps the drag from the engine's widget, while ignoring the event tells
        // Qt that it was not accepted.
        event->ignore();
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void WebBrowser::giveKeyboardFocus() {
    // The proxy is checked first, so that the keys that follow already pass through the filter.
    watchFocusProxy();
    view_->setFocus(Qt::OtherFocusReason);
    if (QWidget* proxy = view_->focusProxy()) {
        proxy->setFocus(Qt::OtherFocusReason);
    }
}

void WebBrowser::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    view_->setGeometry(rect());
}

} // namespace platform::web
