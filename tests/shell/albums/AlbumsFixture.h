#pragma once

// The chooser against the connectors' fake: a program folder of the test's
// own with every service pointed at the fake and linked, the calling window
// with its FBUploadAlbumID, and the chooser shown as the destination buttons
// show it, answered by the scripted presenter.
#include "connectors/SettingsDocument.h"
#include "fakes/FakeConnectors.h"
#include "foundation/ProgramState.h"
#include "foundation/windows/ModalGuard.h"
#include "foundation/windows/frmSck.h"
#include "platform/ui/WorkArea.h"
#include "shell/albums/frmAlbums.h"
#include "support/QtPrinters.h"
#include "support/ScriptedPresenter.h"
#include "support/TempProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QObject>
#include <QTest>
#include <QUrlQuery>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// The calling window's side of the hand-back.
class AlbumCaller : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString FBUploadAlbumID READ FBUploadAlbumID WRITE setFBUploadAlbumID)
public:
    [[nodiscard]] QString FBUploadAlbumID() const { return id_; }
    void setFBUploadAlbumID(const QString& id) {
        id_ = id;
        ++writes;
    }
    int writes = 0;

private:
    QString id_;
};

class AlbumsTest : public ::testing::Test {
protected:
    static inline const QString ConsumerKey = QStringLiteral("k3y0f4pp1234567");
    static inline const QString ConsumerSecret = QStringLiteral("s3cr3t0f4pp1234");
    static inline const QString GoogleClient = QStringLiteral("1234.apps.example");
    static inline const QString GoogleSecret = QStringLiteral("g00gl3s3cr3t");
    static inline const QString LiveClient = QStringLiteral("000000004C0FFEE1");

    AlbumsTest() : fake({ConsumerKey, ConsumerSecret, {}, {}}) {}

    void SetUp() override {
        ASSERT_TRUE(fake.started());
        ProgramState = ProgramStateRecord{};
        tmp.installShippedFiles();
        ProgramState.strAppDataPath = tmp.programFolder();
        ProgramState.strResourcesPath = ProgramState.strAppDataPath + QStringLiteral("Resources/");
        ProgramState.strDataPath = ProgramState.strAppDataPath + QStringLiteral("Data/");
        ProgramState.strSettingsFile = ProgramState.strDataPath + QStringLiteral("Settings.xml");
        ProgramState.blnInternetOK = true;
        platform::ui::setWorkAreaProvider([] { return std::optional<QRect>(QRect(0, 0, 1280, 768)); });
        const QString ini =
            QStringLiteral("[Dropbox]\nApiBase=%1\nWwwBase=%1\nConsumerKey=%2\nConsumerSecret=%3\n"
                           "[Facebook]\nWwwBase=%1\nGraphBase=%1\nRestBase=%1\nAppId=123456789012345\n"
                           "[Google]\nApiBase=%1\nAccountsBase=%1\nUploadBase=%1\n"
                           "ScopeBase=https://www.googleapis.com\nClientId=%4\nClientSecret=%5\n"
                           "[SkyDrive]\nApiBase=%1\nLoginBase=%1\nClientId=%6\n")
                .arg(fake.base(), ConsumerKey, ConsumerSecret, GoogleClient, GoogleSecret, LiveClient);
        tmp.writeFile(QStringLiteral("data/Korvanti/Zembra/Data/Services.ini"), ini.toUtf8());
        fake.control(QStringLiteral("google_config?client_id=") + GoogleClient +
                     QStringLiteral("&client_secret=") + GoogleSecret +
                     QStringLiteral("&scope_host=www.googleapis.com"));
        fake.control(QStringLiteral("skydrive_config?client_id=") + LiveClient);
        linkEveryService();
    }

    void TearDown() override {
        frmAlbums::Unload();
        frmSck::Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::ui::setWorkAreaProvider({});
        platform::ui::setModalPresenter({});
        platform::ui::setMessageBoxPresenter({});
        ProgramState = ProgramStateRecord{};
    }

    // Links each service the way a former link left it.
    void linkEveryService() {
        using namespace SettingsDocument;
        const QJsonObject dropbox = fake.control(QStringLiteral("seed?service=dropbox"));
        const QJsonObject google = fake.control(QStringLiteral("google_seed"));
        const QJsonObject live = fake.control(QStringLiteral("skydrive_seed"));
        const QJsonObject facebook = fake.control(QStringLiteral("facebook_seed"));
        ASSERT_EQ(write(ProgramState.strSettingsFile,
                        {{Path::DropBoxUid, dropbox.value(QStringLiteral("uid")).toString()},
                         {Path::DropBoxToken, dropbox.value(QStringLiteral("token")).toString()},
                         {Path::DropBoxTokenSecret, dropbox.value(QStringLiteral("secret")).toString()},
                         {Path::GoogleRefreshToken, google.value(QStringLiteral("refresh")).toString()},
                         {Path::GoogleID, QStringLiteral("7")},
                         {Path::SkydriveAccessToken, live.value(QStringLiteral("access_token")).toString()},
                         {Path::SkydriveAuthenticationToken,
                          live.value(QStringLiteral("authentication_token")).toString()},
                         {Path::SkydriveRefreshToken, live.value(QStringLiteral("refresh_token")).toString()},
                         {Path::FacebookAccessToken, facebook.value(QStringLiteral("token")).toString()},
                         {Path::FacebookID, facebook.value(QStringLiteral("user")).toString()}}),
                  WriteResult::Written);
    }

