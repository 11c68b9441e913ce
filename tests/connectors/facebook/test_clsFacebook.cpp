// The Facebook connector against the fake: the login dialog worked in the
// real authorization window, the token checked and stored sealed, the rights
// query and the exit when rights are missing, albums listed and created with
// names and tokens that must be encoded.
#include "connectors/ConnectorsFixture.h"
#include "connectors/auth_browser/frmAuthBrowser.h"
#include "connectors/facebook/clsFacebook.h"
#include "foundation/ProgramExit.h"
#include "platform/web/WebBrowser.h"

#include <QSignalSpy>

using connectors::clsFacebook;
using connectors::frmAuthBrowser;

namespace {

class FacebookTest : public ConnectorsTest {
protected:
    static inline const QString AppId = QStringLiteral("123456789012345");

    void SetUp() override {
        ConnectorsTest::SetUp();
        const QString ini =
            QStringLiteral(
                "[Facebook]\nWwwBase=%1\nGraphBase=%1\nRestBase=%1\nAppId=%2\n[Dropbox]\nWwwBase=%1\n")
                .arg(fake.base(), AppId);
        tmp.writeFile(QStringLiteral("data/Korvanti/Zembra/Data/Services.ini"), ini.toUtf8());
        ProgramExit::setExitHook([this] { ++exits; });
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
