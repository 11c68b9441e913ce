// The five online destination buttons on the real main window: the links
// against the connectors' fakes (stored sealed tokens), the chooser answered
// by the scripted presenter, the job seen by a stand-in upload server on a
// private bus with the D-Bus type of every argument, and the copy into a
// desktop client's sync folder.
#include "LoggingServer.h"
#include "MainWindowFixture.h"
#include "button/qvButton.h"
#include "connectors/SettingsDocument.h"
#include "connectors/auth/TwoStepWindow.h"
#include "fakes/FakeConnectors.h"
#include "foundation/image/cGDIpToken.h"
#include "foundation/modMessages.h"
#include "foundation/windows/frmInternetConnection.h"
#include "foundation/windows/frmMsgAutoClose.h"
#include "platform/com/LocalServer.h"
#include "platform/ui/ctMeter.h"
#include "platform/ui/ctRadio.h"
#include "shell/albums/frmAlbums.h"
#include "shell/clsTray.h"
#include "shell/main_window/SyncCopy.h"
#include "shell/notices/frmPluginsPrompt.h"
#include "shell/notices/frmShowUploadPrompt.h"
#include "shell/unicode/ctlUMultilineTxtBox.h"
#include "shell/unicode/ctlUnicodeTextBox.h"
#include "support/PrivateSessionBus.h"
#include "support/ScriptedPresenter.h"

#include <QBuffer>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QTest>
#include <functional>

namespace {

namespace Path = SettingsDocument::Path;

// Each of these credentials goes to both ends: into Services.ini for the connectors, and to the
// fake through its options or a control call. SetUp passes the same constant to each, so replacing
// one use with a literal would make the two disagree.
const QString kConsumerKey = QStringLiteral("k3y0f4pp1234567");
const QString kConsumerSecret = QStringLiteral("s3cr3t0f4pp1234");
const QString kApiKey = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString kSharedSecret = QStringLiteral("fedcba9876543210");
const QString kGoogleClient = QStringLiteral("g00gl3-cl13nt.apps.example");
const QString kGoogleSecret = QStringLiteral("g00gl3-s3cr3t");
const QString kSkyClient = QStringLiteral("00000000400ABCDE");
// Spelled out here instead of being fetched with MessageText, as the 573 tests do, so this test
// pins the wording itself as well as the choice of message.
const QString k65 =
    QStringLiteral("Add one or more Photos to the Drop Zone. Then perform your desired activity.");

// Also the key of the QMap of tokens below, which needs an ordering; a scoped enum has the
// built-in < for that.
enum class Service { Dropbox, Google, SkyDrive, Facebook, Flickr };

// What a press must leave behind for one service: progId is matched against a "CreateObject" line
// of the server, function and signatures against the logged job, and site against the recorded
// shell open. The name only labels failures.
struct ServiceCase {
    Service service;
    const char* name;
    QString progId;
    QString function;
    // One D-Bus type letter or more per argument, joined in order. For Dropbox "sssis" reads as
    // token, secret, photo list, upload size (the only integer) and album name.
    QString signatures; // of the job's arguments after the name
    // Must equal the site written for the same service in the configuration text of SetUp, because
    // the window opens the configured one.
    QString site;
};

// The tests walk this table in order with one window, so a row sees what the rows before it left:
// the server's log keeps growing, and the skydriveConnector check made for Google runs before
// SkyDrive has been pressed.
const ServiceCase kServices[] = {
    {Service::Dropbox, "Dropbox", QStringLiteral("ZembraCom.clsDropbox"), QStringLiteral("UploadToDropBox"),
     QStringLiteral("sssis"), QStringLiteral("https://site.example/dropbox")},
    {Service::Google, "Google", QStringLiteral("ZembraCom.clsGoogle"), QStringLiteral("UploadToGoogle"),
     QStringLiteral("ssis"), QStringLiteral("https://site.example/drive")},
    {Service::SkyDrive, "SkyDrive", QStringLiteral("ZembraCom.clsSkydrive"),
     QStringLiteral("UploadToSkydrive"), QStringLiteral("ssis"),
     QStringLiteral("https://site.example/skydrive")},
    {Service::Facebook, "Facebook", QStringLiteral("ZembraCom.clsFacebook"),
     QStringLiteral("UploadToFacebook"), QStringLiteral("sssiss"),
     QStringLiteral("https://site.example/facebook")},
    {Service::Flickr, "Flickr", QStringLiteral("ZembraCom.clsFlickr"), QStringLiteral("UploadToFlickr"),
     QStringLiteral("sssssi"), QStringLiteral("https://site.example/flickr")},
};

// Joins the three outside parties of a press: the connectors' fake over HTTP, the logging server
// on the private bus, and a ScriptedPresenter that each test makes for the windows it expects. A
// test seeds links, loads the window, presses, finishes the presenter, and then calls settle()
// before it reads the server's log.
class Destinations : public MainWindowTest {
protected:
    // Googletest calls this once for each suite, thus again for the derived fixture; the address
    // check makes the second call do nothing.
    static void SetUpTestSuite() {
        // One bus for every suite of this program.
        if (bus().address().isEmpty()) {
            ASSERT_TRUE(bus().start());
        }
    }
    // A function static, so the bus is started on demand and lives until the program ends. It
    // can't be replaced between suites: QDBusConnection::sessionBus() is one shared connection for
    // the whole process and would stay tied to the first bus.
    static PrivateSessionBus& bus() {
        static PrivateSessionBus b;
        return b;
    }

