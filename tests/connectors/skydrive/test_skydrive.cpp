// The SkyDrive connector against the stateful fake of the Live login and API
// servers: the link through the authorization window (the user's side played
// by the scripted presenter), the rights query with its renewal, the folder
// list and creation, and every failure of the link.
#include "../ConnectorsFixture.h"
#include "connectors/SettingsDocument.h"
#include "connectors/skydrive/clsSkydrive.h"
#include "foundation/modMain.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

namespace Path = SettingsDocument::Path;

const QString ClientId = QStringLiteral("000000004C0FFEE1");

// Each value decides which address actAsUser leaves in ProgramState.strAuthResult when the
// authorization window closes.
enum class User {
    Allow,         // signs in and allows: the redirect page with the code
    AllowTwoCodes, // allows; the address holds a further "?code=" after the code
    Deny,          // refuses: the redirect page with an error
    CloseWindow,   // closes the window on the sign-in page
};

class SkydriveTest : public ConnectorsTest {
protected:
    void SetUp() override {
        ConnectorsTest::SetUp();
        // Needs the address of the running fake, so it follows the base SetUp. The fake is then
        // told the same client id that the connector will read from the ini file.
        writeIni(ClientId);
        fake.control(QStringLiteral("skydrive_config?client_id=") + ClientId);
        script({});
    }

    void writeIni(const QString& clientId) {
        // Both %1 places take the fake's address, so API and login requests reach the same server
        // and land in one record.
        const QString ini =
            QStringLiteral("[SkyDrive]\nApiBase=%1\nLoginBase=%1\nClientId=%2\n").arg(fake.base(), clientId);
        tmp.writeFile(QStringLiteral("data/Korvanti/Zembra/Data/Services.ini"), ini.toUtf8());
    }

    void script(const QList<User>& users, const QStringList& boxes = {}) {
        // Destroys the old presenter before the new one is constructed. Assignment alone would
        // have both alive for a moment and run the old destructor last.
        presenter.reset();
        presenter = std::make_unique<ScriptedPresenter>();
        for (const User user : users) {
            // The action runs later, when the window opens, so user is captured by value; the loop
            // variable is gone by then.
            presenter->expectWindow({QStringLiteral("frmAuthBrowser")},
                                    [this, user](QWidget* w) { actAsUser(w, user); });
        }
        for (const QString& text : boxes) {
            presenter->expectMessageBox({text, platform::ui::MsgBoxStyle::Critical, QStringLiteral("Zembra")},
                                        platform::ui::MsgBoxResult::OK);
        }
    }

    // Plays the user while the authorization window is open: checks the state and properties the
    // connector set, loads the sign-in page, then hands back an address and closes the window. The
    // address is set before close(), so it is in place when CreateAccount carries on.
    void actAsUser(QWidget* w, User user) {
        ++windowsShown;
        EXPECT_TRUE(ProgramState.blnAuthBrowserOpen);
        EXPECT_TRUE(ProgramState.blnModalOpen);
        EXPECT_EQ(w->property("Module").toInt(), 2);
        EXPECT_EQ(w->property("SuccessURL").toString(), fake.base() + QStringLiteral("/oauth20_desktop.srf"));
        // This request is made by the test and not by the connector, which is why sent() leaves
        // the authorize route out.
        EXPECT_EQ(fake.browse(w->property("ActionURL").toString()), 200) << "the sign-in page";
        QString address;
        const QString base = QStringLiteral("&base=") + fake.base();
        switch (user) {
        case User::Allow:
        case User::AllowTwoCodes:
            // The fake is given its own address to build the redirect page's address on, so the
            // result matches SuccessURL.
            address = fake.control(QStringLiteral("skydrive_answer?answer=allow") + base)
                          .value(QStringLiteral("address"))
                          .toString();
            if (user == User::AllowTwoCodes) {
                // Turns "?code=X&lc=1033" into "?code=X?code=other". The connector has to end the
                // code at the second question mark, or the exchange would carry a wrong code.
                address.replace(QStringLiteral("&lc=1033"), QStringLiteral("?code=other"));
            }
            break;
        case User::Deny:
            address = fake.control(QStringLiteral("skydrive_answer?answer=deny") + base)
                          .value(QStringLiteral("address"))
                          .toString();
            break;
        // The address stays empty, so there is no code to exchange.
        case User::CloseWindow:
            break;
        }
        ProgramState.strAuthResult = address;
        w->close();
    }

