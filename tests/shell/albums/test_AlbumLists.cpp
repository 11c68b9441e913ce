// The chooser's lists read from the services' replies and from sync
// folders, and the rules for new names; no window and no network.
#include "shell/albums/AlbumLists.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace AlbumLists {
// GoogleTest finds this printer through the namespace of its argument, so it has to stand in
// AlbumLists beside Entry; in the unnamed namespace below it would not be found. A failed
// comparison then shows an entry as {Trips, folder.3}.
inline void PrintTo(const Entry& e, std::ostream* os) {
    *os << "{" << e.text.toStdString() << ", " << e.cargo.toStdString() << "}";
}
} // namespace AlbumLists

namespace {

using AlbumLists::Entries;
using AlbumLists::Entry;

// One row of the Dropbox table. The name becomes part of the test's name, so it has to be unique
// in the table and made of letters, digits or underscores; expected is compared in order.
struct ReplyCase {
    const char* name;
    QString reply;
    Entries expected;
};

class DropboxReplies : public ::testing::TestWithParam<ReplyCase> {};

// The metadata reply's members in the service's order: contents is the eighth.
QString dropboxReply(const QString& contents) {
    // The text of contents goes between the brackets as it is, so several entries need their
    // commas from the caller, and an empty string gives an empty list. Seven members stand before
    // it; adding or dropping one here would move the list out of the eighth place.
    return QStringLiteral(
               R"({"hash": "ab12", "thumb_exists": false, "bytes": 0, "path": "/", "is_dir": true,)"
               R"( "icon": "folder", "root": "app_folder", "contents": [)") +
           contents + QStringLiteral(R"(], "size": "0 bytes"})");
}

// Only the path differs between entries. It is pasted in without JSON escaping, so a quote or a
// backslash in it would spoil the whole reply.
QString dropboxEntry(const QString& path) {
    return QStringLiteral(R"({"revision": 1, "rev": "1", "thumb_exists": false, "bytes": 0, "path": ")") +
           path +
           QStringLiteral(R"(", "is_dir": true, "icon": "folder", "root": "dropbox", "size": "0 bytes"})");
}

// "/Trips" has to come back as Trips in both halves of the entry: text and cargo are the same path
// with its slash taken off.
TEST_P(DropboxReplies, ListTheEighthMembersPathsWithoutSlashes) {
    EXPECT_EQ(AlbumLists::DropboxFolders(GetParam().reply), GetParam().expected);
}