    // The base comes first, since it makes the program folder and the paths that the configuration
    // and the settings are written to. Everything here is in place before a test loads the window.
    void SetUp() override {
        MainWindowTest::SetUp();
        // The stand-in owns the server's name; nothing may start a real one.
        platform::com::setLocalServerExecutable(QStringLiteral("/nonexistent/zembracom"));
        fake = std::make_unique<FakeConnectors>(
            FakeConnectors::Options{kConsumerKey, kConsumerSecret, kApiKey, kSharedSecret});
        // The base address is needed for the configuration below. A failure here ends SetUp and
        // skips the test body, but TearDown still runs, with server still null; its resets allow
        // for that.
        ASSERT_TRUE(fake->started());
        // Every service address points at the fake through %1. ScopeBase is the exception among
        // the Base keys: it keeps the public host name, and the fake is told the same host as
        // scope_host below. The arguments are filled in by one call, so a percent sign inside a
        // value would not be taken for another placeholder.
        const QString ini =
            QStringLiteral(
                "[Dropbox]\nApiBase=%1\nWwwBase=%1\nContentBase=%1\nConsumerKey=%2\nConsumerSecret=%3\n"
                "WebSite=https://site.example/dropbox\n"
                "[Flickr]\nApiBase=%1\nWwwBase=%1\nUploadBase=%1\nApiKey=%4\nSharedSecret=%5\n"
                "WebSite=https://site.example/flickr\n"
                "[Google]\nApiBase=%1\nAccountsBase=%1\nUploadBase=%1\n"
                "ScopeBase=https://www.googleapis.com\nClientId=%6\nClientSecret=%7\n"
                "DriveWebSite=https://site.example/drive\n"
                "[SkyDrive]\nApiBase=%1\nLoginBase=%1\nClientId=%8\nWebSite=https://site.example/skydrive\n"
                "[Facebook]\nGraphBase=%1\nWwwBase=%1\nRestBase=%1\nAppId=123456789012345\n"
                "WebSite=https://site.example/facebook\n")
                .arg(fake->base(), kConsumerKey, kConsumerSecret, kApiKey, kSharedSecret, kGoogleClient,
                     kGoogleSecret, kSkyClient);
        folder().writeFile(QStringLiteral("data/Korvanti/Zembra/Data/Services.ini"), ini.toUtf8());
        // The Google and SkyDrive client values are not among the fake's start options, so they
        // are handed over by control calls, before any seeding or press.
        fake->control(QStringLiteral("google_config?client_id=") + kGoogleClient +
                      QStringLiteral("&client_secret=") + kGoogleSecret +
                      QStringLiteral("&scope_host=www.googleapis.com"));
        fake->control(QStringLiteral("skydrive_config?client_id=") + kSkyClient);
        // The constructor returns once the server has printed "ready" or the wait has failed, so
        // no press can come before the server is up.
        server = std::make_unique<LoggingServer>();
        ProgramState.objGdipToken = std::make_shared<cGDIpToken>();
        ProgramState.objTray = std::make_shared<clsTray>();
        // A recognisable number: each job must carry it back as its one integer argument.
        ProgramState.lngUploadSize = 1024;
    }

    // Windows go first, while the fake, the server and the tray they may use still exist, and the
    // posted deletions are carried out before those are released. The base comes last because it
    // clears ProgramState and removes the folder. It calls frmUploadTo::Unload() a second time, so
    // Unload has to bear being called with no window loaded.
    void TearDown() override {
        frmUploadTo::Unload();
        frmAlbums::Unload();
        frmMsgAutoClose::Unload();
        frmPluginsPrompt::Unload();
        frmShowUploadPrompt::Unload();
        frmInternetConnection::Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Closes the server's input and waits for it to finish, killing it after ten seconds. It
        // has to be gone before the next test starts another server for the same bus name.
        server.reset();
        ProgramState.objTray.reset();
        fake.reset();
        MainWindowTest::TearDown();
    }

    // Writes a small one-colour JPEG below photos/ and adds it to the set, returning the full
    // path. Subfolders allow equal file names, and different colours give different bytes, so a
    // copy can be traced to its source. The check is an EXPECT because an ASSERT can't be used in
    // a function that returns a value.
    QString addPhoto(const QString& relative, QColor colour = Qt::red) {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "jpeg");
        const QString path = folder().writeFile(QStringLiteral("photos/") + relative, bytes);
        EXPECT_TRUE(ProgramState.objTray->AddPhoto(path)) << relative.toStdString();
        return path;
    }

    // A stored link the fake knows, for each service; the leading arguments
    // the job must carry.
    QStringList seed(Service service) {
        using SettingsDocument::write;
        // The connectors find a link through this file alone, so when it is written matters:
        // Facebook's must be there before frmUploadTo::Load(), the others may follow as long as
        // they come before the press.
        const QString file = ProgramState.strSettingsFile;
        switch (service) {
        case Service::Dropbox: {
            const QJsonObject s = fake->control(QStringLiteral("seed?service=dropbox"));
            const QString token = s.value(QStringLiteral("token")).toString();
            const QString secret = s.value(QStringLiteral("secret")).toString();
            EXPECT_EQ(write(file, {{Path::DropBoxUid, s.value(QStringLiteral("uid")).toString()},
                                   {Path::DropBoxToken, token},
                                   {Path::DropBoxTokenSecret, secret}}),
                      SettingsDocument::WriteResult::Written);
            // In the order of the job's arguments 0 and 1, as the caller compares them by
            // position.
            return {token, secret};
        }
        case Service::Google: {
            const QJsonObject s = fake->control(QStringLiteral("google_seed"));
            // Only the refresh token comes from the fake; the ID is a constant made up here.
            EXPECT_EQ(write(file, {{Path::GoogleRefreshToken, s.value(QStringLiteral("refresh")).toString()},
                                   {Path::GoogleID, QStringLiteral("7")}}),
                      SettingsDocument::WriteResult::Written);
            return {}; // the access token is renewed by the connector
        }
        case Service::SkyDrive: {
            const QJsonObject s = fake->control(QStringLiteral("skydrive_seed"));
            EXPECT_EQ(
                write(file,
                      {{Path::SkydriveAccessToken, s.value(QStringLiteral("access_token")).toString()},
                       {Path::SkydriveAuthenticationToken,
                        s.value(QStringLiteral("authentication_token")).toString()},
                       {Path::SkydriveRefreshToken, s.value(QStringLiteral("refresh_token")).toString()}}),
                SettingsDocument::WriteResult::Written);
            // Nothing to compare: the caller only asks that the job's first argument is not empty.
            return {};
        }
        case Service::Facebook: {
            const QJsonObject s = fake->control(QStringLiteral("facebook_seed"));
            const QString token = s.value(QStringLiteral("token")).toString();
            EXPECT_EQ(write(file, {{Path::FacebookAccessToken, token},
                                   {Path::FacebookID, s.value(QStringLiteral("user")).toString()}}),
                      SettingsDocument::WriteResult::Written);
            return {token};
        }
        case Service::Flickr: {
            const QString token = fake->control(QStringLiteral("seed?service=flickr"))
                                      .value(QStringLiteral("token"))
                                      .toString();
            EXPECT_EQ(write(file, {{Path::FlickrAccessToken, token}}),
                      SettingsDocument::WriteResult::Written);
            return {token};
        }
        }
        // Not reached for the five enumerators, which all return above; it gives the function a
        // value on every path.
        return {};
    }

    // Calls the click handler directly, without a mouse event. The handler returns only after its
    // modal windows have been answered, so the presenter must know its expectations before this is
    // called.
    static void press(frmUploadTo& main, Service service) {
        switch (service) {
        case Service::Dropbox:
            main.btnDropbox_Click();
            break;
        case Service::Google:
            main.btnGoogle_Click();
            break;
        case Service::SkyDrive:
            main.btnSkyDrive_Click();
            break;
        case Service::Facebook:
            main.btnFacebook_Click();
            break;
        case Service::Flickr:
            main.btnFlickr_Click();
            break;
        }
    }

