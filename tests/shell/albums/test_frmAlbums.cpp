// The destination chooser against the connectors' fake: what the caller
// receives for each service, new or existing, with and without the desktop
// client; the refused names; every way of closing; failed listings and
// creations; the per-service texts and the Dropbox layout.
#include "AlbumsFixture.h"
#include "button/qvButton.h"
#include "connectors/dropbox/clsDropbox.h"
#include "connectors/facebook/clsFacebook.h"
#include "connectors/google/clsGoogle.h"
#include "connectors/skydrive/clsSkydrive.h"
#include "foundation/windows/WindowsFixture.h"
#include "platform/ui/Twips.h"
#include "platform/ui/ctRadio.h"
#include "shell/unicode/ctlUnicodeCombo.h"
#include "shell/unicode/ctlUnicodeTextBox.h"

#include <QLabel>

QList<std::pair<QString, QString>> AlbumsTest::listed(frmAlbums& chooser) {
    QList<std::pair<QString, QString>> out;
    ctlUnicodeCombo* list = chooser.uccboAlbum();
    for (std::int32_t i = 0; i < list->ListCount(); ++i) {
        out.append({list->ListText(i), list->ListCargo(i)});
    }
    return out;
}

namespace {

using Pairs = QList<std::pair<QString, QString>>;

// Creates an album or folder at the service through its connector.
QString createAt(AlbumsService service, const QString& name) {
    switch (service) {
    case AlbumsService::Facebook:
        return connectors::clsFacebook().CreateAlbum(name);
    case AlbumsService::Dropbox:
        EXPECT_TRUE(connectors::clsDropbox().CreateFolder(name));
        return name;
    case AlbumsService::SkyDrive:
        return connectors::clsSkydrive().CreateAlbum(name);
    case AlbumsService::GoogleDrive:
        return connectors::clsGoogle().CreateAlbum(name, QString());
    }
    return {};
}

QString& syncFolderOf(AlbumsService service) {
    switch (service) {
    case AlbumsService::Dropbox:
        return ProgramState.strDropboxFolder;
    case AlbumsService::SkyDrive:
        return ProgramState.strSkyDriveFolder;
    default:
        return ProgramState.strGoogleDriveFolder;
    }
}

// The routes that list and create at each service.
QString listRoute(AlbumsService service) {
    switch (service) {
    case AlbumsService::Facebook:
        return QStringLiteral("/method/fql.query");
    case AlbumsService::Dropbox:
        return QStringLiteral("/1/metadata/sandbox/");
    case AlbumsService::SkyDrive:
        return QStringLiteral("/v5.0/me/skydrive/my_photos/files");
    case AlbumsService::GoogleDrive:
        return QStringLiteral("/drive/v2/files");
    }
    return {};
}
QString createRoute(AlbumsService service) {
    switch (service) {
    case AlbumsService::Facebook:
        return QStringLiteral("/me/albums");
    case AlbumsService::Dropbox:
        return QStringLiteral("/1/fileops/create_folder");
    case AlbumsService::SkyDrive:
        return QStringLiteral("/v5.0/me/skydrive/my_photos");
    case AlbumsService::GoogleDrive:
        return QStringLiteral("/drive/v2/files");
    }
    return {};
}

struct ResultCase {
    const char* label;
    AlbumsService service;
    bool newEntry;
    bool client;
};

class ResultTable : public AlbumsTest, public ::testing::WithParamInterface<ResultCase> {};

// A name with blanks around it and characters that must be encoded on the
// way to the service; it reaches the service and the caller as typed.
const QString NewName = QStringLiteral(" Ferien & Strand +\u00fc%20#1 ");

TEST_P(ResultTable, TheCallerReceivesThePartsOfTheTable) {
    const ResultCase c = GetParam();
    const bool withClient = c.client && c.service != AlbumsService::Facebook;
    QString existingId;
    QString folder;
    if (withClient) {
        folder = syncFolder(QStringLiteral("client"), {QStringLiteral("Trips"), QStringLiteral("Beach")});
        syncFolderOf(c.service) = folder;
    } else if (!c.newEntry) {
        existingId = createAt(c.service, QStringLiteral("Trips"));
        ASSERT_FALSE(existingId.isEmpty());
        createAt(c.service, QStringLiteral("Beach"));
    }
    const Pairs before = heldAt(c.service);
    const qsizetype recordsBefore = fake.records().size();
    const QString preset = c.service == AlbumsService::Facebook ? QStringLiteral("me") : QString();

    const QString result = choose(c.service, preset, [&](frmAlbums& chooser) {
        if (c.newEntry) {
            chooser.rdoNew()->click();
            EXPECT_TRUE(chooser.rdoNew()->Value());
            chooser.uctxtAlbum()->setText(NewName);
        } else {
            EXPECT_TRUE(chooser.rdoExisiting()->Value());
            chooser.uccboAlbum()->setText(QStringLiteral("Trips"));
            EXPECT_EQ(chooser.uccboAlbum()->Text(), QStringLiteral("Trips"));
        }
        clickButton(chooser.btnOK());
    });
    EXPECT_FALSE(busyWhileUp) << "the busy window is gone once the chooser is up";
    EXPECT_EQ(caller->writes, 1);

    const QList<QJsonObject> creations = requestsTo(createRoute(c.service));
    const auto creationsNow = [&] {
        qsizetype n = 0;
        for (qsizetype i = recordsBefore; i < fake.records().size(); ++i) {
            const QJsonObject r = fake.records()[i];
            if (r[QStringLiteral("route")].toString() == createRoute(c.service) &&
                r[QStringLiteral("method")].toString() == u"POST") {
                ++n;
            }
        }
        return n;
    };
    if (withClient) {
        // The folder's name only; nothing is asked or created at the service,
        // nor in the sync folder (the caller creates it when it uploads).
        EXPECT_EQ(result, c.newEntry ? NewName : QStringLiteral("Trips"));
        EXPECT_EQ(heldAt(c.service), before);
        EXPECT_EQ(fake.records().size(), recordsBefore) << "no request for a listing from the sync folder";
        EXPECT_FALSE(QDir(folder + NewName).exists());
    } else if (c.newEntry) {
        EXPECT_EQ(creationsNow(), 1);
        const Pairs held = heldAt(c.service);
        ASSERT_EQ(held.size(), before.size() + 1);
        EXPECT_EQ(held.last().first, NewName) << "the name reaches the service as typed";
        EXPECT_EQ(result, c.service == AlbumsService::Dropbox ? NewName : held.last().second);
        ASSERT_FALSE(creations.isEmpty());
        const QJsonObject request = creations.last();
        switch (c.service) {
        case AlbumsService::Dropbox:
            EXPECT_EQ(queryValue(request, QStringLiteral("path")), QLatin1Char('/') + NewName);
            break;
        case AlbumsService::Facebook:
            EXPECT_EQ(queryValue(request, QStringLiteral("name")), NewName);
            break;
        case AlbumsService::SkyDrive:
            EXPECT_EQ(body(request), "{\"name\": \"" + NewName.toUtf8() + "\"}");
            break;
        case AlbumsService::GoogleDrive:
            EXPECT_TRUE(body(request).contains("\"title\": \"" + NewName.toUtf8() + "\""))
                << body(request).toStdString();
            EXPECT_FALSE(body(request).contains("parents")) << "the chooser passes no parent";
            break;
        }
    } else {
        EXPECT_EQ(creationsNow(), 0);
        EXPECT_EQ(result, existingId);
    }
    expectNoProblems();
}

INSTANTIATE_TEST_SUITE_P(
    FourServices, ResultTable,
    ::testing::Values(ResultCase{"FacebookNew", AlbumsService::Facebook, true, false},
                      ResultCase{"FacebookExisting", AlbumsService::Facebook, false, false},
                      ResultCase{"DropboxNew", AlbumsService::Dropbox, true, false},
                      ResultCase{"DropboxNewClient", AlbumsService::Dropbox, true, true},
                      ResultCase{"DropboxExisting", AlbumsService::Dropbox, false, false},
                      ResultCase{"DropboxExistingClient", AlbumsService::Dropbox, false, true},
                      ResultCase{"SkyDriveNew", AlbumsService::SkyDrive, true, false},
                      ResultCase{"SkyDriveNewClient", AlbumsService::SkyDrive, true, true},
                      ResultCase{"SkyDriveExisting", AlbumsService::SkyDrive, false, false},
                      ResultCase{"SkyDriveExistingClient", AlbumsService::SkyDrive, false, true},
                      ResultCase{"GoogleNew", AlbumsService::GoogleDrive, true, false},
                      ResultCase{"GoogleNewClient", AlbumsService::GoogleDrive, true, true},
                      ResultCase{"GoogleExisting", AlbumsService::GoogleDrive, false, false},
                      ResultCase{"GoogleExistingClient", AlbumsService::GoogleDrive, false, true}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
