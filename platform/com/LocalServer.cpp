/*
 * Creates and drives objects that live in another process, through blocking calls on the session
 * bus. CreateRemoteObject starts the server if its name has no owner, asks it for an object and
 * wraps the returned object path in a RemoteObject. From then on that path is the only link: each
 * member call is addressed to it, and Release empties it. Failed replies become RuntimeError
 * through raiseFrom, except in Release, which ignores them.
 */
#include "platform/com/LocalServer.h"

#include "platform/core/RuntimeError.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

namespace platform::com {
namespace {

const QString& serviceName() {
    static const QString n = QStringLiteral("com.korvanti.ZembraCom");
    return n;
}
const QString& serverInterface() {
    static const QString n = QStringLiteral("com.korvanti.ZembraCom.Server");
    return n;
}
const QString& uploadInterface() {
    static const QString n = QStringLiteral("com.korvanti.ZembraCom.Upload");
    return n;
}

QString& executable() {
    static QString path;
    return path;
}
int startTimeoutMs = 10000;

[[noreturn]] void cannotCreate(const QString& detail = {}) {
    throw RuntimeError(errors::CannotCreateObject,
                       detail.isEmpty() ? QStringLiteral("ActiveX component can't create object") : detail);
}

QDBusConnection bus() {
    return QDBusConnection::sessionBus();
}

bool nameOwned() {
    QDBusConnectionInterface* iface = bus().interface();
    // Without a bus connection there is no interface, and a failed query yields false, so both
    // count as nobody owning the name.
    return iface != nullptr && iface->isServiceRegistered(serviceName()).value();
}

// Starts the server and waits, with a limit, for its name to get an owner.
void startServer() {
    QString program = executable();
    if (program.isEmpty()) {
        program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("zembracom"));
    }
    // The watcher is connected before the process starts, so a quick registration cannot slip by
    // unseen.
    QDBusServiceWatcher watcher(serviceName(), bus(), QDBusServiceWatcher::WatchForRegistration);
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceRegistered, &loop, &QEventLoop::quit);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The server outlives this call and, as a COM server, ends by itself.
    if (!QProcess::startDetached(program, {})) {
        cannotCreate();
    }
    limit.start(startTimeoutMs);
    // The name may have got its owner already, and then there is nothing to wait for. If that
    // happens after this check, the signal is still delivered inside the loop.
    if (!nameOwned()) {
        // Clicks and keys are held back during the wait, but timers and other events still run, so
        // code elsewhere in the program can be entered from here.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // The loop ends on the registration or on the time limit; only asking again tells which it
    // was.
    if (!nameOwned()) {
        cannotCreate();
    }
}

QDBusMessage createOn(const QString& progId) {
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName(), QStringLiteral("/ZembraCom"),
                                                       serverInterface(), QStringLiteral("CreateObject"));
    call << progId;
    return bus().call(call);
}

// The errors that CreateRemoteObject takes to mean the server has gone, and so worth one more try.
// Any other error counts as the server's answer and is raised at once.
bool serverGone(const QDBusMessage& reply) {
    const QString e = reply.errorName();
    return e == u"org.freedesktop.DBus.Error.ServiceUnknown" || e == u"org.freedesktop.DBus.Error.NoReply" ||
           e == u"org.freedesktop.DBus.Error.NameHasNoOwner" ||
           e == u"org.freedesktop.DBus.Error.Disconnected";
}

// Only the server's own refusal to create keeps its meaning as error 429; the rest become error 5
// with the reply's text.
[[noreturn]] void raiseFrom(const QDBusMessage& reply) {
    if (reply.errorName() == u"com.korvanti.ZembraCom.Error.CannotCreateObject") {
        cannotCreate(reply.errorMessage());
    }
    throw RuntimeError(errors::InvalidCall, reply.errorMessage());
}

} // namespace

void setLocalServerExecutable(const QString& path) {
    executable() = path;
}
void setLocalServerStartTimeout(int ms) {
    startTimeoutMs = ms;
}

bool localServerRunning() {
    return bus().isConnected() && nameOwned();
}

