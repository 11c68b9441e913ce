// The Facebook connector against the fake: the login dialog worked in the
// real authorization window, the token checked and stored sealed, the rights
// query and the exit when rights are missing, albums listed and created with
// names and tokens that must be encoded.
#include "connectors/ConnectorsFixture.h"
#include "connectors/SettingsDocument.h"
#include "connectors/auth_browser/frmAuthBrowser.h"
#include "connectors/facebook/FacebookReplies.h"
#include "connectors/facebook/clsFacebook.h"
#include "foundation/ProgramExit.h"
#include "foundation/modMain.h"
#include "platform/web/WebBrowser.h"

#include <QDir>
#include <QSignalSpy>
#include <sys/stat.h>

using connectors::clsFacebook;
using connectors::frmAuthBrowser;

namespace {

class FacebookTest : public ConnectorsTest {
protected:
    static inline const QString AppId = QStringLiteral("123456789012345");

    void SetUp() override {
        ConnectorsTest::SetUp();
        writeIni();
        ProgramExit::setExitHook([this] { ++exits; });
    }

    void writeIni() const {
        const QString ini =
            QStringLiteral(
                "[Facebook]\nWwwBase=%1\nGraphBase=%1\nRestBase=%1\nAppId=%2\n[Dropbox]\nWwwBase=%1\n")
                .arg(fake.base(), AppId);
        tmp.writeFile(QStringLiteral("data/Korvanti/Zembra/Data/Services.ini"), ini.toUtf8());
    }

    void TearDown() override {
        ProgramExit::setExitHook({});
        frmAuthBrowser::Unload();
        ConnectorsTest::TearDown();
    }

    // The authorization window comes once; the user logs in on the page.
    void expectLogin(const QString& password = QStringLiteral("right")) {
        presenter.reset();
        presenter = std::make_unique<ScriptedPresenter>(30000);
        presenter->expectWindow({QStringLiteral("frmAuthBrowser")}, [password](QWidget* w) {
            auto* window = qobject_cast<frmAuthBrowser*>(w);
            ASSERT_NE(window, nullptr);
            platform::web::WebBrowser* browser = window->AuthBrowser();
            for (int i = 0; i < 20 && !browser->LocationURL().contains(QStringLiteral("/dialog/oauth"));
                 ++i) {
                QSignalSpy spy(browser, &platform::web::WebBrowser::DocumentComplete);
                spy.wait(1000);
            }
            ASSERT_TRUE(browser->waitForComplete());
            const auto r =
                browser->evaluate(QStringLiteral("document.getElementById('email').value = 'a@b.c';"
                                                 "document.getElementById('pass').value = ") +
                                  QStringLiteral("'") + password +
                                  QStringLiteral("'; document.getElementById('login').submit(); return 1;"));
            EXPECT_TRUE(r.ok());
        });
    }

    // A link the service knows, stored as a finished link stores it.
    QString storeSeededLink() {
        const QString token =
            fake.control(QStringLiteral("facebook_seed")).value(QStringLiteral("token")).toString();
        EXPECT_FALSE(token.isEmpty());
        EXPECT_EQ(SettingsDocument::write(ProgramState.strSettingsFile,
                                          {{SettingsDocument::Path::FacebookAccessToken, token},
                                           {SettingsDocument::Path::FacebookID, QStringLiteral("1000234")}}),
                  SettingsDocument::WriteResult::Written);
        return token;
    }

    // Whether a revocation came among the requests after the first `from`.
    [[nodiscard]] bool revokeSent(qsizetype from = 0) const {
        for (const QJsonObject& r : fake.records().mid(from)) {
            if (r.value(QStringLiteral("route")).toString() == u"/me/permissions") {
                return true;
            }
        }
        return false;
    }

    void expectNoProblems() const {
        EXPECT_TRUE(fake.problems().isEmpty()) << fake.problems().join(QLatin1Char('\n')).toStdString();
    }

