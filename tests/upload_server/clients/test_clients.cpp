// The upload server among clients that do not play by the rules, on a
// private bus: each client below is a connection of its own (its own unique
// name), as another process would be.
#include "platform/com/LocalServer.h"
#include "platform/core/RuntimeError.h"
#include "support/PrivateSessionBus.h"
#include "support/QtPrinters.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

const QString Service = QStringLiteral("com.korvanti.ZembraCom");
const QString ServerInterface = QStringLiteral("com.korvanti.ZembraCom.Server");
const QString Upload = QStringLiteral("com.korvanti.ZembraCom.Upload");
const QString Properties = QStringLiteral("org.freedesktop.DBus.Properties");

// Blocks until the reply is there. A refusal or a timeout after 15 seconds comes back as an error
// message, so the tests read errorName() from the result. An empty iface sends the call without
// naming an interface.
QDBusMessage call(const QDBusConnection& bus, const QString& path, const QString& iface,
                  const QString& member, const QVariantList& args = {}) {
    QDBusMessage m = QDBusMessage::createMethodCall(Service, path, iface, member);
    m.setArguments(args);
    return bus.call(m, QDBus::Block, 15000);
}

QDBusMessage create(const QDBusConnection& bus,
                    const QString& progId = QStringLiteral("ZembraCom.clsDropbox")) {
    return call(bus, QStringLiteral("/ZembraCom"), ServerInterface, QStringLiteral("CreateObject"), {progId});
}

// An empty result stands for "no object was made", which is how the tests tell a refused creation
// from a granted one.
QString pathOf(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    return qvariant_cast<QDBusObjectPath>(reply.arguments().constFirst()).path();
}

// Set of the standard properties interface takes the interface, the property and a variant, hence
// the QDBusVariant around the string.
QDBusMessage setAuthUrl(const QDBusConnection& bus, const QString& path, const QString& value) {
    return call(bus, path, Properties, QStringLiteral("Set"),
                {Upload, QStringLiteral("strAuthURL"), QVariant::fromValue(QDBusVariant(value))});
}

QString authUrl(const QDBusConnection& bus, const QString& path) {
    const QDBusMessage r =
        call(bus, path, Properties, QStringLiteral("Get"), {Upload, QStringLiteral("strAuthURL")});
    return r.arguments().isEmpty()
               ? QStringLiteral("<%1>").arg(r.errorName())
               : qvariant_cast<QDBusVariant>(r.arguments().constFirst()).variant().toString();
}

// Builds the two arguments of CallClassFunction: the name, and one list with the job's own
// arguments. A D-Bus array has a single element type, so each argument is wrapped in a variant to
// let text and numbers stand side by side. With {"t", 0} the result is the name and a list of two
// variants.
QVariantList job(const QString& strFunction, const QVariantList& args) {
    QVariantList wrapped;
    for (const QVariant& a : args) {
        wrapped.append(QVariant::fromValue(QDBusVariant(a)));
    }
    return {strFunction, QVariant::fromValue(wrapped)};
}

// The server next to the test, unless the environment names another.
QString serverExecutable() {
    const QString named = qEnvironmentVariable("ZEMBRACOM_EXE");
    return named.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/zembracom") : named;
}

// The bus is shared by the whole suite, while each test starts and ends its own server. Locals of
// a test body, such as a RemoteObject, are gone before TearDown runs, which then closes the
// remaining connections and expects the server to exit.
class Clients : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        bus_ = new PrivateSessionBus;
        ASSERT_TRUE(bus_->start());
    }
    static void TearDownTestSuite() { delete bus_; }

    void SetUp() override {
        // The server runs as on a machine without a desktop.
        for (const char* display : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
            qunsetenv(display);
        }
        platform::com::setLocalServerExecutable(serverExecutable());
        // A server left from an earlier test would still count that test's objects towards its
        // limits, so a test must not begin with one.
        ASSERT_FALSE(platform::com::localServerRunning());
    }
    void TearDown() override {
        // Qt keeps a named connection open until it is disconnected by name. The names start again
        // at client0 in each test, so without this the next test would be handed the old
        // connection.
        for (const QString& name : std::as_const(clients_)) {
            QDBusConnection::disconnectFromBus(name);
        }
        EXPECT_TRUE(PrivateSessionBus::waitForServerExit(10000));
    }

    // A client of its own on the test's bus.
    QDBusConnection client() {
        // connectToBus returns the existing connection for a name it already knows; counting up
        // the list gives client0, client1 and so on, each with a connection of its own.
        const QString name = QStringLiteral("client%1").arg(clients_.size());
        clients_.append(name);
        return QDBusConnection::connectToBus(bus_->address(), name);
    }

    // Starts the server through the main program's side and gives the path
    // of an object of the session bus's own connection.
    static std::shared_ptr<platform::com::RemoteObject> startWithObject() {
        return platform::com::CreateRemoteObject(QStringLiteral("ZembraCom.clsDropbox"));
    }

    QStringList clients_;
    static inline PrivateSessionBus* bus_ = nullptr;
};

