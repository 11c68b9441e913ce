// From the drop zone to the services, in one program: photos dropped as a
// text/uri-list, the link against the connectors' fakes, the chooser
// answered as a user does, the real upload server started by the hand-off on
// a private bus, and the fake services checking every photo on their own.
#include "MainWindowFixture.h"
#include "button/qvButton.h"
#include "connectors/SettingsDocument.h"
#include "connectors/auth/AuthBrowserLink.h"
#include "connectors/auth/TwoStepWindow.h"
#include "fakes/FakeConnectors.h"
#include "fakes/FakeServices.h"
#include "foundation/image/cGDIpToken.h"
#include "foundation/windows/frmMsgAutoClose.h"
#include "platform/com/LocalServer.h"
#include "platform/ui/ctRadio.h"
#include "shell/albums/frmAlbums.h"
#include "shell/clsTray.h"
#include "shell/unicode/ctlUMultilineTxtBox.h"
#include "shell/unicode/ctlUnicodeCombo.h"
#include "shell/unicode/ctlUnicodeTextBox.h"
#include "support/PrivateSessionBus.h"
#include "support/ScriptedPresenter.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <csignal>

namespace {

namespace Path = SettingsDocument::Path;

const QString kConsumerKey = QStringLiteral("k3y0f4pp1234567");
const QString kConsumerSecret = QStringLiteral("s3cr3t0f4pp1234");
const QString kApiKey = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString kSharedSecret = QStringLiteral("fedcba9876543210");

class DestinationsEndToEnd : public MainWindowTest {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(bus().start()); }
    static PrivateSessionBus& bus() {
        static PrivateSessionBus b;
        return b;
    }

    void SetUp() override {
        MainWindowTest::SetUp();
        // The real server, without a desktop: a box it shows goes to its
        // error stream; a peer that sends nothing ends its request soon.
        qunsetenv("ZEMBRACOM_JOB_RECORDER");
        qputenv("ZEMBRACOM_HTTP_IDLE_MS", "2000");
        platform::com::setLocalServerExecutable(QStringLiteral(ZEMBRACOM_EXE));
        platform::com::setLocalServerStartTimeout(20000);
        links = std::make_unique<FakeConnectors>(
            FakeConnectors::Options{kConsumerKey, kConsumerSecret, kApiKey, kSharedSecret});
        ASSERT_TRUE(links->started());
        ProgramState.objGdipToken = std::make_shared<cGDIpToken>();
        ProgramState.objTray = std::make_shared<clsTray>();
        ProgramState.lngUploadSize = 0;
    }

    void TearDown() override {
        frmUploadTo::Unload();
        frmAlbums::Unload();
        frmMsgAutoClose::Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The server ends once its objects are released and its jobs done.
        EXPECT_TRUE(PrivateSessionBus::waitForServerExit(30000));
        uploads.reset();
        links.reset();
        ProgramState.objTray.reset();
        MainWindowTest::TearDown();
    }

    // The upload fake, checking Dropbox's signatures with this token secret.
    void startUploads(const QString& tokenSecret) {
        FakeServices::Options o;
        o.consumerKey = kConsumerKey;
        o.consumerSecret = kConsumerSecret;
        o.tokenSecret = tokenSecret;
        o.sharedSecret = kSharedSecret;
        uploads = std::make_unique<FakeServices>(o);
        ASSERT_TRUE(uploads->started());
        const QString ini =
            QStringLiteral(
                "[Dropbox]\nApiBase=%1\nWwwBase=%1\nContentBase=%2\nConsumerKey=%3\n"
                "ConsumerSecret=%4\nWebSite=https://site.example/dropbox\n"
                "[Flickr]\nApiBase=%1\nWwwBase=%1\nUploadBase=%2/\nApiKey=%5\nSharedSecret=%6\n"
                "WebSite=https://site.example/flickr\n"
                "[Facebook]\nGraphBase=%1\nWwwBase=%1\nRestBase=%1\nAppId=123456789012345\n"
                "WebSite=https://site.example/facebook\n"
                "[Google]\nApiBase=%1\nAccountsBase=%1\nUploadBase=%2\nScopeBase=https://www.googleapis.com\n"
                "ClientId=g00gl3-cl13nt.apps.example\nClientSecret=g00gl3-s3cr3t\n"
                "DriveWebSite=https://site.example/drive\n")
                .arg(links->base(), uploads->base(), kConsumerKey, kConsumerSecret, kApiKey, kSharedSecret);
        folder().writeFile(QStringLiteral("data/Korvanti/Zembra/Data/Services.ini"), ini.toUtf8());
    }

