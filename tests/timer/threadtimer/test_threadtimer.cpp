// Window-less thread timers on the Qt event loop of the calling thread.
#include "platform/threadtimer/ThreadTimer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QList>
#include <QTimer>
#include <gtest/gtest.h>

using namespace platform::threadtimer;

namespace {

QList<std::uintptr_t> seen;
std::uintptr_t killFromCallback = 0;

// Notes the id of each tick in order of arrival, and ends the timer named by killFromCallback from
// inside its own tick.
void recordProc(void* window, std::uint32_t message, std::uintptr_t id, std::uint32_t) {
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(message, WM_TIMER);
    seen.append(id);
    if (id == killFromCallback) {
        EXPECT_TRUE(KillTimer(nullptr, id));
    }
}

template <class Pred> bool runUntil(Pred done, int ms = 5000) {
    QElapsedTimer clock;
    clock.start();
    // The inner loop runs for about 5 ms at a time so that the condition is looked at again
    // between rounds.
    while (!done() && clock.elapsed() < ms) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

} // namespace

TEST(ThreadTimer, EachTimerHasItsOwnIdAndCanBeKilledFromItsCallback) {
    seen.clear();
    const std::uintptr_t a = SetTimer(nullptr, 0, 5, &recordProc);
    const std::uintptr_t b = SetTimer(nullptr, 0, 7, &recordProc);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    // The id is known only after SetTimer; setting it here is early enough because ticks need the
    // event loop, which first runs in runUntil.
    killFromCallback = a;
    // Three periods of b take about 21 ms, time enough for a's 5 ms timer to tick again if the
    // kill had not worked.
    ASSERT_TRUE(runUntil([&] { return seen.count(a) >= 1 && seen.count(b) >= 3; }));
    EXPECT_EQ(seen.count(a), 1); // killed inside its first callback
    EXPECT_TRUE(KillTimer(nullptr, b));
    EXPECT_FALSE(KillTimer(nullptr, b)); // not running any more
    EXPECT_FALSE(KillTimer(nullptr, 0));
}

TEST(ThreadTimer, RefusesWhatItCannotStart) {
    // Each call breaks one condition: no period, no callback, then a window.
    EXPECT_EQ(SetTimer(nullptr, 0, 0, &recordProc), 0u);
    EXPECT_EQ(SetTimer(nullptr, 0, 10, nullptr), 0u);
    int window = 0;
    EXPECT_EQ(SetTimer(&window, 0, 10, &recordProc), 0u);
}
