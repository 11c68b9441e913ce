// The job hand-off of the upload server, driven over a private session bus
// through the main program's side (platform/com) and raw D-Bus calls. The
// server's job seam reports each tick to the Recorder of this test, which
// holds the tick until the test lets it go.
#include "platform/com/LocalServer.h"
#include "platform/core/RuntimeError.h"
#include "support/PrivateSessionBus.h"
#include "support/QtPrinters.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDeadlineTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>

namespace {

const QString Service = QStringLiteral("com.korvanti.ZembraCom");

struct Tick {
    QString thread;
    qlonglong timeMs;
    QString job;
    QVariantList args;
    QDBusMessage call;
};

class Recorder : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.korvanti.ZembraCom.Recorder")
public:
    QList<Tick> records;
    int released = 0;

    void releaseAll() {
        for (; released < records.size(); ++released) {
            QDBusConnection::sessionBus().send(records[released].call.createReply());
        }
    }

public Q_SLOTS:
    Q_SCRIPTABLE void Record(const QString& thread, qlonglong timeMs, const QString& job,
                             const QVariantList& args) {
        setDelayedReply(true);
        records.append({thread, timeMs, job, args, message()});
        Q_EMIT recorded();
    }

Q_SIGNALS:
    void recorded();
};

// The threads of a process, from /proc.
int threadsOf(uint pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("Threads:")) {
            return line.mid(8).trimmed().toInt();
        }
    }
    return -1;
}

class HandOff : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        bus_ = new PrivateSessionBus;
        ASSERT_TRUE(bus_->start());
    }
    static void TearDownTestSuite() { delete bus_; }

    void SetUp() override {
        ASSERT_TRUE(QDBusConnection::sessionBus().registerObject(QStringLiteral("/Recorder"), &recorder,
                                                                 QDBusConnection::ExportScriptableContents));
        qputenv("ZEMBRACOM_JOB_RECORDER", QDBusConnection::sessionBus().baseService().toUtf8());
        // The server runs as on a machine without a desktop: a box it shows
        // writes to its error stream instead of waiting for a click.
        for (const char* display : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
            qunsetenv(display);
        }
        platform::com::setLocalServerExecutable(qEnvironmentVariable("ZEMBRACOM_EXE"));
    }
    void TearDown() override {
        recorder.releaseAll();
        if (serverPid_ > 0 && platform::com::localServerRunning()) {
            ::kill(static_cast<pid_t>(serverPid_), SIGKILL); // the server this test started
        }
        QDBusConnection::sessionBus().unregisterObject(QStringLiteral("/Recorder"));
    }

    std::shared_ptr<platform::com::RemoteObject> create(const QString& progId) {
        auto o = platform::com::CreateRemoteObject(progId);
        serverPid_ = QDBusConnection::sessionBus().interface()->servicePid(Service).value();
        return o;
    }

    bool waitForRecords(int n) {
        QSignalSpy spy(&recorder, &Recorder::recorded);
        while (recorder.records.size() < n) {
            if (!spy.wait(10000)) {
                return false;
            }
        }
        return true;
    }

    static bool waitForServerExit() { return PrivateSessionBus::waitForServerExit(10000); }

    static QVariantList dropboxArgs(const QVariant& size = 800) {
        return {QStringLiteral("token"), QStringLiteral("secret"), QStringLiteral("/p/a.jpg\t/p/b.jpg"), size,
                QStringLiteral("Holiday")};
    }

    Recorder recorder;
    static inline PrivateSessionBus* bus_ = nullptr;
    uint serverPid_ = 0;
};

