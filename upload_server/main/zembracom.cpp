// The upload server ZembraCom: serves the upload objects of the main program
// on the user's session bus and ends when none is left.
#include "platform/msxml/XMLHTTP.h"
#include "platform/ui/Application.h"
#include "upload_server/JobRecorder.h"
#include "upload_server/ServerClasses.h"
#include "upload_server/ZembraComServer.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <chrono>

int main(int argc, char** argv) {
    // Message boxes need a display; without one their text goes to stderr.
    const std::unique_ptr<QCoreApplication> app = platform::ui::createWindowlessApplication(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ZembraCom"));
    ServerClasses::registerAll();
    JobRecorder::installFromEnvironment();

    // Tests shorten the time a request may go without data, so that a peer
    // that never answers ends its job quickly.
    bool ok = false;
    const int idleMs = qEnvironmentVariableIntValue("ZEMBRACOM_HTTP_IDLE_MS", &ok);
    if (ok && idleMs > 0) {
        platform::msxml::XMLHTTP::Timeouts limits = platform::msxml::XMLHTTP::defaultTimeouts();
        limits.idle = std::chrono::milliseconds(idleMs);
        platform::msxml::XMLHTTP::setDefaultTimeouts(limits);
    }

    ZembraComServer server(QDBusConnection::sessionBus());
    // The stack of each object's thread, for machines (and tests) that need
    // another than the system's default.
    const uint stack = qEnvironmentVariable("ZEMBRACOM_OBJECT_STACK_BYTES").toUInt(&ok);
    if (ok) {
        server.setObjectStackSize(stack);
    }
    if (!server.start()) {
        return 1;
    }
    QObject::connect(&server, &ZembraComServer::finished, app.get(), &QCoreApplication::quit,
                     Qt::QueuedConnection);
    return QCoreApplication::exec();
}