    // The chooser's answer: a new album or folder of this name, named in the
    // chooser's name box and taken with OK (no name: Cancel); what the test
    // does meanwhile runs first.
    static ScriptedPresenter::WindowAnswer choose(const QString& album,
                                                  std::function<void()> meanwhile = {}) {
        // Both captures are copies, because the answer runs later, inside the press, when the
        // parameters of choose() are gone.
        return [album, meanwhile](QWidget* w) {
            auto* chooser = qobject_cast<frmAlbums*>(w);
            // Inside the lambda an ASSERT leaves only the lambda: the chooser would stay
            // unanswered while the test itself goes on.
            ASSERT_NE(chooser, nullptr);
            EXPECT_TRUE(chooser->Loaded());
            if (meanwhile) {
                // Runs with the chooser still open and before it is answered, so the handler finds
                // the change when the chooser returns. The tests use it to empty the set and to
                // unload the main window.
                meanwhile();
            }
            if (album.isEmpty()) {
                chooser->btnCancel_Click();
                return;
            }
            chooser->rdoNew()->setValue(true);
            chooser->uctxtAlbum()->setText(album);
            chooser->btnOK_Click();
        };
    }

    // Everything the stand-in server received so far has been logged.
    void settle() {
        // The owner lookup turns the well-known name into the server's unique connection name,
        // which mark() needs. The bus keeps the order of messages between two connections, so once
        // the ping is logged, earlier calls are too. Waiting for that line also reads the server's
        // output into lines(); without this step a count of zero could merely mean that nothing
        // had been read yet.
        server->mark(QDBusConnection::sessionBus().interface()->serviceOwner(
            QStringLiteral("com.korvanti.ZembraCom")));
    }
    // Whether the object of this job was released once its call had returned.
    [[nodiscard]] bool releasedAfterItsJob(const QJsonObject& job) const {
        // Scans the log in order and accepts a Release only after the hand-off with the same
        // object path. A log of "Release /x" followed by the job on /x gives false, as does a job
        // with no Release after it.
        const QString path = job.value(QStringLiteral("path")).toString();
        const QString handOff = QStringLiteral("CallClassFunction ");
        bool handed = false;
        for (const QString& line : server->lines()) {
            if (line.startsWith(handOff) && QJsonDocument::fromJson(line.mid(handOff.size()).toUtf8())
                                                    .object()
                                                    .value(QStringLiteral("path")) == path) {
                handed = true;
            } else if (handed && line == QStringLiteral("Release ") + path) {
                return true;
            }
        }
        return false;
    }
    // Counts the requests to make an object over the whole test. The filter matches the text
    // anywhere in a line, and only lines already read are seen, hence settle() first.
    [[nodiscard]] int created() const {
        return static_cast<int>(server->lines().filter(QStringLiteral("CreateObject ")).size());
    }

    // Joins the logged type of each argument, so types, order and number are compared in one
    // string: an upload size sent as a string would turn "ssis" into "ssss". A job without
    // arguments gives an empty string.
    static QString signatures(const QJsonObject& job) {
        QString out;
        for (const QJsonValue& a : job.value(QStringLiteral("args")).toArray()) {
            out += a.toObject().value(QStringLiteral("sig")).toString();
        }
        return out;
    }
    // An index past the end yields an undefined value, which reads as an empty string or 0.
    // Comparing signatures() first is therefore what tells an argument that is absent from one
    // that is empty.
    static QJsonValue arg(const QJsonObject& job, int index) {
        return job.value(QStringLiteral("args"))
            .toArray()
            .at(index)
            .toObject()
            .value(QStringLiteral("value"));
    }

    // Made anew in SetUp, so the records and the log start empty for each test and counts need no
    // baseline.
    std::unique_ptr<FakeConnectors> fake;
    std::unique_ptr<LoggingServer> server;
};

