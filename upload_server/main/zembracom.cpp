// The upload server ZembraCom: serves the upload objects of the main program
// on the user's session bus and ends when none is left.
#include "upload_server/JobRecorder.h"
#include "upload_server/ServerClasses.h"
#include "upload_server/ZembraComServer.h"

#include <QCoreApplication>
#include <QDBusConnection>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ZembraCom"));
    ServerClasses::registerAll();
    JobRecorder::installFromEnvironment();

    ZembraComServer server(QDBusConnection::sessionBus());
    if (!server.start()) {
        return 1;
    }
    QObject::connect(&server, &ZembraComServer::finished, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    return QCoreApplication::exec();
}
