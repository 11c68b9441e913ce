// The Google connector against the stateful fake of Google's accounts and
// API servers: the interactive link through the authorization window (the
// user's side played by the scripted presenter), the renewal at creation,
// the folder list and creation, and every failure of the link.
#include "../ConnectorsFixture.h"
#include "connectors/SettingsDocument.h"
#include "connectors/auth/AuthBrowserLink.h"
#include "connectors/google/clsGoogle.h"
#include "foundation/JSON.h"
#include "foundation/modMain.h"
#include "platform/core/RuntimeError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>
#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace {

namespace Path = SettingsDocument::Path;

const QString ClientId = QStringLiteral("123456789012.apps.googleusercontent.com");
const QString ClientSecret = QStringLiteral("aB3dE5gH7jK9mN1pQ3sT5vW7");

// What the user does in the authorization window.
enum class User {
    Allow,        // consents: the approval page's title carries the code
    AllowTwoEq,   // consents; the title holds a further "=" after the code
    Deny,         // refuses: "Denied error=access_denied"
    CloseWindow,  // closes the window on the consent page: nothing handed back
    TitleNoEqual, // the window closes on a page titled "Success" without a code
};

class GoogleTest : public ConnectorsTest {
protected:
    // The base step comes first because the fake and the temporary folder are used here. The
    // configuration must be written before a test makes a connector, since making one already
    // sends a renewal.
    void SetUp() override {
        ConnectorsTest::SetUp();
        writeIni(ClientId);
        fake.control(QStringLiteral("google_config?client_id=") + ClientId +
                     QStringLiteral("&client_secret=") + ClientSecret +
                     QStringLiteral("&scope_host=www.googleapis.com"));
        // Starts with nothing queued, as merely making a connector must not open a window.
        script({});
    }

    // Accounts, API and upload addresses all lead to the fake, while ScopeBase keeps the public
    // host, which is the scope_host the fake was told to expect. The three values are filled in by
    // one arg call, so a percent sign inside a value is not taken for a place marker.
    void writeIni(const QString& clientId) {
        const QString ini =
            QStringLiteral("[Google]\nApiBase=%1\nAccountsBase=%1\nUploadBase=%1\n"
                           "ScopeBase=https://www.googleapis.com\nClientId=%2\nClientSecret=%3\n")
                .arg(fake.base(), clientId, ClientSecret);
        tmp.writeFile(QStringLiteral("data/Korvanti/Zembra/Data/Services.ini"), ini.toUtf8());
    }

    // The authorization windows the next steps show, each with the user's
    // answer, then the caller-text boxes expected after them.
    void script(const QList<User>& users, const QStringList& boxes = {}) {
        // Drops the old presenter before the new one is built. Assigning alone would build the new
        // one while the old one still exists.
        presenter.reset();
        presenter = std::make_unique<ScriptedPresenter>();
        for (const User user : users) {
            // The user is captured by value because the callback runs when the window appears,
            // long after the loop variable is gone.
            presenter->expectWindow({QStringLiteral("frmAuthBrowser")},
                                    [this, user](QWidget* w) { actAsUser(w, user); });
        }
        for (const QString& text : boxes) {
            presenter->expectMessageBox({text, platform::ui::MsgBoxStyle::Critical, QStringLiteral("Zembra")},
                                        platform::ui::MsgBoxResult::OK);
        }
    }

