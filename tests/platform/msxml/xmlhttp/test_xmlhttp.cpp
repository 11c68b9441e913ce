// XMLHTTP against a real local HTTP server: what goes on the wire, replies,
// connection reuse, and the failures that must end a request.
#include "fakes/FakeServices.h"
#include "platform/core/RuntimeError.h"
#include "platform/msxml/XMLHTTP.h"
#include "support/QtPrinters.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using platform::msxml::XMLHTTP;

namespace {

// Runs synchronous requests against a local fake server and checks both ends: the state, status
// and body the object reports, and what the server received, read from its JSON echo or from the
// records it keeps. Tests that talk to the server start one of their own and assert that it
// started before they use its base address. An object goes through open, optional headers, send
// and then the readers, and is often opened again, so what is left of the previous request is part
// of what is tested. Failures are expected as a RuntimeError thrown by the call itself.
QJsonObject echoOf(const XMLHTTP& http) {
    return QJsonDocument::fromJson(http.responseBody()).object();
}

// A missing key and a value that is not a string both give an empty string, so a comparison with
// expected text fails instead of crashing.
QString str(const QJsonObject& o, const char* key) {
    return o.value(QLatin1String(key)).toString();
}

} // namespace

TEST(XMLHTTP, SendsMethodHeadersAndBodyAsSet) {
    FakeServices fake;
    ASSERT_TRUE(fake.started());
    XMLHTTP http;
    EXPECT_EQ(http.readyState(), 0);
    // The verb is passed in lower case, while the echo below must show POST.
    http.open(QStringLiteral("post"), fake.base() + QStringLiteral("/echo/upload?x=1"));
    EXPECT_EQ(http.readyState(), 1);
    http.setRequestHeader(QStringLiteral("Content-Type"), QStringLiteral("multipart/form-data; boundary=B"));
    http.setRequestHeader(QStringLiteral("Authorization"), QStringLiteral("OAuth abc"));
    // A wrong length of the caller never reaches the wire.
    http.setRequestHeader(QStringLiteral("Content-Length"), QStringLiteral("3"));
    static const char raw[] = "--B\r\n\0\x01\xff binary\r\n--B--";
    // The data holds a NUL after five characters, so the length comes from sizeof less the
    // terminator: 23 - 1 = 22 bytes. A copy that stopped at the NUL would lose the rest, and the
    // Content-Length checked below is this 22, not the 3 set above.
    const QByteArray body(raw, sizeof(raw) - 1);
    http.send(body);
    EXPECT_EQ(http.readyState(), 4);
    EXPECT_EQ(http.status(), 200);
    EXPECT_EQ(http.statusText(), QStringLiteral("OK"));
    const QJsonObject echo = echoOf(http);
    EXPECT_EQ(str(echo, "method"), QStringLiteral("POST"));
    EXPECT_EQ(str(echo, "path"), QStringLiteral("/echo/upload?x=1"));
    EXPECT_EQ(FakeServices::body(echo), body);
    EXPECT_EQ(FakeServices::header(echo, QStringLiteral("Content-Type")),
              QStringLiteral("multipart/form-data; boundary=B"));
    EXPECT_EQ(FakeServices::header(echo, QStringLiteral("Authorization")), QStringLiteral("OAuth abc"));
    EXPECT_EQ(FakeServices::header(echo, QStringLiteral("Content-Length")), QString::number(body.size()));
    // An Expect: 100-continue header would make the client hold the body back until the server
    // gives an interim answer.
    EXPECT_EQ(FakeServices::header(echo, QStringLiteral("Expect")), QString());
    EXPECT_EQ(FakeServices::header(echo, QStringLiteral("Accept")), QStringLiteral("*/*"));
    EXPECT_EQ(http.getResponseHeader(QStringLiteral("content-type")), QStringLiteral("application/json"));
}

