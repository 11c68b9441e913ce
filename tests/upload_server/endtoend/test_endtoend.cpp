// Jobs handed to the real upload server over a private session bus, as the
// main program hands them, reach local fake services that check what arrives
// on their own; faults of one service end its job and leave the server
// serving the others.
#include "../uploads/UploadFixture.h"
#include "platform/com/LocalServer.h"
#include "support/PrivateSessionBus.h"

#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QJsonArray>
#include <QMap>
#include <QSignalSpy>
#include <csignal>

namespace {

// The bus name the server owns while it runs; create() uses it to find out which process that is.
const QString Service = QStringLiteral("com.korvanti.ZembraCom");
using Remote = std::shared_ptr<platform::com::RemoteObject>;

// Picks one service's requests out of everything a fake received, by the start of the request
// path, and keeps their order of arrival. The path includes the query string, so a caller passes
// only a prefix. Requests of jobs running side by side can arrive interleaved, but those of one
// job keep their order, which is why tests may index the result.
QList<QJsonObject> recordsTo(const FakeServices& fake, const QString& pathStart) {
    QList<QJsonObject> out;
    for (const QJsonObject& r : fake.records()) {
        if (r.value(QStringLiteral("path")).toString().startsWith(pathStart)) {
            out.append(r);
        }
    }
    return out;
}

// A missing key or a value that is not a boolean reads as false, so a check the fake never made
// fails the expectation instead of passing unnoticed.
bool flag(const QJsonObject& o, const char* key) {
    return o.value(QLatin1String(key)).toBool();
}

// The tests of this suite share one private bus, while each test starts its own server with its
// first create() and has to see it gone before the next test begins. TearDown() kills a server
// that a failed test left running.
class EndToEnd : public UploadTest {
protected:
    static void SetUpTestSuite() {
        bus_ = new PrivateSessionBus;
        ASSERT_TRUE(bus_->start());
    }
    static void TearDownTestSuite() { delete bus_; }

    void SetUp() override {
        UploadTest::SetUp();
        // Real uploads, no recorder; the server runs without a desktop, so a
        // box it shows goes to its error stream; a peer that sends nothing
        // ends its request within seconds.
        qunsetenv("ZEMBRACOM_JOB_RECORDER");
        for (const char* display : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
            qunsetenv(display);
        }
        // Set before the first create(), so that a server launched from this process inherits it.
        qputenv("ZEMBRACOM_HTTP_IDLE_MS", "1000");
        platform::com::setLocalServerExecutable(qEnvironmentVariable("ZEMBRACOM_EXE"));
    }
    void TearDown() override {
        // The test for a pid above 0 matters: kill() with 0 would signal the test's own process
        // group. After a test that ran to its end the server has already left and nothing is
        // killed.
        if (serverPid_ > 0 && platform::com::localServerRunning()) {
            ::kill(static_cast<pid_t>(serverPid_), SIGKILL); // the server this test started
        }
        UploadTest::TearDown();
    }

    // Takes the class name without its "ZembraCom." prefix. The pid is asked for after the object
    // exists, because only then is the bus name sure to have an owner; a failed lookup yields 0,
    // which TearDown() skips.
    Remote create(const QString& progId) {
        Remote o = platform::com::CreateRemoteObject(QStringLiteral("ZembraCom.") + progId);
        serverPid_ = QDBusConnection::sessionBus().interface()->servicePid(Service).value();
        return o;
    }

    // A fake with the test credentials and its own script of replies.
    static std::unique_ptr<FakeServices> fake(const QStringList& script) {
        FakeServices::Options o;
        o.script = script;
        o.consumerKey = QLatin1String(ConsumerKey);
        o.consumerSecret = QLatin1String(ConsumerSecret);
        o.tokenSecret = QLatin1String(TokenSecret);
        o.sharedSecret = QLatin1String(SharedSecret);
        auto f = std::make_unique<FakeServices>(o);
        // ASSERT_TRUE works only in functions returning void, so a fake that did not start is
        // recorded as a failure and the test carries on.
        EXPECT_TRUE(f->started());
        return f;
    }

    static bool waitForServerExit() { return PrivateSessionBus::waitForServerExit(30000); }