    void actAsUser(QWidget* w, User user) {
        ++windowsShown;
        EXPECT_TRUE(ProgramState.blnAuthBrowserOpen);
        EXPECT_TRUE(ProgramState.blnModalOpen);
        EXPECT_EQ(w->property("Module").toInt(), 1);
        EXPECT_EQ(w->property("SuccessURL").toString(), fake.base() + QStringLiteral("/o/oauth2/approval?"));
        const QString action = w->property("ActionURL").toString();
        EXPECT_EQ(fake.browse(action), 200) << "the consent page";
        QString title;
        switch (user) {
        case User::Allow:
        case User::AllowTwoEq:
            title = fake.control(QStringLiteral("google_answer?answer=allow"))
                        .value(QStringLiteral("title"))
                        .toString();
            if (user == User::AllowTwoEq) {
                title += QStringLiteral("=state=x");
            }
            break;
        case User::Deny:
            title = fake.control(QStringLiteral("google_answer?answer=deny"))
                        .value(QStringLiteral("title"))
                        .toString();
            break;
        case User::CloseWindow:
            break;
        case User::TitleNoEqual:
            title = QStringLiteral("Success");
            break;
        }
        ProgramState.strAuthResult = title;
        if (whileWindowOpen) {
            whileWindowOpen();
        }
        w->close();
    }

    // The routes of the requests the program sent, in order (the consent page aside).
    [[nodiscard]] QStringList sent() const {
        QStringList out;
        for (const QJsonObject& r : fake.records()) {
            const QString route = r.value(QStringLiteral("route")).toString();
            // This page was fetched by actAsUser in the user's place and not by the connector.
            if (route == u"/o/oauth2/auth") {
                continue;
            }
            QString what = r.value(QStringLiteral("method")).toString() + QLatin1Char(' ') + route;
            // Renewal and exchange share one route and differ in the grant type inside the
            // recorded body, which the fake keeps as base64. Adding it gives, for example, "POST
            // /o/oauth2/token refresh_token".
            if (route == u"/o/oauth2/token") {
                const QUrlQuery body(QString::fromUtf8(
                    QByteArray::fromBase64(r.value(QStringLiteral("body_b64")).toString().toLatin1())));
                what += QLatin1Char(' ') + body.queryItemValue(QStringLiteral("grant_type"));
            }
            out.append(what);
        }
        return out;
    }

    // Reads through SettingsDocument, which gives the tokens back unsealed. They can therefore
    // equal the connector's values while the raw bytes of the file do not contain them.
    [[nodiscard]] QString stored(const QString& path) const {
        return SettingsDocument::readValue(ProgramState.strSettingsFile, path);
    }

    // A link the service knows: its refresh token stored, no access token.
    QString seedLink() {
        // With no access token stored, one that a connector holds after creation must come from
        // the renewal. The identifier 7 differs from the one the fake's user information gives,
        // which shows where an identifier was taken from.
        const QJsonObject seed = fake.control(QStringLiteral("google_seed"));
        const QString refresh = seed.value(QStringLiteral("refresh")).toString();
        EXPECT_EQ(
            SettingsDocument::write(ProgramState.strSettingsFile, {{Path::GoogleRefreshToken, refresh},
                                                                   {Path::GoogleID, QStringLiteral("7")}}),
            SettingsDocument::WriteResult::Written);
        return refresh;
    }

    void expectNoTokenInClear(const QStringList& tokens) const {
        const QByteArray bytes = settingsBytes();
        for (const QString& token : tokens) {
            // Empty text is contained in everything, so an empty token would fail the checks below
            // for the wrong reason. This stops with the real cause.
            ASSERT_FALSE(token.isEmpty());
            EXPECT_FALSE(bytes.contains(token.toUtf8())) << "a token stored in clear";
            // A token with characters such as "+" or "/" could also be written percent-encoded,
            // which the plain search would miss.
            EXPECT_FALSE(bytes.contains(modMain::URLEncode(token).toUtf8())) << "a token stored in clear";
        }
    }

    int windowsShown = 0;
    // Runs as the user ends the window, before the link goes on.
    std::function<void()> whileWindowOpen;
};

