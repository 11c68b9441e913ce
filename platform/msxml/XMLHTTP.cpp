#include "platform/msxml/XMLHTTP.h"

#include "platform/core/RuntimeError.h"
#include "platform/text/CodePage.h"

#include <atomic>
#include <chrono>
#include <curl/curl.h>
#include <mutex>

namespace platform::msxml {
namespace {

// The error number of a failed transfer (the run-time library's "automation
// error"); the description carries libcurl's reason.
constexpr std::int64_t TransferFailed = 440;

std::atomic<std::int64_t> defaultConnectMs{30000};
std::atomic<std::int64_t> defaultIdleMs{120000};

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool sameName(const QByteArray& a, const char* b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

struct XMLHTTP::Transfer {
    CURL* handle = nullptr;
    QByteArray body;         // the request body while a request runs
    QByteArray response;     // the reply's body
    QByteArray statusLine;   // "HTTP/1.1 200 OK"
    QList<QByteArray> lines; // the reply's header lines
    long status = 0;

    // The idle limit: the time of the last byte that moved either way.
    std::chrono::steady_clock::time_point lastActivity;
    curl_off_t lastDown = 0;
    curl_off_t lastUp = 0;
    std::chrono::milliseconds idleLimit{0};
    bool idleTimedOut = false;

    // libcurl calls this often while a transfer runs, and at least once a
    // second while nothing moves.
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
        t->response.append(data, static_cast<qsizetype>(size * count));
        return size * count;
    }
    static size_t onHeader(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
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
    curl_easy_cleanup(transfer_->handle);
}

void XMLHTTP::setDefaultTimeouts(Timeouts timeouts) {
    defaultConnectMs = timeouts.connect.count();
    defaultIdleMs = timeouts.idle.count();
}

XMLHTTP::Timeouts XMLHTTP::defaultTimeouts() {
    return Timeouts{std::chrono::milliseconds(defaultConnectMs.load()),
                    std::chrono::milliseconds(defaultIdleMs.load())};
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
    if (async) {
        throw RuntimeError(errors::InvalidCall, QStringLiteral("Only synchronous requests are offered"),
                           QStringLiteral("XMLHTTP"));
    }
    abort();
    method_ = method.toUpper().toLatin1();
    url_ = escapeAddress(url);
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

void XMLHTTP::send(const QByteArray& body) {
    requireState(1, "send");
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

    curl_easy_setopt(h, CURLOPT_URL, url_.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts_.connect.count()));
    // No byte moving for the idle time ends the transfer.
    t.idleLimit = timeouts_.idle;
    t.idleTimedOut = false;
    t.lastDown = 0;
    t.lastUp = 0;
    t.lastActivity = std::chrono::steady_clock::now();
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
    struct SList {
        curl_slist* list = nullptr;
        ~SList() { curl_slist_free_all(list); }
    } list;
    bool haveExpect = false;
    bool haveType = false;
    for (const auto& [name, value] : headers_) {
        if (sameName(name, "Content-Length")) {
            continue;
        }
        haveExpect = haveExpect || sameName(name, "Expect");
        haveType = haveType || sameName(name, "Content-Type");
        const QByteArray line = value.isEmpty() ? name + ";" : name + ": " + value;
        list.list = curl_slist_append(list.list, line.constData());
    }
    if (!haveExpect) {
        list.list = curl_slist_append(list.list, "Expect:");
    }
    if (!haveType && hasBody) {
        list.list = curl_slist_append(list.list, "Content-Type:");
    }
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, list.list);

    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
    const CURLcode rc = curl_easy_perform(h);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, nullptr);
    t.body.clear();
    if (rc != CURLE_OK) {
        const QString reason = t.idleTimedOut
                                   ? QStringLiteral("no data for %1 ms").arg(timeouts_.idle.count())
                               : errorText[0] != '\0' ? QString::fromUtf8(errorText)
                                                      : QString::fromUtf8(curl_easy_strerror(rc));
        t.response.clear();
        throw RuntimeError(TransferFailed, QStringLiteral("The request failed: %1").arg(reason),
                           QStringLiteral("XMLHTTP"));
    }
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &t.status);
    readyState_ = 4;
}

void XMLHTTP::abort() {
    readyState_ = 0;
    method_.clear();
    url_.clear();
    headers_.clear();
    transfer_->response.clear();
    transfer_->statusLine.clear();
    transfer_->lines.clear();
    transfer_->status = 0;
}

int XMLHTTP::status() const {
    requireState(4, "status");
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