    QString makePhoto(const QString& relative, QColor colour) {
        QImage image(80, 60, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "jpeg");
        return folder().writeFile(QStringLiteral("photos/") + relative, bytes);
    }

    // The photos dropped on the zone as a file manager drops them.
    static void drop(frmUploadTo& window, const QStringList& paths) {
        QMimeData data;
        QByteArray list;
        for (const QString& p : paths) {
            list += QUrl::fromLocalFile(p).toEncoded() + "\r\n";
        }
        data.setData(QStringLiteral("text/uri-list"), list);
        QWidget* zone = window.picDropZone();
        const QPoint at = zone->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(zone, &enter);
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(zone, &dropped);
        // The intake runs queued, once the drop has returned.
        QCoreApplication::processEvents();
        ASSERT_EQ(ProgramState.objTray->Count(), paths.size());
    }

    // The chooser answered as a user does: a new folder or album named in the
    // name box, then OK.
    static ScriptedPresenter::WindowAnswer newEntry(const QString& name) {
        return [name](QWidget* w) {
            auto* chooser = qobject_cast<frmAlbums*>(w);
            ASSERT_NE(chooser, nullptr);
            chooser->rdoNew()->setValue(true);
            chooser->uctxtAlbum()->setText(name);
            chooser->btnOK_Click();
        };
    }

    // The chooser answered with an existing folder or album, picked by name.
    static ScriptedPresenter::WindowAnswer existingEntry(const QString& name) {
        return [name](QWidget* w) {
            auto* chooser = qobject_cast<frmAlbums*>(w);
            ASSERT_NE(chooser, nullptr);
            ctlUnicodeCombo* list = chooser->uccboAlbum();
            std::int32_t found = -1;
            for (std::int32_t i = 0; i < list->ListCount(); ++i) {
                found = list->ListText(i) == name ? i : found;
            }
            ASSERT_GE(found, 0) << name.toStdString();
            chooser->rdoExisiting()->setValue(true);
            list->setListIndex(found);
            chooser->btnOK_Click();
        };
    }

    // The SkyDrive service's addresses pointing at the connectors' fake.
    void pointSkydriveAtTheFake() {
        links->control(QStringLiteral("skydrive_config?client_id=00000000400ABCDE"));
        folder().writeFile(QStringLiteral("data/Korvanti/Zembra/Data/Services.ini"),
                           QStringLiteral("[SkyDrive]\nApiBase=%1\nLoginBase=%1\nClientId=00000000400ABCDE\n"
                                          "WebSite=https://site.example/skydrive\n")
                               .arg(links->base())
                               .toUtf8());
    }

    // A stored SkyDrive link the connectors' fake issued; gives the tokens.
    QJsonObject storeSkydriveLink() {
        pointSkydriveAtTheFake();
        const QJsonObject seed = links->control(QStringLiteral("skydrive_seed"));
        EXPECT_EQ(SettingsDocument::write(
                      ProgramState.strSettingsFile,
                      {{Path::SkydriveAccessToken, seed.value(QStringLiteral("access_token")).toString()},
                       {Path::SkydriveAuthenticationToken,
                        seed.value(QStringLiteral("authentication_token")).toString()},
                       {Path::SkydriveRefreshToken, seed.value(QStringLiteral("refresh_token")).toString()}}),
                  SettingsDocument::WriteResult::Written);
        return seed;
    }

