// A stand-in upload server for the main window's tests: it owns the upload
// server's name on the session bus, hands out object paths on CreateObject,
// and prints one line for every call it receives ("CreateObject <ProgID>",
// "Release <path>", "Close"), then answers it. A line "drop" on its input
// gives the name up (it prints "dropped"); the end of its input ends it.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QSocketNotifier>
#include <cstdio>
#include <unistd.h>

namespace {

const QString kName = QStringLiteral("com.korvanti.ZembraCom");

void say(const QString& line) {
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

class Logger final : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QString member = message.member();
        if (member == u"CreateObject") {
            const QString progId = message.arguments().value(0).toString();
            say(QStringLiteral("CreateObject ") + progId);
            const QString path = QStringLiteral("/ZembraCom/objects/%1").arg(next_++);
            connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(path))));
        } else if (member == u"Release") {
            say(QStringLiteral("Release ") + message.path());
            connection.send(message.createReply());
        } else if (member == u"Close") {
            say(QStringLiteral("Close"));
            connection.send(message.createReply());
        } else {
            say(QStringLiteral("Other ") + member + QLatin1Char(' ') + message.path());
            connection.send(message.createErrorReply(QDBusError::UnknownMethod, member));
        }
        return true;
    }

private:
    int next_ = 1;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    Logger logger;
    if (!bus.isConnected() ||
        !bus.registerVirtualObject(QStringLiteral("/ZembraCom"), &logger, QDBusConnection::SubPath) ||
        !bus.registerService(kName)) {
        say(QStringLiteral("failed"));
        return 1;
    }
    say(QStringLiteral("ready"));

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            app.quit();
            return;
        }
        if (QByteArray(buffer, int(n)).contains("drop")) {
            bus.unregisterService(kName);
            say(QStringLiteral("dropped"));
        }
    });
    return QCoreApplication::exec();
}