// No link is seeded and no chooser is expected: the empty set must be noticed before the connector
// is asked. One window takes all five presses, so each must also leave it enabled for the next.
TEST_F(Destinations, AnEmptySetShowsMessage65AndAsksNothing) {
    frmUploadTo& main = frmUploadTo::Load();
    for (const ServiceCase& c : kServices) {
        SCOPED_TRACE(c.name);
        ScriptedPresenter presenter;
        presenter.expectMessageBox({k65, 64, QStringLiteral("Zembra")}, platform::ui::MsgBoxResult::OK);
        press(main, c.service);
        presenter.finish();
        EXPECT_TRUE(main.isEnabled());
    }
    // Without this the zero below would prove little, as calls still under way would not have been
    // logged.
    settle();
    EXPECT_EQ(created(), 0);
    EXPECT_TRUE(fake->records().isEmpty());
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(Destinations, OfflineShowsTheConnectionBoxAndLinksNothing) {
    // With a photo in the set the presses are not answered by message 65, so the connection is
    // what stops them.
    addPhoto(QStringLiteral("a.jpg"));
    ProgramState.blnInternetOK = false;
    frmUploadTo& main = frmUploadTo::Load();
    for (const ServiceCase& c : kServices) {
        SCOPED_TRACE(c.name);
        ScriptedPresenter presenter;
        // The disabled state has to be checked from inside the answer: by the time press()
        // returns, the window is enabled again.
        presenter.expectWindow({QStringLiteral("frmInternetConnection")}, [&main](QWidget* w) {
            EXPECT_FALSE(main.isEnabled());
            w->close();
        });
        press(main, c.service);
        presenter.finish();
        EXPECT_TRUE(main.isEnabled());
        EXPECT_FALSE(main.fraProgress()->isVisible());
    }
    settle();
    EXPECT_EQ(created(), 0);
    EXPECT_TRUE(fake->records().isEmpty());
    EXPECT_TRUE(opened.isEmpty());
}

// Every service with a stored link: one job with the argument list and the
// D-Bus types of its service, the photos in the set's order, then "Done!"
// and the service's site.
TEST_F(Destinations, EachServiceHandsItsJobWithItsArgumentTypes) {
    // Two photos share a file name in different folders, and the names hold a blank, an ampersand,
    // a hash and a percent sign, so any escaping or shortening of the paths on the way would show
    // in the comparison.
    const QString a = addPhoto(QStringLiteral("one/a b&c.jpg"));
    const QString b = addPhoto(QStringLiteral("two/a b&c.jpg"), Qt::green);
    const QString c3 = addPhoto(QStringLiteral("two/#x%.jpg"), Qt::blue);
    // The list travels as one string, full paths separated by tabs.
    const QString files = a + QLatin1Char('\t') + b + QLatin1Char('\t') + c3;
    QMap<Service, QStringList> tokens;
    // Facebook's connector reads its link when the window loads.
    tokens[Service::Facebook] = seed(Service::Facebook);
    // The other four links are stored inside the loop, after this load, so their connectors have
    // to read the settings as late as the press.
    frmUploadTo& main = frmUploadTo::Load();
    // Number of jobs already checked. The log is never cleared, so round n must find n jobs in
    // all, and the newest is at index n - 1.
    int job = 0;
    for (const ServiceCase& c : kServices) {
        SCOPED_TRACE(c.name);
        if (c.service != Service::Facebook) {
            tokens[c.service] = seed(c.service);
        }
        // A marker: if it is still there after the press, the handler never set the caption. That
        // is the expected result for Google, while Dropbox and SkyDrive must show "Please
        // wait...".
        main.lblPbrCaption()->setText(QStringLiteral("before"));
        opened.clear();
        ScriptedPresenter presenter;
        if (c.service != Service::Flickr) {
            // A new album or folder, made through the chooser at the service.
            presenter.expectWindow({QStringLiteral("frmAlbums")}, choose(QStringLiteral("Trip & \"Co\" 1")));
        }
        presenter.expectWindow({QStringLiteral("frmMsgAutoClose")}, ScriptedPresenter::close());
        press(main, c.service);
        presenter.finish();
        settle();
        const QList<QJsonObject> jobs = server->jobs();
        // An ASSERT, because the next line indexes the list and would run past its end if no job
        // had come.
        ASSERT_EQ(jobs.size(), job + 1) << server->lines().join(QLatin1Char('\n')).toStdString();
        const QJsonObject j = jobs.at(job++);
        // The signature of the D-Bus call itself: a string for the function name and an array of
        // variants. The types inside the variants are compared separately on the next lines.
        EXPECT_EQ(j.value(QStringLiteral("signature")).toString(), QStringLiteral("sav"));
        EXPECT_EQ(j.value(QStringLiteral("function")).toString(), c.function);
        EXPECT_EQ(signatures(j), c.signatures);
        const QString album = QStringLiteral("Trip & \"Co\" 1");
        switch (c.service) {
        case Service::Dropbox:
            EXPECT_EQ(arg(j, 0).toString(), tokens[c.service].at(0));
            EXPECT_EQ(arg(j, 1).toString(), tokens[c.service].at(1));
            EXPECT_EQ(arg(j, 2).toString(), files);
            EXPECT_EQ(arg(j, 3).toInt(), 1024);
            EXPECT_EQ(arg(j, 4).toString(), album);
            EXPECT_EQ(main.lblPbrCaption()->text(), QStringLiteral("Please wait..."));
            EXPECT_NE(main.dropboxConnector(), nullptr) << "kept until the next press";
            break;
        case Service::Google:
        case Service::SkyDrive:
            EXPECT_FALSE(arg(j, 0).toString().isEmpty());
            EXPECT_EQ(arg(j, 1).toString(), files);
            EXPECT_EQ(arg(j, 2).toInt(), 1024);
            // The folder's identifier, as the chooser handed it back.
            EXPECT_FALSE(arg(j, 3).toString().isEmpty());
            // Google Drive and SkyDrive are addressed by identifier, so sending the typed name
            // instead would be wrong even though it is not empty.
            EXPECT_NE(arg(j, 3).toString(), album);
            EXPECT_EQ(main.lblPbrCaption()->text(), c.service == Service::Google
                                                        ? QStringLiteral("before")
                                                        : QStringLiteral("Please wait..."));
            EXPECT_EQ(main.skydriveConnector(), nullptr) << "released after the hand-off";
            break;
        case Service::Facebook:
            EXPECT_EQ(arg(j, 0).toString(), tokens[c.service].at(0));
            EXPECT_EQ(arg(j, 1).toString(), files);
            // Each photo contributes a blank followed by the description, and the entries are
            // joined with "#", a tab and "#". With no description, three photos give three lone
            // blanks and two separators.
            EXPECT_EQ(arg(j, 2).toString(), QStringLiteral(" #\t# #\t# "));
            EXPECT_EQ(arg(j, 3).toInt(), 1024);
            EXPECT_EQ(arg(j, 4).toString(), QStringLiteral("ALL_FRIENDS"));
            EXPECT_EQ(arg(j, 5).toString(), QStringLiteral("1000")) << "the new album's identifier";
            break;
        case Service::Flickr:
            EXPECT_EQ(arg(j, 0).toString(), tokens[c.service].at(0));
            EXPECT_EQ(arg(j, 1).toString(), files);
            EXPECT_EQ(arg(j, 2).toString(), QStringLiteral(" #\t# #\t# "));
            // The two arguments between the descriptions and the size are sent although empty;
            // they keep the size at position 5.
            EXPECT_EQ(arg(j, 3).toString(), QString());
            EXPECT_EQ(arg(j, 4).toString(), QString());
            EXPECT_EQ(arg(j, 5).toInt(), 1024);
            break;
        }
        EXPECT_TRUE(server->lines().contains(QStringLiteral("CreateObject ") + c.progId));
        EXPECT_EQ(j.value(QStringLiteral("path")).toString().isEmpty(), false);
        EXPECT_TRUE(releasedAfterItsJob(j)) << server->lines().join(QLatin1Char('\n')).toStdString();
        // The list was cleared before the press, so equality means exactly one open, and of the
        // right site.
        EXPECT_EQ(opened, QStringList{QStringLiteral("open ") + c.site});
        EXPECT_TRUE(main.isEnabled());
        EXPECT_FALSE(main.fraProgress()->isVisible());
        EXPECT_EQ(main.lblUpdateCaption()->text(), QStringLiteral("Progress..."));
        // One step for each of the three photos.
        EXPECT_EQ(main.pbrProgress()->Value(), 3);
        // Flickr's meter ends one short.
        EXPECT_EQ(main.pbrProgress()->Max(), c.service == Service::Flickr ? 4 : 3);
    }
    // The window keeps no object of a hand-off.
    for (frmUploadTo::UploadList* list :
         {&main.arrDropboxServers, &main.arrGoogleServers, &main.arrSkydriveServers, &main.arrFacebookServers,
          &main.arrFlickrServers}) {
        // One slot remains after the hand-off, but it holds null. The size is asserted first
        // because front() on an empty list is undefined.
        ASSERT_EQ(list->size(), 1u);
        EXPECT_EQ(list->front(), nullptr);
    }
    EXPECT_TRUE(fake->problems().isEmpty()) << fake->problems().join(QLatin1Char('\n')).toStdString();
}

// Two presses: two objects, two jobs, each object released once its job is
// handed over; the photos of a job are the set's when the button was
// pressed, whatever happens to the set while the chooser is up; the
// description goes into every photo and every entry.
TEST_F(Destinations, EveryPressMakesItsOwnObjectWithTheSetAsPressed) {
    const QString a = addPhoto(QStringLiteral("a.jpg"));
    const QString b = addPhoto(QStringLiteral("b.jpg"), Qt::green);
    // Before the load, since Facebook's link is read when the window loads.
    seed(Service::Facebook);
    frmUploadTo& main = frmUploadTo::Load();
    main.WBRemarks()->setText(QStringLiteral("Sunset & \"sea\""));
    for (int run = 0; run < 2; ++run) {
        ScriptedPresenter presenter;
        // The set is emptied while the chooser is up. The job can only list both photos if the
        // handler took its copy of the set before opening the chooser.
        presenter.expectWindow({QStringLiteral("frmAlbums")},
                               choose(QStringLiteral("Beach"), [] { ProgramState.objTray->RemoveAll(); }));
        presenter.expectWindow({QStringLiteral("frmMsgAutoClose")}, ScriptedPresenter::close());
        main.btnFacebook_Click();
        presenter.finish();
        // Still empty after the press, so the handler neither restores the set nor needs it again.
        // The photos are then added back, as a second press on an empty set would only show
        // message 65.
        EXPECT_EQ(ProgramState.objTray->Count(), 0);
        ASSERT_TRUE(ProgramState.objTray->AddPhoto(a));
        ASSERT_TRUE(ProgramState.objTray->AddPhoto(b));
    }
    settle();
    const QList<QJsonObject> jobs = server->jobs();
    ASSERT_EQ(jobs.size(), 2);
    // Different object paths show that the second press did not reuse the first one's object.
    EXPECT_NE(jobs.at(0).value(QStringLiteral("path")), jobs.at(1).value(QStringLiteral("path")));
    for (const QJsonObject& j : jobs) {
        EXPECT_EQ(arg(j, 1).toString(), a + QLatin1Char('\t') + b);
        // The entry format with a text: a blank and the description for each of the two photos,
        // with one separator between them.
        EXPECT_EQ(arg(j, 2).toString(), QStringLiteral(" Sunset & \"sea\"#\t# Sunset & \"sea\""));
        EXPECT_FALSE(arg(j, 5).toString().isEmpty());
        EXPECT_NE(arg(j, 5).toString(), QStringLiteral("me"));
    }
    for (const QJsonObject& j : jobs) {
        EXPECT_TRUE(releasedAfterItsJob(j));
    }
    // Two presses, yet one slot: the list does not grow with each press.
    EXPECT_EQ(main.arrFacebookServers.size(), 1u);
}

TEST_F(Destinations, TheAfterUploadNoticeReplacesDoneWhileItIsOn) {
    addPhoto(QStringLiteral("a.jpg"));
    seed(Service::Flickr);
    // With this flag on, frmShowUploadPrompt is the only window expected. Flickr is used because
    // its press brings up no chooser first.
    ProgramState.blnUploadPrompt = true;
    frmUploadTo& main = frmUploadTo::Load();
    ScriptedPresenter presenter;
    presenter.expectWindow({QStringLiteral("frmShowUploadPrompt")}, [](QWidget* w) {
        EXPECT_FALSE(ProgramState.blnModalOpen) << "shown without the guard";
        w->close();
    });
    main.btnFlickr_Click();
    presenter.finish();
    settle();
    EXPECT_EQ(server->jobs().size(), 1);
    EXPECT_EQ(opened, QStringList{QStringLiteral("open https://site.example/flickr")});
}

// A cancelled chooser sends nothing and leaves the window as it was.
TEST_F(Destinations, ACancelledChooserSendsNothing) {
    addPhoto(QStringLiteral("a.jpg"));
    seed(Service::Dropbox);
    frmUploadTo& main = frmUploadTo::Load();
    ScriptedPresenter presenter;
    // An empty name makes choose() press Cancel. No closing notice is expected after it.
    presenter.expectWindow({QStringLiteral("frmAlbums")}, choose(QString()));
    main.btnDropbox_Click();
    presenter.finish();
    settle();
    EXPECT_EQ(created(), 0);
    EXPECT_TRUE(main.isEnabled());
    EXPECT_FALSE(main.fraProgress()->isVisible());
    EXPECT_TRUE(opened.isEmpty());
}

// A refused stored Flickr token and an abandoned authorization: message 573,
// and the refused token is not sent.
TEST_F(Destinations, FlickrRefusedTokenAndAbandonedAuthorizationIs573) {
    addPhoto(QStringLiteral("a.jpg"));
    seed(Service::Flickr);
    // After the seeding: the token stays in the settings file but the fake no longer honours it,
    // so the press starts with a stored link that fails when it is tried.
    fake->control(QStringLiteral("revoke?service=flickr"));
    frmUploadTo& main = frmUploadTo::Load();
    ScriptedPresenter presenter;
    presenter.expectWindow({QStringLiteral("frmAuthorize")}, [](QWidget* w) {
        auto* window = qobject_cast<connectors::TwoStepWindow*>(w);
        ASSERT_NE(window, nullptr);
        QWidget* cancel = window->cmdCancel();
        // A synthetic click goes straight to the widget it is given, without looking for a child
        // under the pointer. The child at the button's centre is looked up by hand for that
        // reason, with the button itself as the fallback.
        QWidget* target = cancel->childAt(cancel->rect().center());
        target = target != nullptr ? target : cancel;
        // The point must be in the target's own coordinates. For a button of 80 by 24 the centre
        // is (39, 11); a child placed at (4, 4) gets it as (35, 7).
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(cancel, cancel->rect().center()));
    });
    presenter.expectMessageBox({modMessages::MessageText(573), 64, QStringLiteral("Zembra")},
                               platform::ui::MsgBoxResult::OK);
    main.btnFlickr_Click();
    // Checked before finish() so that a failure prints the windows and boxes that did appear.
    EXPECT_TRUE(presenter.done()) << presenter.seen().join(QLatin1Char('\n')).toStdString();
    presenter.finish();
    settle();
    EXPECT_EQ(created(), 0);
    EXPECT_TRUE(main.isEnabled());
    EXPECT_FALSE(main.fraProgress()->isVisible());
}