    // The files the server posted to SkyDrive's files routes, as the fake
    // read them, once the link's and the chooser's requests are done and
    // the given number of files has followed; each was accepted.
    QList<QJsonObject> skydriveFiles(int count) {
        const auto isFile = [](const QJsonObject& r) {
            return r.value(QStringLiteral("route")).toString() == u"/v5.0/";
        };
        int before = 0;
        for (const QJsonObject& r : links->records()) {
            before += isFile(r) ? 0 : 1;
        }
        EXPECT_TRUE(links->waitForRequests(before + count));
        QList<QJsonObject> files;
        for (const QJsonObject& r : links->records()) {
            if (isFile(r)) {
                EXPECT_EQ(r.value(QStringLiteral("status")).toInt(), 201)
                    << r.value(QStringLiteral("refused")).toString().toStdString();
                files.append(r.value(QStringLiteral("upload")).toObject());
            }
        }
        return files;
    }

    static QByteArray bytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QString md5(const QByteArray& b) {
        return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Md5).toHex());
    }

    std::unique_ptr<FakeConnectors> links;
    std::unique_ptr<FakeServices> uploads;
};

// Dropbox: the stored link, a new folder made at the service through the
// chooser, the job to the real server, each photo put with a valid OAuth 1.0
// signature (oauthlib) into that folder, byte for byte.
TEST_F(DestinationsEndToEnd, DropboxFromTheDropZoneToTheService) {
    const QJsonObject seed = links->control(QStringLiteral("seed?service=dropbox"));
    startUploads(seed.value(QStringLiteral("secret")).toString());
    ASSERT_EQ(SettingsDocument::write(
                  ProgramState.strSettingsFile,
                  {{Path::DropBoxUid, seed.value(QStringLiteral("uid")).toString()},
                   {Path::DropBoxToken, seed.value(QStringLiteral("token")).toString()},
                   {Path::DropBoxTokenSecret, seed.value(QStringLiteral("secret")).toString()}}),
              SettingsDocument::WriteResult::Written);
    const QString a = makePhoto(QStringLiteral("one/Sunny day.jpg"), Qt::red);
    const QString b = makePhoto(QStringLiteral("two/caf\u00e9 & #1.jpg"), Qt::green);
    frmUploadTo& main = frmUploadTo::Load();
    drop(main, {a, b});
    ScriptedPresenter presenter(40000);
    presenter.expectWindow({QStringLiteral("frmAlbums")}, newEntry(QStringLiteral("Trips 2026")));
    presenter.expectWindow({QStringLiteral("frmMsgAutoClose")}, ScriptedPresenter::close());
    main.btnDropbox_Click();
    presenter.finish();
    ASSERT_TRUE(uploads->waitForRequests(2));
    const QList<QJsonObject> puts = uploads->records();
    ASSERT_EQ(puts.size(), 2);
    const QList<QString> names = {QStringLiteral("Sunny day.jpg"), QStringLiteral("caf\u00e9 & #1.jpg")};
    const QList<QString> sources = {a, b};
    for (int i = 0; i < 2; ++i) {
        const QJsonObject& r = puts.at(i);
        EXPECT_EQ(r.value(QStringLiteral("method")).toString(), QStringLiteral("PUT"));
        EXPECT_TRUE(r.value(QStringLiteral("oauth_valid")).toBool())
            << r.value(QStringLiteral("path")).toString().toStdString();
        const QJsonArray segments = r.value(QStringLiteral("path_segments")).toArray();
        ASSERT_GE(segments.size(), 2);
        EXPECT_EQ(segments.at(segments.size() - 2).toString(), QStringLiteral("Trips 2026"));
        EXPECT_EQ(segments.last().toString(), names.at(i));
        EXPECT_EQ(r.value(QStringLiteral("body_md5")).toString(), md5(bytes(sources.at(i))));
    }
    // The folder was made at the service by the chooser.
    const QJsonObject state = links->control(QStringLiteral("state"));
    EXPECT_TRUE(QJsonDocument(state).toJson().contains("Trips 2026"));
    EXPECT_EQ(opened, QStringList{QStringLiteral("open https://site.example/dropbox")});
    EXPECT_TRUE(links->problems().isEmpty()) << links->problems().join(QLatin1Char('\n')).toStdString();
}