TEST_F(Clients, OversizedCallsAreRefusedAndEveryoneElseIsStillServed) {
    auto mine = startWithObject();
    QDBusConnection hostile = client();
    const QString its = pathOf(create(hostile));
    ASSERT_FALSE(its.isEmpty());

    // Past 63 MiB: a job name, an unknown method; then one of text that no
    // job needs, spread over the arguments.
    const QString huge(70 << 20, QLatin1Char('x'));
    // 70 << 20 is 73,400,320 characters of one byte each in UTF-8, 70 MiB on the bus.
    QDBusMessage r = call(hostile, its, Upload, QStringLiteral("CallClassFunction"), job(huge, {}));
    EXPECT_EQ(r.errorName(), QStringLiteral("org.freedesktop.DBus.Error.LimitsExceeded"));
    // The array is exactly 64 MiB, the longest that D-Bus allows. The method does not exist, and
    // the large argument must not change that answer.
    r = call(hostile, QStringLiteral("/ZembraCom"), ServerInterface, QStringLiteral("Nothing"),
             {QByteArray(64 << 20, 'y')});
    EXPECT_EQ(r.errorName(), QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"));
    const QString part(5 << 20, QLatin1Char('z'));
    // The two parts make 10 MiB, far below the 63 MiB of the cases above, so this call exercises a
    // lower limit on the text of a job.
    r = call(hostile, its, Upload, QStringLiteral("CallClassFunction"),
             job(QStringLiteral("UploadToDropBox"), {part, part}));
    EXPECT_EQ(r.errorName(), QStringLiteral("org.freedesktop.DBus.Error.LimitsExceeded"));
    // The same error is expected for a single property value of 9 MiB.
    EXPECT_EQ(setAuthUrl(hostile, its, QString(9 << 20, QLatin1Char('u'))).errorName(),
              QStringLiteral("org.freedesktop.DBus.Error.LimitsExceeded"));
    EXPECT_EQ(authUrl(hostile, its), QString());

    // Everyone is still answered, the sender too.
    mine->setStrAuthURL(QStringLiteral("https://example.invalid/a"));
    EXPECT_EQ(mine->strAuthURL(), QStringLiteral("https://example.invalid/a"));
    EXPECT_EQ(setAuthUrl(hostile, its, QStringLiteral("small")).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(authUrl(hostile, its), QStringLiteral("small"));
    // A client that connects only after the refused calls must get an object too. Its connection
    // stays open beyond this line, since it is kept by name until TearDown.
    EXPECT_FALSE(pathOf(create(client())).isEmpty());
}

TEST_F(Clients, OnlyTheCreatorMayUseAnObjectAndEveryoneMayClose) {
    auto mine = startWithObject();
    mine->setStrAuthURL(QStringLiteral("kept"));
    QDBusConnection other = client();
    // The other client is given the right path, so the refusals below rest on who is calling and
    // not on an unknown object.
    const QString path = mine->path();
    const QString denied = QStringLiteral("org.freedesktop.DBus.Error.AccessDenied");
    // The attempts cover a job by way of CallClassFunction and directly, writing, reading and
    // listing properties, and Release with and without an interface. All are sent before the first
    // check, so a release that wrongly succeeded could not go unnoticed by the checks on the
    // object further down.
    const QList<QDBusMessage> attempts = {
        call(other, path, Upload, QStringLiteral("CallClassFunction"),
             job(QStringLiteral("UploadToDropBox"),
                 {QStringLiteral("t"), QStringLiteral("s"), QStringLiteral("/etc/passwd"), 0, QString()})),
        call(other, path, Upload, QStringLiteral("UploadToDropBox"),
             {QStringLiteral("t"), QStringLiteral("s"), QStringLiteral("/etc/passwd"), 0, QString()}),
        setAuthUrl(other, path, QStringLiteral("stolen")),
        call(other, path, Properties, QStringLiteral("Get"), {Upload, QStringLiteral("strAuthURL")}),
        call(other, path, Properties, QStringLiteral("GetAll"), {Upload}),
        call(other, path, QString(), QStringLiteral("Release")),
        call(other, path, Upload, QStringLiteral("Release")),
    };
    for (qsizetype i = 0; i < attempts.size(); ++i) {
        // The index in the failure message tells which of the attempts was let through.
        EXPECT_EQ(attempts[i].errorName(), denied) << i;
    }
    // Looking is open to all; the object is untouched and still its creator's.
    const QDBusMessage xml = call(other, path, QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                  QStringLiteral("Introspect"));
    ASSERT_EQ(xml.type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(xml.arguments().constFirst().toString().contains(QStringLiteral("CallClassFunction")));
    EXPECT_EQ(mine->strAuthURL(), QStringLiteral("kept"));
    // The creator's call gets the job's own result, false, where the other client got
    // AccessDenied.
    EXPECT_EQ(mine->call(QStringLiteral("UploadToDropBox"),
                         {QStringLiteral("a"), QStringLiteral("b"), QString(), 0, QString()}),
              QVariant(false));

    // Close is the main program's unload and stays open to every client.
    EXPECT_EQ(call(other, QStringLiteral("/ZembraCom"), ServerInterface, QStringLiteral("Close")).type(),
              QDBusMessage::ReplyMessage);
    // The object in mine is still held here, so Close has to end the server without waiting for
    // its release.
    EXPECT_TRUE(PrivateSessionBus::waitForServerExit(10000));
}

TEST_F(Clients, ObjectsAreBoundedPerClientAndInTotal) {
    constexpr int PerClient = 1024;
    constexpr int InAll = 4096;
    auto mine = startWithObject();
    QDBusConnection greedy = client();
    QStringList greedyPaths;
    for (int i = 0; i < PerClient; ++i) {
        greedyPaths.append(pathOf(create(greedy)));
        ASSERT_FALSE(greedyPaths.last().isEmpty()) << i;
    }
    QDBusMessage refused = create(greedy);
    EXPECT_EQ(refused.errorName(), QStringLiteral("com.korvanti.ZembraCom.Error.CannotCreateObject"));
    EXPECT_EQ(refused.errorMessage(), QStringLiteral("Too many objects"));

    // Others fill the server up to all it takes: 1 + 1024 + 1024 + 1024 + 1023.
    QList<QDBusConnection> others = {client(), client(), client()};
    for (qsizetype c = 0; c < others.size(); ++c) {
        const int n = c < 2 ? PerClient : InAll - 1 - 3 * PerClient;
        for (int i = 0; i < n; ++i) {
            ASSERT_FALSE(pathOf(create(others[c])).isEmpty()) << c << " " << i;
        }
    }
    refused = create(others[2]); // its 1024th, past the total
    EXPECT_EQ(refused.errorMessage(), QStringLiteral("Too many objects"));
    EXPECT_THROW((void)platform::com::CreateRemoteObject(QStringLiteral("ZembraCom.clsGoogle")),
                 platform::RuntimeError);
    // A release of an idle object makes room at once.
    ASSERT_EQ(call(greedy, greedyPaths[0], QString(), QStringLiteral("Release")).type(),
              QDBusMessage::ReplyMessage);
    EXPECT_FALSE(pathOf(create(others[2])).isEmpty());
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool AddressSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool AddressSanitized = true;
#else
constexpr bool AddressSanitized = false;
#endif
#else
constexpr bool AddressSanitized = false;
#endif

// What the server process holds, from /proc: its threads and resident memory.
struct ProcessFigures {
    int threads = -1;
    qint64 residentKiB = -1;
};

ProcessFigures figuresOf(uint pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    ProcessFigures f;
    if (!status.open(QIODevice::ReadOnly)) {
        return f;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() >= 2 && words[0] == "Threads:") {
            f.threads = words[1].toInt();
        } else if (words.size() >= 2 && words[0] == "VmRSS:") {
            f.residentKiB = words[1].toLongLong();
        }
    }
    return f;
}

// A client that asks for ten thousand objects gets an answer to each: the
// objects up to its share, then refusals. Idle objects hold no thread, and
// refused creations keep nothing.
TEST_F(Clients, TenThousandCreationsAreEachAnsweredWithinBoundedThreadsAndMemory) {
    auto mine = startWithObject();
    const uint pid = QDBusConnection::sessionBus().interface()->servicePid(Service).value();
    const ProcessFigures before = figuresOf(pid);
    ASSERT_GT(before.threads, 0);
    QDBusConnection greedy = client();
    int made = 0;
    int refused = 0;
    ProcessFigures atShare;
    for (int i = 0; i < 10000; ++i) {
        const QDBusMessage r = create(greedy);
        if (!pathOf(r).isEmpty()) {
            ++made;
        } else if (r.errorMessage() == u"Too many objects") {
            ++refused;
        }
        if (i == 1023) {
            atShare = figuresOf(pid);
        }
    }
    const ProcessFigures after = figuresOf(pid);
    EXPECT_EQ(made, 1024);
    EXPECT_EQ(refused, 10000 - 1024);
    EXPECT_LE(atShare.threads, before.threads);
    EXPECT_LE(after.threads, before.threads);
    // The server serves on.
    mine->setStrAuthURL(QStringLiteral("still here"));
    EXPECT_EQ(mine->strAuthURL(), QStringLiteral("still here"));
    // A thousand idle objects are a few megabytes; the refusals add nothing
    // that stays. (The address sanitizer's quarantine and red zones make the
    // resident figure meaningless there.)
    if (AddressSanitized) {
        return;
    }
    EXPECT_LT(atShare.residentKiB - before.residentKiB, 64 * 1024)
        << before.residentKiB << " KiB before, " << atShare.residentKiB << " KiB after";
    EXPECT_LT(after.residentKiB - atShare.residentKiB, 4 * 1024) << after.residentKiB << " KiB at the end";
}

// The server started by hand, as the main program's side would start it.
class ServerProcess {
public:
    explicit ServerProcess(const QProcessEnvironment& env) {
        process_.setProcessEnvironment(env);
        // What the server prints goes straight to the output of the test run.
        process_.setProcessChannelMode(QProcess::ForwardedChannels);
        process_.start(serverExecutable(), {});
    }
    // A failed assertion leaves the test early; killing the process here keeps it from outliving
    // the test.
    ~ServerProcess() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    // The watcher is set up before the question is asked. The other way round, a name registered
    // between the two would be missed and the wait would run its full 10 seconds.
    bool waitForName(const QDBusConnection& bus) {
        QDBusServiceWatcher watcher(Service, bus, QDBusServiceWatcher::WatchForRegistration);
        QSignalSpy spy(&watcher, &QDBusServiceWatcher::serviceRegistered);
        return bus.interface()->isServiceRegistered(Service).value() || spy.wait(10000);
    }
    // A crash does not count as an exit here, but the exit code is not looked at.
    bool waitForExit() {
        return process_.waitForFinished(10000) && process_.exitStatus() == QProcess::NormalExit;
    }

private:
    QProcess process_;
};

// An idle object needs no thread; work handed to it does, and when none can
// be started the caller hears of it and nothing is kept.
TEST_F(Clients, WorkWhoseThreadCannotRunIsRefusedAndTheServerEnds) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // No thread starts with a stack this small.
    env.insert(QStringLiteral("ZEMBRACOM_OBJECT_STACK_BYTES"), QStringLiteral("1"));
    ServerProcess server(env);
    const QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(server.waitForName(bus));
    const QString path = pathOf(create(bus));
    ASSERT_FALSE(path.isEmpty());
    const QVariantList dropbox = {QStringLiteral("t"), QStringLiteral("s"), QStringLiteral("/p/a.jpg"), 0,
                                  QString()};
    const QList<QDBusMessage> refusals = {
        call(bus, path, Upload, QStringLiteral("CallClassFunction"),
             job(QStringLiteral("UploadToDropBox"), dropbox)),
        call(bus, path, Upload, QStringLiteral("UploadToDropBox"), dropbox),
    };
    for (const QDBusMessage& refused : refusals) {
        EXPECT_EQ(refused.errorName(), QStringLiteral("com.korvanti.ZembraCom.Error.CannotCreateObject"));
        EXPECT_EQ(refused.errorMessage(), QStringLiteral("The object's thread could not be started"));
    }
    EXPECT_EQ(authUrl(bus, path), QString());
    ASSERT_EQ(call(bus, path, QString(), QStringLiteral("Release")).type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(server.waitForExit());
}

TEST_F(Clients, TheServerEndsWhenItsBusGoes) {
    // A second bus, since the one of the suite has to survive for the other tests.
    PrivateSessionBus session;
    ASSERT_TRUE(session.start(false));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only the server's copy of the environment names the second bus.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), session.address());
    ServerProcess server(env);
    {
        // The handle ends with this block, but the connection stays open under its name, so the
        // object still has its client when the bus stops.
        QDBusConnection user = QDBusConnection::connectToBus(session.address(), QStringLiteral("user"));
        ASSERT_TRUE(server.waitForName(user));
        ASSERT_FALSE(pathOf(create(user)).isEmpty());
    }
    // The user's object is alive when the session's bus goes (a logout).
    session.stop();
    // This name is not in clients_, so TearDown would not disconnect it.
    QDBusConnection::disconnectFromBus(QStringLiteral("user"));
    EXPECT_TRUE(server.waitForExit());
}

} // namespace
