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
#include "platform/ui/ctFrame.h"
#include "platform/ui/ctRadio.h"
#include "platform/web/WebBrowser.h"
#include "shell/unicode/ctlUnicodeCombo.h"
#include "shell/unicode/ctlUnicodeTextBox.h"

#include <QApplication>
#include <QLabel>
#include <QWebEngineView>

// Runs the chooser, frmAlbums, against a fake of the services and checks what it hands to its
// caller. A test first prepares its source: albums made through the connectors, a sync folder
// named in ProgramState, or a fault set on the listing's route. This has to come before choose,
// because the list is read before the chooser is up. The script given to choose then works the
// open chooser and closes it. Afterwards the test compares the returned text, the caller's count
// of writes and the requests and albums the fake holds.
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
    // Hands back what the chooser is expected to return for this entry later on. The other
    // connectors give an id; Dropbox's CreateFolder gives only success or failure, and there the
    // name itself takes the id's place.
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
    // Reached only with a value outside the four enumerators, as each case above returns.
    return {};
}

// Returns a reference so that a test can assign the folder straight into ProgramState, where it
// stays after the call. Facebook has no sync folder and would fall into the default and get Google
// Drive's, so callers must not ask for it; the tables below have no Facebook row that gets here.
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
    // Faults are set on these paths to make a listing fail. Google Drive lists and creates at the
    // same path, so there the path alone does not tell the two kinds of request apart.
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
// Used both to count creations and to make one fail. For Google Drive it equals the listing's
// path, so a count has to look at the HTTP method too.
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

// One row of the result table: a service, a new or an existing entry, and whether the desktop
// client's sync folder is set.
struct ResultCase {
    const char* label;
    AlbumsService service;
    // True types a new name, false selects the entry "Trips" from the list.
    bool newEntry;
    // True fills the service's sync folder in ProgramState, so that the list comes from disk and
    // not from the service.
    bool client;
};

// The parameter comes in through WithParamInterface because AlbumsTest is already the fixture;
// TestWithParam would bring in a second Test base.
class ResultTable : public AlbumsTest, public ::testing::WithParamInterface<ResultCase> {};

// A name with blanks around it and characters that must be encoded on the
// way to the service; it reaches the service and the caller as typed.
const QString NewName = QStringLiteral(" Ferien & Strand +\u00fc%20#1 ");