// Dropbox without a stored link: the interactive link in the two-step
// windows, the user authorizing in the browser; then the upload.
TEST_F(DestinationsEndToEnd, DropboxAfterTheInteractiveLink) {
    // The token the link will get is not known yet: the upload fake learns
    // the secret from the connectors' fake once the link is made.
    const QString a = makePhoto(QStringLiteral("a.jpg"), Qt::blue);
    startUploads(QString());
    frmUploadTo& main = frmUploadTo::Load();
    drop(main, {a});
    ScriptedPresenter presenter(40000);
    const auto click = [](QWidget* button) {
        ASSERT_NE(button, nullptr);
        QWidget* target = button->childAt(button->rect().center());
        target = target != nullptr ? target : button;
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(button, button->rect().center()));
    };
    presenter.expectWindow({QStringLiteral("frmAuthorize")}, [&](QWidget* w) {
        click(qobject_cast<connectors::TwoStepWindow*>(w)->cmdMain());
    });
    presenter.expectWindow({QStringLiteral("frmCompleteAuthorization")}, [&](QWidget* w) {
        // The user authorizes in the browser at the page opened.
        ASSERT_FALSE(opened.isEmpty());
        EXPECT_EQ(links->browse(opened.last().mid(5)), 200);
        click(qobject_cast<connectors::TwoStepWindow*>(w)->cmdMain());
    });
    std::unique_ptr<FakeServices>* uploadsSlot = &uploads;
    FakeConnectors* fake = links.get();
    TempProgramFolder* program = &folder();
    presenter.expectWindow({QStringLiteral("frmAlbums")}, [=](QWidget* w) {
        // Linked now: the upload fake starts again with the secret issued.
        const QString secret =
            SettingsDocument::readValue(ProgramState.strSettingsFile, Path::DropBoxTokenSecret);
        EXPECT_FALSE(secret.isEmpty());
        FakeServices::Options o;
        o.consumerKey = kConsumerKey;
        o.consumerSecret = kConsumerSecret;
        o.tokenSecret = secret;
        *uploadsSlot = std::make_unique<FakeServices>(o);
        const QString ini =
            QStringLiteral(
                "[Dropbox]\nApiBase=%1\nWwwBase=%1\nContentBase=%2\nConsumerKey=%3\nConsumerSecret=%4\n")
                .arg(fake->base(), (*uploadsSlot)->base(), kConsumerKey, kConsumerSecret);
        program->writeFile(QStringLiteral("data/Korvanti/Zembra/Data/Services.ini"), ini.toUtf8());
        newEntry(QStringLiteral("Linked"))(w);
    });
    presenter.expectWindow({QStringLiteral("frmMsgAutoClose")}, ScriptedPresenter::close());
    main.btnDropbox_Click();
    presenter.finish();
    ASSERT_TRUE(uploads->waitForRequests(1));
    const QJsonObject r = uploads->records().constFirst();
    EXPECT_TRUE(r.value(QStringLiteral("oauth_valid")).toBool());
    EXPECT_EQ(r.value(QStringLiteral("body_md5")).toString(), md5(bytes(a)));
    EXPECT_TRUE(links->problems().isEmpty()) << links->problems().join(QLatin1Char('\n')).toStdString();
}

