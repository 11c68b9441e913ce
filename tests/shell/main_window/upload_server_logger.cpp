// A stand-in upload server for the main window's tests: it owns the upload
// server's name on the session bus, hands out object paths on CreateObject,
// and prints one line for every call it receives ("CreateObject <ProgID>",
// "Release <path>", "Close", and for a job "CallClassFunction " and a JSON
// object with the object's path, the message's signature, the job's name
// and each argument with the D-Bus type signature it had on the wire), then
// answers it. A line "drop" on its input gives the name up (it prints
// "dropped"); "refuse" makes every later CreateObject fail as a server that
// does not publish the class ("refusing"); the end of its input ends it.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <cstdio>
#include <unistd.h>

namespace {

const QString kName = QStringLiteral("com.korvanti.ZembraCom");

void say(const QString& line) {
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// An argument as it came: its D-Bus type signature and its value (text,
// numbers and Booleans as themselves, anything else as its signature only).
QJsonObject describeArgument(const QDBusVariant& wrapped) {
    const QVariant v = wrapped.variant();
    QJsonObject out;
    if (v.metaType() == QMetaType::fromType<QDBusArgument>()) {
        out.insert(QStringLiteral("sig"), qvariant_cast<QDBusArgument>(v).currentSignature());
        return out;
    }
    const char* sig = QDBusMetaType::typeToSignature(v.metaType());
    out.insert(QStringLiteral("sig"), QString::fromLatin1(sig != nullptr ? sig : "?"));
    out.insert(QStringLiteral("value"), QJsonValue::fromVariant(v));
    return out;
}

QString describeJob(const QDBusMessage& message) {
    QJsonObject job;
    job.insert(QStringLiteral("path"), message.path());
    job.insert(QStringLiteral("signature"), message.signature());
    job.insert(QStringLiteral("function"), message.arguments().value(0).toString());
    QJsonArray args;
    if (message.arguments().size() > 1) {
        const QVariant list = message.arguments().at(1);
        if (list.metaType() == QMetaType::fromType<QDBusArgument>()) {
            const QDBusArgument array = qvariant_cast<QDBusArgument>(list);
            array.beginArray();
            while (!array.atEnd()) {
                QDBusVariant item;
                array >> item;
                args.append(describeArgument(item));
            }
            array.endArray();
        }
    }
    job.insert(QStringLiteral("args"), args);
    return QString::fromUtf8(QJsonDocument(job).toJson(QJsonDocument::Compact));
}

class Logger final : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QString member = message.member();
        if (member == u"CreateObject") {
            const QString progId = message.arguments().value(0).toString();
            say(QStringLiteral("CreateObject ") + progId);
            if (refuse) {
                connection.send(message.createErrorReply(
                    QStringLiteral("com.korvanti.ZembraCom.Error.CannotCreateObject"),
                    QStringLiteral("ActiveX component can't create object")));
                return true;
            }
            const QString path = QStringLiteral("/ZembraCom/objects/%1").arg(next_++);
            connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(path))));
        } else if (member == u"Release") {
            say(QStringLiteral("Release ") + message.path());
            connection.send(message.createReply());
        } else if (member == u"CallClassFunction") {
            say(QStringLiteral("CallClassFunction ") + describeJob(message));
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

    bool refuse = false;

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
        const QByteArray command(buffer, int(n));
        if (command.contains("drop")) {
            bus.unregisterService(kName);
            say(QStringLiteral("dropped"));
        }
        if (command.contains("refuse")) {
            logger.refuse = true;
            say(QStringLiteral("refusing"));
        }
    });
    return QCoreApplication::exec();
}
