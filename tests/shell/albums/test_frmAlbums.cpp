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

namespace {

struct ListCase {
    const char* label;
    AlbumsService service;
    bool client;
    bool skipped; // the skip rule applies
};

class Listing : public AlbumsTest, public ::testing::WithParamInterface<ListCase> {};

// Names the list must show exactly as the service or the folder has them.
const QStringList ListedNames = {
    QStringLiteral("PL-2013"),
    QStringLiteral("Download Images"),
    QStringLiteral("Trips"),
    QStringLiteral("');alert(1)//<b>&amp; \"x\""),
    QString::fromUtf8("\xd1\x84\xd0\xbe\xd1\x82\xd0\xbe \xe5\x86\x99\xe7\x9c\x9f"),
    QStringLiteral("pl-lower"),
};

TEST_P(Listing, EntriesSortedWithTheSkipRuleWhereItApplies) {
    const ListCase c = GetParam();
    QStringList expectedNames;
    QHash<QString, QString> cargoOf;
    if (c.client) {
        QStringList onDisk = ListedNames;
        onDisk.removeAll(QStringLiteral("');alert(1)//<b>&amp; \"x\"")); // "/" cannot be in a folder name
        onDisk.append(QStringLiteral("');alert(1)<b>&amp; \"x\""));
        syncFolderOf(c.service) = syncFolder(QStringLiteral("client"), onDisk);
        for (const QString& name : onDisk) {
            cargoOf.insert(name, name);
        }
    } else {
        for (const QString& name : ListedNames) {
            const QString id = createAt(c.service, name);
            // A Dropbox entry is named by its path with every "/" removed.
            cargoOf.insert(c.service == AlbumsService::Dropbox ? QString(name).remove(QLatin1Char('/'))
                                                               : name,
                           c.service == AlbumsService::Dropbox ? QString(id).remove(QLatin1Char('/')) : id);
        }
    }
    for (auto it = cargoOf.cbegin(); it != cargoOf.cend(); ++it) {
        if (!c.skipped || (!it.key().startsWith(QStringLiteral("PL-")) && it.key() != u"Download Images")) {
            expectedNames.append(it.key());
        }
    }
    if (c.service == AlbumsService::Facebook) {
        expectedNames.append(QStringLiteral(" --Default (Zembra)--"));
        cargoOf.insert(QStringLiteral(" --Default (Zembra)--"), QStringLiteral("me"));
    }
    std::sort(expectedNames.begin(), expectedNames.end());
    Pairs expected;
    for (const QString& name : expectedNames) {
        // With the client, an entry's cargo is the folder's name.
        expected.append({name, cargoOf.value(name)});
    }

    Pairs shown;
    std::int32_t index = -1;
    bool existingSelected = false;
    choose(c.service, QString(), [&](frmAlbums& chooser) {
        shown = listed(chooser);
        index = chooser.uccboAlbum()->ListIndex();
        existingSelected = chooser.rdoExisiting()->Value() && chooser.rdoExisiting()->isEnabled();
        clickButton(chooser.btnCancel());
    });
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(existingSelected);
    EXPECT_EQ(caller->FBUploadAlbumID(), QString());
    expectNoProblems();
}

INSTANTIATE_TEST_SUITE_P(Sources, Listing,
                         ::testing::Values(ListCase{"Facebook", AlbumsService::Facebook, false, false},
                                           ListCase{"Dropbox", AlbumsService::Dropbox, false, true},
                                           ListCase{"DropboxClient", AlbumsService::Dropbox, true, true},
                                           ListCase{"SkyDrive", AlbumsService::SkyDrive, false, true},
                                           ListCase{"SkyDriveClient", AlbumsService::SkyDrive, true, false},
                                           ListCase{"Google", AlbumsService::GoogleDrive, false, false},
                                           ListCase{"GoogleClient", AlbumsService::GoogleDrive, true, false}),
                         [](const auto& info) { return std::string(info.param.label); });

struct EmptyCase {
    const char* label;
    AlbumsService service;
    QString fault; // a failing listing: "" none, else the fake's fault kind
    bool client;   // an empty sync folder
};

class EmptyList : public AlbumsTest, public ::testing::WithParamInterface<EmptyCase> {};

// No entries, or a listing that fails: nothing to select, the new name
// chosen; the busy window has gone all the same.
TEST_P(EmptyList, OnlyANewNameCanBeChosen) {
    const EmptyCase c = GetParam();
    if (c.client) {
        syncFolderOf(c.service) = syncFolder(QStringLiteral("empty"), {});
    }
    if (!c.fault.isEmpty()) {
        fake.fault(listRoute(c.service), c.fault);
    }
    bool existingEnabled = true;
    bool listEnabled = true;
    bool newSelected = false;
    std::int32_t count = -1;
    const QString result = choose(c.service, QString(), [&](frmAlbums& chooser) {
        existingEnabled = chooser.rdoExisiting()->isEnabled();
        listEnabled = chooser.uccboAlbum()->Enabled();
        newSelected = chooser.rdoNew()->Value();
        count = chooser.uccboAlbum()->ListCount();
        chooser.uctxtAlbum()->setText(QStringLiteral("Fresh"));
        clickButton(chooser.btnOK());
    });
    EXPECT_FALSE(busyWhileUp);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(existingEnabled);
    EXPECT_FALSE(listEnabled);
    EXPECT_TRUE(newSelected);
    if (c.client) {
        EXPECT_EQ(result, QStringLiteral("Fresh"));
    } else {
        // The creation at OK goes through all the same.
        EXPECT_FALSE(result.isEmpty());
        EXPECT_EQ(heldAt(c.service).last().first, QStringLiteral("Fresh"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Services, EmptyList,
    ::testing::Values(EmptyCase{"Dropbox", AlbumsService::Dropbox, {}, false},
                      EmptyCase{"DropboxClient", AlbumsService::Dropbox, {}, true},
                      EmptyCase{"DropboxDropped", AlbumsService::Dropbox, QStringLiteral("close"), false},
                      EmptyCase{"DropboxGarbage", AlbumsService::Dropbox, QStringLiteral("garbage"), false},
                      EmptyCase{"DropboxRefused", AlbumsService::Dropbox, QStringLiteral("401"), false},
                      EmptyCase{"SkyDrive", AlbumsService::SkyDrive, {}, false},
                      EmptyCase{"SkyDriveClient", AlbumsService::SkyDrive, {}, true},
                      EmptyCase{"SkyDriveDropped", AlbumsService::SkyDrive, QStringLiteral("close"), false},
                      EmptyCase{"SkyDriveGarbage", AlbumsService::SkyDrive, QStringLiteral("garbage"), false},
                      EmptyCase{"Google", AlbumsService::GoogleDrive, {}, false},
                      EmptyCase{"GoogleClient", AlbumsService::GoogleDrive, {}, true},
                      EmptyCase{"GoogleDropped", AlbumsService::GoogleDrive, QStringLiteral("close"), false},
                      EmptyCase{"GoogleGarbage", AlbumsService::GoogleDrive, QStringLiteral("garbage"),
                                false}),
    [](const auto& info) { return std::string(info.param.label); });

// Facebook without albums, or with a listing that fails: the default album
// alone, selected; OK hands back "me".
TEST_F(AlbumsTest, FacebookWithoutAlbumsOffersTheDefaultAlbum) {
    for (const QString& fault : {QString(), QStringLiteral("close"), QStringLiteral("garbage")}) {
        if (!fault.isEmpty()) {
            fake.fault(QStringLiteral("/method/fql.query"), fault);
        }
        Pairs shown;
        bool existingSelected = false;
        const QString result = choose(AlbumsService::Facebook, QString(), [&](frmAlbums& chooser) {
            shown = listed(chooser);
            existingSelected = chooser.rdoExisiting()->Value();
            clickButton(chooser.btnOK());
        });
        EXPECT_EQ(shown, (Pairs{{QStringLiteral(" --Default (Zembra)--"), QStringLiteral("me")}}))
            << fault.toStdString();
        EXPECT_TRUE(existingSelected);
        EXPECT_EQ(result, QStringLiteral("me")) << fault.toStdString();
    }
}

} // namespace
