#include "platform/msxml/XMLHTTP.h"

#include "platform/core/RuntimeError.h"
#include "platform/text/CodePage.h"

#include <QMetaObject>
#include <QSocketNotifier>
#include <QTimer>
#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <curl/curl.h>
#include <map>
#include <mutex>

namespace platform::msxml {
namespace {

// The error number of a failed transfer (the run-time library's "automation
// error"); the description carries the reason.
constexpr std::int64_t TransferFailed = 440;

std::atomic<std::int64_t> defaultConnectMs{30000};
std::atomic<std::int64_t> defaultIdleMs{120000};
std::atomic<std::int64_t> defaultTotalMs{600000};
std::atomic<std::int64_t> defaultBodyBytesPerSecond{16384};

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool sameName(const QByteArray& a, const char* b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

std::chrono::milliseconds XMLHTTP::Timeouts::deadlineFor(std::int64_t bodyBytes) const {
    const std::int64_t rate = std::max<std::int64_t>(bodyBytesPerSecond, 1);
    const std::int64_t forBody = std::max<std::int64_t>(bodyBytes, 0) / rate * 1000 +
                                 std::max<std::int64_t>(bodyBytes, 0) % rate * 1000 / rate;
    return total + std::chrono::milliseconds(forBody);
}

struct XMLHTTP::Transfer {
    CURL* handle = nullptr;
    QByteArray body;                  // the request body while a request runs
    curl_slist* headerList = nullptr; // the request's header lines while it runs
    QByteArray response;              // the reply's body
    QByteArray statusLine;            // "HTTP/1.1 200 OK"
    QList<QByteArray> lines;          // the reply's header lines
    long status = 0;

    // The idle limit: the time of the last byte that moved either way.
    std::chrono::steady_clock::time_point lastActivity;
    curl_off_t lastDown = 0;
    curl_off_t lastUp = 0;
    std::chrono::milliseconds idleLimit{0};
    bool idleTimedOut = false;
    std::chrono::milliseconds deadline{0}; // of the whole request

    // The reply's size limit.
    std::int64_t responseLimit = 0;
    bool tooLarge = false;

    std::unique_ptr<AsyncDriver> driver;

    // libcurl calls this often while a transfer runs, and in a synchronous
    // transfer at least once a second while nothing moves.
    static int onProgress(void* self, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
        auto* t = static_cast<Transfer*>(self);
        const auto now = std::chrono::steady_clock::now();
        if (down != t->lastDown || up != t->lastUp) {
            t->lastDown = down;
            t->lastUp = up;
            t->lastActivity = now;
            return 0;
        }
        if (now - t->lastActivity > t->idleLimit) {
            t->idleTimedOut = true;
            return 1;
        }
        return 0;
    }

    static size_t onData(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        const size_t n = size * count;
        if (static_cast<std::int64_t>(n) > t->responseLimit - static_cast<std::int64_t>(t->response.size())) {
            // Any count but n ends the transfer with a write error.
            t->tooLarge = true;
            return 0;
        }
        t->lastActivity = std::chrono::steady_clock::now();
        t->response.append(data, static_cast<qsizetype>(n));
        return n;
    }
    static size_t onHeader(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        t->lastActivity = std::chrono::steady_clock::now();
        QByteArray line(data, static_cast<qsizetype>(size * count));
        line = line.trimmed();
        if (line.startsWith("HTTP/")) {
            // A new response (after an interim one) replaces what came before.
            t->statusLine = line;
            t->lines.clear();
        } else if (!line.isEmpty()) {
            t->lines.append(line);
        }
        return size * count;
    }

    // Drops what only the running request needed.
    void releaseRequest() {
        if (handle != nullptr) {
            curl_easy_setopt(handle, CURLOPT_HTTPHEADER, nullptr);
        }
        curl_slist_free_all(headerList);
        headerList = nullptr;
        body.clear();
    }
};

// Runs the asynchronous request of one object on the event loop of the thread
// that sent it: libcurl's multi interface with a socket notifier for each
// socket it watches and a timer for its time-outs. The completion is posted
// to the same loop, so the ready-state handler never runs inside libcurl or
// inside send(), and a handler that releases the object finds nothing of the
// request left on the stack.
class XMLHTTP::AsyncDriver final : public QObject {
public:
    explicit AsyncDriver(XMLHTTP& owner) : owner_(owner), multi_(curl_multi_init()) {
        if (multi_ == nullptr) {
            throw RuntimeError(errors::CannotCreateObject,
                               QStringLiteral("The HTTP client could not be created"),
                               QStringLiteral("XMLHTTP"));
        }
        curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &AsyncDriver::onSocket);
        curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &AsyncDriver::onTimer);
        curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
        curlTimer_.setSingleShot(true);
        connect(&curlTimer_, &QTimer::timeout, this, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
        connect(&watchdog_, &QTimer::timeout, this, [this] { checkIdle(); });
    }

    ~AsyncDriver() override {
        cancel();
        curl_multi_cleanup(multi_);
    }

    AsyncDriver(const AsyncDriver&) = delete;
    AsyncDriver& operator=(const AsyncDriver&) = delete;

    void start() {
        cancel();
        Transfer& t = *owner_.transfer_;
        // A request dropped while its host name is looked up does not wait
        // for the lookup to end.
        curl_easy_setopt(t.handle, CURLOPT_QUICK_EXIT, 1L);
        const CURLMcode rc = curl_multi_add_handle(multi_, t.handle);
        ++generation_;
        if (rc != CURLM_OK) {
            deliver(CURLE_FAILED_INIT);
            return;
        }
        added_ = true;
        // The idle limit, checked here because libcurl reports progress only
        // when something happens on a socket.
        watchdog_.start(static_cast<int>(std::clamp<std::int64_t>(t.idleLimit.count() / 4, 10, 1000)));
    }

    // Drops a running request and a completion not yet delivered.
    void cancel() {
        detach();
        ++generation_;
    }

private:
    struct Watch {
        QSocketNotifier* read = nullptr;
        QSocketNotifier* write = nullptr;
    };

    XMLHTTP& owner_;
    CURLM* multi_;
    QTimer curlTimer_;
    QTimer watchdog_;
    bool added_ = false;
    std::uint64_t generation_ = 0;
    std::map<curl_socket_t, Watch> watches_;

    static int onSocket(CURL*, curl_socket_t s, int what, void* self, void*) {
        static_cast<AsyncDriver*>(self)->watch(s, what);
        return 0;
    }

    static int onTimer(CURLM*, long timeoutMs, void* self) {
        auto* d = static_cast<AsyncDriver*>(self);
        if (timeoutMs < 0) {
            d->curlTimer_.stop();
        } else {
            d->curlTimer_.start(static_cast<int>(std::min<long>(timeoutMs, 24L * 3600 * 1000)));
        }
        return 0;
    }

    static void drop(QSocketNotifier* n) {
        if (n != nullptr) {
            // Its own signal may be running: delete it from the event loop.
            n->setEnabled(false);
            n->deleteLater();
        }
    }

    QSocketNotifier* notifier(curl_socket_t s, QSocketNotifier::Type type, int flag) {
        auto* n = new QSocketNotifier(static_cast<qintptr>(s), type, this);
        connect(n, &QSocketNotifier::activated, this, [this, s, flag] { act(s, flag); });
        return n;
    }

    void watch(curl_socket_t s, int what) {
        if (what == CURL_POLL_REMOVE) {
            const auto it = watches_.find(s);
            if (it != watches_.end()) {
                drop(it->second.read);
                drop(it->second.write);
                watches_.erase(it);
            }
            return;
        }
        Watch& w = watches_[s];
        const bool read = what == CURL_POLL_IN || what == CURL_POLL_INOUT;
        const bool write = what == CURL_POLL_OUT || what == CURL_POLL_INOUT;
        if (read && w.read == nullptr) {
            w.read = notifier(s, QSocketNotifier::Read, CURL_CSELECT_IN);
        }
        if (write && w.write == nullptr) {
            w.write = notifier(s, QSocketNotifier::Write, CURL_CSELECT_OUT);
        }
        if (w.read != nullptr) {
            w.read->setEnabled(read);
        }
        if (w.write != nullptr) {
            w.write->setEnabled(write);
        }
    }

    void act(curl_socket_t s, int flags) {
        int running = 0;
        curl_multi_socket_action(multi_, s, flags, &running);
        int left = 0;
        while (CURLMsg* m = curl_multi_info_read(multi_, &left)) {
            if (m->msg == CURLMSG_DONE && added_ && m->easy_handle == owner_.transfer_->handle) {
                const CURLcode result = m->data.result;
                detach();
                deliver(result);
                return;
            }
        }
    }

    void checkIdle() {
        Transfer& t = *owner_.transfer_;
        if (added_ && std::chrono::steady_clock::now() - t.lastActivity > t.idleLimit) {
            t.idleTimedOut = true;
            detach();
            deliver(CURLE_OPERATION_TIMEDOUT);
        }
    }

    // Takes the handle out of the multi interface; its sockets go with it.
    void detach() {
        watchdog_.stop();
        if (added_) {
            added_ = false;
            curl_multi_remove_handle(multi_, owner_.transfer_->handle);
        }
    }

    void deliver(CURLcode result) {
        const std::uint64_t generation = generation_;
        QMetaObject::invokeMethod(
            this,
            [this, generation, result] {
                if (generation == generation_) {
                    ++generation_;
                    owner_.finished(static_cast<int>(result));
                }
            },
            Qt::QueuedConnection);
    }
};

XMLHTTP::XMLHTTP() : transfer_(std::make_unique<Transfer>()), timeouts_(defaultTimeouts()) {
    initCurlOnce();
    transfer_->handle = curl_easy_init();
    if (transfer_->handle == nullptr) {
        throw RuntimeError(errors::CannotCreateObject, QStringLiteral("The HTTP client could not be created"),
                           QStringLiteral("XMLHTTP"));
    }
}

XMLHTTP::~XMLHTTP() {
    transfer_->driver.reset();
    transfer_->releaseRequest();
    curl_easy_cleanup(transfer_->handle);
}

void XMLHTTP::setDefaultTimeouts(Timeouts timeouts) {
    defaultConnectMs = timeouts.connect.count();
    defaultIdleMs = timeouts.idle.count();
    defaultTotalMs = timeouts.total.count();
    defaultBodyBytesPerSecond = timeouts.bodyBytesPerSecond;
}

XMLHTTP::Timeouts XMLHTTP::defaultTimeouts() {
    return Timeouts{std::chrono::milliseconds(defaultConnectMs.load()),
                    std::chrono::milliseconds(defaultIdleMs.load()),
                    std::chrono::milliseconds(defaultTotalMs.load()), defaultBodyBytesPerSecond.load()};
}

QByteArray XMLHTTP::escapeAddress(const QString& url) {
    static constexpr char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = url.toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        const bool unsafe = b <= 0x20 || b >= 0x7F || b == '"' || b == '<' || b == '>' || b == '\\' ||
                            b == '^' || b == '`' || b == '{' || b == '|' || b == '}';
        if (unsafe) {
            out.append('%').append(hex[b >> 4]).append(hex[b & 0xF]);
        } else {
            out.append(c);
        }
    }
    return out;
}

void XMLHTTP::requireState(int minimum, const char* call) const {
    if (readyState_ < minimum) {
        throw RuntimeError(
            errors::InvalidCall,
            QStringLiteral("%1 is not allowed in this state of the request").arg(QLatin1String(call)),
            QStringLiteral("XMLHTTP"));
    }
}

void XMLHTTP::open(const QString& method, const QString& url, bool async) {
    abort();
    method_ = method.toUpper().toLatin1();
    url_ = escapeAddress(url);
    async_ = async;
    readyState_ = 1;
}

void XMLHTTP::setRequestHeader(const QString& name, const QString& value) {
    requireState(1, "setRequestHeader");
    const QByteArray n = name.trimmed().toLatin1();
    const QByteArray v = platform::text::toSystemCodePage(value);
    if (n.isEmpty() || n.contains(':') || n.contains('\r') || n.contains('\n') || v.contains('\r') ||
        v.contains('\n')) {
        throw RuntimeError(errors::InvalidCall, QStringLiteral("Invalid request header"),
                           QStringLiteral("XMLHTTP"));
    }
    for (auto& [existing, existingValue] : headers_) {
        if (existing.compare(n, Qt::CaseInsensitive) == 0) {
            existingValue = v;
            return;
        }
    }
    headers_.append({n, v});
}

void XMLHTTP::prepare(const QByteArray& body) {
    Transfer& t = *transfer_;
    CURL* h = t.handle;
    // A reset keeps the connection cache, so the next request to the same
    // host goes over the same connection.
    curl_easy_reset(h);
    t.body = body;
    t.response.clear();
    t.statusLine.clear();
    t.lines.clear();
    t.status = 0;
    failure_.clear();

    curl_easy_setopt(h, CURLOPT_URL, url_.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts_.connect.count()));
    // The whole request's limit grows with the body it sends.
    t.deadline = timeouts_.deadlineFor(body.size());
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(t.deadline.count()));
    // No byte moving for the idle time ends the transfer.
    t.idleLimit = timeouts_.idle;
    t.idleTimedOut = false;
    t.lastDown = 0;
    t.lastUp = 0;
    t.lastActivity = std::chrono::steady_clock::now();
    // A reply that announces a larger body ends before it is read; one that
    // does not ends when its bytes pass the limit.
    t.responseLimit = std::max<std::int64_t>(responseLimit_, 0);
    t.tooLarge = false;
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.responseLimit));
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Transfer::onData);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);

    const bool hasBody = !t.body.isEmpty() || method_ == "POST" || method_ == "PUT";
    if (method_ == "GET" && !hasBody) {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else if (method_ == "HEAD") {
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else if (hasBody) {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.body.size()));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, t.body.constData());
        if (method_ != "POST") {
            curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method_.constData());
        }
    } else {
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method_.constData());
    }

    // The caller's headers as set. libcurl writes the body's length itself,
    // so a Content-Length of the caller never doubles or contradicts it; it
    // adds no "Expect: 100-continue" and no form content type of its own.
    bool haveExpect = false;
    bool haveType = false;
    for (const auto& [name, value] : headers_) {
        if (sameName(name, "Content-Length")) {
            continue;
        }
        haveExpect = haveExpect || sameName(name, "Expect");
        haveType = haveType || sameName(name, "Content-Type");
        const QByteArray line = value.isEmpty() ? name + ";" : name + ": " + value;
        t.headerList = curl_slist_append(t.headerList, line.constData());
    }
    if (!haveExpect) {
        t.headerList = curl_slist_append(t.headerList, "Expect:");
    }
    if (!haveType && hasBody) {
        t.headerList = curl_slist_append(t.headerList, "Content-Type:");
    }
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, t.headerList);
}