// No stored Dropbox link and an abandoned interactive link: message 573,
// nothing chosen or sent, the window back.
TEST_F(Destinations, DropboxAbandonedLinkIs573) {
    // No seed() here, so the press has no stored link to try and goes to the interactive one.
    addPhoto(QStringLiteral("a.jpg"));
    frmUploadTo& main = frmUploadTo::Load();
    ScriptedPresenter presenter;
    presenter.expectWindow({QStringLiteral("frmAuthorize")}, [&main](QWidget* w) {
        EXPECT_FALSE(main.isEnabled());
        auto* window = qobject_cast<connectors::TwoStepWindow*>(w);
        ASSERT_NE(window, nullptr);
        // Ends the dialog by its reject path without a click on Cancel; the outcome must be the
        // same message as in the Flickr case.
        window->reject();
    });
    presenter.expectMessageBox({modMessages::MessageText(573), 64, QStringLiteral("Zembra")},
                               platform::ui::MsgBoxResult::OK);
    main.btnDropbox_Click();
    EXPECT_TRUE(presenter.done()) << presenter.seen().join(QLatin1Char('\n')).toStdString();
    presenter.finish();
    settle();
    EXPECT_EQ(created(), 0);
    EXPECT_TRUE(main.isEnabled());
    EXPECT_FALSE(main.fraProgress()->isVisible());
    EXPECT_NE(main.dropboxConnector(), nullptr) << "the press's connector stays until the next press";
}

