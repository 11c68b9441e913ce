#include "platform/threadtimer/ThreadTimer.h"

#include <QAbstractEventDispatcher>
#include <QDeadlineTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimerEvent>
#include <limits>

namespace platform::threadtimer {
namespace {

// The receiver of one thread's timers. It is made by the thread's first
// SetTimer and goes away when a KillTimer leaves it without timers, but never
// while a callback of its own is on the stack (a callback may kill timers,
// start new ones and pump messages, which nests callbacks): then the next
// call of this layer on the thread, or the thread's end, frees it.
class ThreadTimers final : public QObject {
public:
    std::uintptr_t start(std::uint32_t elapse, TIMERPROC proc) {
        const int id = startTimer(static_cast<int>(elapse), Qt::PreciseTimer);
        if (id <= 0) {
            return 0;
        }
        procs_.insert(id, proc);
        return static_cast<std::uintptr_t>(id);
    }

    bool kill(std::uintptr_t id) {
        if (id > static_cast<std::uintptr_t>(std::numeric_limits<int>::max())) {
            return false;
        }
        const int qtId = static_cast<int>(id);
        if (!procs_.remove(qtId)) {
            return false;
        }
        killTimer(qtId);
        return true;
    }

    [[nodiscard]] bool idle() const { return procs_.isEmpty() && depth_ == 0; }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    QHash<int, TIMERPROC> procs_;
    int depth_ = 0;
};

// One receiver per thread. A worker thread's receiver is freed when the
// thread finishes; the holder frees the main thread's at exit.
struct Holder {
    QPointer<ThreadTimers> timers;
    ~Holder() { delete timers.data(); }
};
thread_local Holder tlsHolder;

void dropWhenIdle() {
    if (tlsHolder.timers && tlsHolder.timers->idle()) {
        delete tlsHolder.timers.data();
    }
}

void ThreadTimers::timerEvent(QTimerEvent* event) {
    const auto it = procs_.constFind(event->timerId());
    if (it == procs_.cend()) {
        return; // killed, and its last event was already queued
    }
    const TIMERPROC proc = *it;
    const auto now = static_cast<std::uint32_t>(QDeadlineTimer::current().deadline());
    ++depth_;
    proc(nullptr, WM_TIMER, static_cast<std::uintptr_t>(event->timerId()), now);
    --depth_;
}

} // namespace

std::uintptr_t SetTimer(void* window, std::uintptr_t id, std::uint32_t elapse, TIMERPROC proc) {
    // Only window-less timers exist here; the id argument is ignored as it is
    // without a window.
    Q_UNUSED(id);
    if (window != nullptr || proc == nullptr || elapse == 0 ||
        elapse > static_cast<std::uint32_t>(std::numeric_limits<int>::max())) {
        return 0;
    }
    QThread* thread = QThread::currentThread();
    if (QAbstractEventDispatcher::instance(thread) == nullptr) {
        return 0;
    }
    dropWhenIdle();
    if (!tlsHolder.timers) {
        auto* timers = new ThreadTimers;
        tlsHolder.timers = timers;
        // A thread that ends with timers still running frees its receiver.
        QObject::connect(thread, &QThread::finished, timers, &QObject::deleteLater);
    }
    const std::uintptr_t started = tlsHolder.timers->start(elapse, proc);
    if (started == 0) {
        dropWhenIdle();
    }
    return started;
}

bool KillTimer(void* window, std::uintptr_t id) {
    if (window != nullptr || !tlsHolder.timers) {
        return false;
    }
    const bool killed = tlsHolder.timers->kill(id);
    dropWhenIdle();
    return killed;
}

} // namespace platform::threadtimer