// Three outcomes are told apart: with a sync folder the bare name comes back and the service is
// left alone; a new entry is created once and its id, or for Dropbox its name, comes back; an
// existing entry gives its id without a creation.
TEST_P(ResultTable, TheCallerReceivesThePartsOfTheTable) {
    const ResultCase c = GetParam();
    // Facebook has no desktop client, so the flag is dropped for it and syncFolderOf is not asked
    // for a folder it does not have.
    const bool withClient = c.client && c.service != AlbumsService::Facebook;
    QString existingId;
    QString folder;
    if (withClient) {
        // Beach sorts before Trips, so Trips is not the first entry, and the script has to select
        // it for the result to be right.
        folder = syncFolder(QStringLiteral("client"), {QStringLiteral("Trips"), QStringLiteral("Beach")});
        syncFolderOf(c.service) = folder;
    } else if (!c.newEntry) {
        // For a new entry nothing is made beforehand; for an existing one the id of Trips is kept
        // to compare with the result.
        existingId = createAt(c.service, QStringLiteral("Trips"));
        ASSERT_FALSE(existingId.isEmpty());
        createAt(c.service, QStringLiteral("Beach"));
    }
    // Both snapshots are taken after the seeding, so that the requests which made Trips and Beach
    // are not counted against the chooser.
    const Pairs before = heldAt(c.service);
    const qsizetype recordsBefore = fake.records().size();
    // Facebook starts with "me", the id of its default album, already set at the caller; the
    // result therefore has to replace a value and not just fill an empty one.
    const QString preset = c.service == AlbumsService::Facebook ? QStringLiteral("me") : QString();

    const QString result = choose(c.service, preset, [&](frmAlbums& chooser) {
        if (c.newEntry) {
            // The option is clicked before the name is set, and its value is checked at once, so a
            // failure to switch shows up here and not as a wrong result later.
            chooser.rdoNew()->click();
            EXPECT_TRUE(chooser.rdoNew()->Value());
            chooser.uctxtAlbum()->setText(NewName);
        } else {
            EXPECT_TRUE(chooser.rdoExisiting()->Value());
            // Setting the combo's text selects the entry of that text; reading it back confirms
            // the choice before OK.
            chooser.uccboAlbum()->setText(QStringLiteral("Trips"));
            EXPECT_EQ(chooser.uccboAlbum()->Text(), QStringLiteral("Trips"));
        }
        clickButton(chooser.btnOK());
    });
    EXPECT_FALSE(busyWhileUp) << "the busy window is gone once the chooser is up";
    // The caller is written to once for the one OK; a second write would be a fault even with the
    // right text.
    EXPECT_EQ(caller->writes, 1);

    // This holds all requests to the path, including the seeding and, for Google Drive, listings.
    // Only its last element is used, and only after a new entry was made, when the creation is the
    // latest request there.
    const QList<QJsonObject> creations = requestsTo(createRoute(c.service));
    // Counts the creations made since the snapshot, by walking the fake's records from
    // recordsBefore on.
    const auto creationsNow = [&] {
        qsizetype n = 0;
        for (qsizetype i = recordsBefore; i < fake.records().size(); ++i) {
            const QJsonObject r = fake.records()[i];
            // The method is part of the test because a Google Drive listing goes to the same path;
            // without it that listing would be counted as a creation.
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
        // Nothing may have been added at the service, whether the name was new or existing.
        EXPECT_EQ(heldAt(c.service), before);
        EXPECT_EQ(fake.records().size(), recordsBefore) << "no request for a listing from the sync folder";
        EXPECT_FALSE(QDir(folder + NewName).exists());
    } else if (c.newEntry) {
        EXPECT_EQ(creationsNow(), 1);
        const Pairs held = heldAt(c.service);
        // Exactly one entry more than before, and the lines below take the last one as the new
        // one. The assertion also keeps last() from being called on an empty list.
        ASSERT_EQ(held.size(), before.size() + 1);
        EXPECT_EQ(held.last().first, NewName) << "the name reaches the service as typed";
        // In the held pairs first is the name and second the id. Dropbox hands on the name, the
        // others the id the service gave.
        EXPECT_EQ(result, c.service == AlbumsService::Dropbox ? NewName : held.last().second);
        ASSERT_FALSE(creations.isEmpty());
        const QJsonObject request = creations.last();
        // The name travels differently at each service: in the query for Dropbox and Facebook, in
        // a JSON body for SkyDrive and Google Drive. Its blanks, "&", "+", "%20" and "#" would be
        // lost or changed if the query were not encoded exactly once.
        switch (c.service) {
        case AlbumsService::Dropbox:
            // Dropbox takes a path, so a slash goes before the name, and the name's own leading
            // blank stays after it.
            EXPECT_EQ(queryValue(request, QStringLiteral("path")), QLatin1Char('/') + NewName);
            break;
        case AlbumsService::Facebook:
            EXPECT_EQ(queryValue(request, QStringLiteral("name")), NewName);
            break;
        case AlbumsService::SkyDrive:
            // The whole SkyDrive body is compared, so another member or other spacing would fail;
            // the Google Drive case below looks only for the parts that matter.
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
        // The id of Trips and not that of Beach, which shows that the selected entry was used.
        EXPECT_EQ(result, existingId);
    }
    expectNoProblems();
}

// Facebook has two rows, as it has no client; the other three services have four each, new and
// existing, with and without a sync folder. The labels end up in the test names.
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

// One row of the listing table: where the names come from and whether some of them have to be left
// out.
struct ListCase {
    const char* label;
    AlbumsService service;
    // True puts the names on disk as folders, false creates them at the service.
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

// Builds the expected list from the same names that were put at the source, then compares it with
// what the chooser shows, entry by entry with the cargo.
TEST_P(Listing, EntriesSortedWithTheSkipRuleWhereItApplies) {
    const ListCase c = GetParam();
    QStringList expectedNames;
    // Maps a name as it is shown to the cargo expected with it. The expected list is built from
    // its keys, after the skip rule and any change Dropbox makes to a name.
    QHash<QString, QString> cargoOf;
    if (c.client) {
        // The name with slashes is swapped for one without, so the other special characters are
        // still tried on disk.
        QStringList onDisk = ListedNames;
        onDisk.removeAll(QStringLiteral("');alert(1)//<b>&amp; \"x\"")); // "/" cannot be in a folder name
        onDisk.append(QStringLiteral("');alert(1)<b>&amp; \"x\""));
        syncFolderOf(c.service) = syncFolder(QStringLiteral("client"), onDisk);
        for (const QString& name : onDisk) {
            cargoOf.insert(name, name);
        }
    } else {
        for (const QString& name : ListedNames) {
            // For Dropbox the name with "//" in it loses both slashes, in the text and in the
            // cargo alike; the other services show the name as created and carry the id.
            const QString id = createAt(c.service, name);
            // A Dropbox entry is named by its path with every "/" removed.
            cargoOf.insert(c.service == AlbumsService::Dropbox ? QString(name).remove(QLatin1Char('/'))
                                                               : name,
                           c.service == AlbumsService::Dropbox ? QString(id).remove(QLatin1Char('/')) : id);
        }
    }
    for (auto it = cargoOf.cbegin(); it != cargoOf.cend(); ++it) {
        // With the skip rule "PL-2013" and "Download Images" go and four of the six names stay;
        // "pl-lower" is among them because letter case counts.
        if (!c.skipped || (!it.key().startsWith(QStringLiteral("PL-")) && it.key() != u"Download Images")) {
            expectedNames.append(it.key());
        }
    }
    if (c.service == AlbumsService::Facebook) {
        // The default entry is added by the chooser's list and not held at the service. It starts
        // with a blank, which sorts before the other names' first characters, so it comes out
        // first.
        expectedNames.append(QStringLiteral(" --Default (Zembra)--"));
        cargoOf.insert(QStringLiteral(" --Default (Zembra)--"), QStringLiteral("me"));
    }
    // The keys come from a QHash in no fixed order. QString compares by code unit, so capitals
    // come before small letters and the Cyrillic name comes last; the chooser has to show the same
    // order.
    std::sort(expectedNames.begin(), expectedNames.end());
    Pairs expected;
    for (const QString& name : expectedNames) {
        // With the client, an entry's cargo is the folder's name.
        expected.append({name, cargoOf.value(name)});
    }

    Pairs shown;
    // Starts at -1 so that a script which never ran cannot pass for a selected first entry.
    std::int32_t index = -1;
    bool existingSelected = false;
    // The values are copied out while the chooser is up, and Cancel then closes it without a
    // creation.
    choose(c.service, QString(), [&](frmAlbums& chooser) {
        shown = listed(chooser);
        index = chooser.uccboAlbum()->ListIndex();
        existingSelected = chooser.rdoExisiting()->Value() && chooser.rdoExisiting()->isEnabled();
        clickButton(chooser.btnCancel());
    });
    EXPECT_EQ(shown, expected);
    // With entries to show, the first is selected and the "existing" option is on without a click.
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(existingSelected);
    // Cancel leaves empty text at the caller.
    EXPECT_EQ(caller->FBUploadAlbumID(), QString());
    expectNoProblems();
}

// Dropbox applies the skip rule to both sources, SkyDrive only to the service's listing and not to
// its sync folder, Facebook and Google Drive not at all.
INSTANTIATE_TEST_SUITE_P(Sources, Listing,
                         ::testing::Values(ListCase{"Facebook", AlbumsService::Facebook, false, false},
                                           ListCase{"Dropbox", AlbumsService::Dropbox, false, true},
                                           ListCase{"DropboxClient", AlbumsService::Dropbox, true, true},
                                           ListCase{"SkyDrive", AlbumsService::SkyDrive, false, true},
                                           ListCase{"SkyDriveClient", AlbumsService::SkyDrive, true, false},
                                           ListCase{"Google", AlbumsService::GoogleDrive, false, false},
                                           ListCase{"GoogleClient", AlbumsService::GoogleDrive, true, false}),
                         [](const auto& info) { return std::string(info.param.label); });

// One row for a source that has nothing to show, either because it is empty or because reading it
// fails.
struct EmptyCase {
    const char* label;
    AlbumsService service;
    QString fault; // a failing listing: "" none, "gone" a sync folder that is not there, else the fake's
                   // fault kind
    bool client;   // an empty sync folder
};

class EmptyList : public AlbumsTest, public ::testing::WithParamInterface<EmptyCase> {};

// The report of a listing that failed, by service.
QString listingFailure(AlbumsService service) {
    const char* what = "";
    switch (service) {
    case AlbumsService::Facebook:
        what = "Facebook Albums";
        break;
    case AlbumsService::Dropbox:
        what = "Dropbox Folders";
        break;
    case AlbumsService::SkyDrive:
        what = "SkyDrive Albums";
        break;
    case AlbumsService::GoogleDrive:
        what = "Google Drive Albums";
        break;
    }
    // Only the middle part differs by service, for example "Zembra could not read your Dropbox
    // Folders. Please check your connection and try again."
    return QStringLiteral("Zembra could not read your ") + QString::fromUtf8(what) +
           QStringLiteral(". Please check your connection and try again.");
}

// No entries, or a listing that fails: nothing to select, the new name
// chosen; the busy window has gone all the same. A failed listing is
// reported before the chooser opens, so an empty list is never taken for
// an account without folders; the chooser then still lets the user go on.
TEST_P(EmptyList, OnlyANewNameCanBeChosen) {
    // An empty report means that no message box is expected, as for a source that was read and
    // holds nothing.
    const EmptyCase c = GetParam();
    QString report;
    if (c.client) {
        // For "gone" the path is only put together and no folder is made there; the other client
        // rows get a real folder without sub-folders.
        syncFolderOf(c.service) = c.fault == u"gone" ? tmp.root() + QStringLiteral("/sync/gone/")
                                                     : syncFolder(QStringLiteral("empty"), {});
        if (c.fault == u"gone") {
            // The message shows the path with the platform's separators, so the expected text has
            // to be converted in the same way.
            report = QStringLiteral("Zembra could not read the folders in \"") +
                     QDir::toNativeSeparators(syncFolderOf(c.service)) + QStringLiteral("\".");
        }
    } else if (!c.fault.isEmpty()) {
        // Set before choose, so that the listing meets it. It is spent on that one request: the
        // creation at OK below still succeeds, also for Google Drive, which creates at the same
        // path.
        fake.fault(listRoute(c.service), c.fault);
        report = listingFailure(c.service);
    }
    // The flags and the count start with values the checks would reject, so the script has to have
    // run for the test to pass.
    bool existingEnabled = true;
    bool listEnabled = true;
    bool newSelected = false;
    std::int32_t count = -1;
    // The box is announced in the last argument, as it comes up before the chooser does. The tests
    // that expect a box while the chooser is open use the argument before it.
    const QString result = choose(
        c.service, QString(),
        [&](frmAlbums& chooser) {
            existingEnabled = chooser.rdoExisiting()->isEnabled();
            listEnabled = chooser.uccboAlbum()->Enabled();
            newSelected = chooser.rdoNew()->Value();
            count = chooser.uccboAlbum()->ListCount();
            // No click on the "new" option is needed first; it is already selected because the
            // list is empty.
            chooser.uctxtAlbum()->setText(QStringLiteral("Fresh"));
            clickButton(chooser.btnOK());
        },
        {},
        [&](ScriptedPresenter& p) {
            if (!report.isEmpty()) {
                p.expectMessageBox({report, 48, QStringLiteral("Zembra")}, 1);
            }
        });
    EXPECT_FALSE(busyWhileUp);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(existingEnabled);
    EXPECT_FALSE(listEnabled);
    EXPECT_TRUE(newSelected);
    if (c.client) {
        // With a sync folder the name is handed back as typed, even when that folder is missing.
        EXPECT_EQ(result, QStringLiteral("Fresh"));
    } else {
        // The creation at OK goes through all the same.
        EXPECT_FALSE(result.isEmpty());
        // Being the last entry held shows that OK really created it at the service.
        EXPECT_EQ(heldAt(c.service).last().first, QStringLiteral("Fresh"));
    }
}

// Facebook has no row here: its default album keeps the list from being empty, and the next test
// covers it. The faults stand for a dropped connection, an unreadable reply and a refusal.
INSTANTIATE_TEST_SUITE_P(
    Services, EmptyList,
    ::testing::Values(EmptyCase{"Dropbox", AlbumsService::Dropbox, {}, false},
                      EmptyCase{"DropboxClient", AlbumsService::Dropbox, {}, true},
                      EmptyCase{"DropboxClientGone", AlbumsService::Dropbox, QStringLiteral("gone"), true},
                      EmptyCase{"DropboxDropped", AlbumsService::Dropbox, QStringLiteral("close"), false},
                      EmptyCase{"DropboxGarbage", AlbumsService::Dropbox, QStringLiteral("garbage"), false},
                      EmptyCase{"DropboxRefused", AlbumsService::Dropbox, QStringLiteral("401"), false},
                      EmptyCase{"SkyDrive", AlbumsService::SkyDrive, {}, false},
                      EmptyCase{"SkyDriveClient", AlbumsService::SkyDrive, {}, true},
                      EmptyCase{"SkyDriveDropped", AlbumsService::SkyDrive, QStringLiteral("close"), false},
                      EmptyCase{"SkyDriveGarbage", AlbumsService::SkyDrive, QStringLiteral("garbage"), false},
                      EmptyCase{"SkyDriveRefused", AlbumsService::SkyDrive, QStringLiteral("401"), false},
                      EmptyCase{"Google", AlbumsService::GoogleDrive, {}, false},
                      EmptyCase{"GoogleClient", AlbumsService::GoogleDrive, {}, true},
                      EmptyCase{"GoogleClientGone", AlbumsService::GoogleDrive, QStringLiteral("gone"), true},
                      EmptyCase{"GoogleDropped", AlbumsService::GoogleDrive, QStringLiteral("close"), false},
                      EmptyCase{"GoogleGarbage", AlbumsService::GoogleDrive, QStringLiteral("garbage"),
                                false},
                      EmptyCase{"GoogleRefused", AlbumsService::GoogleDrive, QStringLiteral("401"), false}),
    [](const auto& info) { return std::string(info.param.label); });

// Facebook without albums, or with a listing that fails: the default album
// alone, selected; OK hands back "me". A failed listing is reported first.
TEST_F(AlbumsTest, FacebookWithoutAlbumsOffersTheDefaultAlbum) {
    // The first round has no fault and shows an account without albums; the other three let the
    // listing fail in different ways and have to end with the same list.
    for (const QString& fault :
         {QString(), QStringLiteral("close"), QStringLiteral("garbage"), QStringLiteral("401")}) {
        if (!fault.isEmpty()) {
            fake.fault(QStringLiteral("/method/fql.query"), fault);
        }
        Pairs shown;
        bool existingSelected = false;
        const QString result = choose(
            AlbumsService::Facebook, QString(),
            [&](frmAlbums& chooser) {
                shown = listed(chooser);
                existingSelected = chooser.rdoExisiting()->Value();
                clickButton(chooser.btnOK());
            },
            {},
            [&](ScriptedPresenter& p) {
                // The box is expected only in the rounds with a fault; an empty account is not
                // reported as a failure.
                if (!fault.isEmpty()) {
                    p.expectMessageBox(
                        {listingFailure(AlbumsService::Facebook), 48, QStringLiteral("Zembra")}, 1);
                }
            });
        // The text begins with a blank, which belongs to the entry.
        EXPECT_EQ(shown, (Pairs{{QStringLiteral(" --Default (Zembra)--"), QStringLiteral("me")}}))
            << fault.toStdString();
        EXPECT_TRUE(existingSelected);
        EXPECT_EQ(result, QStringLiteral("me")) << fault.toStdString();
    }
}

} // namespace

namespace {

// One row of the texts a service puts into the chooser, compared character by character.
struct TextsCase {
    const char* label;
    // A plain number and not the enum, so that the table can also hold 7, which is no known
    // service.
    std::uint8_t loadAs;
    QString title;
    QString explanation;
    QString existing;
    QString fresh;
    QString placeholder;
};

// Shared by the Facebook row and the unknown service.
const QString DesignExplanation = QStringLiteral(
    "Besides zembraing Photos to the default Zembra Album, you can Zembra Photos to existing, or "
    "new Albums on Facebook.");

class Texts : public AlbumsTest, public ::testing::WithParamInterface<TextsCase> {};

// The page's value of the name box: the placeholder shows until a name is typed.
QString nameBoxValue(frmAlbums& chooser) {
    // Asks the page itself, because Text() gives empty text while the placeholder is showing. A
    // script that fails yields a marker that matches no expected placeholder, so it cannot pass
    // for an empty box.
    const auto r = chooser.uctxtAlbum()->WBTextBox()->evaluate(
        QStringLiteral("return document.getElementById('searchText').value;"));
    return r.ok() ? r.value.toString() : QStringLiteral("<unreadable>");
}

// Reads the texts while the chooser is up and compares them after it has closed. The preset is
// there for the unknown service, where it must survive.
TEST_P(Texts, EachServiceHasItsTitleExplanationOptionsAndPlaceholder) {
    const TextsCase c = GetParam();
    QString title, caption, explanation, existing, fresh, placeholder, shownValue;
    choose(static_cast<AlbumsService>(c.loadAs), QStringLiteral("preset"), [&](frmAlbums& chooser) {
        title = chooser.lblTitle()->text();
        caption = chooser.windowTitle();
        explanation = chooser.lblDBHC()->text();
        existing = chooser.rdoExisiting()->Caption();
        fresh = chooser.rdoNew()->Caption();
        placeholder = chooser.NamePlaceholder();
        shownValue = nameBoxValue(chooser);
        EXPECT_EQ(chooser.uctxtAlbum()->Text(), QString()) << "the placeholder is no name";
        EXPECT_EQ(chooser.LoadAs(), c.loadAs);
        // With nothing listed, OK would ask for a name.
        clickButton(c.loadAs > 3 ? chooser.btnOK() : chooser.btnCancel());
    });
    EXPECT_EQ(title, c.title);
    // The window's caption and the title label carry the same text.
    EXPECT_EQ(caption, c.title);
    EXPECT_EQ(explanation, c.explanation);
    EXPECT_EQ(existing, c.existing);
    EXPECT_EQ(fresh, c.fresh);
    EXPECT_EQ(placeholder, c.placeholder);
    EXPECT_EQ(shownValue, c.placeholder);
    // Numbers 0 to 3 are the four services. Above them no listing is asked for and the caller's
    // "preset" stays as it was, where Cancel would have replaced it with empty text.
    if (c.loadAs > 3) {
        // An unknown service lists nothing, and OK hands nothing back.
        EXPECT_EQ(caller->writes, 0);
        EXPECT_EQ(caller->FBUploadAlbumID(), QStringLiteral("preset"));
        EXPECT_TRUE(fake.records().isEmpty());
    }
}

// The blank at the end of "Facebook Albums " counts in the comparison; the unknown service has the
// same title without it.
INSTANTIATE_TEST_SUITE_P(
    Services, Texts,
    ::testing::Values(
        TextsCase{"Facebook", 0, QStringLiteral("Facebook Albums "), DesignExplanation,
                  QStringLiteral("Select Album"), QStringLiteral("Create New Album"),
                  QStringLiteral("Enter Album Name")},
        TextsCase{"Dropbox", 1, QStringLiteral("Dropbox Folders"),
                  QStringLiteral("You can Zembra Photos to existing or new Folders on Dropbox."),
                  QStringLiteral("Select Folder"), QStringLiteral("Create New Folder"),
                  QStringLiteral("Enter a Folder Name")},
        TextsCase{"SkyDrive", 2, QStringLiteral("SkyDrive Albums"),
                  QStringLiteral("You can Zembra Photos to existing or new Folders on SkyDrive."),
                  QStringLiteral("Select Album"), QStringLiteral("Create New Album"),
                  QStringLiteral("Enter Album Name")},
        TextsCase{"Google", 3, QStringLiteral("Google Drive Albums"),
                  QStringLiteral("You can Zembra Photos to existing or new Folders on Google Drive."),
                  QStringLiteral("Select Album"), QStringLiteral("Create New Album"),
                  QStringLiteral("Enter Album Name")},
        TextsCase{"Unknown", 7, QStringLiteral("Facebook Albums"), DesignExplanation,
                  QStringLiteral("Select Album"), QStringLiteral("Create New Album"),
                  QStringLiteral("Enter Album Name")}),
    [](const auto& info) { return std::string(info.param.label); });

// Dropbox lays the choice out from the explanation down, 165 twips apart;
// the other services keep the design layout.
TEST_F(AlbumsTest, DropboxLayoutStacksTheChoiceBelowTheExplanation) {
    using namespace platform::ui;
    // Lower edge of a control in twips. The checks below chain from one control's lower edge to
    // the next one's top.
    const auto bottom = [](QWidget* w) { return TopTwips(w) + HeightTwips(w); };
    QRect designCombo;
    int designHeight = 0;
    // Google Drive keeps the design layout, so it is opened first to record the list's place and
    // the window's height for the comparison with Dropbox.
    choose(AlbumsService::GoogleDrive, QString(), [&](frmAlbums& chooser) {
        designCombo = chooser.uccboAlbum()->geometry();
        designHeight = chooser.height();
        clickButton(chooser.btnCancel());
    });
    choose(AlbumsService::Dropbox, QString(), [&](frmAlbums& chooser) {
        // Twips round to whole pixels: a pixel either way.
        const auto near = [](int actual, int expected) { return std::abs(actual - expected) <= 15; };
        // From here each control has to start 165 twips below the end of the one before: the
        // "existing" option, the list, the "new" option and the name box. A wrong step shows up at
        // its own line, as each check starts from the actual place of the previous control.
        EXPECT_TRUE(near(TopTwips(chooser.rdoExisiting()), bottom(chooser.fraDBHC()) + 165));
        EXPECT_TRUE(near(TopTwips(chooser.uccboAlbum()), bottom(chooser.rdoExisiting()) + 165));
        EXPECT_TRUE(near(TopTwips(chooser.rdoNew()), bottom(chooser.uccboAlbum()) + 165));
        EXPECT_TRUE(near(TopTwips(chooser.uctxtAlbum()), bottom(chooser.rdoNew()) + 165));
        // The frame around the choice ends 165 twips below the name box, the next frame follows
        // without a gap, and the window ends 75 twips below that.
        EXPECT_TRUE(near(bottom(chooser.ctFrame2()), bottom(chooser.uctxtAlbum()) + 165));
        EXPECT_TRUE(near(TopTwips(chooser.ctFrame3()), bottom(chooser.ctFrame2())));
        EXPECT_TRUE(near(HeightTwips(&chooser), bottom(chooser.ctFrame3()) + 75));
        // Shows that the layout was really moved; without this a design that happened to fit the
        // distances would pass.
        EXPECT_NE(chooser.uccboAlbum()->geometry().top(), designCombo.top());
        EXPECT_NE(chooser.height(), designHeight);
        // Nothing overlaps: each control lies below the one before it.
        EXPECT_LT(bottom(chooser.uctxtAlbum()), TopTwips(chooser.ctFrame3()));
        clickButton(chooser.btnCancel());
    });
}

// The ways to leave the chooser without OK: its button, the Escape key, closing the window, and a
// direct call of reject().
enum class Close { CancelButton, Escape, WindowManager, Reject };

class Closing : public AlbumsTest, public ::testing::WithParamInterface<Close> {};

// Every close but OK hands back empty text, also after a choice was made:
// the caller's preset "me" would otherwise post to the default album.
TEST_P(Closing, EveryCloseButOkHandsBackEmptyText) {
    createAt(AlbumsService::Facebook, QStringLiteral("Trips"));
    // The preset "me" is what makes the test tell: if a close wrote nothing, "me" would still be
    // there and the result would not be empty.
    const QString result = choose(AlbumsService::Facebook, QStringLiteral("me"), [&](frmAlbums& chooser) {
        // Both options are filled in before closing, an entry from the list and a typed name, so
        // neither may leak into the result.
        chooser.uccboAlbum()->setText(QStringLiteral("Trips"));
        chooser.rdoNew()->click();
        chooser.uctxtAlbum()->setText(QStringLiteral("Typed"));
        switch (GetParam()) {
        case Close::CancelButton:
            clickButton(chooser.btnCancel());
            break;
        case Close::Escape:
            QTest::keyClick(&chooser, Qt::Key_Escape);
            break;
        case Close::WindowManager:
            chooser.close();
            break;
        case Close::Reject:
            chooser.reject();
            break;
        }
    });
    EXPECT_EQ(result, QString());
    // One write also rules out that a close is handled twice, for example once for the key and
    // again for the window.
    EXPECT_EQ(caller->writes, 1);
    // The path serves only creations for Facebook, so its requests can be counted without looking
    // at the method. The one request is the seeding of Trips.
    EXPECT_TRUE(requestsTo(QStringLiteral("/me/albums")).size() == 1)
        << "nothing created but the seeded album";
}

INSTANTIATE_TEST_SUITE_P(Ways, Closing,
                         ::testing::Values(Close::CancelButton, Close::Escape, Close::WindowManager,
                                           Close::Reject));

// A name to type and the message that has to refuse it.
struct RefusedCase {
    QString name;
    QString message;
};

// Names that would not make a folder below the sync folder or at the
// service: refused with a message, nothing created, the chooser open and
// the focus back in the name box. The Facebook album name is no path.
TEST_F(AlbumsTest, RefusedNamesKeepTheChooserOpen) {
    const QString empty = QStringLiteral("Please enter an Album Name.");
    const QString dots = QStringLiteral("Please enter an Album Name other than \".\" or \"..\".");
    const QString slashes = QStringLiteral("Please enter an Album Name without \"/\" or \"\\\".");
    const QString control = QStringLiteral("Please enter an Album Name without control characters.");
    const QString longName = QStringLiteral("Please enter a shorter Album Name.");
    // The placeholder counts as no name, also with blanks before or after it, so it gets the
    // message for an empty one. The last row has 128 characters of two UTF-8 bytes each, 256 in
    // all and one more than the limit.
    const QList<RefusedCase> cases = {
        {QString(), empty},
        {QStringLiteral("    "), empty},
        {QStringLiteral("Enter a Folder Name"), empty},
        {QStringLiteral("Enter a Folder Name "), empty},
        {QStringLiteral("  Enter a Folder Name"), empty},
        {QStringLiteral("."), dots},
        {QStringLiteral(" .. "), dots},
        {QStringLiteral("a/b"), slashes},
        {QStringLiteral("/"), slashes},
        {QStringLiteral("a\\b"), slashes},
        {QStringLiteral("tab\there"), control},
        {QStringLiteral("bell") + QChar(7), control},
        {QString(128, QChar(0xFC)), longName}, // 256 bytes in UTF-8
    };
    // The rules are the same with and without a sync folder; only the creation at the end differs.
    for (const bool client : {false, true}) {
        ProgramState.strDropboxFolder = client ? syncFolder(QStringLiteral("c"), {}) : QString();
        // Taken in each round, as the first round leaves a creation in the fake's records.
        const qsizetype before = requestsTo(QStringLiteral("/1/fileops/create_folder")).size();
        QStringList stayedOpen;
        QStringList focusBack;
        const QString result = choose(
            AlbumsService::Dropbox, QString(),
            [&](frmAlbums& chooser) {
                QApplication::setActiveWindow(&chooser);
                for (const RefusedCase& c : cases) {
                    // The "new" option is selected again for each name, and the box is filled
                    // afresh, so no case depends on the one before.
                    chooser.rdoNew()->click();
                    chooser.uctxtAlbum()->setText(c.name);
                    clickButton(chooser.btnOK());
                    // An OK that wrongly took the name would have closed the chooser; the names
                    // are collected so that the check below can show which ones were refused.
                    if (chooser.isVisible()) {
                        stayedOpen.append(c.name);
                    }
                    // The name box's focus step is under way (it lands as the
                    // focus test shows).
                    if (chooser.uctxtAlbum()->tmrFocus()->isActive()) {
                        focusBack.append(c.name);
                    }
                }
                // The longest name that fits is taken.
                chooser.uctxtAlbum()->setText(QString(127, QChar(0xFC)) + QLatin1Char('a'));
                // 127 characters of two bytes and one of a single byte make 255, exactly the
                // limit. This OK closes the chooser and ends the script.
                clickButton(chooser.btnOK());
            },
            [&](ScriptedPresenter& p) {
                // One box for each refused name, with its own message. The accepted name at the
                // end must not raise one.
                for (const RefusedCase& c : cases) {
                    p.expectMessageBox({c.message, 64, QStringLiteral("Zembra")}, 1);
                }
            });
        EXPECT_EQ(stayedOpen.size(), cases.size()) << stayedOpen.join(u'|').toStdString();
        QStringList focusMissed;
        for (const RefusedCase& c : cases) {
            // Collects the names for which the focus did not go back, so that a failure lists them
            // and not just a count.
            if (!focusBack.contains(c.name)) {
                focusMissed.append(c.name);
            }
        }
        EXPECT_EQ(focusMissed, QStringList()) << "the focus is back in the name box";
        EXPECT_EQ(result, QString(127, QChar(0xFC)) + QLatin1Char('a'));
        // With the client the accepted name is only handed back; without it one folder is created,
        // and the refused names have created none.
        EXPECT_EQ(requestsTo(QStringLiteral("/1/fileops/create_folder")).size(), before + (client ? 0 : 1));
    }
    // A Facebook album's name may hold a slash; an empty one is refused all the same.
    const QString result = choose(
        AlbumsService::Facebook, QStringLiteral("me"),
        [&](frmAlbums& chooser) {
            chooser.rdoNew()->click();
            // Facebook has its own placeholder, "Enter Album Name", and it too is refused when
            // blanks are added around it.
            for (const QString& refused : {QStringLiteral("  "), QStringLiteral("Enter Album Name "),
                                           QStringLiteral(" Enter Album Name")}) {
                chooser.uctxtAlbum()->setText(refused);
                clickButton(chooser.btnOK());
            }
            // Both kinds of slash are let through here, while the same characters were refused for
            // Dropbox above.
            chooser.uctxtAlbum()->setText(QStringLiteral("2013/14 a\\b"));
            clickButton(chooser.btnOK());
        },
        [&](ScriptedPresenter& p) {
            // Three refused names give three boxes with the same text, the one for an empty name.
            for (int i = 0; i < 3; ++i) {
                p.expectMessageBox({empty, 64, QStringLiteral("Zembra")}, 1);
            }
        });
    EXPECT_FALSE(result.isEmpty());
    // The album is held under the name with its slashes, and its id is what the caller received.
    EXPECT_EQ(heldAt(AlbumsService::Facebook).last(), std::make_pair(QStringLiteral("2013/14 a\\b"), result));
    expectNoProblems();
}

// Offline at OK: the connection-error box, nothing written, the chooser
// open; OK once online goes through.
TEST_F(AlbumsTest, OfflineAtOkShowsTheConnectionBoxAndStaysOpen) {
    // Both values start out wrong, so that they have to be set between the two clicks on OK.
    bool openAfterBox = false;
    int writesAfterBox = -1;
    const QString result = choose(
        AlbumsService::Facebook, QStringLiteral("me"),
        [&](frmAlbums& chooser) {
            // The chooser is already up when the connection goes, so the listing was read online
            // and only OK meets the offline state.
            ProgramState.blnInternetOK = false;
            clickButton(chooser.btnOK());
            openAfterBox = chooser.isVisible();
            writesAfterBox = caller->writes;
            // Back online before the second OK; the selected default album is still there and
            // needs no new choice.
            ProgramState.blnInternetOK = true;
            clickButton(chooser.btnOK());
        },
        [&](ScriptedPresenter& p) {
            p.expectWindow({QStringLiteral("frmInternetConnection")}, ScriptedPresenter::accept());
        });
    EXPECT_TRUE(openAfterBox);
    // The preset is "me" just like the result, so the text alone would not show an early write.
    // The count does: none after the box and one at the end.
    EXPECT_EQ(writesAfterBox, 0);
    EXPECT_EQ(result, QStringLiteral("me"));
    EXPECT_EQ(caller->writes, 1);
}

// One row for a creation that fails: the service and the kind of fault the fake answers with.
struct FailedCreate {
    const char* label;
    AlbumsService service;
    QString kind;
};

class CreationFails : public AlbumsTest, public ::testing::WithParamInterface<FailedCreate> {};

// A creation that fails is reported and the chooser stays open; the next
// OK creates.
TEST_P(CreationFails, ReportedAndTheChooserStaysOpen) {
    const FailedCreate c = GetParam();
    bool openAfterReport = false;
    int writesAfterReport = -1;
    const QString result = choose(
        c.service, QString(),
        [&](frmAlbums& chooser) {
            // Set inside the script and not before choose: Google Drive lists at the same path,
            // and an earlier fault would be spent on the listing.
            fake.fault(createRoute(c.service), c.kind);
            chooser.rdoNew()->click();
            chooser.uctxtAlbum()->setText(QStringLiteral("Second try"));
            clickButton(chooser.btnOK());
            // Read between the two clicks on OK, since after the second one the chooser has
            // closed.
            openAfterReport = chooser.isVisible();
            writesAfterReport = caller->writes;
            // Nothing is typed again: the option and the name have to survive the failure, and the
            // fault is spent by now.
            clickButton(chooser.btnOK());
        },
        [&](ScriptedPresenter& p) {
            // Exactly one box: the second OK must not report anything.
            p.expectMessageBox({QStringLiteral("Zembra could not create \"Second try\". Please check your "
                                               "connection and try again."),
                                48, QStringLiteral("Zembra")},
                               1);
        });
    EXPECT_TRUE(openAfterReport);
    EXPECT_EQ(writesAfterReport, 0);
    // Guards the calls of last() below, which need a list that is not empty.
    ASSERT_FALSE(heldAt(c.service).isEmpty());
    EXPECT_EQ(heldAt(c.service).last().first, QStringLiteral("Second try"));
    // Dropbox hands back the name, the others the id of the album that the second OK created.
    EXPECT_EQ(result, c.service == AlbumsService::Dropbox ? QStringLiteral("Second try")
                                                          : heldAt(c.service).last().second);
}

INSTANTIATE_TEST_SUITE_P(
    Services, CreationFails,
    ::testing::Values(FailedCreate{"FacebookDropped", AlbumsService::Facebook, QStringLiteral("close")},
                      FailedCreate{"FacebookRefused", AlbumsService::Facebook, QStringLiteral("401")},
                      FailedCreate{"DropboxRefused", AlbumsService::Dropbox, QStringLiteral("401")},
                      FailedCreate{"DropboxServerError", AlbumsService::Dropbox, QStringLiteral("500")},
                      FailedCreate{"SkyDriveDropped", AlbumsService::SkyDrive, QStringLiteral("close")},
                      FailedCreate{"SkyDriveGarbage", AlbumsService::SkyDrive, QStringLiteral("garbage")},
                      FailedCreate{"GoogleDropped", AlbumsService::GoogleDrive, QStringLiteral("close")},
                      FailedCreate{"GoogleGarbage", AlbumsService::GoogleDrive, QStringLiteral("garbage")}),
    [](const auto& info) { return std::string(info.param.label); });

// The options follow the focus: into the name box selects "new", into the
// list selects "existing" unless that option is disabled; clicking the
// selected "new" option puts the focus into the name box.
TEST_F(AlbumsTest, TheOptionsFollowTheFocus) {
    // One folder is needed for the "existing" option to be enabled and selected at the start.
    createAt(AlbumsService::GoogleDrive, QStringLiteral("Trips"));
    // Puts the focus into a control whose content is a web page and waits until it has arrived.
    // The control itself does not hold the focus, so the check is whether the focused widget lies
    // inside it.
    const auto focusInto = [](frmAlbums& chooser, QWidget* control, platform::web::WebBrowser* browser) {
        QApplication::setActiveWindow(&chooser);
        // A web view passes its focus on to an inner widget, so that one gets it when there is
        // one, and the view itself otherwise.
        QWidget* proxy = browser->view()->focusProxy();
        (proxy != nullptr ? proxy : browser->view())->setFocus(Qt::MouseFocusReason);
        // The focus can arrive late, through the event loop, so it is polled for up to five
        // seconds.
        return QTest::qWaitFor([&] { return control->isAncestorOf(QApplication::focusWidget()); }, 5000);
    };
    bool newAfterNameBox = false, existingAfterList = false, superfocus = false;
    choose(AlbumsService::GoogleDrive, QString(), [&](frmAlbums& chooser) {
        ASSERT_TRUE(chooser.rdoExisiting()->Value());
        EXPECT_TRUE(focusInto(chooser, chooser.uctxtAlbum(), chooser.uctxtAlbum()->WBTextBox()));
        // Both options are read, so that two selected at once would fail as well.
        newAfterNameBox = chooser.rdoNew()->Value() && !chooser.rdoExisiting()->Value();
        EXPECT_TRUE(focusInto(chooser, chooser.uccboAlbum(), chooser.uccboAlbum()->WebBrowser1()));
        existingAfterList = chooser.rdoExisiting()->Value() && !chooser.rdoNew()->Value();
        // The first click selects the option; the second falls on an option already selected, and
        // that is the one that has to send the focus into the name box.
        chooser.rdoNew()->click();
        chooser.rdoNew()->click();
        superfocus = QTest::qWaitFor(
            [&] { return chooser.uctxtAlbum()->isAncestorOf(QApplication::focusWidget()); }, 5000);
        clickButton(chooser.btnCancel());
    });
    EXPECT_TRUE(newAfterNameBox);
    EXPECT_TRUE(existingAfterList);
    EXPECT_TRUE(superfocus);

    // With nothing to list, the list's focus leaves "new" selected.
    bool stillNew = false;
    choose(AlbumsService::Dropbox, QString(), [&](frmAlbums& chooser) {
        ASSERT_FALSE(chooser.rdoExisiting()->isEnabled());
        // The return value is left aside: the list is disabled here and may not take the focus at
        // all. What counts is that "new" stays selected.
        focusInto(chooser, chooser.uccboAlbum(), chooser.uccboAlbum()->WebBrowser1());
        stillNew = chooser.rdoNew()->Value();
        clickButton(chooser.btnCancel());
    });
    EXPECT_TRUE(stillNew);
}

} // namespace

namespace {

// Dropbox refuses to create a folder it has (letter case aside): a new name
// that is listed already is handed back without a creation.
TEST_F(AlbumsTest, DropboxNewNameOfAListedFolderIsTakenAsItIs) {
    // The folder exists before the chooser opens, so it is in the list that the typed name is
    // compared with.
    createAt(AlbumsService::Dropbox, QStringLiteral("Trips"));
    // Counted after the seeding, whose own request goes to the same route.
    const qsizetype before = requestsTo(QStringLiteral("/1/fileops/create_folder")).size();
    const QString result = choose(AlbumsService::Dropbox, QString(), [&](frmAlbums& chooser) {
        chooser.rdoNew()->click();
        // Differs from the listed name in letter case alone; an exact comparison would miss it and
        // send a creation.
        chooser.uctxtAlbum()->setText(QStringLiteral("tRIPS"));
        clickButton(chooser.btnOK());
    });
    // The name comes back in the spelling that was typed, not in that of the listed folder.
    EXPECT_EQ(result, QStringLiteral("tRIPS"));
    EXPECT_EQ(requestsTo(QStringLiteral("/1/fileops/create_folder")).size(), before);
    expectNoProblems();
}

} // namespace