TEST_F(HandOff, CallReturnsAtOnceAndTheJobRunsOnTheTickWithConvertedArguments) {
    auto o = create(QStringLiteral("ZembraCom.clsDropbox"));
    const qlonglong before = QDeadlineTimer::current().deadline();
    o->callClassFunction(QStringLiteral("UploadToDropBox"), dropboxArgs(QStringLiteral("800")));
    // Returned while no tick has run yet, and the job is held by the recorder
    // once it starts, so the call cannot have waited for it.
    ASSERT_TRUE(waitForRecords(1));
    const Tick& r = recorder.records[0];
    EXPECT_GE(r.timeMs - before, 18); // the 20 ms tick
    EXPECT_EQ(r.job, QStringLiteral("UploadToDropBox"));
    ASSERT_EQ(r.args.size(), 5);
    EXPECT_EQ(r.args[0].toString(), QStringLiteral("<5 characters>")); // tokens never leave in the clear
    EXPECT_EQ(r.args[1].toString(), QStringLiteral("<6 characters>"));
    EXPECT_EQ(r.args[2].toString(), QStringLiteral("/p/a.jpg\t/p/b.jpg"));
    EXPECT_EQ(r.args[3].metaType(), QMetaType::fromType<int>());
    EXPECT_EQ(r.args[3].toInt(), 800);
    EXPECT_EQ(r.args[4].toString(), QStringLiteral("Holiday"));
    recorder.releaseAll();
    o.reset(); // the last release ends the server
    EXPECT_TRUE(waitForServerExit());
    EXPECT_EQ(recorder.records.size(), 1);
}

// While a first job of each object is held, later calls queue up in order on
// the object's thread; they all arrive before any new tick can come. A
// released object still runs the job it was handed.
TEST_F(HandOff, SecondCallBeforeTheTickReplacesTheJobAndAReleasedObjectStillRunsIt) {
    auto replaced = create(QStringLiteral("ZembraCom.clsDropbox"));
    auto released = create(QStringLiteral("ZembraCom.clsGoogle"));
    replaced->callClassFunction(QStringLiteral("UploadToDropBox"), dropboxArgs(1));
    released->callClassFunction(QStringLiteral("UploadToGoogle"),
                                {QStringLiteral("t"), QStringLiteral("/p/a.jpg"), 1, QStringLiteral("root")});
    ASSERT_TRUE(waitForRecords(2));

    replaced->callClassFunction(QStringLiteral("UploadToDropBox"), dropboxArgs(2));
    replaced->callClassFunction(QStringLiteral("UploadToDropBox"), dropboxArgs(3));
    released->callClassFunction(QStringLiteral("UploadToGoogle"),
                                {QStringLiteral("t"), QStringLiteral("/p/a.jpg"), 2, QStringLiteral("root")});
    released->Release();
    recorder.releaseAll();
    ASSERT_TRUE(waitForRecords(4));
    recorder.releaseAll();
    replaced.reset();
    EXPECT_TRUE(waitForServerExit());
    ASSERT_EQ(recorder.records.size(), 4);
    QMap<QString, int> later;
    for (const Tick& r : recorder.records.mid(2)) {
        later[r.job] = r.args.value(r.job == u"UploadToDropBox" ? 3 : 2).toInt();
    }
    EXPECT_EQ(later.value(QStringLiteral("UploadToDropBox")), 3); // only the second, once
    EXPECT_EQ(later.value(QStringLiteral("UploadToGoogle")), 2);
}

