// XMLHTTP's asynchronous requests against a real local HTTP server: the
// completion on the caller's event loop, requests dropped mid-way, failures
// reported as completions, and a program end that does not wait.
#include "fakes/FakeServices.h"
#include "platform/core/RuntimeError.h"
#include "platform/msxml/XMLHTTP.h"
#include "support/QtPrinters.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

using platform::msxml::XMLHTTP;

namespace {

// What a ready-state handler saw each time it ran.
struct Seen {
    // Compared with 0 to show that no completion has come yet and with 1 to show that it did not
    // come twice.
    int calls = 0;
    // Differs from the states 0, 1 and 4 that these tests see, so it marks a handler that never
    // ran.
    int readyState = -1;
    bool onMainThread = false;
};

// Runs inside the handler, so it captures the state as it is during the call. The object must
// still be alive then.
void record(Seen& seen, const XMLHTTP& http) {
    ++seen.calls;
    seen.readyState = http.readyState();
    // The application object belongs to the thread that created it, which is the one these tests
    // run their loop on.
    seen.onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Runs the event loop while polling, which lets asynchronous completions arrive; a plain sleep
// would hold them back. After 20 seconds without success it returns false, so callers assert the
// result and a hang becomes a failure.
bool waitFor(const std::function<bool()>& done) {
    return QTest::qWaitFor(done, 20000);
}

// Waits, running the event loop that drives the requests, until the fake has
// written this many records.
bool waitForRecords(const FakeServices& fake, int count) {
    // At least, not exactly, this many: several records may be written between two polls.
    return waitFor([&] { return fake.records().size() >= count; });
}

} // namespace

TEST(XMLHTTPAsync, SendReturnsAtOnceAndTheReplyArrivesOnTheCallersLoop) {
    FakeServices fake;
    ASSERT_TRUE(fake.started());
    XMLHTTP http;
    Seen seen;
    http.setOnReadyStateChange([&] { record(seen, http); });
    http.open(QStringLiteral("get"), fake.base() + QStringLiteral("/echo/me?x=1"), true);
    http.setRequestHeader(QStringLiteral("Content-Type"),
                          QStringLiteral("application/x-www-form-urlencoded"));
    http.send();
    // A completion is delivered through the event loop, and nothing has run it since send, so the
    // count is 0 however fast the server answers.
    EXPECT_EQ(seen.calls, 0);
    EXPECT_EQ(http.readyState(), 1);
    ASSERT_TRUE(waitFor([&] { return seen.calls > 0; }));
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.readyState, 4);
    EXPECT_TRUE(seen.onMainThread);
    EXPECT_FALSE(http.transferFailed());
    EXPECT_EQ(http.status(), 200);
    const QJsonObject echo = QJsonDocument::fromJson(http.responseBody()).object();
    EXPECT_EQ(echo.value(QStringLiteral("method")).toString(), QStringLiteral("GET"));
    EXPECT_EQ(echo.value(QStringLiteral("path")).toString(), QStringLiteral("/echo/me?x=1"));
    // A type set on a GET without a body still goes out.
    EXPECT_EQ(FakeServices::header(echo, QStringLiteral("Content-Type")),
              QStringLiteral("application/x-www-form-urlencoded"));
    // Nothing more arrives for a finished request.
    QCoreApplication::processEvents();
    EXPECT_EQ(seen.calls, 1);
}

TEST(XMLHTTPAsync, ASynchronousSendCallsTheHandlerBeforeItReturns) {
    FakeServices fake;
    ASSERT_TRUE(fake.started());
    XMLHTTP http;
    Seen seen;
    http.setOnReadyStateChange([&] { record(seen, http); });
    http.open(QStringLiteral("GET"), fake.base() + QStringLiteral("/echo/sync"));
    // No wait follows: the counter is checked straight after the return, so the handler must have
    // run inside this call, with the state already at 4.
    http.send();
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.readyState, 4);
}