// Facebook: the stored link, a new album made through the chooser, every
// photo posted to that album as a multipart form (Python's email parser)
// with the description and the known token.
TEST_F(DestinationsEndToEnd, FacebookFromTheDropZoneToTheAlbum) {
    const QJsonObject seed = links->control(QStringLiteral("facebook_seed"));
    startUploads(QString());
    ASSERT_EQ(
        SettingsDocument::write(ProgramState.strSettingsFile,
                                {{Path::FacebookAccessToken, seed.value(QStringLiteral("token")).toString()},
                                 {Path::FacebookID, seed.value(QStringLiteral("user")).toString()}}),
        SettingsDocument::WriteResult::Written);
    const QString a = makePhoto(QStringLiteral("beach.jpg"), Qt::yellow);
    const QString b = makePhoto(QStringLiteral("sea \"blue\".jpg"), Qt::cyan);
    frmUploadTo& main = frmUploadTo::Load();
    drop(main, {a, b});
    main.WBRemarks()->setText(QStringLiteral("Sommer \u00fc & #1"));
    ScriptedPresenter presenter(40000);
    presenter.expectWindow({QStringLiteral("frmAlbums")}, newEntry(QStringLiteral("Holiday")));
    presenter.expectWindow({QStringLiteral("frmMsgAutoClose")}, ScriptedPresenter::close());
    main.btnFacebook_Click();
    presenter.finish();
    // The link's and the chooser's requests are done; the two photos follow.
    int before = 0;
    for (const QJsonObject& r : links->records()) {
        before += r.value(QStringLiteral("upload")).isObject() ? 0 : 1;
    }
    ASSERT_TRUE(links->waitForRequests(before + 2));
    QList<QJsonObject> photos;
    for (const QJsonObject& r : links->records()) {
        if (r.value(QStringLiteral("upload")).isObject()) {
            photos.append(r.value(QStringLiteral("upload")).toObject());
        }
    }
    ASSERT_EQ(photos.size(), 2);
    const QList<QString> sources = {a, b};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(photos.at(i).value(QStringLiteral("album")).toString(), QStringLiteral("1000"));
        EXPECT_EQ(photos.at(i).value(QStringLiteral("privacy")).toString(),
                  QStringLiteral("{\"value\":\"ALL_FRIENDS\"}"));
        EXPECT_EQ(photos.at(i).value(QStringLiteral("message")).toString(),
                  QStringLiteral("Sommer \u00fc & #1"))
            << "the entry's leading blank is trimmed by the server";
        EXPECT_EQ(photos.at(i).value(QStringLiteral("photo_md5")).toString(), md5(bytes(sources.at(i))));
    }
    EXPECT_EQ(opened, QStringList{QStringLiteral("open https://site.example/facebook")});
    EXPECT_TRUE(links->problems().isEmpty()) << links->problems().join(QLatin1Char('\n')).toStdString();
}

// Flickr: the stored token the service still accepts, no authorization
// window, every photo posted with a valid api_sig and the token.
TEST_F(DestinationsEndToEnd, FlickrFromTheDropZoneToTheService) {
    const QString token =
        links->control(QStringLiteral("seed?service=flickr")).value(QStringLiteral("token")).toString();
    startUploads(QString());
    ASSERT_EQ(SettingsDocument::write(ProgramState.strSettingsFile, {{Path::FlickrAccessToken, token}}),
              SettingsDocument::WriteResult::Written);
    const QString a = makePhoto(QStringLiteral("x y.jpg"), Qt::magenta);
    const QString b = makePhoto(QStringLiteral("z.jpg"), Qt::darkGreen);
    frmUploadTo& main = frmUploadTo::Load();
    drop(main, {a, b});
    ScriptedPresenter presenter(40000);
    presenter.expectWindow({QStringLiteral("frmMsgAutoClose")}, ScriptedPresenter::close());
    main.btnFlickr_Click();
    presenter.finish();
    ASSERT_TRUE(uploads->waitForRequests(2));
    const QList<QString> sources = {a, b};
    const QList<QJsonObject> posts = uploads->records();
    ASSERT_EQ(posts.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QJsonObject& r = posts.at(i);
        EXPECT_TRUE(r.value(QStringLiteral("api_sig_valid")).toBool());
        QString tokenSent;
        QString photoMd5;
        for (const QJsonObject& part : FakeServices::parts(r)) {
            if (part.value(QStringLiteral("name")).toString() == u"auth_token") {
                tokenSent = QString::fromUtf8(FakeServices::partContent(part));
            }
            if (part.value(QStringLiteral("name")).toString() == u"photo") {
                photoMd5 = part.value(QStringLiteral("content_md5")).toString();
            }
        }
        EXPECT_EQ(tokenSent, token);
        EXPECT_EQ(photoMd5, md5(bytes(sources.at(i))));
    }
    EXPECT_EQ(opened, QStringList{QStringLiteral("open https://site.example/flickr")});
    EXPECT_TRUE(links->problems().isEmpty()) << links->problems().join(QLatin1Char('\n')).toStdString();
}