// The main program's way: an object per hand-off, released once its call has
// returned. Every job runs, and while their ticks are held only so many
// threads run at once; the others wait their turn in the order they came.
TEST_F(HandOff, ReleasedObjectsRunEveryJobOnABoundedNumberOfThreads) {
    constexpr int Jobs = 40;
    constexpr int Threads = 16; // at once, for one client
    auto idle = create(QStringLiteral("ZembraCom.clsFlickr"));
    const int before = threadsOf(serverPid_);
    ASSERT_GT(before, 0);
    for (int i = 0; i < Jobs; ++i) {
        auto o = create(QStringLiteral("ZembraCom.clsDropbox"));
        o->callClassFunction(QStringLiteral("UploadToDropBox"), dropboxArgs(i));
        o->Release();
    }
    ASSERT_TRUE(waitForRecords(Threads));
    EXPECT_EQ(threadsOf(serverPid_), before + Threads);
    EXPECT_EQ(recorder.records.size(), Threads);
    QSet<int> first;
    for (const Tick& r : recorder.records) {
        first.insert(r.args[3].toInt());
    }
    for (int i = 0; i < Threads; ++i) {
        EXPECT_TRUE(first.contains(i)) << i;
    }
    while (recorder.records.size() < Jobs) {
        const qsizetype seen = recorder.records.size();
        recorder.releaseAll();
        ASSERT_TRUE(waitForRecords(int(seen) + 1));
        // Jobs held at their tick: never more than the threads.
        EXPECT_LE(recorder.records.size() - recorder.released, Threads);
    }
    recorder.releaseAll();
    idle.reset();
    EXPECT_TRUE(waitForServerExit());
    QSet<int> ran;
    for (const Tick& r : recorder.records) {
        ran.insert(r.args[3].toInt());
    }
    EXPECT_EQ(recorder.records.size(), Jobs);
    EXPECT_EQ(ran.size(), Jobs);
}

// Work handed over and not yet done may hold only so much text per client,
// however many objects carry it; once the jobs are done it is free again.
TEST_F(HandOff, TheTextOfWorkNotYetDoneIsBoundedPerClient) {
    const QString files(7 << 20, QLatin1Char('x')); // four of them fit, not five
    const QVariantList big = {QStringLiteral("t"), QStringLiteral("s"), files, 1, QString()};
    auto fifth = create(QStringLiteral("ZembraCom.clsDropbox"));
    const int idle = threadsOf(serverPid_);
    QList<std::shared_ptr<platform::com::RemoteObject>> held;
    for (int i = 0; i < 4; ++i) {
        held.append(create(QStringLiteral("ZembraCom.clsDropbox")));
        held.last()->callClassFunction(QStringLiteral("UploadToDropBox"), big);
    }
    try {
        fifth->callClassFunction(QStringLiteral("UploadToDropBox"), big);
        FAIL() << "taken";
    } catch (const platform::RuntimeError& e) {
        EXPECT_EQ(e.number(), 5);
        EXPECT_EQ(e.description(), QStringLiteral("Too much work is waiting"));
    }
    // A small job still fits, and the others' jobs are all there.
    fifth->callClassFunction(QStringLiteral("UploadToDropBox"), dropboxArgs(5));
    ASSERT_TRUE(waitForRecords(5));
    recorder.releaseAll();
    // Their threads end once the objects are idle, and their text is free by then.
    EXPECT_TRUE(QTest::qWaitFor([&] { return threadsOf(serverPid_) <= idle; }, 20000));
    EXPECT_NO_THROW(fifth->callClassFunction(QStringLiteral("UploadToDropBox"), big));
    ASSERT_TRUE(waitForRecords(6));
    EXPECT_EQ(recorder.records[5].args[2].toString().size(), files.size());
    recorder.releaseAll();
    held.clear();
    fifth.reset();
    EXPECT_TRUE(waitForServerExit());
}