TEST(XMLHTTPAsync, AHandlerMayStartTheNextRequestAndStatusesAreReplies) {
    FakeServices fake;
    ASSERT_TRUE(fake.started());
    XMLHTTP http;
    const QList<int> statuses{400, 500, 200, 401};
    QList<int> got;
    std::function<void()> next = [&] {
        // The number of replies in hand is the index of the next request: with none the first POST
        // asks for 400, and after 400 and 500 the third asks for 200.
        http.open(QStringLiteral("POST"),
                  fake.base() + QStringLiteral("/echo/status/%1").arg(statuses[got.size()]), true);
        http.send("a=1");
    };
    http.setOnReadyStateChange([&] {
        // The status is read before the next request is opened on the same object, while this
        // reply is still the current one.
        got.append(http.status());
        // Ends the chain after the fourth reply; one more round would read past the end of the
        // list.
        if (got.size() < statuses.size()) {
            next();
        }
    });
    next();
    ASSERT_TRUE(waitFor([&] { return got.size() == statuses.size(); }));
    EXPECT_EQ(got, statuses);
    // One object keeps its connection from one request to the next.
    const QList<QJsonObject> records = fake.records();
    ASSERT_EQ(records.size(), statuses.size());
    for (const QJsonObject& r : records) {
        EXPECT_EQ(r.value(QStringLiteral("client_port")), records[0].value(QStringLiteral("client_port")));
    }
}

TEST(XMLHTTPAsync, ARequestDroppedMidWayClosesItsConnectionAndNeverCompletes) {
    FakeServices::Options options;
    // Under this script a dropped request leaves two records, the request itself and a
    // client_closed event for its connection.
    options.script = {QStringLiteral("watch")};
    FakeServices fake(options);
    ASSERT_TRUE(fake.started());
    enum class Drop { Release, Abort, OpenAnew, SendAnew };
    for (const Drop drop : {Drop::Release, Drop::Abort, Drop::OpenAnew, Drop::SendAnew}) {
        // The fake keeps its records from round to round, so each wait counts from this number.
        const int before = int(fake.records().size());
        auto http = std::make_unique<XMLHTTP>();
        Seen seen;
        // Captures the plain pointer because the owning one is reset in some of the cases.
        http->setOnReadyStateChange([&seen, raw = http.get()] { record(seen, *raw); });
        http->open(QStringLiteral("GET"), fake.base() + QStringLiteral("/a"), true);
        http->send();
        // The request must have reached the server before it is dropped, or there would be no
        // recorded connection to see closing.
        ASSERT_TRUE(waitForRecords(fake, before + 1));
        switch (drop) {
        case Drop::Release:
            http.reset();
            break;
        case Drop::Abort:
            http->abort();
            break;
        case Drop::OpenAnew:
            // Opening alone drops the running request. Nothing is sent to /b, so this case adds no
            // record for it.
            http->open(QStringLiteral("GET"), fake.base() + QStringLiteral("/b"), true);
            break;
        case Drop::SendAnew:
            // The second send replaces the first, on a new connection.
            http->send();
            // Three records are the first request, its close and the second request. The reset
            // below then adds the second close, which makes the four awaited after the switch.
            ASSERT_TRUE(waitForRecords(fake, before + 3));
            http.reset();
            break;
        }
        // The peer sees the connection close; the handler never runs.
        ASSERT_TRUE(waitForRecords(fake, before + (drop == Drop::SendAnew ? 4 : 2))) << int(drop);
        QCoreApplication::processEvents();
        EXPECT_EQ(seen.calls, 0) << int(drop);
    }
    int closed = 0;
    for (const QJsonObject& r : fake.records()) {
        closed += r.value(QStringLiteral("event")).toString() == QStringLiteral("client_closed") ? 1 : 0;
    }
    // Release, abort and open close one connection each and the repeated send closes two: 1 + 1 +
    // 1 + 2 = 5.
    EXPECT_EQ(closed, 5);
}