QString XMLHTTP::failureReason(int code) const {
    const Transfer& t = *transfer_;
    const auto rc = static_cast<CURLcode>(code);
    QString reason;
    if (t.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
        reason = QStringLiteral("the reply is larger than %1 bytes").arg(t.responseLimit);
    } else if (t.idleTimedOut) {
        reason = QStringLiteral("no data for %1 ms").arg(timeouts_.idle.count());
    } else if (rc == CURLE_OPERATION_TIMEDOUT) {
        curl_off_t connected = 0;
        curl_easy_getinfo(t.handle, CURLINFO_CONNECT_TIME_T, &connected);
        reason = connected == 0
                     ? QStringLiteral("no connection within %1 ms").arg(timeouts_.connect.count())
                     : QStringLiteral("the request took longer than %1 ms").arg(t.deadline.count());
    } else {
        // libcurl's own text of the code, which names no host or address.
        reason = QString::fromUtf8(curl_easy_strerror(rc));
    }
    return QStringLiteral("The request failed: %1").arg(reason);
}

void XMLHTTP::send(const QByteArray& body) {
    requireState(1, "send");
    cancelRunning();
    prepare(body);
    Transfer& t = *transfer_;
    if (async_) {
        if (!t.driver) {
            t.driver = std::make_unique<AsyncDriver>(*this);
        }
        t.driver->start();
        return;
    }
    const CURLcode rc = curl_easy_perform(t.handle);
    t.releaseRequest();
    if (rc != CURLE_OK) {
        const QString reason = failureReason(rc);
        t.response.clear();
        throw RuntimeError(TransferFailed, reason, QStringLiteral("XMLHTTP"));
    }
    curl_easy_getinfo(t.handle, CURLINFO_RESPONSE_CODE, &t.status);
    readyState_ = 4;
    if (onReadyStateChange_) {
        const ReadyStateHandler handler = onReadyStateChange_;
        handler();
    }
}