TEST_F(GoogleTest, LinksStoresSealedTokensAndRenewsThemOnTheNextCreation) {
    showBusyWindow();
    script({User::Allow});
    // Making the connector sends a renewal even with nothing stored; it is the first entry in the
    // list of requests at the end of this test.
    connectors::clsGoogle google;
    EXPECT_TRUE(google.AccessToken().isEmpty()) << "nothing stored: the renewal is refused";
    EXPECT_FALSE(google.IsAuthoriseUserExist());
    ASSERT_TRUE(google.CreateAccount());
    expectScriptDone();
    EXPECT_EQ(windowsShown, 1);
    EXPECT_FALSE(ProgramState.blnAuthBrowserOpen);
    // The title has been used up, so its code is not left for a later link to find.
    EXPECT_TRUE(ProgramState.strAuthResult.isEmpty());
    EXPECT_FALSE(frmSck::IsLoaded());
    EXPECT_EQ(platform::ui::mousePointer(), platform::ui::MousePointer::Default);

    EXPECT_FALSE(google.AccessToken().isEmpty());
    EXPECT_FALSE(google.RefreshToken().isEmpty());
    // The exchange reports 3600 and the renewal below 3599, which tells whose reply the value came
    // from.
    EXPECT_EQ(google.TokenExpiresIn(), 3600);
    EXPECT_EQ(google.GoogleID(), QStringLiteral("108123456789012345678"));
    EXPECT_EQ(google.name(), QStringLiteral("Test User"));
    EXPECT_EQ(stored(Path::GoogleAccessToken), google.AccessToken());
    EXPECT_EQ(stored(Path::GoogleRefreshToken), google.RefreshToken());
    EXPECT_EQ(stored(Path::GoogleID), google.GoogleID());
    EXPECT_TRUE(settingsBytes().contains("<GoogleID>108123456789012345678</GoogleID>"))
        << "the identifier is plain";
    expectNoTokenInClear({google.AccessToken(), google.RefreshToken()});
    EXPECT_TRUE(google.IsAuthoriseUserExist());

    const QString firstAccess = google.AccessToken();
    // Built from the settings file alone. It renews the access token and writes it back, but keeps
    // the refresh token and the identifier.
    const connectors::clsGoogle again;
    EXPECT_FALSE(again.AccessToken().isEmpty());
    EXPECT_NE(again.AccessToken(), firstAccess) << "creation renews the access token";
    EXPECT_EQ(again.TokenExpiresIn(), 3599);
    EXPECT_EQ(again.RefreshToken(), google.RefreshToken());
    EXPECT_EQ(again.GoogleID(), google.GoogleID());
    EXPECT_EQ(stored(Path::GoogleAccessToken), again.AccessToken());

    // The first connector's refused renewal, the two requests of the link, then the second
    // connector's renewal. The calls of IsAuthoriseUserExist in between add nothing.
    EXPECT_EQ(sent(), (QStringList{QStringLiteral("POST /o/oauth2/token refresh_token"),
                                   QStringLiteral("POST /o/oauth2/token authorization_code"),
                                   QStringLiteral("GET /oauth2/v1/userinfo"),
                                   QStringLiteral("POST /o/oauth2/token refresh_token")}));
    EXPECT_EQ(fake.problems(), QStringList{});
}

TEST_F(GoogleTest, ARevokedLinkStoresAnEmptyAccessToken) {
    seedLink();
    {
        // The link works before it is revoked, so the empty values further down are the result of
        // the revocation. The identifier is still the stored 7, which means a renewal takes it
        // from the file.
        const connectors::clsGoogle google;
        EXPECT_FALSE(google.AccessToken().isEmpty());
        EXPECT_TRUE(google.IsAuthoriseUserExist());
        EXPECT_EQ(google.GoogleID(), QStringLiteral("7"));
    }
    fake.control(QStringLiteral("google_revoke"));
    // A refusal is an answer: the access token stored a moment ago is overwritten with empty text.
    // A lost or unreadable answer leaves it alone, as the next test shows.
    const connectors::clsGoogle google;
    EXPECT_TRUE(google.AccessToken().isEmpty());
    EXPECT_EQ(google.TokenExpiresIn(), 0);
    EXPECT_FALSE(google.IsAuthoriseUserExist());
    EXPECT_TRUE(stored(Path::GoogleAccessToken).isEmpty());
    EXPECT_EQ(fake.problems(), QStringList{});
}

