// The timer component on the test's own thread and on worker threads, with
// ticks delivered by real event loops.
#include "timer/MTicklet.h"
#include "timer/TickletRegistration.h"
#include "timer/clsTicklet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

// Runs the event loop until `done` holds or `ms` pass; true when it held.
template <class Pred> bool runUntil(Pred done, int ms = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

std::shared_ptr<clsTicklet> create() {
    Ticklet::registerClasses();
    return platform::com::CreateObject<clsTicklet>(QString::fromUtf16(Ticklet::ProgId));
}

} // namespace

TEST(Ticklet, NewObjectHasOneSecondPeriodAndTicks) {
    auto t = create();
    EXPECT_EQ(t->Interval(), 1000);
    EXPECT_FALSE(t->Enabled());
    int ticks = 0;
    t->setTimerHandler([&] { ++ticks; });
    QElapsedTimer clock;
    clock.start();
    t->setEnabled(true);
    EXPECT_TRUE(t->Enabled());
    ASSERT_TRUE(runUntil([&] { return ticks >= 1; }));
    EXPECT_GE(clock.elapsed(), 990);
    t->setEnabled(false);
    EXPECT_FALSE(MTicklet::registryExists());
}

TEST(Ticklet, IntervalRules) {
    auto t = create();
    int ticks = 0;
    t->setTimerHandler([&] { ++ticks; });

    t->setInterval(20); // stored only
    EXPECT_EQ(t->Interval(), 20);
    EXPECT_FALSE(t->Enabled());
    EXPECT_FALSE(MTicklet::registryExists());

    t->setEnabled(true);
    t->setEnabled(true); // one timer, not two
    EXPECT_EQ(MTicklet::registeredCount(), 1);
    ASSERT_TRUE(runUntil([&] { return ticks >= 3; }));

    for (int stop : {0, -5}) {
        t->setInterval(20);
        t->setEnabled(true);
        ASSERT_TRUE(t->Enabled());
        t->setInterval(stop);
        EXPECT_EQ(t->Interval(), 0) << stop;
        EXPECT_FALSE(t->Enabled());
        t->setEnabled(true); // a period of 0 starts nothing
        EXPECT_FALSE(t->Enabled());
        EXPECT_FALSE(MTicklet::registryExists());
    }
}

TEST(Ticklet, NewIntervalOnRunningTimerRestartsIt) {
    auto a = create();
    auto b = create();
    int ticksA = 0, ticksB = 0;
    a->setTimerHandler([&] { ++ticksA; });
    b->setTimerHandler([&] { ++ticksB; });
    a->setInterval(10);
    b->setInterval(600000);
    a->setEnabled(true);
    b->setEnabled(true);
    EXPECT_EQ(MTicklet::registeredCount(), 2);
    a->setInterval(15);
    EXPECT_TRUE(a->Enabled());
    EXPECT_EQ(a->Interval(), 15);
    EXPECT_EQ(MTicklet::registeredCount(), 2);
    ASSERT_TRUE(runUntil([&] { return ticksA >= 5; }));
    EXPECT_EQ(ticksB, 0); // each object raises only its own ticks
    b.reset();            // the end of a running object stops and unregisters it
    EXPECT_EQ(MTicklet::registeredCount(), 1);
    a.reset();
    EXPECT_FALSE(MTicklet::registryExists());
}

TEST(Ticklet, HandlerStopsAndReleasesItsOwnObject) {
    std::shared_ptr<clsTicklet> t = create();
    std::weak_ptr<clsTicklet> watch = t;
    auto other = create();
    other->setInterval(5);
    int otherTicks = 0;
    other->setTimerHandler([&] { ++otherTicks; });
    int ticks = 0;
    bool aliveInHandler = false;
    t->setInterval(5);
    t->setTimerHandler([&] {
        ++ticks;
        t->setInterval(0);
        t->setEnabled(false);
        t.reset();                         // the client lets go inside its own handler
        aliveInHandler = !watch.expired(); // the tick still holds it
        QCoreApplication::processEvents(); // nested message pumping is sound
    });
    t->setEnabled(true);
    ASSERT_TRUE(runUntil([&] { return ticks == 1; }));
    EXPECT_TRUE(aliveInHandler);
    EXPECT_TRUE(watch.expired()); // ended after the handler returned
    EXPECT_EQ(MTicklet::registeredCount(), 0);

    // The other object goes on; its own stop inside a handler drops the registry.
    other->setEnabled(true);
    other->setTimerHandler([&] {
        ++otherTicks;
        other->setEnabled(false);
    });
    ASSERT_TRUE(runUntil([&] { return otherTicks >= 1; }));
    EXPECT_FALSE(MTicklet::registryExists());
    // A tick that arrives after the last timer was killed does nothing.
    MTicklet::TimerProc(nullptr, 0x113, 12345, 0);
    EXPECT_EQ(ticks, 1);
}

TEST(Ticklet, HandlerStopsAnotherObjectDuringTheBroadcast) {
    auto a = create();
    auto b = create();
    int ticksA = 0, ticksB = 0;
    a->setInterval(5);
    b->setInterval(5);
    a->setTimerHandler([&] {
        ++ticksA;
        b.reset(); // removes b's entry while the broadcast may still visit it
    });
    b->setTimerHandler([&] { ++ticksB; });
    a->setEnabled(true);
    b->setEnabled(true);
    ASSERT_TRUE(runUntil([&] { return ticksA >= 3; }));
    EXPECT_EQ(MTicklet::registeredCount(), 1);
    a.reset();
    EXPECT_FALSE(MTicklet::registryExists());
}

TEST(Ticklet, ErrorsInHandlersAreDiscarded) {
    auto t = create();
    int ticks = 0;
    t->setInterval(5);
    t->setTimerHandler([&] {
        ++ticks;
        throw std::runtime_error("handler failure");
    });
    t->setEnabled(true);
    ASSERT_TRUE(runUntil([&] { return ticks >= 3; }));
    EXPECT_TRUE(t->Enabled());
}

TEST(Ticklet, TicksComeOnTheThreadThatEnabledTheTimer) {
    QThread worker;
    QObject onWorker;
    onWorker.moveToThread(&worker);
    worker.start();
    std::atomic<Qt::HANDLE> tickThread{nullptr};
    std::atomic<bool> done{false};
    Qt::HANDLE workerId = nullptr;
    QMetaObject::invokeMethod(
        &onWorker,
        [&] {
            workerId = QThread::currentThreadId();
            auto t = std::make_shared<clsTicklet>();
            t->setInterval(5);
            t->setTimerHandler([&, raw = t.get()] {
                tickThread = QThread::currentThreadId();
                raw->setEnabled(false);
                done = true;
            });
            t->setEnabled(true);
            // Kept alive by the thread until the tick: a registry of its own.
            static thread_local std::shared_ptr<clsTicklet> keep;
            keep = t;
        },
        Qt::BlockingQueuedConnection);
    EXPECT_FALSE(MTicklet::registryExists()); // the main thread's registry is not the worker's
    ASSERT_TRUE(runUntil([&] { return done.load(); }));
    EXPECT_EQ(tickThread.load(), workerId);
    worker.quit();
    worker.wait();
}

TEST(Ticklet, ThreadWithoutEventLoopGetsNoTimer) {
    bool enabled = true;
    std::thread plain([&] {
        clsTicklet t;
        t.setInterval(5);
        t.setEnabled(true);
        enabled = t.Enabled();
    });
    plain.join();
    EXPECT_FALSE(enabled);
}