    int exits = 0;
};

TEST(FacebookParts, TokenOfAddressAndUserIds) {
    EXPECT_EQ(clsFacebook::TokenOfAddress(
                  QStringLiteral("http://h/s.html#access_token=EA%2Bb%2Fc%3D%21%2A%24&expires_in=0")),
              QStringLiteral("EA+b/c=!*$"));
    EXPECT_EQ(clsFacebook::TokenOfAddress(QStringLiteral("http://h/login_failure.html?error=1")), QString());
    EXPECT_TRUE(clsFacebook::IsUserId(QStringLiteral("1000234")));
    for (const char* bad : {"", "12 OR 1=1", "x1", "1)", "١٢"}) {
        EXPECT_FALSE(clsFacebook::IsUserId(QString::fromUtf8(bad))) << bad;
    }
}

// The whole link, then albums: the token travels encoded everywhere, is
// stored sealed, and a new connector reads the same link back.
TEST_F(FacebookTest, LinksChecksRightsAndCreatesAlbums) {
    expectLogin();
    clsFacebook fb;
    EXPECT_EQ(fb.CreateFacebookAccount(), -1);
    expectScriptDone();
    EXPECT_EQ(fb.FaceBookID(), QStringLiteral("1000234"));
    const QString token = fb.AccessToken();
    ASSERT_TRUE(token.contains(QStringLiteral("=!*$")));
    const QByteArray stored = settingsBytes();
    EXPECT_FALSE(stored.contains(token.toUtf8())) << "the token is sealed";
    EXPECT_TRUE(stored.contains("<FaceBookID>1000234</FaceBookID>"));
    EXPECT_FALSE(ProgramState.blnAuthBrowserOpen);

    clsFacebook again;
    EXPECT_EQ(again.AccessToken(), token);
    EXPECT_TRUE(again.IsAuthoriseUserExist());
    const QString name = QStringLiteral("Ferien & Strand/2013 +\u00fc#1");
    const QString id = again.CreateAlbum(name);
    EXPECT_EQ(id, QStringLiteral("1000"));
    const QString list = again.FillFBAlbumList();
    EXPECT_TRUE(list.contains(QStringLiteral("<aid>1000</aid>")));
    EXPECT_TRUE(list.contains(QStringLiteral("<name>Ferien &amp; Strand/2013 +\u00fc#1</name>")) ||
                list.contains(QStringLiteral("Ferien & Strand/2013 +\u00fc#1")))
        << list.toStdString();
    EXPECT_EQ(exits, 0);
    expectNoProblems();
}

// Rights missing: the stored link is blanked, the access revoked, the box
// shown once, and the program ends through its exit steps.
TEST_F(FacebookTest, MissingRightsRevokeAndExit) {
    fake.control(QStringLiteral("option?fb_no_publish=1"));
    expectLogin();
    presenter->expectMessageBox(
        {clsFacebook::RightsMissingText, platform::ui::MsgBoxStyle::Information, QStringLiteral("Zembra")},
        platform::ui::MsgBoxResult::OK);
    clsFacebook fb;
    EXPECT_EQ(fb.CreateFacebookAccount(), 0);
    expectScriptDone();
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(settingsBytes().contains("1000234"));
    bool revoked = false;
    for (const QJsonObject& r : fake.records()) {
        revoked = revoked || (r.value(QStringLiteral("route")).toString() == u"/me/permissions" &&
                              r.value(QStringLiteral("status")).toInt() == 200);
    }
    EXPECT_TRUE(revoked);
    expectNoProblems();
}

// A user identifier that is not all digits never reaches a query: no link.
TEST_F(FacebookTest, UserIdThatIsNotDigitsLinksNothing) {
    fake.control(QStringLiteral("option?fb_odd_user=1"));
    expectLogin();
    clsFacebook fb;
    EXPECT_EQ(fb.CreateFacebookAccount(), 0);
    expectScriptDone();
    EXPECT_FALSE(settingsBytes().contains("x1000234"));
    for (const QJsonObject& r : fake.records()) {
        EXPECT_FALSE(r.value(QStringLiteral("path")).toString().contains(QStringLiteral("where%20uid%3Dx")));
    }
    EXPECT_EQ(exits, 0);
}

} // namespace