TEST_F(GoogleTest, CreationWithoutAnAnswerKeepsTheStoredAccessToken) {
    seedLink();
    ASSERT_EQ(SettingsDocument::write(ProgramState.strSettingsFile,
                                      {{Path::GoogleAccessToken, QStringLiteral("old")}}),
              SettingsDocument::WriteResult::Written);
    for (const QString& kind : {QStringLiteral("close"), QStringLiteral("garbage")}) {
        // Set before the connector is made, because its creation sends the request that is to
        // fail. The second round also relies on the first having left "old" in the file.
        fake.fault(QStringLiteral("/o/oauth2/token"), kind);
        const connectors::clsGoogle google;
        EXPECT_EQ(google.AccessToken(), QStringLiteral("old")) << kind.toStdString();
        // The identifier 7 is in the file, but without a usable answer the connector does not take
        // it over.
        EXPECT_TRUE(google.GoogleID().isEmpty()) << kind.toStdString();
        EXPECT_EQ(stored(Path::GoogleAccessToken), QStringLiteral("old")) << kind.toStdString();
    }
}

TEST_F(GoogleTest, IsAuthoriseUserExistSendsNothing) {
    ASSERT_EQ(SettingsDocument::write(ProgramState.strSettingsFile,
                                      {{Path::GoogleAccessToken, QStringLiteral("expired+/=")}}),
              SettingsDocument::WriteResult::Written);
    // Creation is pointed at a document that does not exist, so it finds no refresh token and
    // sends nothing. The real path is put back afterwards for the check to read.
    ProgramState.strSettingsFile = tmp.programFolder() + QStringLiteral("Data/Missing.xml");
    const connectors::clsGoogle google; // the document does not load: nothing sent
    ProgramState.strSettingsFile = tmp.programFolder() + QStringLiteral("Data/Settings.xml");
    const qsizetype before = fake.records().size();
    EXPECT_EQ(before, 0);
    // True because a token is stored, whether or not the service would still accept it. A caller
    // that needs a working token cannot rely on this alone.
    EXPECT_TRUE(google.IsAuthoriseUserExist());
    EXPECT_EQ(fake.records().size(), before);
}

TEST_F(GoogleTest, TheTextAfterTheSecondEqualsSignIsNotPartOfTheCode) {
    script({User::AllowTwoEq});
    connectors::clsGoogle google;
    // The fake gave out the code without the added tail, so a link that succeeds with no problem
    // noted shows that the tail was cut off before the exchange.
    EXPECT_TRUE(google.CreateAccount());
    expectScriptDone();
    EXPECT_EQ(fake.problems(), QStringList{});
}