    // Lists the connector's requests in arrival order. Both grants use one route, so token
    // requests get a suffix taken from the query: " refresh" for grant_type=refresh_token, " code"
    // for anything else.
    [[nodiscard]] QStringList sent() const {
        QStringList out;
        for (const QJsonObject& r : fake.records()) {
            const QString route = r.value(QStringLiteral("route")).toString();
            if (route == u"/oauth20_authorize.srf") {
                continue;
            }
            QString what = route;
            if (route == u"/oauth20_token.srf") {
                what += r.value(QStringLiteral("path"))
                                .toString()
                                .contains(QStringLiteral("grant_type=refresh_token"))
                            ? QStringLiteral(" refresh")
                            : QStringLiteral(" code");
            }
            out.append(what);
        }
        return out;
    }

    // Reads from disk and unseals, so a result can be compared directly with a token the connector
    // holds in memory.
    [[nodiscard]] QString stored(const QString& path) const {
        return SettingsDocument::readValue(ProgramState.strSettingsFile, path);
    }

    // A link the service knows, stored.
    QJsonObject seedLink() {
        // Has the fake issue tokens it will accept and stores them through the normal write. Call
        // it before creating a connector, because the connector loads its tokens on construction.
        // The returned object keeps the original tokens for later comparison.
        const QJsonObject seed = fake.control(QStringLiteral("skydrive_seed"));
        EXPECT_EQ(SettingsDocument::write(
                      ProgramState.strSettingsFile,
                      {{Path::SkydriveAccessToken, seed.value(QStringLiteral("access_token")).toString()},
                       {Path::SkydriveAuthenticationToken,
                        seed.value(QStringLiteral("authentication_token")).toString()},
                       {Path::SkydriveRefreshToken, seed.value(QStringLiteral("refresh_token")).toString()}}),
                  SettingsDocument::WriteResult::Written);
        return seed;
    }

    int windowsShown = 0;
};

TEST_F(SkydriveTest, LinksWithBothRightsAndStoresSealedTokens) {
    for (const User user : {User::Allow, User::AllowTwoCodes}) {
        tmp.installShippedFiles();
        // Written after the shipped files, so that the test's addresses stand whatever the
        // installation put there. The fresh settings make the second user start unlinked too.
        writeIni(ClientId);
        // Put up beforehand so that the checks below can show that CreateAccount takes the window
        // down and leaves the default pointer.
        showBusyWindow();
        script({user});
        connectors::clsSkydrive skydrive;
        EXPECT_FALSE(skydrive.IsAuthoriseUserExist());
        // The result is -1 for a link made and 0 for none, as the failure tests below expect.
        EXPECT_EQ(skydrive.CreateAccount(), -1);
        expectScriptDone();
        EXPECT_FALSE(frmSck::IsLoaded());
        EXPECT_EQ(platform::ui::mousePointer(), platform::ui::MousePointer::Default);
        EXPECT_FALSE(ProgramState.blnAuthBrowserOpen);
        EXPECT_TRUE(ProgramState.strAuthResult.isEmpty());

        EXPECT_FALSE(skydrive.AccessToken().isEmpty());
        EXPECT_EQ(stored(Path::SkydriveAccessToken), skydrive.AccessToken());
        EXPECT_EQ(stored(Path::SkydriveAuthenticationToken), skydrive.AuthenticationToken());
        EXPECT_EQ(stored(Path::SkydriveRefreshToken), skydrive.RefreshToken());
        const QByteArray bytes = settingsBytes();
        for (const QString& token :
             {skydrive.AccessToken(), skydrive.AuthenticationToken(), skydrive.RefreshToken()}) {
            ASSERT_FALSE(token.isEmpty());
            EXPECT_FALSE(bytes.contains(token.toUtf8()));
            // A token may hold characters that URL encoding changes, so the encoded spelling must
            // be absent from the file as well.
            EXPECT_FALSE(bytes.contains(modMain::URLEncode(token).toUtf8()));
        }
        EXPECT_TRUE(skydrive.IsAuthoriseUserExist());
        // A new connector gets its token from the settings file, without a request.
        const connectors::clsSkydrive again;
        EXPECT_EQ(again.AccessToken(), skydrive.AccessToken());
    }
    // Three requests for each user: the exchange and a rights query from CreateAccount, then a
    // rights query from the second IsAuthoriseUserExist. The first call of that method sends
    // nothing, as no token is stored yet.
    EXPECT_EQ(sent(),
              (QStringList{QStringLiteral("/oauth20_token.srf code"), QStringLiteral("/v5.0/me/permissions"),
                           QStringLiteral("/v5.0/me/permissions"), QStringLiteral("/oauth20_token.srf code"),
                           QStringLiteral("/v5.0/me/permissions"), QStringLiteral("/v5.0/me/permissions")}));
    EXPECT_EQ(fake.problems(), QStringList{});
}