TEST(XMLHTTP, PutOfALargeBodyArrivesWholeWithoutAFormContentType) {
    FakeServices fake;
    ASSERT_TRUE(fake.started());
    // Three MiB and seven bytes is an odd length, so the last piece never fills a buffer of even
    // size.
    QByteArray body(3 * 1024 * 1024 + 7, '\0');
    for (qsizetype i = 0; i < body.size(); ++i) {
        // The product alone repeats every 256 bytes once cut to a char. The shifted term changes
        // every 512 bytes, so neighbouring blocks differ: byte 0 is 0, byte 512 is 1. Swapped
        // blocks therefore change the MD5 compared below.
        body[i] = static_cast<char>((i * 131) ^ (i >> 9));
    }
    XMLHTTP http;
    http.open(QStringLiteral("PUT"), fake.base() + QStringLiteral("/files/a.jpg"));
    http.send(body);
    EXPECT_EQ(http.status(), 200);
    const QList<QJsonObject> records = fake.records();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(str(records[0], "method"), QStringLiteral("PUT"));
    EXPECT_EQ(str(records[0], "body_md5"),
              QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Md5).toHex()));
    // No type was set for this request, so none may be added on its behalf.
    EXPECT_EQ(FakeServices::header(records[0], QStringLiteral("Content-Type")), QString());
    EXPECT_EQ(FakeServices::header(records[0], QStringLiteral("Content-Length")),
              QString::number(body.size()));
}