// Every way a link fails: false, nothing stored, no box.
TEST_F(GoogleTest, FailedLinks) {
    struct Case {
        const char* name;
        User user;
        QString faultRoute;
        QString faultKind;
        // Whether the window handed back a code to exchange. False for the three rows in which the
        // user or the title gave none.
        bool exchangeSent;
    };
    const QString token = QStringLiteral("/o/oauth2/token");
    const QString userinfo = QStringLiteral("/oauth2/v1/userinfo");
    // An exchange reply without its members is a failure, while user information without them is
    // not: that case has its own test below. User information that is lost or not JSON does fail
    // the link, although the tokens have been received by then.
    const std::vector<Case> cases{
        {"refused consent", User::Deny, {}, {}, false},
        {"window closed", User::CloseWindow, {}, {}, false},
        {"title without a code", User::TitleNoEqual, {}, {}, false},
        {"exchange refused", User::Allow, token, QStringLiteral("invalid_grant"), true},
        {"exchange 401", User::Allow, token, QStringLiteral("401"), true},
        {"exchange dropped", User::Allow, token, QStringLiteral("close"), true},
        {"exchange not JSON", User::Allow, token, QStringLiteral("garbage"), true},
        {"exchange without a token", User::Allow, token, QStringLiteral("json_no_members"), true},
        {"user information dropped", User::Allow, userinfo, QStringLiteral("close"), true},
        {"user information not JSON", User::Allow, userinfo, QStringLiteral("garbage"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts back the shipped settings document so that rows do not build on one another. The
        // configuration is written after it, so that the fake's addresses are the ones in force.
        tmp.installShippedFiles();
        writeIni(ClientId);
        // Taken before the connector is made, so the comparison below also covers its refused
        // renewal.
        const QByteArray before = settingsBytes();
        connectors::clsGoogle google; // the renewal of nothing, refused
        // Counted after creation, which keeps that renewal out of the requests compared below.
        const qsizetype sentBefore = sent().size();
        if (!c.faultRoute.isEmpty()) {
            // Has to come after the connector is made: its renewal uses the same token route and
            // would meet the fault meant for the exchange.
            fake.fault(c.faultRoute, c.faultKind);
        }
        showBusyWindow();
        script({c.user});
        EXPECT_FALSE(google.CreateAccount());
        expectScriptDone();
        EXPECT_FALSE(frmSck::IsLoaded());
        EXPECT_EQ(platform::ui::mousePointer(), platform::ui::MousePointer::Default);
        EXPECT_FALSE(ProgramState.blnAuthBrowserOpen);
        EXPECT_TRUE(ProgramState.strAuthResult.isEmpty());
        EXPECT_EQ(settingsBytes(), before) << "nothing stored";
        EXPECT_FALSE(google.IsAuthoriseUserExist());
        const QStringList after = sent().mid(sentBefore);
        EXPECT_EQ(after.contains(QStringLiteral("POST /o/oauth2/token authorization_code")), c.exchangeSent);
    }
    EXPECT_EQ(fake.problems(), QStringList{});
}

TEST_F(GoogleTest, AUserInformationReplyWithoutAnIdStillLinks) {
    script({User::Allow});
    connectors::clsGoogle google;
    // The reply is valid JSON that merely lacks the identifier. The link stands and the identifier
    // is stored empty, so code that uses GoogleID must allow for empty text on a linked account.
    fake.fault(QStringLiteral("/oauth2/v1/userinfo"), QStringLiteral("json_no_members"));
    EXPECT_TRUE(google.CreateAccount());
    expectScriptDone();
    EXPECT_FALSE(stored(Path::GoogleAccessToken).isEmpty());
    EXPECT_TRUE(stored(Path::GoogleID).isEmpty());
}

// A link whose profile is not stored is a failed link: the document gone,
// an element missing from it, or its save cut short (the file size limit
// stops the write, even for root).
TEST_F(GoogleTest, ALinkThatIsNotStoredFails) {
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"document gone", [] { QFile::remove(ProgramState.strSettingsFile); }},
        {"an element missing",
         [this] {
             QByteArray bytes = settingsBytes();
             bytes.replace("<GoogleID></GoogleID>", "");
             tmp.writeFile(QStringLiteral("data/Korvanti/Zembra/Data/Settings.xml"), bytes);
         }},
        {"save cut short",
         [&old] {
             struct rlimit small = old;
             small.rlim_cur = 16;
             ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
         }},
    };
    for (const auto& [name, sabotage] : cases) {
        SCOPED_TRACE(name);
        tmp.installShippedFiles();
        writeIni(ClientId);
        connectors::clsGoogle google;
        whileWindowOpen = sabotage;
        showBusyWindow();
        script({User::Allow});
        const bool linked = google.CreateAccount();
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
        whileWindowOpen = {};
        EXPECT_FALSE(linked);
        expectScriptDone();
        EXPECT_FALSE(frmSck::IsLoaded());
        EXPECT_EQ(platform::ui::mousePointer(), platform::ui::MousePointer::Default);
        EXPECT_FALSE(google.IsAuthoriseUserExist());
        EXPECT_TRUE(stored(Path::GoogleAccessToken).isEmpty());
    }
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(fake.problems(), QStringList{});
}

