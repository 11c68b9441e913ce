#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QWidget>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class QWebEngineProfile;
class QWebEngineView;
class QWebEnginePage;
class QWebChannel;

namespace platform::web {

class HTMLDocument;
class BrowserPage;
class WebBridge;

// The current event object of a page event as a handler sees it: what the
// page reported (type, key code, modifier keys) and what the handler answers
// (cancel bubbling, key code, return value). Page events reach the program
// after the page has handled them, so the answers are the handler's record;
// keys the program must keep from the browser are swallowed beforehand by
// the key filter of WebBrowser.
struct HTMLEventObj {
    QString type;
    QString srcElementId; // empty for the document
    int keyCode = 0;
    bool ctrlKey = false;
    bool shiftKey = false;
    bool altKey = false;
    int selectedIndex = -1; // a selection list's selected index for its events
    bool cancelBubble = false;
    QVariant returnValue; // empty while no handler answered
};

// A navigation about to start, as a before-navigate check sees it.
struct NavigationRequest {
    QUrl url;
    bool topLevel = true;   // false for a frame
    bool redirect = false;  // a server redirect of a navigation already accepted
    bool byProgram = false; // started by Navigate, not by the page
};

// The web browser control: a widget holding one view of the web engine.
// Reads of the page are synchronous (evaluate): the script runs in the
// program's own script world, and a nested event loop waits for its answer
// with a time limit, ending early when the renderer dies or the page goes.
// Page events are re-posted to the event loop before any handler runs, so a
// handler may read the page synchronously. Handlers that the engine calls
// back synchronously (the before-navigate check, the key filter) must not;
// a synchronous read started there fails at once instead of hanging.
class WebBrowser : public QWidget {
    Q_OBJECT

public:
    // What the browser shows, which decides its profile and its limits.
    enum class Content {
        // The program's own pages from the program folder: the shared
        // program profile, only local content, no navigation but the
        // program's own, the bridge for element events.
        ProgramPages,
        // A remote page in a panel (the advertisement): a profile and so a
        // renderer of its own for a web address (the program profile for a
        // local page), no access to local files, no bridge for element events.
        RemotePage,
        // The authorization pages of the services: their own profile, any
        // content, navigation decided by the before-navigate check, the
        // completion of frames and the bridge for element events.
        Authorization,
    };

    static constexpr int DefaultTimeoutMs = 10000;

    // MSHTML's ready states.
    static constexpr int READYSTATE_UNINITIALIZED = 0;
    static constexpr int READYSTATE_LOADING = 1;
    static constexpr int READYSTATE_COMPLETE = 4;

    explicit WebBrowser(Content content = Content::ProgramPages, QWidget* parent = nullptr);
    ~WebBrowser() override;

    // Starts loading an address: a local file path or an absolute URL.
    void Navigate(const QString& address);
    [[nodiscard]] int ReadyState() const { return readyState_; }
    // Whether the last completed load showed its page (false for a missing
    // file, a refused address, a failed connection).
    [[nodiscard]] bool LoadSucceeded() const { return loadSucceeded_; }
    [[nodiscard]] QString LocationURL() const;
    // The document's own title, empty for a page without one.
    [[nodiscard]] QString LocationName();

    // Runs the event loop until the page is complete; false when the load
    // failed, the time limit passed, the renderer died or the browser went.
    bool waitForComplete(int timeoutMs = DefaultTimeoutMs);

    [[nodiscard]] HTMLDocument Document();

    struct ScriptResult {
        enum class Status { Ok, NoElement, ScriptError, TimedOut, PageGone, NotNow };
        Status status = Status::PageGone;
        QVariant value;
        [[nodiscard]] bool ok() const { return status == Status::Ok; }
    };
    // Runs the body of a JavaScript function in the program's script world
    // and waits for its answer (a JSON-compatible value). Every value of the
    // program in the body must come from toJavaScriptString or a number.
    ScriptResult evaluate(const QString& functionBody, int timeoutMs = DefaultTimeoutMs);
    // Runs a script without waiting for it.
    void execute(const QString& functionBody);

    // Page events of one element ("" = the document): the handler runs from
    // the event loop after the page handled the event. Attachments end when
    // another page is loaded. False when the element does not exist or the
    // browser has no bridge.
    using EventHandler = std::function<void(HTMLEventObj&)>;
    bool attachEvent(const QString& elementId, const QString& type, EventHandler handler);
    // Several events of one element in one round trip to the page, each as
    // attachEvent attaches it; false, and nothing attached, when the element
    // does not exist or the browser has no bridge.
    bool attachEvents(const QString& elementId, std::vector<std::pair<QString, EventHandler>> handlers);

    // Keys that never reach the page: asked for every key press and release
    // of the view, with the key's code as the page would see it (65 for A,
    // 116 for F5, 8 for Backspace; keys without a code are never asked).
    struct KeyStroke {
        int keyCode = 0;
        bool ctrl = false;
        bool release = false;
    };
    using KeyFilter = std::function<bool(const KeyStroke&)>;
    void setKeyFilter(KeyFilter filter) { keyFilter_ = std::move(filter); }

    // Asked before every navigation of the page and its frames; answer True
    // to cancel it. Without a check, ProgramPages accepts the program's own
    // navigations only and the other kinds accept all.
    using BeforeNavigate = std::function<bool(const NavigationRequest&)>;
    void setBeforeNavigate(BeforeNavigate check) { beforeNavigate_ = std::move(check); }

    // Gives the view the keyboard focus, so typing reaches the focused element.
    void giveKeyboardFocus();

    [[nodiscard]] QWebEngineView* view() const { return view_; }
    [[nodiscard]] Content content() const { return content_; }

Q_SIGNALS:
    // A document finished loading (re-posted): the page itself, or a frame
    // at any depth, from any site, with the address the engine loaded.
    void DocumentComplete(const QString& url, bool topLevel);
    // The page asked for a new window (a target=_blank link, window.open),
    // which never opens inside the program (re-posted). userInitiated is
    // true for a click of the user.
    void NewWindowRequested(const QUrl& url, bool userInitiated);
    // The renderer of the page ended unexpectedly (re-posted).
    void RendererGone();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class BrowserPage;
    friend class WebBridge;

    bool acceptNavigation(const QUrl& url, bool redirect, bool topLevel);
    void deliverMessage(const QString& message);
    Q_INVOKABLE void deliverHeldMessages();
    void dispatchMessage(const QString& message);
    void watchFocusProxy();
    void loadEnded(bool ok, const QUrl& url);
    void consoleMessage(const QString& message);
    void makePage(QWebEngineProfile* profile);

    Content content_;
    QWebEngineView* view_ = nullptr;
    BrowserPage* page_ = nullptr;
    QWebChannel* channel_ = nullptr;
    WebBridge* bridge_ = nullptr;
    QPointer<QWidget> filteredProxy_;
    int readyState_ = READYSTATE_UNINITIALIZED;
    bool loadSucceeded_ = false;
    bool rendererAlive_ = true;
    int callbackDepth_ = 0;
    // Page events that arrived while a synchronous read waited, delivered
    // once no read waits any more (of this browser or another).
    QStringList heldMessages_;
    QUrl programUrl_;
    // The frames' reports of their completed documents carry this mark;
    // only addresses the engine navigated a frame to since the last page
    // count.
    QString frameMark_;
    static constexpr std::size_t MaxFrameNavigations = 256;
    std::deque<QUrl> frameNavigations_;
    KeyFilter keyFilter_;
    BeforeNavigate beforeNavigate_;
    std::map<std::pair<QString, QString>, EventHandler> handlers_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace platform::web
