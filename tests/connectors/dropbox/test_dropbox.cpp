// Tests of the Dropbox connector against its fake: the link, the account check, folder listing and creation.

#include "connectors/ConnectorsFixture.h"
#include "connectors/ProtectedSetting.h"
#include "connectors/SettingsDocument.h"
#include "connectors/dropbox/DropboxReplies.h"
#include "connectors/dropbox/clsDropbox.h"
#include "foundation/JSON.h"
#include "foundation/modMessages.h"

#include <QDir>
#include <QJsonArray>
#include <QSet>
#include <QUrlQuery>
#include <cstdlib>
#include <ctime>
#include <optional>

using connectors::clsDropbox;
namespace Path = SettingsDocument::Path;

namespace {

class DropboxTest : public ConnectorsTest {
protected:
    // Stores an account the fake knows, as a former link left it.
    QJsonObject storeSeededAccount() {
        const QJsonObject seed = fake.control(QStringLiteral("seed?service=dropbox"));
        // Has to run before a clsDropbox is created: the constructor is what picks up the stored
        // link, and a later write would not be seen by an object that already exists.
        EXPECT_EQ(SettingsDocument::write(
                      ProgramState.strSettingsFile,
                      {{Path::DropBoxUid, seed.value(QStringLiteral("uid")).toString()},
                       {Path::DropBoxToken, seed.value(QStringLiteral("token")).toString()},
                       {Path::DropBoxTokenSecret, seed.value(QStringLiteral("secret")).toString()}}),
                  SettingsDocument::WriteResult::Written);
        return seed;
    }

    void expectNoProblems() const { EXPECT_EQ(fake.problems(), QStringList()) << "checks of the fake"; }