TEST(XMLHTTPAsync, TransportFailuresCompleteWithoutAReplyAndNameNoAddress) {
    FakeServices::Options options;
    options.script = {QStringLiteral("close"), QStringLiteral("hang")};
    FakeServices fake(options);
    ASSERT_TRUE(fake.started());
    const QString secretPath = QStringLiteral("/me?access_token=SECRET123");
    const QString targets[] = {
        fake.base() + QStringLiteral("/closed") + secretPath, // the peer drops the connection
        fake.base() + QStringLiteral("/silent") + secretPath, // the peer never answers: idle limit
        QStringLiteral("http://127.0.0.1:1") + secretPath,    // nothing listens
    };
    for (const QString& target : targets) {
        XMLHTTP http;
        // Only 300 ms of silence are allowed, which keeps the case of the silent peer short.
        http.setTimeouts({std::chrono::seconds(5), std::chrono::milliseconds(300)});
        Seen seen;
        http.setOnReadyStateChange([&] { record(seen, http); });
        http.open(QStringLiteral("GET"), target, true);
        http.send();
        ASSERT_TRUE(waitFor([&] { return seen.calls > 0; })) << target.toStdString();
        EXPECT_EQ(seen.calls, 1);
        // A failed asynchronous request also ends in state 4, unlike a failed synchronous send,
        // which stays at 1. The state cannot tell success from failure, so a handler has to ask
        // transferFailed before it reads the status, which throws here.
        EXPECT_EQ(seen.readyState, 4);
        EXPECT_TRUE(http.transferFailed());
        EXPECT_TRUE(http.responseText().isEmpty());
        try {
            (void)http.status();
            ADD_FAILURE() << "a failed request has a status";
        } catch (const platform::RuntimeError& e) {
            EXPECT_EQ(e.number(), 440);
            // Both texts are the same, so the search for parts of the address below covers the
            // exception too.
            EXPECT_EQ(e.description(), http.transferError());
        }
        for (const char* part : {"127.0.0.1", "SECRET", "/me", "access_token"}) {
            EXPECT_FALSE(http.transferError().contains(QLatin1String(part)))
                << http.transferError().toStdString();
        }
    }
}

TEST(XMLHTTPAsync, HandlersMayReleaseTheObjectOrThrowWithoutHarmToTheLoop) {
    FakeServices fake;
    ASSERT_TRUE(fake.started());
    auto releasing = std::make_unique<XMLHTTP>();
    bool released = false;
    releasing->setOnReadyStateChange([&] {
        releasing.reset();
        released = true;
    });
    auto throwing = std::make_unique<XMLHTTP>();
    bool threw = false;
    throwing->setOnReadyStateChange([&] {
        threw = true;
        // Thrown while the event loop runs. If it left the object, it would break out of the wait
        // below and fail the test.
        throw platform::RuntimeError(5, QStringLiteral("from a handler"));
    });
    // Both requests are sent before the loop runs, so neither handler can run while these plain
    // pointers are in use.
    for (XMLHTTP* http : {releasing.get(), throwing.get()}) {
        http->open(QStringLiteral("GET"), fake.base() + QStringLiteral("/echo/x"), true);
        http->send();
    }
    ASSERT_TRUE(waitFor([&] { return released && threw; }));
    EXPECT_EQ(releasing, nullptr);
    EXPECT_EQ(throwing->readyState(), 4);
    EXPECT_EQ(throwing->status(), 200);
}

TEST(XMLHTTPAsync, TheProgramEndsAtOnceWhileARequestRuns) {
    FakeServices::Options options;
    options.script = {QStringLiteral("hang")};
    FakeServices fake(options);
    ASSERT_TRUE(fake.started());
    QProcess helper;
    // Error output goes through to the test's own, while standard output stays captured for the
    // exact comparison at the end.
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper.start(QStringLiteral(XMLHTTP_EXIT_HELPER), {fake.base() + QStringLiteral("/slow")});
    ASSERT_TRUE(helper.waitForStarted(10000));
    // The request must be under way before the helper is told to end; otherwise its exit would
    // prove nothing about a running one.
    ASSERT_TRUE(fake.waitForRequests(1));
    helper.write("\n");
    // The request's own limits are minutes away: the program must not wait for them.
    ASSERT_TRUE(helper.waitForFinished(20000));
    EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit);
    // The helper passes 7 to End. A 3 would mean that its request completed first, a 2 that it got
    // no address.
    EXPECT_EQ(helper.exitCode(), 7);
    EXPECT_EQ(helper.readAllStandardOutput().trimmed(), QByteArray("sent"));
}
