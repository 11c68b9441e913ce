// XMLHTTP's bounds against hostile peers: replies larger than the object
// takes, replies that never end, and peers that trickle their reply.
#include "fakes/FakeServices.h"
#include "platform/core/RuntimeError.h"
#include "platform/msxml/XMLHTTP.h"
#include "support/QtPrinters.h"

#include <QTest>
#include <gtest/gtest.h>

using platform::msxml::XMLHTTP;

namespace {

// The error a synchronous request ends with; empty when it returned.
QString failureOf(XMLHTTP& http, const QString& url) {
    http.open(QStringLiteral("GET"), url);
    try {
        http.send();
    } catch (const platform::RuntimeError& e) {
        EXPECT_EQ(e.number(), 440);
        return e.description();
    }
    return {};
}

} // namespace

TEST(XMLHTTPLimits, RepliesAreCutAtTheObjectsLimit) {
    constexpr qint64 MiB = 1024 * 1024;
    FakeServices::Options options;
    options.script = {QStringLiteral("endless"), QStringLiteral("large:%1").arg(17 * MiB),
                      QStringLiteral("large:%1").arg(17 * MiB), QStringLiteral("endless")};
    FakeServices fake(options);
    ASSERT_TRUE(fake.started());
    XMLHTTP http;
    EXPECT_EQ(http.responseLimit(), 16 * MiB);
    // A reply without an end, and one that announces more than the limit.
    EXPECT_TRUE(
        failureOf(http, fake.base() + QStringLiteral("/endless")).contains(QLatin1String("larger than")));
    EXPECT_TRUE(
        failureOf(http, fake.base() + QStringLiteral("/large")).contains(QLatin1String("larger than")));
    EXPECT_EQ(http.readyState(), 1);
    // A caller that needs more says so for its object.
    XMLHTTP big;
    big.setResponseLimit(32 * MiB);
    EXPECT_EQ(failureOf(big, fake.base() + QStringLiteral("/large")), QString());
    EXPECT_EQ(big.status(), 200);
    EXPECT_EQ(big.responseBody().size(), 17 * MiB);

    // An asynchronous request ends the same way.
    bool done = false;
    http.setOnReadyStateChange([&] { done = true; });
    http.open(QStringLiteral("GET"), fake.base() + QStringLiteral("/endless"), true);
    http.send();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 20000));
    EXPECT_TRUE(http.transferFailed());
    EXPECT_TRUE(http.transferError().contains(QLatin1String("larger than")));
    EXPECT_TRUE(http.responseBody().isEmpty());
}

TEST(XMLHTTPLimits, APeerTricklingItsReplyMeetsTheTotalDeadline) {
    // One byte every 200 ms keeps the idle limit quiet for ever; the whole
    // request's limit still ends it.
    FakeServices::Options options;
    options.script = {QStringLiteral("trickle:200:40")};
    FakeServices fake(options);
    ASSERT_TRUE(fake.started());
    XMLHTTP::Timeouts limits;
    limits.connect = std::chrono::seconds(5);
    limits.idle = std::chrono::seconds(2);
    limits.total = std::chrono::milliseconds(1500);
    for (const bool async : {false, true}) {
        XMLHTTP http;
        http.setTimeouts(limits);
        QString failure;
        if (async) {
            bool done = false;
            http.setOnReadyStateChange([&] { done = true; });
            http.open(QStringLiteral("GET"), fake.base() + QStringLiteral("/slow"), true);
            http.send();
            ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 20000));
            failure = http.transferError();
        } else {
            failure = failureOf(http, fake.base() + QStringLiteral("/slow"));
        }
        EXPECT_TRUE(failure.contains(QLatin1String("longer than 1500 ms"))) << failure.toStdString();
    }
}

TEST(XMLHTTPLimits, TheWholeRequestsLimitGrowsWithTheBodySent) {
    const XMLHTTP::Timeouts defaults = XMLHTTP::defaultTimeouts();
    EXPECT_EQ(defaults.total, std::chrono::minutes(10));
    EXPECT_EQ(defaults.bodyBytesPerSecond, 16384);
    struct Case {
        std::int64_t bodyBytes;
        std::chrono::milliseconds deadline;
    };
    const Case cases[] = {
        {0, std::chrono::minutes(10)},
        {16384, std::chrono::minutes(10) + std::chrono::seconds(1)},
        {8192, std::chrono::minutes(10) + std::chrono::milliseconds(500)},
        {20 * 1024 * 1024, std::chrono::minutes(10) + std::chrono::seconds(1280)},
        {std::int64_t(4) << 30, std::chrono::minutes(10) + std::chrono::seconds(262144)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(defaults.deadlineFor(c.bodyBytes), c.deadline) << c.bodyBytes;
    }
    XMLHTTP::Timeouts shortened;
    shortened.total = std::chrono::milliseconds(100);
    shortened.bodyBytesPerSecond = 1000;
    EXPECT_EQ(shortened.deadlineFor(2500), std::chrono::milliseconds(2600));
    // New objects start with the defaults that are set.
    const XMLHTTP::Timeouts old = XMLHTTP::defaultTimeouts();
    XMLHTTP::setDefaultTimeouts(shortened);
    EXPECT_EQ(XMLHTTP().timeouts().total, std::chrono::milliseconds(100));
    EXPECT_EQ(XMLHTTP().timeouts().bodyBytesPerSecond, 1000);
    XMLHTTP::setDefaultTimeouts(old);
}