namespace {

// Failures of the link: each ends with no link, nothing stored, no box and
// no exit.
TEST_F(FacebookTest, FailedLinksStoreNothing) {
    struct Case {
        const char* name;
        const char* password;
        const char* faultRoute;
        const char* faultKind;
    } cases[] = {
        {"wrong password: the failure page", "wrong", nullptr, nullptr},
        {"token check: connection closed", "right", "/me", "close"},
        {"user query: not XML", "right", "/method/fql.query", "garbage"},
    };
    for (const Case& c : cases) {
        if (c.faultRoute != nullptr) {
            fake.fault(QString::fromLatin1(c.faultRoute), QString::fromLatin1(c.faultKind));
        }
        expectLogin(QString::fromLatin1(c.password));
        clsFacebook fb;
        EXPECT_EQ(fb.CreateFacebookAccount(), 0) << c.name;
        expectScriptDone();
        EXPECT_FALSE(settingsBytes().contains("1000234")) << c.name;
        EXPECT_EQ(exits, 0) << c.name;
        EXPECT_FALSE(ProgramState.blnAuthBrowserOpen) << c.name;
        frmAuthBrowser::Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

namespace {

// Every kind of rights reply: only one that states both rights decides. A
// reply stating a right refused ends the link and the program; every other
// reply leaves the flag 0 and the stored link as it is, without a word.
TEST_F(FacebookTest, RightsReplies) {
    enum class Outcome { Granted, Missing, NoAnswer };
    const std::pair<const char*, Outcome> cases[] = {
        {"", Outcome::Granted},
        {"rights_spaced", Outcome::Granted},
        {"rights_publish_0", Outcome::Missing},
        {"rights_read_0", Outcome::Missing},
        {"empty", Outcome::NoAnswer},
        {"fql_error", Outcome::NoAnswer},
        {"garbage", Outcome::NoAnswer},
        {"401", Outcome::NoAnswer},
        {"500", Outcome::NoAnswer},
        {"rights_html", Outcome::NoAnswer},
        {"rights_empty_list", Outcome::NoAnswer},
        {"rights_no_publish", Outcome::NoAnswer},
        {"rights_no_read", Outcome::NoAnswer},
        {"rights_publish_0_no_read", Outcome::NoAnswer},
        {"rights_blank_publish", Outcome::NoAnswer},
        {"rights_words", Outcome::NoAnswer},
    };
    for (const auto& [kind, outcome] : cases) {
        SCOPED_TRACE(kind);
        tmp.installShippedFiles();
        writeIni();
        const QString token = storeSeededLink();
        const QByteArray before = settingsBytes();
        const qsizetype sentBefore = fake.records().size();
        exits = 0;
        presenter.reset();
        presenter = std::make_unique<ScriptedPresenter>();
        if (outcome == Outcome::Missing) {
            presenter->expectMessageBox({clsFacebook::RightsMissingText,
                                         platform::ui::MsgBoxStyle::Information, QStringLiteral("Zembra")},
                                        platform::ui::MsgBoxResult::OK);
        }
        if (*kind != '\0') {
            fake.fault(QStringLiteral("fql:rights"), QString::fromLatin1(kind));
        }
        clsFacebook fb;
        ASSERT_EQ(fb.AccessToken(), token);
        EXPECT_EQ(fb.IsAuthoriseUserExist(), outcome == Outcome::Granted);
        EXPECT_EQ(fb.RightsFlag(), outcome == Outcome::Granted ? -1 : 0);
        expectScriptDone();
        EXPECT_EQ(exits, outcome == Outcome::Missing ? 1 : 0);
        const bool revoked = revokeSent(sentBefore);
        EXPECT_EQ(revoked, outcome == Outcome::Missing);
        if (outcome == Outcome::Missing) {
            EXPECT_FALSE(settingsBytes().contains("1000234"));
        } else {
            EXPECT_EQ(settingsBytes(), before) << "the stored link stays";
        }
        EXPECT_EQ(fake.records().size(), sentBefore + (revoked ? 2 : 1));
    }
    expectNoProblems();
}

// Offline, the rights query sends nothing and decides nothing.
TEST_F(FacebookTest, OfflineRightsQueryKeepsTheLink) {
    const QString token = storeSeededLink();
    const QByteArray before = settingsBytes();
    clsFacebook fb;
    ProgramState.blnInternetOK = false;
    EXPECT_FALSE(fb.IsAuthoriseUserExist());
    EXPECT_EQ(fb.RightsFlag(), 0);
    EXPECT_TRUE(fake.records().isEmpty());
    EXPECT_EQ(settingsBytes(), before);
    EXPECT_EQ(exits, 0);
}

// A link whose rights reply cannot be read ends unlinked, with what the
// link stored kept and the program still running.
TEST_F(FacebookTest, UnreadableRightsReplyAfterALinkKeepsIt) {
    fake.fault(QStringLiteral("fql:rights"), QStringLiteral("garbage"));
    expectLogin();
    clsFacebook fb;
    EXPECT_EQ(fb.CreateFacebookAccount(), 0);
    expectScriptDone();
    EXPECT_EQ(exits, 0);
    EXPECT_FALSE(revokeSent());
    EXPECT_TRUE(settingsBytes().contains("<FaceBookID>1000234</FaceBookID>"));
    EXPECT_EQ(platform::ui::mousePointer(), platform::ui::MousePointer::Default);

    // The next rights query that answers finds the same link granted.
    clsFacebook again;
    EXPECT_EQ(again.AccessToken(), fb.AccessToken());
    EXPECT_TRUE(again.IsAuthoriseUserExist());
    expectNoProblems();
}

TEST(FacebookReplies, NumbersThatAreNotFiniteDecideNothing) {
    using connectors::FacebookReplies::Rights;
    const auto reply = [](const char* publish, const char* read) {
        return QStringLiteral("<r><publish_stream>%1</publish_stream><read_stream>%2</read_stream></r>")
            .arg(QString::fromLatin1(publish), QString::fromLatin1(read));
    };
    EXPECT_EQ(connectors::FacebookReplies::rights(reply("1.0", "2")), Rights::Granted);
    EXPECT_EQ(connectors::FacebookReplies::rights(reply("0.0", "1")), Rights::Missing);
    for (const auto& [publish, read] : {std::pair{"nan", "1"}, {"inf", "1"}, {"1", "1e999"}, {"0x1", "1"}}) {
        EXPECT_EQ(connectors::FacebookReplies::rights(reply(publish, read)), Rights::NoAnswer)
            << publish << " " << read;
    }
}

} // namespace

namespace {

// The resources folder's auth.txt names the application when it is there:
// its text before the first tab, or all of it. A file that gives no
// identifier ends the connector's creation: nothing stored is loaded.
TEST_F(FacebookTest, AuthFileNamesTheApplication) {
    ProgramState.strResourcesPath = tmp.programFolder() + QStringLiteral("Resources/");
    const QString authFile = ProgramState.strResourcesPath + QStringLiteral("auth.txt");
    const QString token = storeSeededLink();
    enum class Kind { None, Text, Fifo, Folder };
    struct Case {
        const char* name;
        Kind kind;
        QByteArray content;
        QString appId;
        bool loaded;
    };
    const std::vector<Case> cases{
        {"no file", Kind::None, {}, AppId, true},
        {"identifier, tab, more", Kind::Text, "111122223333444\tsecret\tmore\n",
         QStringLiteral("111122223333444"), true},
        {"no tab: all of it, line ends too", Kind::Text, "111122223333444\r\n",
         QStringLiteral("111122223333444\r\n"), true},
        {"a tab first", Kind::Text, "\t111122223333444", QString(), true},
        {"UTF-8 text", Kind::Text, "ab\xc3\xa9&?#\tx", QStringLiteral("ab\u00e9&?#"), true},
        {"empty", Kind::Text, "", QString(), false},
        {"over 64 KiB", Kind::Text, QByteArray(64 * 1024 + 1, '1'), QString(), false},
        {"a FIFO is no file", Kind::Fifo, {}, AppId, true},
        {"a folder is no file", Kind::Folder, {}, AppId, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(authFile);
        QDir().rmdir(authFile);
        switch (c.kind) {
        case Kind::None:
            break;
        case Kind::Text:
            tmp.writeFile(QStringLiteral("data/Korvanti/Zembra/Resources/auth.txt"), c.content);
            break;
        case Kind::Fifo:
            ASSERT_EQ(::mkfifo(QFile::encodeName(authFile).constData(), 0600), 0);
            break;
        case Kind::Folder:
            ASSERT_TRUE(QDir().mkdir(authFile));
            break;
        }
        const clsFacebook fb;
        EXPECT_EQ(fb.AppId(), c.appId);
        EXPECT_EQ(fb.AccessToken(), c.loaded ? token : QString());
        EXPECT_EQ(fb.FaceBookID(), c.loaded ? QStringLiteral("1000234") : QString());
        EXPECT_TRUE(fb.DialogAddress().contains(QStringLiteral("?client_id=") + modMain::URLEncode(c.appId) +
                                                QStringLiteral("&redirect_uri=")));
    }
    QFile::remove(authFile);
    QDir().rmdir(authFile);
}

// The whole link under the identifier auth.txt gives: the login dialog is
// asked for that application.
TEST_F(FacebookTest, LinksUnderTheAuthFileIdentifier) {
    ProgramState.strResourcesPath = tmp.programFolder() + QStringLiteral("Resources/");
    tmp.writeFile(QStringLiteral("data/Korvanti/Zembra/Resources/auth.txt"), "111122223333444\tsecret");
    fake.control(QStringLiteral("facebook_app?id=111122223333444"));
    expectLogin();
    clsFacebook fb;
    EXPECT_EQ(fb.CreateFacebookAccount(), -1);
    expectScriptDone();
    EXPECT_EQ(exits, 0);
    expectNoProblems();
}

} // namespace
