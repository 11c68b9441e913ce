/*
 * Sends the connectivity probe and, while bytProbeDone is still zero, keeps the caller in a nested
 * event loop until that field changes or the limit passes. Other handlers can therefore run before
 * ProbeInternet returns.
 */
#include "foundation/ProbeInternet.h"

#include "foundation/ProgramState.h"
#include "foundation/ServicesConfig.h"
#include "foundation/clsFBCallback.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <atomic>

namespace modMain {
namespace {
std::atomic<std::int64_t> waitLimitMs{15000};
} // namespace

void setProbeWaitLimit(std::chrono::milliseconds limit) {
    waitLimitMs = limit.count();
}

std::chrono::milliseconds probeWaitLimit() {
    return std::chrono::milliseconds(waitLimitMs.load());
}

void ProbeInternet() {
    const QString graph = ServicesConfig::baseAddress(QStringLiteral("Facebook"), QStringLiteral("GraphBase"),
                                                      QStringLiteral("https://graph.facebook.com"));
    {
        // The request completes on its own; the object keeps itself until then.
        const std::shared_ptr<clsFBCallback> objProbe = clsFBCallback::create();
        objProbe->setCurrentOperation(clsFBCallback::OperationProbe);
        objProbe->Post(graph + QStringLiteral("/me"), QString(), QStringLiteral("get"), QString(), QString(),
                       true, QString());
    }
    if (ProgramState.bytProbeDone != 0) {
        return;
    }
    const QDeadlineTimer deadline(probeWaitLimit());
    // Wakes the wait at the limit should nothing else happen.
    QTimer limit;
    limit.setSingleShot(true);
    limit.start(probeWaitLimit());
    // The flag is tested before the deadline, so an answer that arrives just at the limit still
    // counts and blnInternetOK is left alone.
    while (ProgramState.bytProbeDone == 0) {
        if (deadline.hasExpired()) {
            ProgramState.blnInternetOK = false;
            return;
        }
        // WaitForMoreEvents sleeps until an event comes; without the timer above, a quiet program
        // would never get back to the deadline test.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

} // namespace modMain