// A long session: press after press, far past what the window once kept,
// every hand-off reaches the service, each with its own description.
TEST_F(DestinationsEndToEnd, EveryPressOfALongSessionIsUploaded) {
    constexpr int Presses = 1000;
    const QString token =
        links->control(QStringLiteral("seed?service=flickr")).value(QStringLiteral("token")).toString();
    startUploads(QString());
    ASSERT_EQ(SettingsDocument::write(ProgramState.strSettingsFile, {{Path::FlickrAccessToken, token}}),
              SettingsDocument::WriteResult::Written);
    frmUploadTo& main = frmUploadTo::Load();
    drop(main, {makePhoto(QStringLiteral("a.jpg"), Qt::magenta)});
    for (int i = 0; i < Presses; ++i) {
        main.WBRemarks()->setText(QStringLiteral("press %1").arg(i));
        ScriptedPresenter presenter(40000);
        presenter.expectWindow({QStringLiteral("frmMsgAutoClose")}, ScriptedPresenter::close());
        main.btnFlickr_Click();
        presenter.finish();
    }
    ASSERT_TRUE(uploads->waitForRequests(Presses, 120000));
    QMap<QString, int> described;
    for (const QJsonObject& r : uploads->records()) {
        for (const QJsonObject& part : FakeServices::parts(r)) {
            if (part.value(QStringLiteral("name")).toString() == u"description") {
                described[QString::fromUtf8(FakeServices::partContent(part))] += 1;
            }
        }
    }
    ASSERT_EQ(described.size(), Presses);
    for (int i = 0; i < Presses; ++i) {
        EXPECT_EQ(described.value(QStringLiteral("press %1").arg(i)), 1) << i;
    }
    EXPECT_EQ(opened.size(), Presses);
}

// Google Drive: the stored link renewed, a new folder made through the
// chooser, every photo posted into it with the renewed token.
TEST_F(DestinationsEndToEnd, GoogleDriveFromTheDropZoneToTheFolder) {
    links->control(
        QStringLiteral("google_config?client_id=g00gl3-cl13nt.apps.example&client_secret=g00gl3-s3cr3t"
                       "&scope_host=www.googleapis.com"));
    const QJsonObject seed = links->control(QStringLiteral("google_seed"));
    startUploads(QString());
    ASSERT_EQ(
        SettingsDocument::write(ProgramState.strSettingsFile,
                                {{Path::GoogleRefreshToken, seed.value(QStringLiteral("refresh")).toString()},
                                 {Path::GoogleID, QStringLiteral("7")}}),
        SettingsDocument::WriteResult::Written);
    const QString a = makePhoto(QStringLiteral("g.jpg"), Qt::gray);
    frmUploadTo& main = frmUploadTo::Load();
    drop(main, {a});
    ScriptedPresenter presenter(40000);
    presenter.expectWindow({QStringLiteral("frmAlbums")}, newEntry(QStringLiteral("Drive folder")));
    presenter.expectWindow({QStringLiteral("frmMsgAutoClose")}, ScriptedPresenter::close());
    main.btnGoogle_Click();
    presenter.finish();
    ASSERT_TRUE(uploads->waitForRequests(1));
    const QJsonObject r = uploads->records().constFirst();
    EXPECT_TRUE(
        FakeServices::header(r, QStringLiteral("Authorization")).startsWith(QStringLiteral("OAuth ")));
    EXPECT_GT(FakeServices::header(r, QStringLiteral("Authorization")).size(), 6);
    const QList<QJsonObject> parts = FakeServices::parts(r);
    ASSERT_EQ(parts.size(), 2);
    const QJsonArray parents =
        parts.at(0).value(QStringLiteral("json")).toObject().value(QStringLiteral("parents")).toArray();
    ASSERT_EQ(parents.size(), 1);
    EXPECT_FALSE(parents.at(0).toObject().value(QStringLiteral("id")).toString().isEmpty());
    // The photo's bytes, and the blank line the service's form puts after them.
    EXPECT_EQ(FakeServices::partContent(parts.at(1)), bytes(a) + "\r\n");
    EXPECT_EQ(opened, QStringList{QStringLiteral("open https://site.example/drive")});
    EXPECT_TRUE(links->problems().isEmpty()) << links->problems().join(QLatin1Char('\n')).toStdString();
}