TEST_F(SkydriveTest, MissingRightsDoNotLink) {
    // Both rights are needed. One that is absent counts the same as one answered with 0, even when
    // the other is granted.
    const std::vector<std::pair<const char*, QString>> cases{
        {"update refused", QStringLiteral("offline=1&update=0")},
        {"update missing", QStringLiteral("offline=1")},
        {"offline refused", QStringLiteral("offline=0&update=1")},
        {"none", QString()},
    };
    for (const auto& [name, rights] : cases) {
        SCOPED_TRACE(name);
        fake.control(QStringLiteral("skydrive_rights?") + rights);
        script({User::Allow});
        connectors::clsSkydrive skydrive;
        EXPECT_EQ(skydrive.CreateAccount(), 0);
        expectScriptDone();
        EXPECT_FALSE(skydrive.IsAuthoriseUserExist());
    }
    EXPECT_EQ(fake.problems(), QStringList{});
}

TEST_F(SkydriveTest, AnExpiredAccessTokenIsRenewedInMemoryOnly) {
    const QJsonObject seed = seedLink();
    fake.control(QStringLiteral("skydrive_expire"));
    connectors::clsSkydrive skydrive;
    EXPECT_TRUE(skydrive.IsAuthoriseUserExist());
    EXPECT_NE(skydrive.AccessToken(), seed.value(QStringLiteral("access_token")).toString());
    EXPECT_NE(skydrive.RefreshToken(), seed.value(QStringLiteral("refresh_token")).toString());
    // The file still holds the seeded token although the connector already works with a new one.
    EXPECT_EQ(stored(Path::SkydriveAccessToken), seed.value(QStringLiteral("access_token")).toString());
    // No second rights query follows the renewal: a successful refresh is enough for
    // IsAuthoriseUserExist to return true.
    EXPECT_EQ(sent(), (QStringList{QStringLiteral("/v5.0/me/permissions"),
                                   QStringLiteral("/oauth20_token.srf refresh")}));

    // The renewed token serves the folder requests.
    EXPECT_FALSE(skydrive.CreateAlbum(QStringLiteral("After renewal")).isEmpty());

    // A refused renewal does not link.
    fake.control(QStringLiteral("skydrive_revoke"));
    // Starts again from the seeded tokens, since the renewed ones were never written to the file.
    connectors::clsSkydrive revoked;
    EXPECT_FALSE(revoked.IsAuthoriseUserExist());
    EXPECT_EQ(fake.problems(), QStringList{});
}