// A server that cannot create the object: error 429 reported at the button,
// the panel off, the window back, no "Done!" and no site.
TEST_F(Destinations, AServerThatCannotCreateIsReportedAtTheButton) {
    addPhoto(QStringLiteral("a.jpg"));
    seed(Service::Dropbox);
    // Waits for the server's "refusing" line, so the refusal is in force before the button is
    // pressed.
    server->refuse();
    frmUploadTo& main = frmUploadTo::Load();
    ScriptedPresenter presenter;
    presenter.expectWindow({QStringLiteral("frmAlbums")}, choose(QStringLiteral("Trip")));
    // The text names the handler and the form, so the error has to be reported by btnDropbox_Click
    // itself. Icon and title are left out of this expectation.
    presenter.expectMessageBox(
        {QStringLiteral("Error 429 (ActiveX component can't create object) in procedure "
                        "btnDropbox_Click of Form frmUploadTo")},
        platform::ui::MsgBoxResult::OK);
    main.btnDropbox_Click();
    presenter.finish();
    EXPECT_TRUE(main.isEnabled());
    EXPECT_FALSE(main.fraProgress()->isVisible());
    EXPECT_TRUE(opened.isEmpty());
    // The press has already made its slot in the list when the object can't be created, and the
    // slot stays.
    EXPECT_EQ(main.arrDropboxServers.size(), 1u);
}

// The tray's exit unloads the window while the chooser is up: the handler
// stops there, sends nothing and touches nothing of the gone window.
TEST_F(Destinations, AWindowUnloadedDuringTheChooserStopsTheHandler) {
    addPhoto(QStringLiteral("a.jpg"));
    seed(Service::SkyDrive);
    // This reference must not be used after the press: the window is unloaded during it. That is
    // why the checks below look only at the server and the shell opens.
    frmUploadTo& main = frmUploadTo::Load();
    ScriptedPresenter presenter;
    presenter.expectWindow({QStringLiteral("frmAlbums")},
                           choose(QStringLiteral("Late"), [] { frmUploadTo::Unload(); }));
    main.btnSkyDrive_Click();
    presenter.finish();
    settle();
    EXPECT_EQ(created(), 0);
    EXPECT_TRUE(opened.isEmpty());
}

// The clash names.
TEST(SyncCopyNames, ClashNames) {
    // The cases fit this rule: the extension runs from the last dot, each occurrence of it is
    // taken out of the name, and " (k) " and the extension are appended. So x.jpg.jpg becomes "x
    // (1) .jpg" and a.jpgb.jpg becomes "ab (1) .jpg". The removal is case-sensitive, which keeps
    // the .JPG in a.JPG.jpg. A name without a dot ends in the blank, and .hidden is all extension.
    const struct {
        const char* file;
        int k;
        const char* name;
    } cases[] = {
        {"IMG_1.jpg", 1, "IMG_1 (1) .jpg"}, {"a.jpg", 2, "a (2) .jpg"},
        {"x.jpg.jpg", 1, "x (1) .jpg"},     {"a.JPG.jpg", 1, "a.JPG (1) .jpg"},
        {"noext", 1, "noext (1) "},         {".hidden", 3, " (3) .hidden"},
        {"a.jpgb.jpg", 1, "ab (1) .jpg"},   {"a b&c.png", 10, "a b&c (10) .png"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SyncCopy::ClashName(QString::fromUtf8(c.file), c.k), QString::fromUtf8(c.name)) << c.file;
    }
}

TEST(SyncCopyNames, AFreeNameHasNoEntryOfAnyKind) {
    QTemporaryDir dir;
    const QString d = dir.path() + QLatin1Char('/');
    // In an empty folder the name comes back unchanged; numbering starts only on a clash.
    EXPECT_EQ(SyncCopy::FreeName(d, QStringLiteral("a.jpg")), QStringLiteral("a.jpg"));
    // The temporary QFile closes at the end of the statement and leaves an empty file. With the
    // folder and the link below, three names are taken, each by another kind of entry.
    QFile(d + QStringLiteral("a.jpg")).open(QIODevice::WriteOnly);
    QDir().mkdir(d + QStringLiteral("a (1) .jpg"));
    // An ordinary existence test follows links and reports a broken one as absent, so the search
    // has to look at the directory entry itself.
    QFile::link(d + QStringLiteral("missing"), d + QStringLiteral("a (2) .jpg")); // a broken link
    int yields = 0;
    // The names are tried in turn: a.jpg, (1) and (2) are taken and (3) is free. The callback ran
    // twice, once for each numbered name that was taken.
    EXPECT_EQ(SyncCopy::FreeName(d, QStringLiteral("a.jpg"), [&yields] { ++yields; }),
              QStringLiteral("a (3) .jpg"));
    EXPECT_EQ(yields, 2);
}

TEST(SyncCopyNames, OnlyOnePlainNameBelowTheSyncFolder) {
    // Rejected are the empty name, the two dot entries, both kinds of slash, and control
    // characters such as tab and newline.
    for (const char* bad : {"", ".", "..", "../out", "a/b", "/abs", "a\\b", "tab\there", "nl\nx"}) {
        EXPECT_FALSE(SyncCopy::IsPlainFolderName(QString::fromUtf8(bad))) << bad;
    }
    // Only the exact names "." and ".." are special: leading dots, quotes, blanks and characters
    // with a meaning in web addresses are allowed.
    for (const char* good : {"Trip", "Trip & \"Co\" 1", "..x", "a.b", "#%?"}) {
        EXPECT_TRUE(SyncCopy::IsPlainFolderName(QString::fromUtf8(good))) << good;
    }
}

// The desktop client present (SkyDrive's registry value): the photos are
// copied, never over anything, into the chosen folder, made when missing;
// "Done!", then the folder opens; nothing goes to the server.
class SyncFolderCopy : public Destinations {
protected:
    // The base has to run first, as it makes the program folder. The sync folder and the registry
    // value must both exist before a test loads the window or presses the button.
    void SetUp() override {
        Destinations::SetUp();
        sync = folder().root() + QStringLiteral("/SkyDrive Sync");
        QDir().mkpath(sync);
        // The value is written without a closing slash; the last test of this suite shows that the
        // program's own copy of it has one.
        folder().writeFile(QStringLiteral("config/Korvanti/registry.ini"),
                           "[Software\\Microsoft\\SkyDrive]\nUserFolder=" + sync.toUtf8() + "\n");
        seed(Service::SkyDrive);
    }
    // Returns a marker text when the file can't be opened, so that an absent copy is not mistaken
    // for an empty one in a comparison.
    static QByteArray bytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
    }
    // Full path without a closing slash; tests add one where the code under test expects it.
    QString sync;
};