// SkipRule lists three folders and keeps Trips alone, as "PL-2013" and "Download Images" are left
// out; the lower-case spellings stay. The list is found by its place and not by its name:
// FewerThanEightMembers has a good contents list as its first member and still yields nothing. In
// EntryWithoutPath an object without a path, a number and a string are passed over.
INSTANTIATE_TEST_SUITE_P(
    Table, DropboxReplies,
    ::testing::Values(
        ReplyCase{"Empty", dropboxReply(QString()), {}},
        ReplyCase{"SkipRule",
                  dropboxReply(dropboxEntry(QStringLiteral("/PL-2013")) + QStringLiteral(",") +
                               dropboxEntry(QStringLiteral("/Download Images")) + QStringLiteral(",") +
                               dropboxEntry(QStringLiteral("/Trips"))),
                  {{QStringLiteral("Trips"), QStringLiteral("Trips")}}},
        ReplyCase{"LetterCaseCounts",
                  dropboxReply(dropboxEntry(QStringLiteral("/pl-2013")) + QStringLiteral(",") +
                               dropboxEntry(QStringLiteral("/download images"))),
                  {{QStringLiteral("pl-2013"), QStringLiteral("pl-2013")},
                   {QStringLiteral("download images"), QStringLiteral("download images")}}},
        ReplyCase{"NotJson", QStringLiteral("<html>502</html>"), {}}, ReplyCase{"EmptyText", QString(), {}},
        ReplyCase{"FewerThanEightMembers", QStringLiteral(R"({"contents": [{"path": "/A"}]})"), {}},
        ReplyCase{"EighthNotAList",
                  QStringLiteral(R"({"a":1,"b":2,"c":3,"d":4,"e":5,"f":6,"g":7,"contents":"x"})"),
                  {}},
        ReplyCase{"EntryWithoutPath", dropboxReply(QStringLiteral(R"({"is_dir": true}, 7, "s")")), {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Albums are picked up at whatever depth they stand, here also below a nested element, and follow
// the default entry in document order.
TEST(FacebookReplies, DefaultEntryFirstThenEveryAlbumAnywhere) {
    const QString reply = QStringLiteral(
        R"(<?xml version="1.0" encoding="UTF-8"?>)"
        R"(<fql_query_response xmlns="http://api.facebook.com/1.0/" list="true">)"
        R"(<album><aid>1_1</aid><name>Beach &amp; Sun</name><object_id>101</object_id><can_upload>1</can_upload></album>)"
        R"(<nested><album><name>PL-Kept</name><object_id>102</object_id></album></nested>)"
        R"(<album><name>No id</name></album>)"
        R"(</fql_query_response>)");
    // The cargo is the object_id and not the aid, so the first album gives 101 and not 1_1. The
    // escaped ampersand is decoded, PL-Kept stays because no skip rule applies here, and the album
    // without an object_id is dropped.
    const Entries expected = {{AlbumLists::FacebookDefaultText, QStringLiteral("me")},
                              {QStringLiteral("Beach & Sun"), QStringLiteral("101")},
                              {QStringLiteral("PL-Kept"), QStringLiteral("102")}};
    EXPECT_EQ(AlbumLists::FacebookAlbums(reply), expected);
    // Text that is no XML, or no text at all, still leaves the default entry, so the Facebook list
    // has something to select even after a failure.
    const Entries onlyDefault = {{AlbumLists::FacebookDefaultText, QStringLiteral("me")}};
    EXPECT_EQ(AlbumLists::FacebookAlbums(QStringLiteral("{not xml")), onlyDefault);
    EXPECT_EQ(AlbumLists::FacebookAlbums(QString()), onlyDefault);
}

TEST(SkyDriveReplies, DataElementsWithTheSkipRule) {
    // Of the five elements one is left: folder.1 and folder.2 fall to the skip rule, the fourth
    // has no id to hand back, and 5 is not an object.
    const QString reply = QStringLiteral(
        R"({"data": [{"id": "folder.1", "name": "PL-2013"}, {"id": "folder.2", "name": "Download Images"},)"
        R"( {"id": "folder.3", "name": "Trips"}, {"name": "no id"}, 5]})");
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(AlbumLists::SkyDriveFolders(reply),
              (Entries{{QStringLiteral("Trips"), QStringLiteral("folder.3")}}));
    // Three shapes without a usable list: no data member, data that is an object, and a reply
    // whose top level is an array.
    EXPECT_TRUE(AlbumLists::SkyDriveFolders(QStringLiteral(R"({"value": []})")).isEmpty());
    EXPECT_TRUE(AlbumLists::SkyDriveFolders(QStringLiteral(R"({"data": {"id": "x"}})")).isEmpty());
    EXPECT_TRUE(AlbumLists::SkyDriveFolders(QStringLiteral("[1,2]")).isEmpty());
}

// The two names that the SkyDrive reader drops are kept here, so applying the skip rule to this
// reader as well would fail the test.
TEST(GoogleDriveReplies, ItemsWithoutSkipRule) {
    const QString reply =
        QStringLiteral(R"({"kind": "drive#fileList", "items": [{"id": "0B1", "title": "PL-2013"},)"
                       R"( {"id": "0B2", "title": "Download Images"}, {"id": "0B3", "title": "Trips"}]})");
    EXPECT_EQ(AlbumLists::GoogleDriveFolders(reply),
              (Entries{{QStringLiteral("PL-2013"), QStringLiteral("0B1")},
                       {QStringLiteral("Download Images"), QStringLiteral("0B2")},
                       {QStringLiteral("Trips"), QStringLiteral("0B3")}}));
    // A null in place of the list gives no entries; that it does not count as read is checked in
    // the next test.
    EXPECT_TRUE(AlbumLists::GoogleDriveFolders(QStringLiteral(R"({"items": null})")).isEmpty());
}

// Whether a reply was read at all: an empty listing is read, a reply that
// is not the listing (a failure, another shape) is not, so the chooser can
// report it instead of showing an empty list.
TEST(ListingReplies, AReplyThatIsNotTheListingIsNotRead) {
    using Reader = Entries (*)(const QString&, bool*);
    // A function pointer type carries no default arguments, so the loop has to pass the flag
    // although the tests above call the readers with the reply alone. For each service the table
    // sets an empty listing, which counts as read, against failures that would give the same
    // entries. Facebook's root element is accepted with or without a namespace prefix.
    const struct {
        const char* name;
        Reader reader;
        QString reply;
        bool read;
    } cases[] = {
        {"DropboxEmpty", &AlbumLists::DropboxFolders, dropboxReply(QString()), true},
        {"DropboxNotJson", &AlbumLists::DropboxFolders, QStringLiteral("<html>502</html>"), false},
        {"DropboxEmptyText", &AlbumLists::DropboxFolders, QString(), false},
        {"DropboxError", &AlbumLists::DropboxFolders, QStringLiteral(R"({"error": "Unauthorized"})"), false},
        {"DropboxFewerMembers", &AlbumLists::DropboxFolders, QStringLiteral(R"({"contents": []})"), false},
        {"DropboxEighthNotAList", &AlbumLists::DropboxFolders,
         QStringLiteral(R"({"a":1,"b":2,"c":3,"d":4,"e":5,"f":6,"g":7,"contents":"x"})"), false},
        {"SkyDriveEmpty", &AlbumLists::SkyDriveFolders, QStringLiteral(R"({"data": []})"), true},
        {"SkyDriveNoData", &AlbumLists::SkyDriveFolders, QStringLiteral(R"({"value": []})"), false},
        {"SkyDriveDataNotAList", &AlbumLists::SkyDriveFolders, QStringLiteral(R"({"data": {"id": "x"}})"),
         false},
        {"SkyDriveArray", &AlbumLists::SkyDriveFolders, QStringLiteral("[1,2]"), false},
        {"GoogleEmpty", &AlbumLists::GoogleDriveFolders, QStringLiteral(R"({"items": []})"), true},
        {"GoogleNull", &AlbumLists::GoogleDriveFolders, QStringLiteral(R"({"items": null})"), false},
        {"GoogleError", &AlbumLists::GoogleDriveFolders,
         QStringLiteral(R"({"error": {"code": 401, "message": "Invalid Credentials"}})"), false},
        {"FacebookEmpty", &AlbumLists::FacebookAlbums,
         QStringLiteral(R"(<?xml version="1.0"?><fql_query_response list="true"/>)"), true},
        {"FacebookNamespaced", &AlbumLists::FacebookAlbums,
         QStringLiteral(R"(<fb:fql_query_response xmlns:fb="http://api.facebook.com/1.0/"/>)"), true},
        {"FacebookError", &AlbumLists::FacebookAlbums,
         QStringLiteral("<error_response><error_code>190</error_code></error_response>"), false},
        {"FacebookNotXml", &AlbumLists::FacebookAlbums, QStringLiteral(R"({"error": "Unauthorized"})"),
         false},
        {"FacebookEmptyText", &AlbumLists::FacebookAlbums, QString(), false},
    };
    for (const auto& c : cases) {
        // The flag starts as the opposite of the expected value, so a reader that leaves it
        // untouched fails its case.
        bool read = !c.read;
        (void)c.reader(c.reply, &read);
        // The rows share one test, so the name is what tells which of them failed.
        EXPECT_EQ(read, c.read) << c.name;
    }
}

} // namespace

namespace {

using AlbumLists::Entries;

// The direct sub-folders only: no hidden folder, no file, nothing deeper;
// the skip rule only where asked.
TEST(SyncFolders, DirectVisibleSubFoldersWithTheSkipRuleWhereAsked) {
    // The directory and everything made in it are removed when tmp goes out of scope.
    QTemporaryDir tmp;
    const QString root = tmp.path() + QLatin1Char('/');
    // mkpath also makes missing parents. Inner lies one level too deep and .hidden starts with a
    // dot, so neither may be listed; "a & b #%" holds characters with a meaning in URLs and has to
    // come back unchanged.
    for (const char* f : {"Trips", "PL-2013", "Download Images", ".hidden", "Trips/Inner", "a & b #%"}) {
        ASSERT_TRUE(QDir().mkpath(root + QString::fromUtf8(f)));
    }
    // A plain file beside the folders must not be listed; further down its path is also passed as
    // if it were a folder.
    QFile file(root + QStringLiteral("photo.jpg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Sorting makes the comparison independent of the order in which the folders were read.
    // Capitals sort before small letters, so "a & b #%" comes last. On the way each entry is
    // checked to carry its own name as cargo.
    const auto names = [](const Entries& entries) {
        QStringList out;
        for (const auto& e : entries) {
            EXPECT_EQ(e.text, e.cargo);
            out.append(e.text);
        }
        out.sort();
        return out;
    };
    EXPECT_EQ(names(AlbumLists::SyncFolders(root, true)),
              (QStringList{QStringLiteral("Trips"), QStringLiteral("a & b #%")}));
    EXPECT_EQ(names(AlbumLists::SyncFolders(root, false)),
              (QStringList{QStringLiteral("Download Images"), QStringLiteral("PL-2013"),
                           QStringLiteral("Trips"), QStringLiteral("a & b #%")}));
    EXPECT_TRUE(AlbumLists::SyncFolders(root + QStringLiteral("missing/"), false).isEmpty());
    EXPECT_TRUE(AlbumLists::SyncFolders(QString(), false).isEmpty());
    // An empty folder is read; a missing one, a file or no folder is not.
    const struct {
        QString folder;
        bool read;
    } cases[] = {{root + QStringLiteral("Trips/Inner/"), true},
                 {root + QStringLiteral("missing/"), false},
                 {root + QStringLiteral("photo.jpg"), false},
                 {QString(), false}};
    for (const auto& c : cases) {
        // The entries are empty in all four cases, so the flag alone tells an empty folder from
        // one that could not be read.
        bool read = !c.read;
        EXPECT_TRUE(AlbumLists::SyncFolders(c.folder, false, &read).isEmpty()) << c.folder.toStdString();
        EXPECT_EQ(read, c.read) << c.folder.toStdString();
    }
}

TEST(NewNames, RefusedOnlyWhereTheyCannotBeAFolder) {
    const QString tooLong = QStringLiteral("Please enter a shorter Album Name.");
    // asPath adds the rules for a folder's name; a blank name is refused with or without it.
    // Length counts in UTF-8 bytes with 255 as the limit: U+5199 takes three, so 85 of them just
    // fit and 86 do not. Blanks around the dots do not help, as " . " is refused, while "..." is
    // an ordinary name.
    const struct {
        QString name;
        bool asPath;
        bool refused;
    } cases[] = {
        {QStringLiteral(" Trips "), true, false},
        {QStringLiteral("a.b"), true, false},
        {QStringLiteral("..."), true, false},
        {QStringLiteral(".."), true, true},
        {QStringLiteral(" . "), true, true},
        {QStringLiteral("a/b"), true, true},
        {QStringLiteral("a/b"), false, false},
        {QStringLiteral("a\\b"), true, true},
        {QStringLiteral("x") + QChar(0x7F), true, true},
        {QStringLiteral("x") + QChar(0x85), true, true},
        {QString(255, QLatin1Char('a')), true, false},
        {QString(256, QLatin1Char('a')), true, true},
        {QString(85, QChar(0x5199)), true, false}, // 255 bytes
        {QString(86, QChar(0x5199)), true, true},  // 258 bytes
        {QString(86, QChar(0x5199)), false, false},
        {QStringLiteral("   "), false, true},
        {QString(), false, true},
    };
    for (const auto& c : cases) {
        // RefusedName hands back the message to show, and empty text for a name it accepts.
        EXPECT_EQ(!AlbumLists::RefusedName(c.name, c.asPath).isEmpty(), c.refused)
            << c.name.toStdString() << " as path " << c.asPath;
    }
    // The loop checks only whether a name is refused; these two comparisons fix the wording for a
    // long and a blank name.
    EXPECT_EQ(AlbumLists::RefusedName(QString(256, QLatin1Char('a')), true), tooLong);
    EXPECT_EQ(AlbumLists::RefusedName(QStringLiteral("  "), true),
              QStringLiteral("Please enter an Album Name."));
}

} // namespace
