// A service object's job on the test's own thread: the tick, the job name
// test and the conversions, with the job seam recording instead of uploading.
#include "support/QtPrinters.h"
#include "upload_server/JobRecorder.h"
#include "upload_server/ServerClasses.h"
#include "upload_server/clsDropbox.h"
#include "upload_server/clsGoogle.h"

#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct Seen {
    QString job;
    QVariantList args;
};

class Jobs : public ::testing::Test {
protected:
    void SetUp() override {
        ServerClasses::registerAll();
        JobRecorder::install([this](const QString& job, const QVariantList& args) {
            seen.append({job, args});
        });
    }
    void TearDown() override { JobRecorder::install({}); }

    // Runs the event loop until the object's tick is over.
    static bool runTick(ServiceObject& o) {
        QEventLoop loop;
        o.setTickDone([&] { loop.quit(); });
        QTimer::singleShot(5000, &loop, [&] { loop.exit(1); });
        return loop.exec() == 0;
    }

    QList<Seen> seen;
};

TEST_F(Jobs, OnlyTheExactJobNameRuns) {
    for (const QString& name :
         {QStringLiteral("uploadtodropbox"), QStringLiteral("UploadToDropBox "),
          QStringLiteral(" UploadToDropBox"), QStringLiteral("UploadToGoogle"), QString()}) {
        clsDropbox o;
        o.CallClassFunction(name,
                            {QStringLiteral("t"), QStringLiteral("s"), QStringLiteral("f"), 800, QString()});
        ASSERT_TRUE(runTick(o)) << name.toStdString();
        EXPECT_FALSE(o.jobQueued());
    }
    EXPECT_TRUE(seen.isEmpty());
}

TEST_F(Jobs, ArgumentsAreConvertedOnTheTick) {
    struct Case {
        QVariant size;
        bool runs;
        int expected;
    };
    const QList<Case> cases = {
        {QStringLiteral("800"), true, 800},
        {QStringLiteral(" 1024 "), true, 1024},
        {800.5, true, 800},
        {801.5, true, 802},
        {QVariant(true), true, -1},
        {QVariant(), true, 0},
        {QStringLiteral("800px"), false, 0},
        {QStringLiteral(""), false, 0},
        {5e12, false, 0},
        {QVariant(QStringList{}), false, 0},
    };
    for (const Case& c : cases) {
        seen.clear();
        clsGoogle o;
        o.CallClassFunction(QStringLiteral("UploadToGoogle"), {QStringLiteral("tok"), 42, c.size, 7.25});
        ASSERT_TRUE(runTick(o));
        ASSERT_EQ(seen.size(), c.runs ? 1 : 0) << c.size.toString().toStdString();
        if (c.runs) {
            EXPECT_EQ(seen[0].args[1], QVariant(QStringLiteral("42"))); // every other argument becomes text
            EXPECT_EQ(seen[0].args[2], QVariant(c.expected));
            EXPECT_EQ(seen[0].args[3], QVariant(QStringLiteral("7.25")));
        }
    }
    // A list shorter than the job needs uploads nothing.
    clsGoogle shortList;
    shortList.CallClassFunction(QStringLiteral("UploadToGoogle"), {QStringLiteral("tok"), 42});
    seen.clear();
    ASSERT_TRUE(runTick(shortList));
    EXPECT_TRUE(seen.isEmpty());
}

TEST_F(Jobs, SecondCallReplacesTheQueuedJobAndTheEndDropsIt) {
    clsDropbox o;
    const QVariantList first = {QStringLiteral("t"), QStringLiteral("s"), QStringLiteral("first"), 1,
                                QString()};
    QVariantList second = {QStringLiteral("t"), QStringLiteral("s"), QStringLiteral("second"), 2, QString()};
    o.CallClassFunction(QStringLiteral("UploadToDropBox"), first);
    o.CallClassFunction(QStringLiteral("UploadToDropBox"), second);
    second[2] = QStringLiteral("changed after the call"); // the job keeps its own copy
    ASSERT_TRUE(runTick(o));
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].args[2], QVariant(QStringLiteral("second")));

    // A second call after the tick queues a new job on the same object.
    o.CallClassFunction(QStringLiteral("UploadToDropBox"), first);
    ASSERT_TRUE(runTick(o));
    EXPECT_EQ(seen.size(), 2);

    {
        clsDropbox gone;
        gone.CallClassFunction(QStringLiteral("UploadToDropBox"), first);
        EXPECT_TRUE(gone.jobQueued());
    } // ended before its tick
    QEventLoop loop;
    QTimer::singleShot(60, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(seen.size(), 2);
}

} // namespace