// A hand-back left from an earlier link and a flag left set by a window that
// is gone are never taken for this link's.
TEST_F(GoogleTest, AStaleHandBackIsNeverExchanged) {
    connectors::clsGoogle google;
    // Leaves out the renewal sent at creation, so the equal count below means the link itself sent
    // nothing.
    const qsizetype sentBefore = sent().size();
    ProgramState.strAuthResult = QStringLiteral("Success code=4/stale");
    ProgramState.blnAuthBrowserOpen = true;
    script({User::CloseWindow});
    EXPECT_FALSE(google.CreateAccount());
    expectScriptDone();
    EXPECT_EQ(windowsShown, 1) << "the stuck flag does not keep the window shut";
    EXPECT_EQ(sent().size(), sentBefore);
    EXPECT_FALSE(ProgramState.blnAuthBrowserOpen);

    // The next link works.
    script({User::Allow});
    EXPECT_TRUE(google.CreateAccount());
    expectScriptDone();
}

TEST_F(GoogleTest, AFailureInsideTheAuthorizationStepShowsTheBoxOnce) {
    writeIni(QString(40000, QLatin1Char('1'))); // too long to be encoded
    connectors::clsGoogle google;
    showBusyWindow();
    // No window is queued, as the step fails while the address is being put together, before there
    // is a window to show. One box is queued, so the failure has to be reported once and not again
    // by an outer step.
    script({}, {QStringLiteral("Cannot communicate with Google.")});
    EXPECT_FALSE(google.CreateAccount());
    expectScriptDone();
    // The busy window and the pointer are put back on this path too, although the step ended with
    // an error.
    EXPECT_FALSE(frmSck::IsLoaded());
    EXPECT_EQ(platform::ui::mousePointer(), platform::ui::MousePointer::Default);
}

// The installed maker makes the window; its request is the link's.
TEST_F(GoogleTest, TheInstalledWindowMakerMakesTheWindow) {
    std::vector<connectors::AuthBrowserRequest> made;
    // The lambda refers to the local list, so it must not stay installed after this test. The call
    // returns the maker it replaces, which is put back below.
    const connectors::AuthWindowMaker previous =
        connectors::setAuthWindowMaker([&made](const connectors::AuthBrowserRequest& request) {
            made.push_back(request);
            // A bare dialog is enough: the presenter knows it by its object name. Since actAsUser
            // reads Module, SuccessURL and ActionURL from it, the link must set these properties
            // itself, whatever maker is installed.
            auto window = std::make_unique<QDialog>();
            window->setObjectName(QStringLiteral("frmAuthBrowser"));
            // The explicit conversion fixes the lambda's return type to a pointer to QWidget and
            // passes ownership of the window to the link.
            return std::unique_ptr<QWidget>(std::move(window));
        });
    script({User::Allow});
    connectors::clsGoogle google;
    EXPECT_TRUE(google.CreateAccount());
    expectScriptDone();
    (void)connectors::setAuthWindowMaker(previous);
    // This assertion may leave the test early, so it stands after the previous maker has been
    // restored.
    ASSERT_EQ(made.size(), 1U);
    EXPECT_EQ(made.front().module, 1);
    EXPECT_TRUE(
        made.front().actionUrl.startsWith(fake.base() + QStringLiteral("/o/oauth2/auth?redirect_uri=")));
    EXPECT_FALSE(made.front().failedUrl.isEmpty());
}

