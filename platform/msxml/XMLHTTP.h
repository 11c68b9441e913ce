#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <chrono>
#include <memory>

namespace platform::msxml {

// The HTTP request object of the system's own code: open, setRequestHeader,
// send, status, responseText, readyState, abort. Requests run synchronously on
// the calling thread. One object keeps one connection cache, so a series of
// requests to the same host reuses its connection.
//
// Failures of the transfer itself (no connection, a connection closed before
// the reply, the time limits below) raise platform::RuntimeError from send();
// any HTTP status is a normal reply. TLS peers are always verified.
class XMLHTTP final {
public:
    // Time limits of a request: connecting, and a transfer during which no
    // data moves. They keep a job from hanging on a peer that never answers.
    struct Timeouts {
        std::chrono::milliseconds connect{30000};
        std::chrono::milliseconds idle{120000};
    };

    XMLHTTP();
    ~XMLHTTP();
    XMLHTTP(const XMLHTTP&) = delete;
    XMLHTTP& operator=(const XMLHTTP&) = delete;

    // Prepares a request. Only synchronous requests are offered (async must be
    // false, else error 5). Characters not allowed in an address (blanks,
    // control and non-ASCII characters) are percent-escaped on the way out;
    // everything else, "%" escapes included, is sent as given.
    void open(const QString& method, const QString& url, bool async = false);
    // Sets a request header. Setting a name again replaces its value, so a
    // header set twice goes out once, with the last value.
    void setRequestHeader(const QString& name, const QString& value);
    // Sends the request with the given body and waits for the whole reply.
    void send(const QByteArray& body = {});
    // Drops the request and its reply; the object is ready for the next open().
    void abort();

    [[nodiscard]] int readyState() const { return readyState_; }
    [[nodiscard]] int status() const;
    [[nodiscard]] QString statusText() const;
    [[nodiscard]] QString responseText() const;
    [[nodiscard]] const QByteArray& responseBody() const;
    [[nodiscard]] QString getResponseHeader(const QString& name) const;

    void setTimeouts(Timeouts timeouts) { timeouts_ = timeouts; }
    // The limits that new objects start with (tests shorten them).
    static void setDefaultTimeouts(Timeouts timeouts);
    [[nodiscard]] static Timeouts defaultTimeouts();

    // The address as it goes on the wire.
    [[nodiscard]] static QByteArray escapeAddress(const QString& url);

private:
    struct Transfer;
    std::unique_ptr<Transfer> transfer_;
    int readyState_ = 0;
    QByteArray method_;
    QByteArray url_;
    QList<QPair<QByteArray, QByteArray>> headers_;
    Timeouts timeouts_;

    void requireState(int minimum, const char* call) const;
};

} // namespace platform::msxml