TEST_F(HandOff, FiveJobsOnFiveObjectsRunSideBySide) {
    const QList<std::pair<QString, QVariantList>> jobs = {
        {QStringLiteral("clsDropbox"), dropboxArgs()},
        {QStringLiteral("clsGoogle"),
         {QStringLiteral("t"), QStringLiteral("/p/a.jpg"), 800, QStringLiteral("root")}},
        {QStringLiteral("clsSkydrive"),
         {QStringLiteral("t"), QStringLiteral("/p/a.jpg"), 800, QStringLiteral("f1")}},
        {QStringLiteral("clsFacebook"),
         {QStringLiteral("t"), QStringLiteral("/p/a.jpg"), QStringLiteral(" d"), 800, QStringLiteral("SELF"),
          QStringLiteral("me")}},
        {QStringLiteral("clsFlickr"),
         {QStringLiteral("t"), QStringLiteral("/p/a.jpg"), QStringLiteral(" d"), QStringLiteral("tag"),
          QStringLiteral("title"), 800}},
    };
    const QStringList names = {QStringLiteral("UploadToDropBox"), QStringLiteral("UploadToGoogle"),
                               QStringLiteral("UploadToSkydrive"), QStringLiteral("UploadToFacebook"),
                               QStringLiteral("UploadToFlickr")};
    QList<std::shared_ptr<platform::com::RemoteObject>> objects;
    for (qsizetype i = 0; i < jobs.size(); ++i) {
        objects.append(create(QStringLiteral("ZembraCom.") + jobs[i].first));
        objects.last()->callClassFunction(names[i], jobs[i].second);
    }
    // All five are running at once: none has been let go yet.
    ASSERT_TRUE(waitForRecords(5));
    QSet<QString> threads, seen;
    for (const Tick& r : recorder.records) {
        threads.insert(r.thread);
        seen.insert(r.job);
    }
    EXPECT_EQ(threads.size(), 5);
    EXPECT_EQ(seen.size(), 5);
    recorder.releaseAll();
    objects.clear();
    EXPECT_TRUE(waitForServerExit());
}

TEST_F(HandOff, BadCallsGetAnErrorOrNothingAndTheServerServesOn) {
    auto o = create(QStringLiteral("ZembraCom.clsDropbox"));
    QDBusConnection bus = QDBusConnection::sessionBus();
    auto raw = [&](const QString& path, const QString& iface, const QString& member,
                   const QVariantList& args) {
        QDBusMessage m = QDBusMessage::createMethodCall(Service, path, iface, member);
        m.setArguments(args);
        return bus.call(m);
    };
    const QString upload = QStringLiteral("com.korvanti.ZembraCom.Upload");
    // Unknown classes create nothing.
    for (const QString& progId :
         {QStringLiteral("ZembraCom.clsdropbox"), QStringLiteral("Ticklet.clsTicklet"), QStringLiteral("")}) {
        const QDBusMessage r =
            raw(QStringLiteral("/ZembraCom"), QStringLiteral("com.korvanti.ZembraCom.Server"),
                QStringLiteral("CreateObject"), {progId});
        EXPECT_EQ(r.type(), QDBusMessage::ErrorMessage) << progId.toStdString();
    }
    EXPECT_THROW((void)platform::com::CreateRemoteObject(QStringLiteral("ZembraCom.nothing")),
                 platform::RuntimeError);
    // Wrong argument types, too many arguments.
    EXPECT_EQ(
        raw(o->path(), upload, QStringLiteral("CallClassFunction"), {QStringLiteral("UploadToDropBox"), 5})
            .type(),
        QDBusMessage::ErrorMessage);
    QVariantList huge;
    for (int i = 0; i < 1000; ++i) {
        huge.append(QVariant::fromValue(QDBusVariant(QStringLiteral("x"))));
    }
    EXPECT_EQ(raw(o->path(), upload, QStringLiteral("CallClassFunction"),
                  {QStringLiteral("UploadToDropBox"), QVariant::fromValue(huge)})
                  .type(),
              QDBusMessage::ErrorMessage);
    // Wrong names, short lists and values that do not convert end the tick silently.
    o->callClassFunction(QStringLiteral("uploadtodropbox"), dropboxArgs());
    o->callClassFunction(QStringLiteral("UploadToDropBox "), dropboxArgs());
    auto other = create(QStringLiteral("ZembraCom.clsSkydrive"));
    other->callClassFunction(QStringLiteral("UploadToSkydrive"), {QStringLiteral("t")});
    auto third = create(QStringLiteral("ZembraCom.clsFlickr"));
    third->callClassFunction(QStringLiteral("UploadToFlickr"),
                             {QStringLiteral("t"), QStringLiteral("f"), QStringLiteral("d"),
                              QStringLiteral("g"), QStringLiteral("h"), QStringLiteral("eight hundred")});
    // The property is kept; the direct upload function answers with its outcome.
    o->setStrAuthURL(QStringLiteral("https://example.invalid/auth"));
    EXPECT_EQ(o->strAuthURL(), QStringLiteral("https://example.invalid/auth"));
    EXPECT_EQ(o->call(QStringLiteral("UploadToDropBox"), {QStringLiteral("a"), QStringLiteral("b"),
                                                          QStringLiteral("c"), 800, QStringLiteral("d")}),
              QVariant(false));
    // A released object is gone for every caller.
    const QString path = other->path();
    other.reset();
    const QDBusMessage gone = raw(path, upload, QStringLiteral("CallClassFunction"),
                                  {QStringLiteral("UploadToSkydrive"), QVariant::fromValue(QVariantList{})});
    EXPECT_EQ(gone.type(), QDBusMessage::ErrorMessage);
    // A good job still runs.
    third->callClassFunction(QStringLiteral("UploadToFlickr"),
                             {QStringLiteral("t"), QStringLiteral("f"), QStringLiteral("d"),
                              QStringLiteral("g"), QStringLiteral("h"), 1024.5});
    ASSERT_TRUE(waitForRecords(1));
    EXPECT_EQ(recorder.records[0].job, QStringLiteral("UploadToFlickr"));
    EXPECT_EQ(recorder.records[0].args[5].toInt(), 1024); // halves go to the even neighbour
    recorder.releaseAll();
    o.reset();
    third.reset();
    EXPECT_TRUE(waitForServerExit());
    EXPECT_EQ(recorder.records.size(), 1);
}