    // A sync folder of the test's own with these sub-folders (and a hidden
    // one and a file, which are not folders to list).
    QString syncFolder(const QString& name, const QStringList& folders) {
        const QString root = tmp.root() + QStringLiteral("/sync/") + name + QLatin1Char('/');
        QDir().mkpath(root + QStringLiteral(".hidden"));
        tmp.writeFile(QStringLiteral("sync/") + name + QStringLiteral("/file.jpg"), "x");
        for (const QString& f : folders) {
            EXPECT_TRUE(QDir().mkpath(root + f));
        }
        return root;
    }

    // Shows the chooser for the service as the destination buttons do, with
    // the caller's preset, and lets act work it while it is up. act runs
    // with the window loaded; what the caller received comes back. What the
    // load shows before the window appears is expected by expectedFirst.
    QString choose(AlbumsService service, const QString& preset, const std::function<void(frmAlbums&)>& act,
                   const std::function<void(ScriptedPresenter&)>& moreExpected = {},
                   const std::function<void(ScriptedPresenter&)>& expectedFirst = {}) {
        caller = std::make_unique<AlbumCaller>();
        caller->setProperty(frmAlbums::ResultProperty, preset);
        caller->writes = 0;
        // One presenter at a time: a presenter going restores the one before it.
        presenter.reset();
        presenter = std::make_unique<ScriptedPresenter>(60000);
        if (expectedFirst) {
            expectedFirst(*presenter);
        }
        presenter->expectWindow({QStringLiteral("frmAlbums")}, [&](QWidget* w) {
            auto* chooser = qobject_cast<frmAlbums*>(w);
            ASSERT_NE(chooser, nullptr);
            busyWhileUp = frmSck::IsLoaded();
            act(*chooser);
        });
        if (moreExpected) {
            moreExpected(*presenter);
        }
        frmAlbums& chooser = frmAlbums::Get();
        chooser.setLoadAs(service);
        chooser.setParentWindow(caller.get());
        modMain::ShowModal(&chooser);
        presenter->finish();
        EXPECT_FALSE(frmAlbums::IsLoaded()) << "the chooser unloads when it closes";
        EXPECT_FALSE(ProgramState.blnModalOpen);
        return caller->FBUploadAlbumID();
    }

    // The records of the requests to a route, in order.
    [[nodiscard]] QList<QJsonObject> requestsTo(const QString& route) const {
        QList<QJsonObject> out;
        for (const QJsonObject& r : fake.records()) {
            if (r.value(QStringLiteral("route")).toString() == route) {
                out.append(r);
            }
        }
        return out;
    }
    // A query parameter of a record's address, decoded.
    [[nodiscard]] static QString queryValue(const QJsonObject& record, const QString& name) {
        const QString path = record.value(QStringLiteral("path")).toString();
        const QUrlQuery query(path.mid(path.indexOf(QLatin1Char('?')) + 1));
        return query.queryItemValue(name, QUrl::FullyDecoded);
    }
    [[nodiscard]] static QByteArray body(const QJsonObject& record) {
        return QByteArray::fromBase64(record.value(QStringLiteral("body_b64")).toString().toLatin1());
    }
    void expectNoProblems() const { EXPECT_EQ(fake.problems(), QStringList()) << "checks of the fake"; }

    // What the service holds, as (name, identifier) pairs in creation order,
    // read from the fake's own state; a Dropbox folder's identifier is its path.
    [[nodiscard]] QList<std::pair<QString, QString>> heldAt(AlbumsService service) const {
        QList<std::pair<QString, QString>> out;
        const auto pairsOf = [&](const QJsonArray& list, const QString& nameKey) {
            for (const QJsonValue& v : list) {
                out.append({v[nameKey].toString(), v[QStringLiteral("id")].toString()});
            }
        };
        switch (service) {
        case AlbumsService::Dropbox:
            for (const QJsonValue& v :
                 fake.control(QStringLiteral("state"))[QStringLiteral("dropbox")][QStringLiteral("folders")]
                     .toArray()) {
                out.append({v.toString().mid(1), v.toString()});
            }
            break;
        case AlbumsService::Facebook:
            pairsOf(fake.control(QStringLiteral("facebook_state"))[QStringLiteral("albums")].toArray(),
                    QStringLiteral("name"));
            break;
        case AlbumsService::SkyDrive:
            pairsOf(fake.control(QStringLiteral("skydrive_state"))[QStringLiteral("folders")].toArray(),
                    QStringLiteral("name"));
            break;
        case AlbumsService::GoogleDrive:
            pairsOf(fake.control(QStringLiteral("google_state"))[QStringLiteral("folders")].toArray(),
                    QStringLiteral("title"));
            break;
        }
        return out;
    }

    // The entries of the chooser's list: text and cargo, in list order.
    static QList<std::pair<QString, QString>> listed(frmAlbums& chooser);

    TempProgramFolder tmp;
    FakeConnectors fake;
    std::unique_ptr<AlbumCaller> caller;
    std::unique_ptr<ScriptedPresenter> presenter;
    bool busyWhileUp = true;
};