TEST(XMLHTTP, EscapesOnlyWhatAnAddressCannotCarry) {
    struct Case {
        QString url;
        QByteArray wire;
    };
    // Escapes are made from the UTF-8 bytes, so U+00FC becomes the two escapes %C3%BC. A percent
    // sign already there passes unchanged; escaping it again would turn %20 into %2520 and name
    // another resource.
    const Case cases[] = {
        {QStringLiteral("http://h/a b.jpg?q=1 2"), "http://h/a%20b.jpg?q=1%202"},
        {QStringLiteral("http://h/f\u00fcr.jpg"), "http://h/f%C3%BCr.jpg"},
        {QStringLiteral("http://h/already%20escaped%2F?a=b&c=%3D"),
         "http://h/already%20escaped%2F?a=b&c=%3D"},
        {QStringLiteral("http://h/x\"<>|{}^`\\y"), "http://h/x%22%3C%3E%7C%7B%7D%5E%60%5Cy"},
        {QStringLiteral("http://h/~a-b_c.d!$'()*+,;=:@"), "http://h/~a-b_c.d!$'()*+,;=:@"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(XMLHTTP::escapeAddress(c.url), c.wire) << c.url.toStdString();
    }
    FakeServices fake;
    ASSERT_TRUE(fake.started());
    XMLHTTP http;
    // The raw address goes in through open, and the echoed path shows that the same escapes reach
    // the wire.
    http.open(QStringLiteral("GET"), fake.base() + QStringLiteral("/echo/my photo \u00fc.jpg?n=a b"));
    http.send();
    EXPECT_EQ(str(echoOf(http), "path"), QStringLiteral("/echo/my%20photo%20%C3%BC.jpg?n=a%20b"));
    EXPECT_EQ(str(echoOf(http), "method"), QStringLiteral("GET"));
}

TEST(XMLHTTP, AnyStatusIsAReplyAndOneObjectKeepsItsConnection) {
    FakeServices fake;
    ASSERT_TRUE(fake.started());
    XMLHTTP http;
    for (const int status : {200, 201, 400, 404, 500}) {
        http.open(QStringLiteral("POST"), fake.base() + QStringLiteral("/echo/status/%1").arg(status));
        http.setRequestHeader(QStringLiteral("Content-Type"), QStringLiteral("text/plain"));
        http.send("x");
        EXPECT_EQ(http.status(), status);
        EXPECT_FALSE(http.responseText().isEmpty());
        // Returns the object to state 0 after a finished reply, yet must leave the connection open
        // for the next round.
        http.abort();
        EXPECT_EQ(http.readyState(), 0);
    }
    const QList<QJsonObject> records = fake.records();
    ASSERT_EQ(records.size(), 5);
    // The client port identifies the object's end of the connection; equal ports in all five
    // records mean that no request opened a new one.
    for (const QJsonObject& r : records) {
        EXPECT_EQ(r.value(QStringLiteral("client_port")), records[0].value(QStringLiteral("client_port")));
    }
}

TEST(XMLHTTP, AHeaderSetTwiceGoesOutOnceAndNotIntoTheNextRequest) {
    FakeServices fake;
    ASSERT_TRUE(fake.started());
    XMLHTTP http;
    http.open(QStringLiteral("PUT"), fake.base() + QStringLiteral("/echo/1"));
    http.setRequestHeader(QStringLiteral("X-One"), QStringLiteral("1"));
    http.setRequestHeader(QStringLiteral("Content-Type"), QStringLiteral("text/plain"));
    // The name differs from the one above only in case and counts as the same header. If the
    // values were joined, the echo would show more than a single text/plain.
    http.setRequestHeader(QStringLiteral("content-type"), QStringLiteral("text/plain"));
    http.send("abc");
    EXPECT_EQ(FakeServices::header(echoOf(http), QStringLiteral("Content-Type")),
              QStringLiteral("text/plain"));
    // Opening again starts with no headers, so X-One from the first request must be gone.
    http.open(QStringLiteral("GET"), fake.base() + QStringLiteral("/echo/2"));
    http.send();
    EXPECT_EQ(FakeServices::header(echoOf(http), QStringLiteral("X-One")), QString());
}

TEST(XMLHTTP, TransferFailuresRaiseErrors) {
    FakeServices::Options options;
    // The script is played in order: the PUT below meets the closed connection, the POST the
    // silence.
    options.script = {QStringLiteral("close"), QStringLiteral("hang")};
    FakeServices fake(options);
    ASSERT_TRUE(fake.started());
    XMLHTTP http;
    // Connect limit first, then idle limit. One second of silence is enough to end the second
    // request, where the default would take 120 seconds.
    http.setTimeouts({std::chrono::milliseconds(5000), std::chrono::milliseconds(1000)});
    // The peer drops the connection halfway through the body.
    http.open(QStringLiteral("PUT"), fake.base() + QStringLiteral("/a"));
    EXPECT_THROW(http.send(QByteArray(1 << 20, 'a')), platform::RuntimeError);
    // A failed synchronous send leaves the object opened, not finished. Without a reply there is
    // no status to return, so asking for one throws as well.
    EXPECT_EQ(http.readyState(), 1);
    EXPECT_THROW((void)http.status(), platform::RuntimeError);
    // The peer reads the request and never answers: the idle limit ends it.
    http.open(QStringLiteral("POST"), fake.base() + QStringLiteral("/b"));
    // Written as a try block because the number and the text of the error are checked too; the
    // explicit failure catches a send that returns normally.
    try {
        http.send("x");
        ADD_FAILURE() << "a request without an answer returned";
    } catch (const platform::RuntimeError& e) {
        EXPECT_EQ(e.number(), 440);
        EXPECT_FALSE(e.description().isEmpty());
    }
}

TEST(XMLHTTP, RefusesWhatItCannotDo) {
    XMLHTTP http;
    EXPECT_THROW(http.send(), platform::RuntimeError); // not opened
    http.open(QStringLiteral("GET"), QStringLiteral("http://127.0.0.1:1/"));
    // The line break in the value would end the header line and turn the rest into a header of its
    // own.
    EXPECT_THROW(http.setRequestHeader(QStringLiteral("X"), QStringLiteral("a\r\nInjected: 1")),
                 platform::RuntimeError);
    EXPECT_THROW(http.send(), platform::RuntimeError); // nothing listens on port 1
    http.open(QStringLiteral("GET"), QStringLiteral("file:///etc/passwd"));
    // The open above accepts this address; the refusal comes only when the request is sent.
    EXPECT_THROW(http.send(), platform::RuntimeError);
}

TEST(XMLHTTP, DefaultTimeLimitsAreThoseOfAJob) {
    // These defaults belong to the class, not to an object. A test that changes them has to put
    // them back, or this one would depend on the order of the tests in the same process.
    const XMLHTTP::Timeouts t = XMLHTTP::defaultTimeouts();
    EXPECT_EQ(t.connect, std::chrono::seconds(30));
    EXPECT_EQ(t.idle, std::chrono::seconds(120));
    EXPECT_EQ(t.total, std::chrono::minutes(10));
}