// SkyDrive through the server: the stored link, the chooser listing the
// service's folders and the user picking one, every photo posted by the real
// server as a multipart form into that folder's files, with the token the
// service issued (it holds "+", "/", "!", "*", "$" and "=") decoded intact.
TEST_F(DestinationsEndToEnd, SkyDriveFromTheDropZoneToTheChosenFolder) {
    const QJsonObject seed = storeSkydriveLink();
    links->control(QStringLiteral("skydrive_folder?name=Old%20trips"));
    const QJsonObject chosen = links->control(QStringLiteral("skydrive_folder?name=Summer%20%26%20sea"));
    const QString a = makePhoto(QStringLiteral("one/Sunny day.jpg"), Qt::red);
    const QString b = makePhoto(QStringLiteral("two/sea \"blue\" caf\u00e9 & #1.jpg"), Qt::blue);
    frmUploadTo& main = frmUploadTo::Load();
    drop(main, {a, b});
    ScriptedPresenter presenter(40000);
    presenter.expectWindow({QStringLiteral("frmAlbums")}, existingEntry(QStringLiteral("Summer & sea")));
    presenter.expectWindow({QStringLiteral("frmMsgAutoClose")}, ScriptedPresenter::close());
    main.btnSkyDrive_Click();
    presenter.finish();
    const QList<QJsonObject> files = skydriveFiles(2);
    ASSERT_EQ(files.size(), 2);
    // The token the stored link holds, as the service issued it.
    const QString token = seed.value(QStringLiteral("access_token")).toString();
    EXPECT_TRUE(token.contains(u'+') && token.contains(u'/')) << token.toStdString();
    const QList<QString> names = {QStringLiteral("Sunny day.jpg"),
                                  QStringLiteral("sea \"blue\" caf\u00e9 & #1.jpg")};
    const QList<QString> sources = {a, b};
    for (int i = 0; i < 2; ++i) {
        const QJsonObject& f = files.at(i);
        EXPECT_EQ(f.value(QStringLiteral("folder")).toString(),
                  chosen.value(QStringLiteral("id")).toString());
        EXPECT_EQ(f.value(QStringLiteral("token")).toString(), token);
        EXPECT_EQ(f.value(QStringLiteral("filename")).toString(), names.at(i));
        EXPECT_EQ(f.value(QStringLiteral("content_type")).toString(), QStringLiteral("image/jpg"));
        EXPECT_EQ(f.value(QStringLiteral("content_md5")).toString(), md5(bytes(sources.at(i))));
        EXPECT_EQ(f.value(QStringLiteral("content_length")).toInt(), bytes(sources.at(i)).size());
    }
    // No folder was made: the user picked one that stood.
    EXPECT_EQ(
        links->control(QStringLiteral("skydrive_state")).value(QStringLiteral("folders")).toArray().size(),
        2);
    EXPECT_EQ(opened, QStringList{QStringLiteral("open https://site.example/skydrive")});
    EXPECT_TRUE(links->problems().isEmpty()) << links->problems().join(QLatin1Char('\n')).toStdString();
}