void XMLHTTP::finished(int code) {
    Transfer& t = *transfer_;
    t.releaseRequest();
    if (code != CURLE_OK) {
        failure_ = failureReason(code);
        t.response.clear();
        t.status = 0;
    } else {
        curl_easy_getinfo(t.handle, CURLINFO_RESPONSE_CODE, &t.status);
    }
    readyState_ = 4;
    // The handler may release this object: nothing of it is touched after.
    const ReadyStateHandler handler = onReadyStateChange_;
    if (handler) {
        try {
            handler();
        } catch (...) {
            qWarning("XMLHTTP: the handler of a completed request failed");
        }
    }
}

void XMLHTTP::cancelRunning() {
    if (transfer_->driver) {
        transfer_->driver->cancel();
    }
    transfer_->releaseRequest();
}

void XMLHTTP::abort() {
    cancelRunning();
    readyState_ = 0;
    method_.clear();
    url_.clear();
    headers_.clear();
    failure_.clear();
    transfer_->response.clear();
    transfer_->statusLine.clear();
    transfer_->lines.clear();
    transfer_->status = 0;
}

int XMLHTTP::status() const {
    requireState(4, "status");
    if (!failure_.isEmpty()) {
        throw RuntimeError(TransferFailed, failure_, QStringLiteral("XMLHTTP"));
    }
    return static_cast<int>(transfer_->status);
}

QString XMLHTTP::statusText() const {
    requireState(4, "statusText");
    const QByteArray& line = transfer_->statusLine;
    const qsizetype first = line.indexOf(' ');
    const qsizetype second = first < 0 ? -1 : line.indexOf(' ', first + 1);
    return second < 0 ? QString() : QString::fromLatin1(line.mid(second + 1));
}

QString XMLHTTP::responseText() const {
    requireState(4, "responseText");
    return QString::fromUtf8(transfer_->response);
}

const QByteArray& XMLHTTP::responseBody() const {
    requireState(4, "responseBody");
    return transfer_->response;
}

QString XMLHTTP::getResponseHeader(const QString& name) const {
    requireState(4, "getResponseHeader");
    const QByteArray wanted = name.toLatin1();
    QByteArray joined;
    for (const QByteArray& line : transfer_->lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(wanted, Qt::CaseInsensitive) == 0) {
            if (!joined.isEmpty()) {
                joined += ", ";
            }
            joined += line.mid(colon + 1).trimmed();
        }
    }
    return QString::fromLatin1(joined);
}

} // namespace platform::msxml
