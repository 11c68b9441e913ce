#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform::msxml {

// The HTTP request object of the system's own code: open, setRequestHeader,
// send, status, responseText, readyState, abort, and the ready-state handler.
// One object keeps one connection cache, so a series of requests to the same
// host reuses its connection.
//
// A synchronous request runs on the calling thread inside send(). An
// asynchronous one (open with async true) runs on the calling thread's event
// loop: send() returns at once, and the ready-state handler is called from
// that loop once the whole reply is there (readyState 4). No thread is
// started, so nothing waits on the transfer when the program ends, and an
// object released, aborted or opened anew while its request runs drops the
// request and its connection; its handler is not called for it. An object
// is used on one thread.
//
// Failures of the transfer itself (no connection, a connection closed before
// the reply, a reply over the size limit, the time limits below) raise
// platform::RuntimeError (440) from a synchronous send(); an asynchronous
// request ends with readyState 4 and transferFailed() true instead. Any HTTP
// status is a normal reply. TLS peers are always verified. Error texts name
// the reason only, never the address or what was sent or received.
class XMLHTTP final {
public:
    // Time limits of a request: connecting, a transfer during which no data
    // moves, and the whole request. They keep a job from hanging on a peer
    // that never answers or trickles its reply. The whole request may last
    // `total` plus one second for every `bodyBytesPerSecond` bytes of the
    // request body, so a large upload on a slow line still has its time.
    struct Timeouts {
        std::chrono::milliseconds connect{30000};
        std::chrono::milliseconds idle{120000};
        std::chrono::milliseconds total{600000};
        std::int64_t bodyBytesPerSecond{16384};

        // The limit of the whole request for a body of this many bytes.
        [[nodiscard]] std::chrono::milliseconds deadlineFor(std::int64_t bodyBytes) const;
    };

    // The largest reply body an object accepts unless told otherwise; the
    // replies the system reads are small JSON or XML texts.
    static constexpr std::int64_t DefaultResponseLimit = 16 * 1024 * 1024;

    // Called on each change of the ready state the caller may act on: once,
    // with readyState 4, when a request has completed (also a failed
    // asynchronous one). A synchronous send() calls it before it returns.
    // From an asynchronous request it runs from the event loop; it may
    // release or reuse the object, and an exception it throws is dropped
    // there, never passed into the event loop.
    using ReadyStateHandler = std::function<void()>;

    XMLHTTP();
    ~XMLHTTP();
    XMLHTTP(const XMLHTTP&) = delete;
    XMLHTTP& operator=(const XMLHTTP&) = delete;

    // Prepares a request, dropping one that still runs. Characters not
    // allowed in an address (blanks, control and non-ASCII characters) are
    // percent-escaped on the way out; everything else, "%" escapes included,
    // is sent as given.
    void open(const QString& method, const QString& url, bool async = false);
    // Sets a request header. Setting a name again replaces its value, so a
    // header set twice goes out once, with the last value.
    void setRequestHeader(const QString& name, const QString& value);
    // Sends the request with the given body. A synchronous request waits for
    // the whole reply; an asynchronous one returns at once.
    void send(const QByteArray& body = {});
    // Drops the request (a running one too) and its reply; the object is
    // ready for the next open().
    void abort();

    void setOnReadyStateChange(ReadyStateHandler handler) { onReadyStateChange_ = std::move(handler); }

    [[nodiscard]] int readyState() const { return readyState_; }
    // True when an asynchronous request ended without a reply; status()
    // then raises the transfer's error and the reply is empty.
    [[nodiscard]] bool transferFailed() const { return readyState_ == 4 && !failure_.isEmpty(); }
    [[nodiscard]] const QString& transferError() const { return failure_; }
    [[nodiscard]] int status() const;
    [[nodiscard]] QString statusText() const;
    [[nodiscard]] QString responseText() const;
    [[nodiscard]] const QByteArray& responseBody() const;
    [[nodiscard]] QString getResponseHeader(const QString& name) const;

    void setTimeouts(Timeouts timeouts) { timeouts_ = timeouts; }
    [[nodiscard]] const Timeouts& timeouts() const { return timeouts_; }
    // The largest reply body this object accepts; a larger reply ends its
    // request with the transfer error. Callers that fetch more than small
    // texts set a larger limit of their own.
    void setResponseLimit(std::int64_t bytes) { responseLimit_ = bytes; }
    [[nodiscard]] std::int64_t responseLimit() const { return responseLimit_; }
    // The limits that new objects start with (tests shorten them).
    static void setDefaultTimeouts(Timeouts timeouts);
    [[nodiscard]] static Timeouts defaultTimeouts();

    // The address as it goes on the wire.
    [[nodiscard]] static QByteArray escapeAddress(const QString& url);

private:
    struct Transfer;
    class AsyncDriver;
    std::unique_ptr<Transfer> transfer_;
    int readyState_ = 0;
    bool async_ = false;
    QByteArray method_;
    QByteArray url_;
    QList<QPair<QByteArray, QByteArray>> headers_;
    Timeouts timeouts_;
    std::int64_t responseLimit_ = DefaultResponseLimit;
    QString failure_;
    ReadyStateHandler onReadyStateChange_;

    void requireState(int minimum, const char* call) const;
    void prepare(const QByteArray& body);
    [[nodiscard]] QString failureReason(int code) const;
    void finished(int code);
    void cancelRunning();
};

} // namespace platform::msxml