// SkyDrive without a stored link: the link in the authorization window, the
// user allowing; a new folder made at the service through the chooser; the
// photo posted into that folder with the token the link was given.
TEST_F(DestinationsEndToEnd, SkyDriveAfterTheLinkIntoANewFolder) {
    pointSkydriveAtTheFake();
    struct Runner {
        connectors::AuthBrowserRunner previous;
        ~Runner() { (void)connectors::setAuthBrowserRunner(std::move(previous)); }
    } runner;
    FakeConnectors* fake = links.get();
    int linkWindows = 0;
    runner.previous = connectors::setAuthBrowserRunner(
        [fake, &linkWindows](const connectors::AuthBrowserRequest& request) -> std::optional<QString> {
            ++linkWindows;
            EXPECT_EQ(fake->browse(request.actionUrl), 200) << "the sign-in page";
            return fake->control(QStringLiteral("skydrive_answer?answer=allow&base=") + fake->base())
                .value(QStringLiteral("address"))
                .toString();
        });
    const QString a = makePhoto(QStringLiteral("linked.jpg"), Qt::darkCyan);
    frmUploadTo& main = frmUploadTo::Load();
    drop(main, {a});
    ScriptedPresenter presenter(40000);
    presenter.expectWindow({QStringLiteral("frmAlbums")}, newEntry(QStringLiteral("Trips 2026")));
    presenter.expectWindow({QStringLiteral("frmMsgAutoClose")}, ScriptedPresenter::close());
    main.btnSkyDrive_Click();
    presenter.finish();
    EXPECT_EQ(linkWindows, 1);
    const QList<QJsonObject> files = skydriveFiles(1);
    ASSERT_EQ(files.size(), 1);
    const QJsonArray folders =
        links->control(QStringLiteral("skydrive_state")).value(QStringLiteral("folders")).toArray();
    ASSERT_EQ(folders.size(), 1);
    EXPECT_EQ(folders.at(0).toObject().value(QStringLiteral("name")).toString(),
              QStringLiteral("Trips 2026"));
    EXPECT_EQ(files.at(0).value(QStringLiteral("folder")).toString(),
              folders.at(0).toObject().value(QStringLiteral("id")).toString());
    // The link stored the token the service issued for the code.
    const QString token =
        SettingsDocument::readValue(ProgramState.strSettingsFile, Path::SkydriveAccessToken);
    EXPECT_FALSE(token.isEmpty());
    EXPECT_EQ(files.at(0).value(QStringLiteral("token")).toString(), token);
    EXPECT_EQ(files.at(0).value(QStringLiteral("filename")).toString(), QStringLiteral("linked.jpg"));
    EXPECT_EQ(files.at(0).value(QStringLiteral("content_md5")).toString(), md5(bytes(a)));
    EXPECT_EQ(opened, QStringList{QStringLiteral("open https://site.example/skydrive")});
    EXPECT_TRUE(links->problems().isEmpty()) << links->problems().join(QLatin1Char('\n')).toStdString();
}

// The desktop client present: the dropped photos are copied into its sync
// folder, no server starts, the folder opens.
TEST_F(DestinationsEndToEnd, TheDesktopClientVariantCopiesAndStartsNoServer) {
    startUploads(QString());
    const QString sync = folder().root() + QStringLiteral("/SkyDrive");
    QDir().mkpath(sync);
    folder().writeFile(QStringLiteral("config/Korvanti/registry.ini"),
                       "[Software\\Microsoft\\SkyDrive]\nUserFolder=" + sync.toUtf8() + "\n");
    storeSkydriveLink();
    const QString a = makePhoto(QStringLiteral("one/a.jpg"), Qt::red);
    const QString a2 = makePhoto(QStringLiteral("two/a.jpg"), Qt::green);
    frmUploadTo& main = frmUploadTo::Load();
    drop(main, {a, a2});
    ScriptedPresenter presenter(40000);
    presenter.expectWindow({QStringLiteral("frmAlbums")}, newEntry(QStringLiteral("Album")));
    presenter.expectWindow({QStringLiteral("frmMsgAutoClose")}, ScriptedPresenter::close());
    main.btnSkyDrive_Click();
    presenter.finish();
    EXPECT_EQ(bytes(sync + QStringLiteral("/Album/a.jpg")), bytes(a));
    EXPECT_EQ(bytes(sync + QStringLiteral("/Album/a (1) .jpg")), bytes(a2));
    EXPECT_EQ(opened, QStringList{QStringLiteral("open ") + sync + QStringLiteral("/Album/")});
    EXPECT_FALSE(platform::com::localServerRunning());
    EXPECT_TRUE(uploads->records().isEmpty());
}

} // namespace