TEST_F(GoogleTest, CredentialsComeFromTheConfigurationWhateverElseIsInTheResources) {
    ProgramState.strResourcesPath = tmp.programFolder() + QStringLiteral("Resources/");
    tmp.writeFile(QStringLiteral("data/Korvanti/Zembra/Resources/auth.txt"), "client_id=nothing\tx\n");
    script({User::Allow});
    connectors::clsGoogle google;
    EXPECT_TRUE(google.CreateAccount());
    expectScriptDone();
    EXPECT_EQ(fake.problems(), QStringList{});
}

TEST_F(GoogleTest, ListsAndCreatesFoldersInTheDriveRoot) {
    seedLink();
    connectors::clsGoogle google;
    ASSERT_FALSE(google.AccessToken().isEmpty());
    // Quote, backslash and tab need escaping in JSON, the others would disturb an address, and the
    // accented letters test the encoding. The title must come back from the list unchanged.
    const QString odd = QStringLiteral("Trip \"A\" \\ \u00e9t\u00e9 & ? % # \t");
    const QString first = google.CreateAlbum(odd, QStringLiteral("whatever"));
    // The second argument is empty here and was not in the call before. That is what the two
    // parents checks at the end tell apart: true for the first folder, false for this one.
    const QString second = google.CreateAlbum(QStringLiteral("Plain"), QString());
    EXPECT_FALSE(first.isEmpty());
    EXPECT_FALSE(second.isEmpty());
    EXPECT_NE(first, second);

    // GetFolderList returns the service's reply as text and leaves the parsing to its caller.
    const QJsonObject list = QJsonDocument::fromJson(google.GetFolderList().toUtf8()).object();
    const QJsonArray items = list.value(QStringLiteral("items")).toArray();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(0).toObject().value(QStringLiteral("title")).toString(), odd);
    EXPECT_EQ(items.at(0).toObject().value(QStringLiteral("id")).toString(), first);
    EXPECT_EQ(items.at(1).toObject().value(QStringLiteral("title")).toString(), QStringLiteral("Plain"));

    const QJsonArray folders =
        fake.control(QStringLiteral("google_state")).value(QStringLiteral("folders")).toArray();
    ASSERT_EQ(folders.size(), 2);
    EXPECT_TRUE(folders.at(0).toObject().value(QStringLiteral("parents")).toBool());
    EXPECT_FALSE(folders.at(1).toObject().value(QStringLiteral("parents")).toBool());
    EXPECT_EQ(fake.problems(), QStringList{});
}

TEST_F(GoogleTest, FolderRequestsPassFailuresToTheCaller) {
    seedLink();
    connectors::clsGoogle google;
    const QString files = QStringLiteral("/drive/v2/files");
    // The fault is set anew before every call that is to fail. A lost connection throws from both
    // methods, and so does a reply to CreateAlbum that is not JSON, so callers have to catch.
    fake.fault(files, QStringLiteral("close"));
    EXPECT_THROW((void)google.GetFolderList(), std::exception);
    fake.fault(files, QStringLiteral("close"));
    EXPECT_THROW((void)google.CreateAlbum(QStringLiteral("x"), {}), std::exception);
    fake.fault(files, QStringLiteral("garbage"));
    EXPECT_THROW((void)google.CreateAlbum(QStringLiteral("x"), {}), std::exception);
    fake.fault(files, QStringLiteral("401"));
    // A refusal that arrives as a readable reply does not throw: the new folder's identifier is
    // simply empty.
    EXPECT_TRUE(google.CreateAlbum(QStringLiteral("x"), {}).isEmpty());
    fake.control(QStringLiteral("google_revoke"));
    EXPECT_TRUE(google.CreateAlbum(QStringLiteral("x"), {}).isEmpty());
    // The list gives the refusal back as ordinary text, so a caller must look into the reply
    // before treating it as a list.
    EXPECT_TRUE(google.GetFolderList().contains(QStringLiteral("Invalid Credentials")));
}

} // namespace