void closeLocalServer() {
    if (!localServerRunning()) {
        return;
    }
    // Sent without waiting for an answer, so the server may still own its name when this returns.
    bus().send(QDBusMessage::createMethodCall(serviceName(), QStringLiteral("/ZembraCom"), serverInterface(),
                                              QStringLiteral("Close")));
}

std::shared_ptr<RemoteObject> CreateRemoteObject(const QString& progId) {
    if (!bus().isConnected()) {
        cannotCreate();
    }
    // A server that is just ending gives its name up first; one more start
    // covers a creation that meets it on its way out.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Asked again on each attempt: if the first creation meets a server that is leaving, the
        // second finds the name free and starts a new one. When both fail that way, the loop ends
        // in error 429.
        if (!nameOwned()) {
            startServer();
        }
        const QDBusMessage reply = createOn(progId);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            const QString path = qvariant_cast<QDBusObjectPath>(reply.arguments().constFirst()).path();
            // An empty path marks a released RemoteObject, so it must not be wrapped as a live
            // one.
            if (path.isEmpty()) {
                cannotCreate();
            }
            return std::make_shared<RemoteObject>(path);
        }
        if (!serverGone(reply)) {
            raiseFrom(reply);
        }
    }
    cannotCreate();
}

RemoteObject::RemoteObject(QString path) : path_(std::move(path)) {}

RemoteObject::~RemoteObject() {
    Release();
}

void RemoteObject::callClassFunction(const QString& strFunction, const QVariantList& args) {
    // The server's member takes two arguments whatever the job: the name, and the whole list as
    // one value. A job "X" with 1 and true is sent as "X" and [1, true].
    call(QStringLiteral("CallClassFunction"), {strFunction, QVariant::fromValue(args)});
}

QVariant RemoteObject::call(const QString& member, const QVariantList& args, int timeoutMs) {
    if (path_.isEmpty()) {
        throw RuntimeError(errors::ObjectNotSet,
                           QStringLiteral("Object variable or With block variable not set"));
    }
    QDBusMessage msg = QDBusMessage::createMethodCall(serviceName(), path_, uploadInterface(), member);
    msg.setArguments(args);
    // Blocks the calling thread without running its event loop, so a window on that thread does
    // not repaint until the reply or the timeout. A timeout comes back as an error reply and is
    // raised as error 5.
    const QDBusMessage reply = bus().call(msg, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        raiseFrom(reply);
    }
    // Only the first returned value is passed on; a member that returns nothing gives an invalid
    // QVariant.
    return reply.arguments().isEmpty() ? QVariant() : reply.arguments().constFirst();
}

QString RemoteObject::strAuthURL() const {
    QDBusMessage msg = QDBusMessage::createMethodCall(
        serviceName(), path_, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    msg << uploadInterface() << QStringLiteral("strAuthURL");
    const QDBusMessage reply = bus().call(msg);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        raiseFrom(reply);
    }
    // The standard Get call returns the property inside a variant, so it is unwrapped twice: from
    // the argument and then from the QDBusVariant.
    return qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toString();
}

void RemoteObject::setStrAuthURL(const QString& value) {
    QDBusMessage msg = QDBusMessage::createMethodCall(
        serviceName(), path_, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    // Set expects its value as a variant; a bare string would give the call a different signature.
    msg << uploadInterface() << QStringLiteral("strAuthURL") << QVariant::fromValue(QDBusVariant(value));
    const QDBusMessage reply = bus().call(msg);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        raiseFrom(reply);
    }
}

void RemoteObject::Release() {
    if (path_.isEmpty()) {
        return;
    }
    // The path is emptied before the call, so a second Release, or the destructor after an
    // explicit one, does nothing. The reply is not examined: a server that has already gone raises
    // no error here, which matters because the destructor runs this too.
    const QString path = std::exchange(path_, QString());
    // The server answers a release at once, whatever its objects are doing.
    // No interface named: every object of the server answers Release.
    bus().call(QDBusMessage::createMethodCall(serviceName(), path, QString(), QStringLiteral("Release")),
               QDBus::Block, 5000);
}

} // namespace platform::com