TEST_F(SyncFolderCopy, ClashingNamesGetFreeNamesAndNothingIsReplaced) {
    const QString a1 = addPhoto(QStringLiteral("one/a.jpg"));
    const QString a2 = addPhoto(QStringLiteral("two/a.jpg"), Qt::green);
    const QString a3 = addPhoto(QStringLiteral("three/a.jpg"), Qt::blue);
    const QString x = addPhoto(QStringLiteral("x.jpg.jpg"), Qt::yellow);
    const QString trip = sync + QStringLiteral("/Trip");
    QDir().mkpath(trip);
    // Occupies the first numbered name in advance. The first photo gets a.jpg, the second finds
    // a.jpg and (1) taken and becomes (2), and the third becomes (3).
    const QString taken = folder().writeFile(QStringLiteral("SkyDrive Sync/Trip/a (1) .jpg"), "mine");
    const QString takenX = folder().writeFile(QStringLiteral("SkyDrive Sync/Trip/x.jpg.jpg"), "mine too");
    frmUploadTo& main = frmUploadTo::Load();
    ScriptedPresenter presenter;
    presenter.expectWindow({QStringLiteral("frmAlbums")}, choose(QStringLiteral("Trip")));
    presenter.expectWindow({QStringLiteral("frmMsgAutoClose")}, ScriptedPresenter::close());
    main.btnSkyDrive_Click();
    presenter.finish();
    EXPECT_EQ(bytes(trip + QStringLiteral("/a.jpg")), bytes(a1));
    EXPECT_EQ(bytes(trip + QStringLiteral("/a (2) .jpg")), bytes(a2));
    EXPECT_EQ(bytes(trip + QStringLiteral("/a (3) .jpg")), bytes(a3));
    EXPECT_EQ(bytes(trip + QStringLiteral("/x (1) .jpg")), bytes(x));
    EXPECT_EQ(bytes(taken), QByteArray("mine"));
    EXPECT_EQ(bytes(takenX), QByteArray("mine too"));
    // Three copies of a.jpg, one of x.jpg.jpg and the two earlier files make six, so no temporary
    // or partial file was left, hidden ones included.
    EXPECT_EQ(QDir(trip).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 6);
    EXPECT_EQ(opened, QStringList{QStringLiteral("open ") + trip + QLatin1Char('/')});
    // The caption shows the photo's own file name, not the free name "x (1) .jpg" under which it
    // was stored.
    EXPECT_EQ(main.lblPbrCaption()->text(), QStringLiteral("Copying x.jpg.jpg"));
    EXPECT_EQ(main.pbrProgress()->Value(), 4);
    EXPECT_FALSE(main.fraProgress()->isVisible());
    EXPECT_TRUE(main.isEnabled());
    EXPECT_EQ(main.skydriveConnector(), nullptr);
    settle();
    EXPECT_EQ(created(), 0);
}

TEST_F(SyncFolderCopy, AMissingFolderIsMadeAndTheCopyAlwaysShowsDone) {
    const QString a = addPhoto(QStringLiteral("a.jpg"));
    // With this flag an upload ends in frmShowUploadPrompt, as the Flickr test above shows. A copy
    // must still end in frmMsgAutoClose, the one closing window expected here.
    ProgramState.blnUploadPrompt = true;
    frmUploadTo& main = frmUploadTo::Load();
    ScriptedPresenter presenter;
    presenter.expectWindow({QStringLiteral("frmAlbums")}, choose(QStringLiteral("New & \"odd\" #1")));
    presenter.expectWindow({QStringLiteral("frmMsgAutoClose")}, ScriptedPresenter::close());
    main.btnSkyDrive_Click();
    presenter.finish();
    EXPECT_EQ(bytes(sync + QStringLiteral("/New & \"odd\" #1/a.jpg")), bytes(a));
}

// Names that would lead out of the sync folder never become a destination,
// whoever hands them back; a link or a file of the name is no folder below it.
TEST_F(SyncFolderCopy, OnlyARealFolderBelowTheSyncFolderIsADestination) {
    // A sibling of the sync folder, so that the name "../outside" really leads to an existing
    // folder and is refused for its form, not because nothing is there.
    const QString outside = folder().root() + QStringLiteral("/outside");
    QDir().mkpath(outside);
    QFile::link(outside, sync + QStringLiteral("/Link"));
    folder().writeFile(QStringLiteral("SkyDrive Sync/File"), "a file");
    QDir().mkpath(sync + QStringLiteral("/Here"));
    // Three reasons for refusal in one list: names that are not one plain name, a link although
    // its target is a real folder, and an ordinary file. Each gives an empty string.
    for (const char* name : {"../outside", "a/b", "..", ".", "", "Link", "File"}) {
        EXPECT_EQ(SyncCopy::DestinationFolder(sync + QLatin1Char('/'), QString::fromUtf8(name)), QString())
            << name;
    }
    EXPECT_EQ(SyncCopy::DestinationFolder(sync + QLatin1Char('/'), QStringLiteral("Here")),
              sync + QStringLiteral("/Here/"));
    // A name with no entry yet is accepted, and the result ends in a slash as it does for an
    // existing folder.
    EXPECT_EQ(SyncCopy::DestinationFolder(sync + QLatin1Char('/'), QStringLiteral("New")),
              sync + QStringLiteral("/New/"));
    EXPECT_TRUE(QDir(outside).isEmpty());
    // Refusing "a/b" must come before any folder is made; otherwise its first part would remain
    // here.
    EXPECT_FALSE(QFileInfo::exists(sync + QStringLiteral("/a")));
}