    static inline PrivateSessionBus* bus_ = nullptr;
    // 0 until create() has found a server.
    uint serverPid_ = 0;
};

TEST_F(EndToEnd, EveryServiceJobReachesItsServiceAndPassesItsChecks) {
    start();
    const QString a = photo(QStringLiteral("a.jpg"));
    const QString big = photo(QStringLiteral("big photo.jpg"), 1200, 800);
    const QString png = photo(QStringLiteral("b.png"), 30, 30, "png");
    const QString secret = QString::fromLatin1(TokenSecret);

    // One object for each job: a second call on the same object before its tick would replace the
    // job still queued there.
    const Remote dropbox = create(QStringLiteral("clsDropbox"));
    const Remote google = create(QStringLiteral("clsGoogle"));
    const Remote skydrive = create(QStringLiteral("clsSkydrive"));
    const Remote facebook = create(QStringLiteral("clsFacebook"));
    const Remote flickr = create(QStringLiteral("clsFlickr"));
    // The limit of 300 applies to both photos, but only the big one has to shrink. The other jobs
    // pass 0, which leaves the file's bytes as they are.
    dropbox->CallClassFunction(QStringLiteral("UploadToDropBox"), QStringLiteral("tok"), secret,
                               list({a, big}), 300, QStringLiteral("Trips"));
    google->CallClassFunction(QStringLiteral("UploadToGoogle"), QStringLiteral("gtok"), a, 0,
                              QStringLiteral("root"));
    skydrive->CallClassFunction(QStringLiteral("UploadToSkydrive"), QStringLiteral("live-token"), png, 0,
                                QStringLiteral("folder.1"));
    facebook->CallClassFunction(QStringLiteral("UploadToFacebook"), QStringLiteral("fb-token"), a,
                                QStringLiteral(" Sommer \u00fc "), 0, QStringLiteral("ALL_FRIENDS"),
                                QStringLiteral("me"));
    // The descriptions of several photos travel in one text, separated by "#\t#"; the second photo
    // gets the piece after the separator.
    flickr->CallClassFunction(QStringLiteral("UploadToFlickr"), QStringLiteral("flickr-token"),
                              list({a, png}), QStringLiteral(" x#\t#K\u00e4se"), QString(), QString(), 0);

    // Seven requests in all; once the last has arrived every job is running,
    // and the server ends when the last of them has returned.
    ASSERT_TRUE(fake_->waitForRequests(7));
    // Released only now, since releasing an object drops a job that is still waiting for its tick.
    for (const Remote& o : {dropbox, google, skydrive, facebook, flickr}) {
        o->Release();
    }
    ASSERT_TRUE(waitForServerExit());
    // Two requests each from Dropbox and Flickr and one from each of the other three make 7.
    // Counting after the server has exited also catches a surplus request.
    ASSERT_EQ(records().size(), 7);

    const QList<QJsonObject> d = recordsTo(*fake_, QStringLiteral("/1/files_put/sandbox/Trips/"));
    ASSERT_EQ(d.size(), 2);
    for (const QJsonObject& r : d) {
        EXPECT_TRUE(flag(r, "oauth_valid"));
    }
    EXPECT_EQ(FakeServices::body(d[0]), fileBytes(a));
    EXPECT_TRUE(str(d[1], "path").startsWith(QStringLiteral("/1/files_put/sandbox/Trips/big%20photo.jpg?")));
    // 1200 x 800 fitted to 300 is a division by 4, hence 300 x 200.
    EXPECT_EQ(QImage::fromData(FakeServices::body(d[1]), "JPEG").size(), QSize(300, 200));

    const QList<QJsonObject> g = recordsTo(*fake_, QStringLiteral("/upload/drive/v2/files"));
    ASSERT_EQ(g.size(), 1);
    EXPECT_EQ(FakeServices::header(g[0], QStringLiteral("Authorization")), QStringLiteral("OAuth gtok"));
    const QList<QJsonObject> gParts = FakeServices::parts(g[0]);
    ASSERT_EQ(gParts.size(), 2);
    // Both Google parts end with a line break of their own, in addition to the one that belongs to
    // the multipart delimiter; the parts of the other services have none.
    EXPECT_EQ(FakeServices::partContent(gParts[0]), QByteArray("{\r\n  \"title\": \"a.jpg\"}\r\n"));
    EXPECT_EQ(FakeServices::partContent(gParts[1]), fileBytes(a) + "\r\n");

    const QList<QJsonObject> s = recordsTo(*fake_, QStringLiteral("/v5.0/"));
    ASSERT_EQ(s.size(), 1);
    EXPECT_EQ(str(s[0], "path"),
              QStringLiteral("/v5.0/folder.1/files?access_token=live-token&downsize_photo_uploads=false"));
    ASSERT_EQ(FakeServices::parts(s[0]).size(), 1);
    EXPECT_EQ(str(FakeServices::parts(s[0])[0], "content_type"), QStringLiteral("image/png"));
    EXPECT_EQ(FakeServices::partContent(FakeServices::parts(s[0])[0]), fileBytes(png));

    const QList<QJsonObject> f = recordsTo(*fake_, QStringLiteral("/me/photos"));
    ASSERT_EQ(f.size(), 1);
    EXPECT_TRUE(flag(f[0], "content_length_matches"));
    const QList<QJsonObject> fParts = FakeServices::parts(f[0]);
    ASSERT_EQ(fParts.size(), 4);
    EXPECT_EQ(FakeServices::partContent(fParts[0]), QByteArray("fb-token"));
    // The blanks around the caption are trimmed, and the umlaut arrives as its two UTF-8 bytes.
    EXPECT_EQ(FakeServices::partContent(fParts[2]), QByteArray("Sommer \xc3\xbc"));
    EXPECT_EQ(FakeServices::partContent(fParts[3]), fileBytes(a));

    const QList<QJsonObject> k = recordsTo(*fake_, QStringLiteral("/services/upload/"));
    ASSERT_EQ(k.size(), 2);
    for (const QJsonObject& r : k) {
        EXPECT_TRUE(flag(r, "api_sig_valid"));
    }
    // Part 2 holds the description and part 8 the file. The escape \xa4 ends by itself because the
    // following "s" is no hex digit.
    EXPECT_EQ(FakeServices::partContent(FakeServices::parts(k[1])[2]), QByteArray("K\xc3\xa4se"));
    EXPECT_EQ(FakeServices::partContent(FakeServices::parts(k[1])[8]), fileBytes(png));
}

TEST_F(EndToEnd, AFailingOrSilentServiceEndsItsJobAndTheServerServesOn) {
    const auto failing = fake({QStringLiteral("500")});
    // The first request gets no answer and the second a good one, so the same object can be seen
    // to fail and then succeed.
    const auto silent = fake({QStringLiteral("hang"), QStringLiteral("200")});
    const auto healthy = fake({QStringLiteral("200")});
    // The markers are filled by number in a single arg() call, so %4 and %5 take the key and
    // secret although they stand before %2 and %3, and a percent sign inside a value is not taken
    // for a marker.
    const QString ini = QStringLiteral("[Dropbox]\nContentBase=%1\nConsumerKey=%4\nConsumerSecret=%5\n"
                                       "[Google]\nUploadBase=%2\n[Facebook]\nGraphBase=%3\n")
                            .arg(failing->base(), silent->base(), healthy->base(), QLatin1String(ConsumerKey),
                                 QLatin1String(ConsumerSecret));
    folder_.writeFile(QStringLiteral("data/Korvanti/Zembra/Data/Services.ini"), ini.toUtf8());
    const QString a = photo(QStringLiteral("a.jpg"));
    const QString secret = QString::fromLatin1(TokenSecret);

    const Remote google = create(QStringLiteral("clsGoogle"));
    const Remote dropbox = create(QStringLiteral("clsDropbox"));
    const Remote facebook = create(QStringLiteral("clsFacebook"));
    google->CallClassFunction(QStringLiteral("UploadToGoogle"), QStringLiteral("t"), a, 0,
                              QStringLiteral("root"));
    ASSERT_TRUE(silent->waitForRequests(1)); // no answer comes: the Google job waits

    // Refused files leave the job going to its end.
    dropbox->CallClassFunction(QStringLiteral("UploadToDropBox"), QStringLiteral("tok"), secret, list({a, a}),
                               0, QString());
    // The same file is listed twice, so a second request shows that the job went on after the
    // first refusal.
    ASSERT_TRUE(failing->waitForRequests(2));
    // Another object's job and a direct call complete meanwhile.
    facebook->CallClassFunction(QStringLiteral("UploadToFacebook"), QStringLiteral("fb"), a,
                                QStringLiteral(" d"), 0, QStringLiteral("ALL_FRIENDS"), QStringLiteral("me"));
    ASSERT_TRUE(healthy->waitForRequests(1));
    // Unlike CallClassFunction, call() waits for the function and brings back its result.
    EXPECT_EQ(facebook->call(QStringLiteral("UploadToFacebook"),
                             {QStringLiteral("fb"), a, QStringLiteral(" d"), 0, QStringLiteral("ALL_FRIENDS"),
                              QStringLiteral("me")}),
              QVariant(true));

    // The objects whose jobs failed serve on: the Google call runs once the
    // silent request has ended at its time limit, and the service answers now.
    EXPECT_EQ(
        dropbox->call(QStringLiteral("UploadToDropBox"), {QStringLiteral("tok"), secret, a, 0, QString()}),
        QVariant(false));
    // Google reports success as the text "True", where Facebook and Dropbox answer with a boolean.
    EXPECT_EQ(
        google->call(QStringLiteral("UploadToGoogle"), {QStringLiteral("t"), a, 0, QStringLiteral("root")}),
        QVariant(QStringLiteral("True")));

    for (const Remote& o : {google, dropbox, facebook}) {
        o->Release();
    }
    ASSERT_TRUE(waitForServerExit());
    // The hung request and the direct call make two, so the request that timed out was not sent
    // again.
    EXPECT_EQ(silent->records().size(), 2);
    const QList<QJsonObject> refused = failing->records();
    // Two from the queued job and one from the direct call.
    ASSERT_EQ(refused.size(), 3);
    for (const QJsonObject& r : refused) {
        EXPECT_TRUE(flag(r, "oauth_valid"));
        EXPECT_EQ(FakeServices::body(r), fileBytes(a));
    }
    ASSERT_EQ(healthy->records().size(), 2);
    // The second record belongs to the direct call; the first came from the queued job.
    EXPECT_TRUE(flag(healthy->records()[1], "content_length_matches"));
}

// A long day of the main program: each hand-off creates an object, hands it
// its job and releases it at once, a thousand times in one run. Every job
// reaches the service once, none is refused and none is lost to its release.
TEST_F(EndToEnd, AThousandHandOffsEachReleasedAtOnceAllArrive) {
    // Many requests at once on a busy machine: the fake may be slow to answer.
    qputenv("ZEMBRACOM_HTTP_IDLE_MS", "60000");
    start();
    const QString a = photo(QStringLiteral("a.jpg"));
    constexpr int HandOffs = 1000;
    for (int i = 0; i < HandOffs; ++i) {
        Remote o = create(QStringLiteral("clsSkydrive"));
        o->CallClassFunction(QStringLiteral("UploadToSkydrive"), QStringLiteral("live-token"), a, 0,
                             QStringLiteral("folder.%1").arg(i));
        o->Release();
    }
    ASSERT_TRUE(fake_->waitForRequests(HandOffs, 240000));
    ASSERT_TRUE(waitForServerExit());
    QMap<QString, int> arrived;
    for (const QJsonObject& r : records()) {
        const QString path = str(r, "path");
        arrived[path.section(QLatin1Char('/'), 2, 2)] += 1;
        const QList<QJsonObject> parts = FakeServices::parts(r);
        ASSERT_EQ(parts.size(), 1) << path.toStdString();
        EXPECT_EQ(FakeServices::partContent(parts[0]), fileBytes(a));
    }
    ASSERT_EQ(arrived.size(), HandOffs);
    for (int i = 0; i < HandOffs; ++i) {
        EXPECT_EQ(arrived.value(QStringLiteral("folder.%1").arg(i)), 1) << i;
    }
}

} // namespace