    [[nodiscard]] QJsonObject state() const {
        return fake.control(QStringLiteral("state")).value(QStringLiteral("dropbox")).toObject();
    }
};

TEST_F(DropboxTest, FullLinkCheckListAndCreateAgainstTheService) {
    clsDropbox box;
    EXPECT_FALSE(box.IsAuthoriseUserExist()) << "nothing stored yet";
    // Shown first so that the test can tell that CreateAccount takes the busy window down.
    showBusyWindow();
    // The script must be set before CreateAccount, which does not return until both windows are
    // answered. Browse on the second window stands for a user who has authorized in the browser;
    // Main there goes on without that, as a row of FailureTable shows.
    expect({{QStringLiteral("frmAuthorize"), Answer::Main},
            {QStringLiteral("frmCompleteAuthorization"), Answer::Browse}});
    EXPECT_EQ(box.CreateAccount(), 1);
    expectScriptDone();
    EXPECT_FALSE(frmSck::IsLoaded()) << "the busy window is gone";
    EXPECT_FALSE(ProgramState.blnModalOpen);
    EXPECT_EQ(modalFlagWhileShown, (std::vector<bool>{true, true})) << "both windows go through the guard";

    // The page opened in the browser names the request token.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].startsWith(fake.base() + QStringLiteral("/1/oauth/authorize?oauth_token=")));
    EXPECT_EQ(state().value(QStringLiteral("authorized")).toInt(), 1);
    EXPECT_EQ(state().value(QStringLiteral("exchanged")).toInt(), 1);

    // The new link is held, checked, and stored with the tokens sealed.
    EXPECT_TRUE(box.IsLinked());
    EXPECT_EQ(box.AppUrl(), QStringLiteral("https://www.dropbox.com/home/Apps/Zembra"));
    ASSERT_FALSE(box.AccessToken().isEmpty());
    ASSERT_FALSE(box.AccessTokenSecret().isEmpty());
    // The raw bytes of the file are searched, not values read through SettingsDocument, so that a
    // token in plain form would be found wherever it stands.
    const QByteArray stored = settingsBytes();
    EXPECT_FALSE(stored.contains(box.AccessToken().toUtf8())) << "the plain token is never in the file";
    EXPECT_FALSE(stored.contains(box.AccessTokenSecret().toUtf8()));
    // The marker is held as UTF-16 but the file is compared as UTF-8, so it is converted first.
    // The uid, in contrast to the tokens, is stored as it is.
    EXPECT_TRUE(stored.contains(QString::fromUtf16(modMain::kProtectedMarker).toUtf8()));
    EXPECT_TRUE(stored.contains("<uid>" + box.uid().toUtf8() + "</uid>"));
    EXPECT_TRUE(box.IsAuthoriseUserExist());

    // A new object finds the stored link.
    clsDropbox again;
    EXPECT_TRUE(again.IsLinked());
    EXPECT_EQ(again.AccessToken(), box.AccessToken());

    // Folders: names with blanks, the tilde and characters of addresses.
    const QStringList names{QStringLiteral("Trips"), QStringLiteral("x~y"), QStringLiteral("a b&c%d#e?f+g"),
                            QStringLiteral("Fotos été")};
    for (const QString& name : names) {
        EXPECT_TRUE(again.CreateFolder(name)) << name.toStdString();
    }
    // The name was created in the loop above, so this second request is answered with a refusal,
    // which CreateFolder turns into false.
    EXPECT_FALSE(again.CreateFolder(QStringLiteral("Trips"))) << "the service refuses a folder that exists";
    const JSON::Dictionary listing = JSON::asDictionary(JSON::ReadJson(again.GetDBFolderList()));
    ASSERT_TRUE(listing);
    const JSON::List contents = JSON::asList(listing->Item(QStringLiteral("contents")));
    ASSERT_TRUE(contents);
    QStringList paths;
    // JSON::List counts from 1, so the loop includes Count() and does not start at 0.
    for (qsizetype i = 1; i <= contents->Count(); ++i) {
        paths.append(JSON::asDictionary(contents->Item(i))->Item(QStringLiteral("path")).toString());
    }
    QStringList expected;
    for (const QString& name : names) {
        expected.append(QLatin1Char('/') + name);
    }
    // Compared in the order of creation. The names are not in alphabetical order, so a sorted
    // listing would fail here.
    EXPECT_EQ(paths, expected);

    // A blank travels as %20 in the query.
    bool sawBlank = false;
    // The fake keeps all requests, and just one of the names yields this query, so one match among
    // the records is enough. The path "/a b&c%d#e?f+g" gives %2F for the slash, %20 for the blank,
    // then %26, %25, %23, %3F and %2B. Unescaped, the & would start a new parameter and the #
    // would end the query.
    for (const QJsonObject& r : fake.records()) {
        sawBlank |= r.value(QStringLiteral("path"))
                        .toString()
                        .contains(QStringLiteral("path=%2Fa%20b%26c%25d%23e%3Ff%2Bg"));
    }
    EXPECT_TRUE(sawBlank);
    expectNoProblems();
}

TEST_F(DropboxTest, AuthorizePageCarriesTheRequestTokenPercentEncoded) {
    fake.fault(QStringLiteral("/1/oauth/request_token"), QStringLiteral("odd_request_token"));
    clsDropbox box;
    expect({{QStringLiteral("frmAuthorize"), Answer::Main},
            {QStringLiteral("frmCompleteAuthorization"), Answer::Cancel}});
    EXPECT_EQ(box.CreateAccount(), 0);
    expectScriptDone();
    ASSERT_EQ(opened.size(), 1u);
    // The text after the equals sign decodes to "t+1/2%3 4". Without the encoding, the plus could
    // be read as a blank and %3 as the start of an escape. The page has been opened even though
    // the link is cancelled afterwards.
    EXPECT_EQ(opened[0], fake.base() + QStringLiteral("/1/oauth/authorize?oauth_token=t%2B1%2F2%253%204"));
}

TEST_F(DropboxTest, RevokedLinkIsFoundUnlinkedAndLinkedAgain) {
    storeSeededAccount();
    clsDropbox box;
    EXPECT_TRUE(box.IsLinked()) << "created online: the stored link is checked";
    EXPECT_TRUE(box.IsAuthoriseUserExist());
    // Revokes the account at the service only; the settings and the object still hold the token.
    // The next check therefore has to ask the service to notice it.
    fake.control(QStringLiteral("revoke?service=dropbox"));
    EXPECT_FALSE(box.IsAuthoriseUserExist());
    EXPECT_TRUE(box.AppUrl().isEmpty());

    expect({{QStringLiteral("frmAuthorize"), Answer::Main},
            {QStringLiteral("frmCompleteAuthorization"), Answer::Browse}});
    // The same object links again, so no leftover of the revoked link may stand in the way.
    EXPECT_EQ(box.CreateAccount(), 1);
    EXPECT_TRUE(box.IsAuthoriseUserExist());
    expectNoProblems();
}

TEST_F(DropboxTest, OfflineCreationLoadsNothingAndSendsNothing) {
    storeSeededAccount();
    // Has to be set before the object is created, since the constructor decides by this flag
    // whether to load and check the stored link.
    ProgramState.blnInternetOK = false;
    clsDropbox box;
    EXPECT_TRUE(box.AccessToken().isEmpty());
    EXPECT_FALSE(box.IsLinked());
    // The control call that seeded the account is not among the records, so an empty list means
    // that the object sent nothing.
    EXPECT_TRUE(fake.records().isEmpty());
}

TEST_F(DropboxTest, PlainStoredTokenStillLinksAndIsSealedOnTheNextWrite) {
    const QJsonObject seed = fake.control(QStringLiteral("seed?service=dropbox"));
    QFile f(ProgramState.strSettingsFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray xml = f.readAll();
    f.close();
    // Puts a value straight into the XML text: with uid 77, an empty uid element becomes one that
    // holds 77. Only an element written as an opening tag directly followed by its closing tag is
    // matched, and otherwise the text stays unchanged.
    const auto plain = [&](const char* name, const char* key) {
        const QByteArray tag(name);
        xml.replace("<" + tag + "></" + tag + ">",
                    "<" + tag + ">" + seed.value(QLatin1String(key)).toString().toUtf8() + "</" + tag + ">");
    };
    plain("uid", "uid");
    plain("oauth_token", "token");
    plain("oauth_token_secret", "secret");
    // writeFile takes a path relative to the temporary root, so the absolute path of the settings
    // file is converted.
    tmp.writeFile(QDir(tmp.root()).relativeFilePath(ProgramState.strSettingsFile), xml);
    // Asserted because a replacement that matched nothing would pass silently and the rest would
    // test an empty link.
    ASSERT_TRUE(settingsBytes().contains(seed.value(QStringLiteral("token")).toString().toUtf8()));

    clsDropbox box;
    EXPECT_TRUE(box.IsAuthoriseUserExist()) << "a plain token is read as it stands";
    fake.control(QStringLiteral("revoke?service=dropbox"));
    expect({{QStringLiteral("frmAuthorize"), Answer::Main},
            {QStringLiteral("frmCompleteAuthorization"), Answer::Browse}});
    EXPECT_EQ(box.CreateAccount(), 1);
    // Linking again rewrites the stored link: the new token does not appear in plain form, and the
    // old plain one is gone from the file.
    EXPECT_FALSE(settingsBytes().contains(box.AccessToken().toUtf8()));
    EXPECT_FALSE(settingsBytes().contains(seed.value(QStringLiteral("token")).toString().toUtf8()));
}

// The account check never lets a failure out: each leaves the account unlinked.
TEST_F(DropboxTest, AccountCheckFailuresLeaveTheAccountUnlinked) {
    storeSeededAccount();
    clsDropbox box;
    ASSERT_TRUE(box.IsLinked());
    for (const char* kind :
         {"close", "401", "garbage", "500", "appurl_number", "appurl_empty", "json_array"}) {
        // A fault applies to one request only. The first check meets it and drops the link; the
        // second reaches the healthy service and restores it, which also leaves the object linked
        // for the next round.
        fake.fault(QStringLiteral("/1/account/info"), QString::fromLatin1(kind));
        box.IsAppUser();
        EXPECT_FALSE(box.IsLinked()) << kind;
        EXPECT_TRUE(box.AppUrl().isEmpty()) << kind;
        box.IsAppUser();
        EXPECT_TRUE(box.IsLinked()) << "the fault was for one request: " << kind;
    }
    expectScriptDone();
}

TEST_F(DropboxTest, TimestampIsUtcSecondsWhateverTheTimeZone) {
    storeSeededAccount();
    const QByteArray before = qgetenv("TZ");
    // The zones lie 14 hours ahead of UTC, 12 hours behind it (the sign in Etc names is reversed)
    // and at an offset with a half hour. Local time taken for UTC would be wrong by 50400 seconds
    // in the first zone.
    for (const char* zone : {"Pacific/Kiritimati", "Etc/GMT+12", "America/St_Johns"}) {
        qputenv("TZ", zone);
        // The C library may go on using the old zone until tzset() reads the changed variable.
        tzset();
        // Created inside the loop, because the check made on creation is the request that carries
        // the timestamp.
        clsDropbox box;
        EXPECT_TRUE(box.IsLinked()) << zone;
    }
    // A null array means that TZ was not set at all. It is removed again in that case, since an
    // empty TZ is not the same as none. The checks in the loop do not end the test, so this
    // restoring is reached when they fail.
    if (before.isNull()) {
        qunsetenv("TZ");
    } else {
        qputenv("TZ", before);
    }
    tzset();
    expectNoProblems();
}

TEST_F(DropboxTest, FolderRequestsThatFailGiveEmptyListAndFalse) {
    storeSeededAccount();
    clsDropbox box;
    for (const char* kind : {"close", "401"}) {
        // Each fault is set right before the call it is meant for, on the route which that call
        // uses.
        fake.fault(QStringLiteral("/1/metadata/sandbox/"), QString::fromLatin1(kind));
        EXPECT_EQ(box.GetDBFolderList(), QString()) << kind;
        fake.fault(QStringLiteral("/1/fileops/create_folder"), QString::fromLatin1(kind));
        EXPECT_FALSE(box.CreateFolder(QStringLiteral("Trips"))) << kind;
    }
    // The refused or broken requests must not have created a folder at the service either.
    EXPECT_TRUE(state().value(QStringLiteral("folders")).toArray().isEmpty());
}

// Every way a link fails: the message of the Part exactly once (or none),
// nothing asked after the request that failed, the stored link untouched,
// the busy window gone, the modal-window flag and the pointer restored.
TEST_F(DropboxTest, FailureTable) {
    struct Case {
        const char* name;
        QString faultRoute;
        QString faultKind;
        std::deque<std::pair<QString, Answer>> windows;
        int shell;
        std::optional<std::int16_t> message;
        QStringList requests;
        bool browserOpened;
    };
    const QString rt = QStringLiteral("/1/oauth/request_token");
    const QString at = QStringLiteral("/1/oauth/access_token");
    const QString auth = QStringLiteral("frmAuthorize");
    const QString complete = QStringLiteral("frmCompleteAuthorization");
    const std::vector<Case> cases{
        {"request token: connection closed", rt, QStringLiteral("close"), {}, 42, 602, {rt}, false},
        {"request token: 401", rt, QStringLiteral("401"), {}, 42, 602, {rt}, false},
        {"request token: not a token reply", rt, QStringLiteral("garbage"), {}, 42, 602, {rt}, false},
        {"request token: too long to encode",
         rt,
         QStringLiteral("long_request_token"),
         {},
         42,
         602,
         {rt},
         false},
        {"declined", {}, {}, {{auth, Answer::Cancel}}, 42, std::nullopt, {rt}, false},
        {"declined with Esc", {}, {}, {{auth, Answer::Escape}}, 42, std::nullopt, {rt}, false},
        {"declined with Alt+F4", {}, {}, {{auth, Answer::AltF4}}, 42, std::nullopt, {rt}, false},
        {"declined from the window menu", {}, {}, {{auth, Answer::CloseMenu}}, 42, std::nullopt, {rt}, false},
        {"completion cancelled",
         {},
         {},
         {{auth, Answer::Main}, {complete, Answer::Cancel}},
         42,
         std::nullopt,
         {rt},
         true},
        {"completion closed",
         {},
         {},
         {{auth, Answer::Main}, {complete, Answer::AltF4}},
         42,
         std::nullopt,
         {rt},
         true},
        {"completed without authorizing",
         {},
         {},
         {{auth, Answer::Main}, {complete, Answer::Main}},
         42,
         std::nullopt,
         {rt, at},
         true},
        {"browser does not open", {}, {}, {{auth, Answer::Main}}, 2, 602, {rt, at}, true},
        {"access token: connection closed",
         at,
         QStringLiteral("close"),
         {{auth, Answer::Main}, {complete, Answer::Browse}},
         42,
         std::nullopt,
         {rt, at},
         true},
        {"access token: not a token reply",
         at,
         QStringLiteral("garbage"),
         {{auth, Answer::Main}, {complete, Answer::Browse}},
         42,
         std::nullopt,
         {rt, at},
         true},
        {"access token: 401",
         at,
         QStringLiteral("401"),
         {{auth, Answer::Main}, {complete, Answer::Browse}},
         42,
         std::nullopt,
         {rt, at},
         true},
    };
    storeSeededAccount();
    fake.control(QStringLiteral("revoke?service=dropbox"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray storedBefore = settingsBytes();
        opened.clear();
        expect(c.windows, c.message ? QList<std::int16_t>{*c.message} : QList<std::int16_t>{});
        shellAnswer = c.shell;
        if (!c.faultRoute.isEmpty()) {
            fake.fault(c.faultRoute, c.faultKind);
        }
        clsDropbox box;
        ASSERT_FALSE(box.IsLinked());
        const qsizetype linkStart = routes().size();
        showBusyWindow();
        EXPECT_EQ(box.CreateAccount(), 0);
        expectScriptDone();
        EXPECT_EQ(routes().mid(linkStart), c.requests);
        EXPECT_EQ(!opened.empty(), c.browserOpened);
        EXPECT_EQ(settingsBytes(), storedBefore) << "the stored link is untouched";
        EXPECT_FALSE(frmSck::IsLoaded());
        EXPECT_FALSE(ProgramState.blnModalOpen);
        EXPECT_EQ(platform::ui::mousePointer(), platform::ui::MousePointer::Default);
    }
    expectNoProblems();
}

TEST_F(DropboxTest, EmptyUidStoresTheTokensAndEndsUnlinked) {
    fake.control(QStringLiteral("option?dropbox_empty_uid=1"));
    clsDropbox box;
    expect({{QStringLiteral("frmAuthorize"), Answer::Main},
            {QStringLiteral("frmCompleteAuthorization"), Answer::Browse}});
    // The exchange succeeds and the tokens are stored, but without a uid the stored link does not
    // count as one, so the result is 0.
    EXPECT_EQ(box.CreateAccount(), 0);
    const auto values = SettingsDocument::read(
        ProgramState.strSettingsFile, {Path::DropBoxUid, Path::DropBoxToken, Path::DropBoxTokenSecret});
    ASSERT_TRUE(values);
    EXPECT_EQ(values->value(Path::DropBoxUid), QString());
    EXPECT_FALSE(values->value(Path::DropBoxToken).isEmpty());
    EXPECT_FALSE(values->value(Path::DropBoxTokenSecret).isEmpty());
    EXPECT_FALSE(box.IsAuthoriseUserExist());
    expectScriptDone();
}

TEST_F(DropboxTest, ADocumentThatDoesNotLoadStoresNothing) {
    QFile::remove(ProgramState.strSettingsFile);
    clsDropbox box;
    EXPECT_FALSE(box.IsAuthoriseUserExist());
    expect({{QStringLiteral("frmAuthorize"), Answer::Main},
            {QStringLiteral("frmCompleteAuthorization"), Answer::Browse}});
    EXPECT_EQ(box.CreateAccount(), 1) << "the exchange itself succeeded";
    EXPECT_FALSE(box.IsLinked()) << "but nothing was stored to load again";
    // A missing settings file is not created by the attempt to store. The 1 above therefore
    // reports the exchange and not the storing, and callers have to ask IsLinked() for the latter.
    EXPECT_FALSE(QFile::exists(ProgramState.strSettingsFile));
}

TEST_F(DropboxTest, NoncesAreInRangeAndDistinct) {
    QSet<std::int32_t> seen;
    // The range holds 9,876,600 values. If drawn evenly, 2000 numbers give about 0.2 repeats on
    // average (1,999,000 pairs divided by the range), so the limit below, which allows nine,
    // leaves ample room for chance.
    for (int i = 0; i < 2000; ++i) {
        const std::int32_t n = clsDropbox::GenerateNonce();
        EXPECT_GE(n, 123400);
        EXPECT_LE(n, 9999999);
        seen.insert(n);
    }
    EXPECT_GT(seen.size(), 1990);
}

} // namespace

namespace {
namespace Replies = connectors::DropboxReplies;

TEST(DropboxReplies, TokenRepliesAreTakenByPosition) {
    const auto rt = Replies::requestToken(QStringLiteral("oauth_token_secret=s1&oauth_token=t1"));
    ASSERT_TRUE(rt);
    EXPECT_EQ(rt->secret, QStringLiteral("s1"));
    EXPECT_EQ(rt->token, QStringLiteral("t1"));
    const auto swapped = Replies::requestToken(QStringLiteral("oauth_token=t1&oauth_token_secret=s1"));
    ASSERT_TRUE(swapped) << "the parts are taken in their order, whatever their names";
    // The first part is taken as the secret whatever it is called. As it does not start with the
    // name expected there, nothing is cut off and the whole part becomes the value.
    EXPECT_EQ(swapped->secret, QStringLiteral("oauth_token=t1"));
    EXPECT_EQ(swapped->token, QStringLiteral("oauth_token_secret=s1"));
    EXPECT_FALSE(Replies::requestToken(QStringLiteral("oauth_token_secret=s1")));
    // An error reply in JSON has no "&" and so only one part, which is how it is told from a token
    // reply.
    EXPECT_FALSE(Replies::requestToken(QStringLiteral("{\"error\": \"Unauthorized\"}")));

    // The value runs from the first equals sign to the next "&", so "oauth_token_secret=s=2" gives
    // "s=2". A fourth part is ignored.
    const auto at = Replies::accessToken(QStringLiteral("oauth_token_secret=s=2&oauth_token=t2&uid=77&x=y"));
    ASSERT_TRUE(at);
    EXPECT_EQ(at->secret, QStringLiteral("s=2")) << "the text after the first \"=\"";
    EXPECT_EQ(at->token, QStringLiteral("t2"));
    EXPECT_EQ(at->uid, QStringLiteral("77"));
    // An empty uid is still a valid reply, and the EmptyUid test above relies on that. A missing
    // third part, or one without an equals sign, is not valid.
    const auto empty = Replies::accessToken(QStringLiteral("oauth_token_secret=s&oauth_token=t&uid="));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->uid, QString());
    EXPECT_FALSE(Replies::accessToken(QStringLiteral("oauth_token_secret=s&oauth_token=t")));
    EXPECT_FALSE(Replies::accessToken(QStringLiteral("oauth_token_secret=s&oauth_token=t&uid")));
}

TEST(DropboxReplies, PublicAppUrlIsTextOfAnObjectOrNothing) {
    // An empty text stands for every reply without a usable address: a value that is not a string
    // is not converted, an array around the object is not searched, and the key is matched with
    // its exact case.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"public_app_url": "https://x/y", "uid": 1})", "https://x/y"},
        {R"({"uid": 1})", ""},
        {R"({"public_app_url": 5})", ""},
        {R"({"public_app_url": null})", ""},
        {R"({"public_app_url": {"a": "b"}})", ""},
        {R"([{"public_app_url": "https://x/y"}])", ""},
        {R"({"Public_App_Url": "https://x/y"})", ""},
        {"not json", ""},
        {"", ""},
    };
    for (const auto& [reply, url] : cases) {
        // QString compares a null and an empty text as equal, so the rows do not tell which of the
        // two is returned.
        EXPECT_EQ(Replies::publicAppUrl(QString::fromUtf8(reply)), QString::fromUtf8(url)) << reply;
    }
}

} // namespace