// A chosen name that is a link out of the sync folder or a file: the photos
// are reported as not copied, without "Done!" or a folder opened, and nothing
// is written outside.
TEST_F(SyncFolderCopy, DestinationsOutsideOrUnusableAreReported) {
    addPhoto(QStringLiteral("a.jpg"));
    addPhoto(QStringLiteral("b.jpg"), Qt::green);
    const QString outside = folder().root() + QStringLiteral("/outside");
    QDir().mkpath(outside);
    QFile::link(outside, sync + QStringLiteral("/Link"));
    folder().writeFile(QStringLiteral("SkyDrive Sync/File"), "a file");
    frmUploadTo& main = frmUploadTo::Load();
    // Both names are tried with the same window, so the first failed copy must leave it ready for
    // another press.
    for (const QString& name : {QStringLiteral("Link"), QStringLiteral("File")}) {
        SCOPED_TRACE(name.toStdString());
        ScriptedPresenter presenter;
        presenter.expectWindow({QStringLiteral("frmAlbums")}, choose(name));
        // Both photos count as not copied, since the destination is refused as a whole. The path
        // in this message has no closing separator, unlike the one reported when a copy fails part
        // of the way.
        presenter.expectMessageBox(
            {QStringLiteral("2 of 2 photos could not be copied to ") +
                 QDir::toNativeSeparators(QDir(sync + QLatin1Char('/')).filePath(name)) + QLatin1Char('.'),
             48, QStringLiteral("Zembra")},
            platform::ui::MsgBoxResult::OK);
        main.btnSkyDrive_Click();
        presenter.finish();
        EXPECT_TRUE(main.isEnabled());
        EXPECT_FALSE(main.fraProgress()->isVisible());
    }
    EXPECT_TRUE(QDir(outside).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(sync + QStringLiteral("/a")));
    EXPECT_TRUE(opened.isEmpty());
    settle();
    EXPECT_EQ(created(), 0);
}

// Another writer swaps the chosen folder for a link to a folder outside after
// the first photo, its real folder moved away (out of the sync folder, or
// within it): nothing is written through the link or into the moved folder,
// the photos left are reported as not copied, and no "Done!" is shown.
TEST_F(SyncFolderCopy, AFolderSwappedForALinkDuringTheCopyGetsNoMorePhotos) {
    QStringList photos;
    for (int i = 1; i <= 8; ++i) {
        // Hues 40 to 320 stay below the limit of 360 and are all different, so p1.jpg can be told
        // from the others by its bytes.
        photos.append(addPhoto(QStringLiteral("p%1.jpg").arg(i), QColor::fromHsv(i * 40, 255, 255)));
    }
    const QString outside = folder().root() + QStringLiteral("/outside");
    QDir().mkpath(outside);
    const QString trip = sync + QStringLiteral("/Trip");
    frmUploadTo& main = frmUploadTo::Load();
    for (const QString& movedTo :
         {folder().root() + QStringLiteral("/moved"), sync + QStringLiteral("/Old")}) {
        SCOPED_TRACE(movedTo.toStdString());
        // Needed in each round: the previous one moved the real folder away and removed the link
        // that took its name.
        QDir().mkpath(trip);
        std::int32_t swappedAt = 0;
        // The hook gets the number of photos worked through so far and acts at 1, between the
        // first and the second photo. It captures locals of this round by reference, so the
        // previous hook, returned here, has to be put back before the round ends.
        const SyncCopy::StepHook before = SyncCopy::setStepHook([&](std::int32_t worked) {
            if (worked == 1) {
                // Recorded before the ASSERTs, which leave only the lambda; the check after the
                // press then proves that the swap was attempted.
                swappedAt = worked;
                // The real folder has to move first, as the link can only be made once the name is
                // free.
                ASSERT_TRUE(QDir().rename(trip, movedTo));
                ASSERT_TRUE(QFile::link(outside, trip));
            }
        });
        ScriptedPresenter presenter;
        presenter.expectWindow({QStringLiteral("frmAlbums")}, choose(QStringLiteral("Trip")));
        // Only p1.jpg was copied before the swap, so 8 - 1 = 7 are reported. The check of the
        // folder must therefore hold for each photo and not just once at the start.
        presenter.expectMessageBox({QStringLiteral("7 of 8 photos could not be copied to ") +
                                        QDir::toNativeSeparators(trip + QLatin1Char('/')) + QLatin1Char('.'),
                                    48, QStringLiteral("Zembra")},
                                   platform::ui::MsgBoxResult::OK);
        main.btnSkyDrive_Click();
        presenter.finish();
        (void)SyncCopy::setStepHook(before);
        EXPECT_EQ(swappedAt, 1);
        EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList());
        // The moved folder keeps the first photo and gets no other: the copy must not go on in a
        // folder that is no longer at the chosen place, even when it is still inside the sync
        // folder.
        EXPECT_EQ(QDir(movedTo).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("p1.jpg")});
        EXPECT_EQ(bytes(movedTo + QStringLiteral("/p1.jpg")), bytes(photos.first()));
        // The meter counts photos worked through, including those that failed.
        EXPECT_EQ(main.pbrProgress()->Value(), 8);
        EXPECT_TRUE(main.isEnabled());
        EXPECT_FALSE(main.fraProgress()->isVisible());
        // Removes the link and not the folder it points to. If it stayed, mkpath in the next round
        // would accept it as an existing folder and the round would start with a link.
        ASSERT_TRUE(QFile::remove(trip));
    }
    EXPECT_TRUE(opened.isEmpty());
    settle();
    EXPECT_EQ(created(), 0);
}

// The install advice: shown by a button whose client is missing while the
// start-up prompt is on, before the link; not by one whose client is there.
TEST_F(SyncFolderCopy, TheInstallAdviceComesOnlyForAMissingClient) {
    addPhoto(QStringLiteral("a.jpg"));
    seed(Service::Dropbox);
    // Turns the advice on for both presses, so the only difference between them is whether the
    // client is found. The fixture's registry file has an entry for SkyDrive and none for Dropbox.
    ProgramState.blnStartupPrompt = true;
    frmUploadTo& main = frmUploadTo::Load();
    {
        // Each press has its own presenter in its own block, so the first is finished and gone
        // before the second takes over.
        ScriptedPresenter presenter;
        presenter.expectWindow({QStringLiteral("frmPluginsPrompt")}, [](QWidget* w) {
            auto* advice = qobject_cast<frmPluginsPrompt*>(w);
            ASSERT_NE(advice, nullptr);
            EXPECT_FALSE(ProgramState.blnModalOpen) << "shown without the guard";
            EXPECT_EQ(advice->lblSkydrive()->text(), QStringLiteral("1) Skydrive - Installed"));
            EXPECT_EQ(advice->lbldropbox()->text(), QStringLiteral("3) Dropbox -"));
            advice->cmdOK_Click();
        });
        // Cancelling ends the press after the advice has been shown, so nothing is uploaded or
        // copied.
        presenter.expectWindow({QStringLiteral("frmAlbums")}, choose(QString()));
        main.btnDropbox_Click();
        presenter.finish();
    }
    {
        // The chooser is the only window expected here; the advice must not appear, though the
        // flag is still on.
        ScriptedPresenter presenter;
        presenter.expectWindow({QStringLiteral("frmAlbums")}, choose(QString()));
        main.btnSkyDrive_Click();
        presenter.finish();
    }
    // The folder read from the registry value is kept with a slash appended, the form that
    // DestinationFolder is given in the tests above.
    EXPECT_EQ(ProgramState.strSkyDriveFolder, sync + QLatin1Char('/'));
}

} // namespace