TEST_F(SkydriveTest, RenewalFailuresKeepTheTokens) {
    const QJsonObject seed = seedLink();
    for (const QString& kind : {QStringLiteral("close"), QStringLiteral("garbage")}) {
        connectors::clsSkydrive skydrive;
        // A fault lasts for one request by default, so each pass plants its own. Neither a dropped
        // connection nor an unreadable reply may throw out of RefeshToken or replace a token.
        fake.fault(QStringLiteral("/oauth20_token.srf"), kind);
        skydrive.RefeshToken();
        EXPECT_EQ(skydrive.AccessToken(), seed.value(QStringLiteral("access_token")).toString())
            << kind.toStdString();
        EXPECT_EQ(skydrive.RefreshToken(), seed.value(QStringLiteral("refresh_token")).toString());
    }
}

TEST_F(SkydriveTest, FailedLinks) {
    // exchangeSent tells whether the code was sent to the token route, tokensStored whether the
    // settings file changed. An empty faultRoute plants no fault.
    struct Case {
        const char* name;
        User user;
        QString faultRoute;
        QString faultKind;
        bool exchangeSent;
        bool tokensStored;
    };
    const QString token = QStringLiteral("/oauth20_token.srf");
    const QString rights = QStringLiteral("/v5.0/me/permissions");
    // Ordered by how far the link gets. Without a code nothing is sent, and a failed exchange
    // stores nothing. Tokens are written before the rights query, so the last three cases change
    // the file although CreateAccount returns 0.
    const std::vector<Case> cases{
        {"refused", User::Deny, {}, {}, false, false},
        {"window closed", User::CloseWindow, {}, {}, false, false},
        {"exchange refused", User::Allow, token, QStringLiteral("invalid_grant"), true, false},
        {"exchange dropped", User::Allow, token, QStringLiteral("close"), true, false},
        {"exchange not JSON", User::Allow, token, QStringLiteral("garbage"), true, false},
        {"exchange without tokens", User::Allow, token, QStringLiteral("json_no_members"), true, false},
        {"rights reply not JSON", User::Allow, rights, QStringLiteral("garbage"), true, true},
        {"rights reply without data", User::Allow, rights, QStringLiteral("json_no_members"), true, true},
        {"rights refused", User::Allow, rights, QStringLiteral("401"), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tmp.installShippedFiles();
        writeIni(ClientId);
        const QByteArray before = settingsBytes();
        connectors::clsSkydrive skydrive;
        // The fake's record grows across the cases; remembering its length lets the last check
        // look at this case's requests alone.
        const qsizetype sentBefore = sent().size();
        if (!c.faultRoute.isEmpty()) {
            fake.fault(c.faultRoute, c.faultKind);
        }
        showBusyWindow();
        script({c.user});
        EXPECT_EQ(skydrive.CreateAccount(), 0);
        expectScriptDone();
        EXPECT_FALSE(frmSck::IsLoaded());
        EXPECT_EQ(platform::ui::mousePointer(), platform::ui::MousePointer::Default);
        EXPECT_FALSE(ProgramState.blnAuthBrowserOpen);
        EXPECT_EQ(settingsBytes() != before, c.tokensStored);
        EXPECT_EQ(sent().mid(sentBefore).contains(QStringLiteral("/oauth20_token.srf code")), c.exchangeSent);
    }
    EXPECT_EQ(fake.problems(), QStringList{});
}

// A rights query whose connection drops shows the connection window once
// (the request object's own), and the link is not made.
TEST_F(SkydriveTest, ADroppedRightsQueryShowsTheConnectionWindowOnce) {
    connectors::clsSkydrive skydrive;
    // script() replaces the presenter, so it has to come before the extra window is added; the
    // other way round that expectation would be lost.
    script({User::Allow});
    presenter->expectWindow({QStringLiteral("frmInternetConnection")}, ScriptedPresenter::close());
    fake.fault(QStringLiteral("/v5.0/me/permissions"), QStringLiteral("close"));
    EXPECT_EQ(skydrive.CreateAccount(), 0);
    expectScriptDone();
    EXPECT_FALSE(ProgramState.blnAuthBrowserOpen);
}

TEST_F(SkydriveTest, AStaleHandBackIsNeverExchanged) {
    connectors::clsSkydrive skydrive;
    // Leaves an address and a raised flag behind, as if an earlier authorization had not been
    // tidied up. The flag must not keep the new window from opening, and no token or rights
    // request may follow.
    ProgramState.strAuthResult = fake.base() + QStringLiteral("/oauth20_desktop.srf?code=stale");
    ProgramState.blnAuthBrowserOpen = true;
    script({User::CloseWindow});
    EXPECT_EQ(skydrive.CreateAccount(), 0);
    expectScriptDone();
    EXPECT_EQ(windowsShown, 1);
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_FALSE(ProgramState.blnAuthBrowserOpen);
}

TEST_F(SkydriveTest, AFailureInsideTheAuthorizationStepShowsTheBoxOnce) {
    writeIni(QString(40000, QLatin1Char('0')));
    connectors::clsSkydrive skydrive;
    showBusyWindow();
    // The oversized client id makes the step fail before a window is shown, so the script holds
    // one message box and no user.
    script({}, {QStringLiteral("Cannot communicate with SkyDrive.")});
    EXPECT_EQ(skydrive.CreateAccount(), 0);
    expectScriptDone();
    EXPECT_FALSE(frmSck::IsLoaded());
}

TEST_F(SkydriveTest, CreatedOfflineLoadsNothingAndSendsNothing) {
    seedLink();
    // Set before the connector is created, because that is when tokens are loaded. The stored link
    // is valid, so the empty token is due to this flag alone.
    ProgramState.blnInternetOK = false;
    connectors::clsSkydrive skydrive;
    EXPECT_TRUE(skydrive.AccessToken().isEmpty());
    EXPECT_FALSE(skydrive.IsAuthoriseUserExist());
    // Looks at the unfiltered records, so even a request for the sign-in page would be noticed.
    EXPECT_TRUE(fake.records().isEmpty());
}

TEST_F(SkydriveTest, ListsAndCreatesFoldersInThePhotosFolder) {
    seedLink();
    connectors::clsSkydrive skydrive;
    // Mixes characters that need care in JSON (quotes, backslash), in addresses (& ? % #) and in
    // UTF-8, and must come back unchanged in the folder list.
    const QString odd = QStringLiteral("\u00c9t\u00e9 \"2026\" \\ & ? % # \u65e5\u672c");
    const QString first = skydrive.CreateAlbum(odd);
    const QString second = skydrive.CreateAlbum(QStringLiteral("Plain"));
    EXPECT_FALSE(first.isEmpty());
    EXPECT_NE(first, second);
    const QJsonArray data = QJsonDocument::fromJson(skydrive.GetFolderList().toUtf8())
                                .object()
                                .value(QStringLiteral("data"))
                                .toArray();
    ASSERT_EQ(data.size(), 2);
    EXPECT_EQ(data.at(0).toObject().value(QStringLiteral("name")).toString(), odd);
    EXPECT_EQ(data.at(0).toObject().value(QStringLiteral("id")).toString(), first);
    EXPECT_EQ(fake.problems(), QStringList{});
}

TEST_F(SkydriveTest, FolderRequestsPassFailuresToTheCaller) {
    seedLink();
    connectors::clsSkydrive skydrive;
    // Listing and creating use different routes, so each fault hits just the call that follows it.
    fake.fault(QStringLiteral("/v5.0/me/skydrive/my_photos/files"), QStringLiteral("close"));
    EXPECT_THROW((void)skydrive.GetFolderList(), std::exception);
    fake.fault(QStringLiteral("/v5.0/me/skydrive/my_photos"), QStringLiteral("close"));
    EXPECT_THROW((void)skydrive.CreateAlbum(QStringLiteral("x")), std::exception);
    fake.fault(QStringLiteral("/v5.0/me/skydrive/my_photos"), QStringLiteral("garbage"));
    EXPECT_THROW((void)skydrive.CreateAlbum(QStringLiteral("x")), std::exception);
    fake.control(QStringLiteral("skydrive_revoke"));
    // A refusal by the service is a proper reply, so it gives an empty id; dropped connections and
    // unreadable replies throw instead.
    EXPECT_TRUE(skydrive.CreateAlbum(QStringLiteral("x")).isEmpty());
}

} // namespace
