/*
 * Keeps one process-wide callback that can stand in for the real uploads, and can fill it with a
 * version that forwards each job over the session bus. The slot has no lock, so it must be filled
 * before other threads start to read it.
 */
#include "upload_server/JobRecorder.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QThread>

namespace JobRecorder {
namespace {

// Built on first use, so it is ready even if called during static initialisation. Until install()
// runs it holds an empty function, which tests as false.
Recorder& slot() {
    static Recorder r;
    return r;
}

} // namespace

void install(Recorder recorder) {
    slot() = std::move(recorder);
}

const Recorder& installed() {
    return slot();
}

bool installFromEnvironment() {
    const QString service = qEnvironmentVariable("ZEMBRACOM_JOB_RECORDER");
    if (service.isEmpty()) {
        return false;
    }
    // The service name is captured by value because the callback outlives this function. The call
    // blocks the thread that runs the job for up to 120000 ms, two minutes; its result is not
    // looked at, so an error or a timeout also lets the tick end.
    install([service](const QString& jobName, const QVariantList& converted) {
        QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/Recorder"),
                                                           QStringLiteral("com.korvanti.ZembraCom.Recorder"),
                                                           QStringLiteral("Record"));
        const QString thread = QString::number(reinterpret_cast<quintptr>(QThread::currentThreadId()), 16);
        call << thread << static_cast<qlonglong>(QDeadlineTimer::current().deadline()) << jobName
             << QVariant::fromValue(converted);
        // The test holds the reply to keep the job "running".
        QDBusConnection::sessionBus().call(call, QDBus::Block, 120000);
    });
    return true;
}

} // namespace JobRecorder