TEST_F(HandOff, AClientThatVanishesDoesNotKeepTheServerAlive) {
    // gdbus, a client that is not ours, creates an object and leaves.
    QProcess gdbus;
    auto o = create(QStringLiteral("ZembraCom.clsFacebook")); // starts the server
    gdbus.start(QStringLiteral("gdbus"),
                {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"), Service,
                 QStringLiteral("--object-path"), QStringLiteral("/ZembraCom"), QStringLiteral("--method"),
                 QStringLiteral("com.korvanti.ZembraCom.Server.CreateObject"),
                 QStringLiteral("ZembraCom.clsDropbox")});
    ASSERT_TRUE(gdbus.waitForFinished(10000));
    const QString out = QString::fromUtf8(gdbus.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("/ZembraCom/objects/"))) << out.toStdString();
    o.reset(); // ours is released; the vanished client's object went with it
    EXPECT_TRUE(waitForServerExit());
}

TEST_F(HandOff, CloseEndsTheServerAndAServerThatNeverComesRaises429) {
    auto o = create(QStringLiteral("ZembraCom.clsGoogle"));
    EXPECT_TRUE(platform::com::localServerRunning());
    platform::com::closeLocalServer();
    EXPECT_TRUE(waitForServerExit());
    o.reset();
    platform::com::closeLocalServer(); // nothing to close: nothing happens

    platform::com::setLocalServerExecutable(QStringLiteral("/bin/true"));
    platform::com::setLocalServerStartTimeout(300);
    try {
        (void)platform::com::CreateRemoteObject(QStringLiteral("ZembraCom.clsGoogle"));
        FAIL() << "no error";
    } catch (const platform::RuntimeError& e) {
        EXPECT_EQ(e.number(), 429);
    }
    platform::com::setLocalServerExecutable(QStringLiteral("/nonexistent/zembracom"));
    EXPECT_THROW((void)platform::com::CreateRemoteObject(QStringLiteral("ZembraCom.clsGoogle")),
                 platform::RuntimeError);
}

} // namespace

#include "test_handoff.moc"
