// The settings window's re-authorization row against the stateful fakes of
// the five services: each row blanks its service's stored link, runs a new
// connector's link (the user's side played by the scripted presenter: the
// two-step windows for Dropbox and Flickr, the authorization window's
// hand-back for Google and SkyDrive, a real login in the real authorization
// window for Facebook) and tells a failed link with message 573, while the
// window stays open and the rest of Settings.xml stays byte for byte.
#include "button/qvButton.h"
#include "connectors/ConnectorsFixture.h"
#include "connectors/SettingsDocument.h"
#include "connectors/auth/AuthBrowserLink.h"
#include "connectors/auth_browser/frmAuthBrowser.h"
#include "connectors/facebook/clsFacebook.h"
#include "foundation/ProgramExit.h"
#include "foundation/modMessages.h"
#include "platform/web/WebBrowser.h"
#include "shell/main_window/MainWindowFixture.h"
#include "shell/settings/frmSettings.h"

#include <QFile>
#include <QSignalSpy>

namespace {

namespace Path = SettingsDocument::Path;

// The program and the fake services have to agree on these values. The fake gets the first four in
// the fixture's constructor and the Google and SkyDrive ones through control calls in SetUp; the
// program reads its copies from Services.ini.
const QString ConsumerKey = QStringLiteral("k3y0f4pp1234567");
const QString ConsumerSecret = QStringLiteral("s3cr3t0f4pp1234");
const QString ApiKey = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString SharedSecret = QStringLiteral("fedcba9876543210");
const QString GoogleClient = QStringLiteral("123456789012.apps.googleusercontent.com");
const QString GoogleSecret = QStringLiteral("aB9fT2kU3zY6yM3kR2xF9rQ1");
const QString SkydriveClient = QStringLiteral("000000004C0FFEE1");
const QString FacebookApp = QStringLiteral("123456789012345");
// The fake gives no former Facebook link, so seedLinks stores this fixed token. Its punctuation
// also has to survive being written and read back.
const QString OldFacebookToken = QStringLiteral("EA+old/token=!*$");

// The values are the indexes handed to btnRevoke, so they must match the window's buttons. They do
// not give the order of the rows() table.
enum : int { Facebook = 0, Flickr = 1, Skydrive = 2, Google = 3, Dropbox = 4 };

// One service's row: its button, the elements the Part's table blanks, every
// element of the service (a link rewrites them all), its parent element.
struct Row {
    // Selects the button to press and, in expectLinkWindows, the windows to script.
    int index;
    const char* name;
    // Needed to find the right element, as the same name occurs under several services:
    // AccessToken is found under Google, Flickr and Facebook.
    QByteArray parent;
    QList<std::pair<QString, QByteArray>> blanked; // path, element name
    // Can hold more than blanked: GoogleID and SkyDrive's authentication_token are rewritten by a
    // link but not emptied before it.
    QList<std::pair<QString, QByteArray>> all;
};

// The table is static, so the pointer to a row that reauthorize keeps stays valid. Two tests take
// the first row as Dropbox and the last as Facebook, and assert it, so a new row belongs between
// them.
const QList<Row>& rows() {
    static const QList<Row> table{
        {Dropbox,
         "Dropbox",
         "DropBox",
         {{Path::DropBoxUid, "uid"},
          {Path::DropBoxToken, "oauth_token"},
          {Path::DropBoxTokenSecret, "oauth_token_secret"}},
         {{Path::DropBoxUid, "uid"},
          {Path::DropBoxToken, "oauth_token"},
          {Path::DropBoxTokenSecret, "oauth_token_secret"}}},
        {Google,
         "Google Drive",
         "Google",
         {{Path::GoogleRefreshToken, "RefreshToken"}, {Path::GoogleAccessToken, "AccessToken"}},
         {{Path::GoogleRefreshToken, "RefreshToken"},
          {Path::GoogleAccessToken, "AccessToken"},
          {Path::GoogleID, "GoogleID"}}},
        {Skydrive,
         "SkyDrive",
         "Skydrive",
         {{Path::SkydriveRefreshToken, "refresh_token"}, {Path::SkydriveAccessToken, "access_token"}},
         {{Path::SkydriveRefreshToken, "refresh_token"},
          {Path::SkydriveAccessToken, "access_token"},
          {Path::SkydriveAuthenticationToken, "authentication_token"}}},
        {Flickr,
         "Flickr",
         "Flickr",
         {{Path::FlickrAccessToken, "AccessToken"}},
         {{Path::FlickrAccessToken, "AccessToken"}}},
        {Facebook,
         "Facebook",
         "Facebook",
         {{Path::FacebookID, "FaceBookID"}, {Path::FacebookAccessToken, "AccessToken"}},
         {{Path::FacebookID, "FaceBookID"}, {Path::FacebookAccessToken, "AccessToken"}}},
    };
    return table;
}

// The document's bytes with the text of one element of one service replaced.
QByteArray withText(QByteArray doc, const QByteArray& parent, const QByteArray& child,
                    const QByteArray& text) {
    // The child is searched from its parent's opening tag onwards, so an element of the same name
    // in an earlier service is passed over. An element written in the short, self-closing form is
    // not found. If any part is missing, the test fails and the document comes back unchanged.
    const qsizetype section = doc.indexOf("<" + parent + ">");
    const QByteArray open = "<" + child + ">";
    const qsizetype start = doc.indexOf(open, section);
    const qsizetype end = doc.indexOf("</" + child + ">", start);
    EXPECT_TRUE(section >= 0 && start >= 0 && end >= 0) << parent.constData() << "/" << child.constData();
    if (section < 0 || start < 0 || end < 0) {
        return doc;
    }
    // Only the text between the tags is replaced. With uid holding 42 and its opening tag at
    // offset 0, that tag is 5 bytes long and the closing tag starts at 7, so 7 - 0 - 5 = 2 bytes
    // are replaced from offset 5.
    return doc.replace(start + open.size(), end - start - open.size(), text);
}

// One fake server plays all five services. A test sets allow and calls reauthorize, which records
// the current row and resets the window count; the callbacks for the link windows then read and
// update those members while the settings click is running.
class Reauthorization : public MainWindowTest {
protected:
    Reauthorization() : fake({ConsumerKey, ConsumerSecret, ApiKey, SharedSecret}) {}

    void SetUp() override {
        MainWindowTest::SetUp();
        // The fake's address goes into Services.ini below, so the server has to be running first.
        ASSERT_TRUE(fake.started());
        // Each service's addresses point at the same fake. ScopeBase alone keeps Google's public
        // host, and the fake is told below to expect that host in the scope.
        const QString ini =
            QStringLiteral("[Dropbox]\nApiBase=%1\nWwwBase=%1\nConsumerKey=%2\nConsumerSecret=%3\n"
                           "[Flickr]\nApiBase=%1\nWwwBase=%1\nApiKey=%4\nSharedSecret=%5\n"
                           "[Google]\nApiBase=%1\nAccountsBase=%1\nUploadBase=%1\n"
                           "ScopeBase=https://www.googleapis.com\nClientId=%6\nClientSecret=%7\n"
                           "[SkyDrive]\nApiBase=%1\nLoginBase=%1\nClientId=%8\n"
                           "[Facebook]\nWwwBase=%1\nGraphBase=%1\nRestBase=%1\nAppId=%9\n")
                .arg(fake.base(), ConsumerKey, ConsumerSecret, ApiKey, SharedSecret, GoogleClient,
                     GoogleSecret, SkydriveClient, FacebookApp);
        folder().writeFile(QStringLiteral("data/Korvanti/Zembra/Data/Services.ini"), ini.toUtf8());
        fake.control(QStringLiteral("google_config?client_id=") + GoogleClient +
                     QStringLiteral("&client_secret=") + GoogleSecret +
                     QStringLiteral("&scope_host=www.googleapis.com"));
        fake.control(QStringLiteral("skydrive_config?client_id=") + SkydriveClient);
        // Google and SkyDrive get their answer from handBack instead of a real authorization
        // window. The former runner is kept so that TearDown can put it back.
        previousRunner = connectors::setAuthBrowserRunner(
            [this](const connectors::AuthBrowserRequest& request) { return handBack(request); });
        // Counts requests to end the program instead of letting them happen; two tests require
        // that links, granted or refused, cause none.
        ProgramExit::setExitHook([this] { ++exits; });
        seedLinks();
    }

    // The runner and the exit hook capture this fixture, so they are replaced before it goes away.
    // Both windows are unloaded and their postponed deletions carried out before the base fixture
    // is taken down.
    void TearDown() override {
        (void)connectors::setAuthBrowserRunner(std::move(previousRunner));
        ProgramExit::setExitHook({});
        frmSettings::Unload();
        connectors::frmAuthBrowser::Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MainWindowTest::TearDown();
    }

    // A former link of every service, stored as the links left them.
    void seedLinks() {
        // The fake issues these links itself, so the stored tokens are ones it has handed out.
        const QJsonObject box = fake.control(QStringLiteral("seed?service=dropbox"));
        const QJsonObject google = fake.control(QStringLiteral("google_seed"));
        const QJsonObject sky = fake.control(QStringLiteral("skydrive_seed"));
        const QString flickr =
            fake.control(QStringLiteral("seed?service=flickr")).value(QStringLiteral("token")).toString();
        // A missing key gives an empty string rather than an error; for the elements a row blanks,
        // the loop at the end of this method catches that.
        const auto text = [](const QJsonObject& o, const char* key) {
            return o.value(QLatin1String(key)).toString();
        };
        ASSERT_EQ(
            SettingsDocument::write(ProgramState.strSettingsFile,
                                    {{Path::DropBoxUid, text(box, "uid")},
                                     {Path::DropBoxToken, text(box, "token")},
                                     {Path::DropBoxTokenSecret, text(box, "secret")},
                                     {Path::SkydriveAccessToken, text(sky, "access_token")},
                                     {Path::SkydriveAuthenticationToken, text(sky, "authentication_token")},
                                     {Path::SkydriveRefreshToken, text(sky, "refresh_token")},
                                     {Path::FacebookAccessToken, OldFacebookToken},
                                     {Path::FacebookID, QStringLiteral("1000234")},
                                     {Path::FlickrAccessToken, flickr},
                                     {Path::GoogleAccessToken, text(google, "access")},
                                     {Path::GoogleRefreshToken, text(google, "refresh")},
                                     {Path::GoogleID, QStringLiteral("7")}}),
            SettingsDocument::WriteResult::Written);
        // The later check that an element has been blanked would prove nothing if it had been
        // empty from the start.
        for (const Row& row : rows()) {
            for (const auto& [path, element] : row.blanked) {
                ASSERT_FALSE(stored(path).isEmpty()) << row.name << " " << element.constData();
            }
        }
    }

    // Gives the value as the program reads it, with protected elements in clear, whereas
    // settingsBytes shows them as they lie in the file.
    [[nodiscard]] static QString stored(const QString& path) {
        return SettingsDocument::readValue(ProgramState.strSettingsFile, path);
    }

    // Raw bytes, so that a change anywhere in the document shows, even in spacing.
    [[nodiscard]] static QByteArray settingsBytes() {
        QFile file(ProgramState.strSettingsFile);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    // The first window of a link finds the row's elements already blank.
    void noteLinkWindow(const Row& row) {
        // Blanking is checked at the first window only, because it has to be done before the link
        // starts. The count also tells reauthorize whether a link ran at all.
        ++linkWindows;
        if (linkWindows == 1) {
            for (const auto& [path, element] : row.blanked) {
                EXPECT_TRUE(stored(path).isEmpty())
                    << row.name << ": " << element.constData() << " not blanked";
            }
        }
    }

    // The embedded authorization window's hand-back for Google and SkyDrive.
    std::optional<QString> handBack(const connectors::AuthBrowserRequest& request) {
        // current was set by reauthorize before the click, as the runner receives only the request
        // and not the row.
        noteLinkWindow(*current);
        EXPECT_TRUE(current->index == Google || current->index == Skydrive) << current->name;
        // The consent page is fetched before the answer is given, as a user's browser would do,
        // and the fake has to accept the request.
        EXPECT_EQ(fake.browse(request.actionUrl), 200) << "the consent page";
        const QString answer = allow ? QStringLiteral("allow") : QStringLiteral("deny");
        // The two services hand back different things: the Google answer is a page title, the
        // SkyDrive answer an address.
        if (request.module == 1) {
            return fake.control(QStringLiteral("google_answer?answer=") + answer)
                .value(QStringLiteral("title"))
                .toString();
        }
        return fake
            .control(QStringLiteral("skydrive_answer?answer=") + answer + QStringLiteral("&base=") +
                     fake.base())
            .value(QStringLiteral("address"))
            .toString();
    }

    // The windows the row's link shows, each answered as the user would.
    void expectLinkWindows(ScriptedPresenter& presenter, const Row& row) {
        // Builds what expectWindow needs: the window to match and the action to run on it. The
        // two-step windows share one class, so the name tells them apart. The row is captured by
        // reference, which holds because the rows live in a static table.
        const auto twoStep = [this, &row](const QString& name, Answer answer) {
            return std::pair{ScriptedPresenter::Window{name, QStringLiteral("connectors::TwoStepWindow")},
                             ScriptedPresenter::WindowAnswer([this, &row, answer](QWidget* w) {
                                 noteLinkWindow(row);
                                 if (answer == Answer::Browse) {
                                     ASSERT_FALSE(opened.isEmpty());
                                     // An entry of opened is the word open, a space and the
                                     // address; taking the sections from 1 onwards keeps
                                     // everything after the first space.
                                     const QString address = opened.last().section(QLatin1Char(' '), 1);
                                     EXPECT_EQ(fake.browse(address), 200) << "the service's page";
                                 }
                                 answerWindow(qobject_cast<connectors::TwoStepWindow*>(w), answer);
                             })};
        };
        switch (row.index) {
        case Dropbox:
        case Flickr:
            // A granted link passes through two windows, and the service's page is visited from
            // the second. A refused one is cancelled in the first, so the second must not be
            // scripted.
            if (allow) {
                for (const auto& [match, answer] :
                     {twoStep(QStringLiteral("frmAuthorize"), Answer::Main),
                      twoStep(QStringLiteral("frmCompleteAuthorization"), Answer::Browse)}) {
                    presenter.expectWindow(match, answer);
                }
            } else {
                const auto [match, answer] = twoStep(QStringLiteral("frmAuthorize"), Answer::Cancel);
                presenter.expectWindow(match, answer);
            }
            break;
        case Facebook:
            // This row uses the real authorization window, and the refusal comes from a wrong
            // password rather than from a cancelled window.
            presenter.expectWindow({QStringLiteral("frmAuthBrowser")}, [this, &row](QWidget* w) {
                noteLinkWindow(row);
                logIn(w, allow ? QStringLiteral("right") : QStringLiteral("wrong"));
            });
            break;
        default:
            break; // the authorization window's runner answers
        }
    }

    // The user logs in on the Facebook login dialog of the real window.
    static void logIn(QWidget* w, const QString& password) {
        auto* window = qobject_cast<connectors::frmAuthBrowser*>(w);
        ASSERT_NE(window, nullptr);
        platform::web::WebBrowser* browser = window->AuthBrowser();
        // The login dialog may be reached only after other pages. Each round waits for one
        // completed document, at most a second, and looks at the address again. After 20 rounds
        // the loop gives up and the steps below run on whatever page is there.
        for (int i = 0; i < 20 && !browser->LocationURL().contains(QStringLiteral("/dialog/oauth")); ++i) {
            QSignalSpy spy(browser, &platform::web::WebBrowser::DocumentComplete);
            spy.wait(1000);
        }
        // The address can change before the page has finished loading, and the script below needs
        // the form's fields to exist.
        ASSERT_TRUE(browser->waitForComplete());
        // The password is put between single quotes in the script, so it must not contain one; the
        // two words passed in do not. The final return gives the evaluation a plain result to
        // report, and the outcome of the login is not awaited here.
        const auto r = browser->evaluate(
            QStringLiteral("document.getElementById('email').value = 'a@b.c';"
                           "document.getElementById('pass').value = '") +
            password + QStringLiteral("'; document.getElementById('login').submit(); return 1;"));
        EXPECT_TRUE(r.ok());
    }

    // Opens the settings window from the main window, presses the row's
    // button on the authorization page, checks that the window is still up
    // afterwards and closes it with Cancel.
    void reauthorize(const Row& row) {
        // The callbacks read these members during the click, so they are set before anything is
        // opened. Set allow before calling: it decides both the scripted answers and whether the
        // failure message is expected.
        current = &row;
        linkWindows = 0;
        frmUploadTo& main = frmUploadTo::Load();
        ScriptedPresenter presenter(60000);
        bool stayedOpen = false;
        // Expected first because the settings window opens first. The link's windows and the
        // message are queued after it but are answered while this handler is still inside the
        // btnRevoke click.
        presenter.expectWindow({QStringLiteral("frmSettings")}, [&](QWidget* w) {
            auto& settings = *static_cast<frmSettings*>(w);
            // Mode 1 is the authorization page; the row's button can be clicked only when that
            // page is showing.
            clickButton(settings.btnMode(1));
            ASSERT_TRUE(settings.fraAuth()->isVisible());
            // The whole link runs inside this click, so the lines after it see the window as the
            // link left it.
            clickButton(settings.btnRevoke(row.index));
            stayedOpen = settings.isVisible() && frmSettings::IsLoaded();
            EXPECT_TRUE(ProgramState.blnModalOpen) << "the settings window is still up";
            // Closing with Cancel saves none of the window's own settings, so differences in the
            // document come from the link.
            clickButton(settings.cmdCancel());
        });
        expectLinkWindows(presenter, row);
        // A refused link must end in one message after its windows; a granted one must show none,
        // so nothing is scripted for it.
        if (!allow) {
            presenter.expectMessageBox({modMessages::MessageText(573), platform::ui::MsgBoxStyle::Information,
                                        QStringLiteral("Zembra")},
                                       platform::ui::MsgBoxResult::OK);
        }
        main.btnSettings_Click();
        // Asked before finish() so that a failure can name the row and list the windows that did
        // appear.
        EXPECT_TRUE(presenter.done())
            << row.name << ": " << presenter.seen().join(QStringLiteral(" | ")).toStdString();
        presenter.finish();
        EXPECT_TRUE(stayedOpen) << row.name;
        EXPECT_FALSE(ProgramState.blnModalOpen);
        // For Google and SkyDrive no link window is scripted, so without this count a button that
        // did nothing could pass unnoticed here.
        EXPECT_GE(linkWindows, 1) << row.name << ": no link ran";
        // The rows run one after another in some tests, and each has to begin without the
        // authorization window of the row before.
        connectors::frmAuthBrowser::Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    FakeConnectors fake;
    // The runner that was in place before SetUp, handed back in TearDown.
    connectors::AuthBrowserRunner previousRunner;
    // The row being linked; null until the first reauthorize, so handBack must not run earlier.
    const Row* current = nullptr;
    // Whether the user grants the link; it stays as set for all later calls within a test.
    bool allow = true;
    // Link windows seen for the current row, including the calls of handBack, which show no real
    // window.
    int linkWindows = 0;
    int exits = 0;
};

// Every row links anew: the service's elements hold the new link (its tokens
// sealed), no other byte of the document changes, no message is shown.
TEST_F(Reauthorization, EachRowLinksAgainAndTouchesOnlyItsService) {
    // The rows share one document, so each begins with what the rows before it have stored; before
    // is therefore read anew each time.
    for (const Row& row : rows()) {
        const QByteArray before = settingsBytes();
        QHash<QString, QString> old;
        for (const auto& [path, element] : row.all) {
            old.insert(path, stored(path));
        }
        reauthorize(row);
        const QByteArray after = settingsBytes();
        // Every element the link may rewrite is replaced by the same mark in both copies, so the
        // two are equal only if all bytes outside those elements match. The list all is used
        // because a link also rewrites elements it did not blank, such as GoogleID.
        QByteArray beforeMasked = before;
        QByteArray afterMasked = after;
        for (const auto& [path, element] : row.all) {
            beforeMasked = withText(beforeMasked, row.parent, element, "*");
            afterMasked = withText(afterMasked, row.parent, element, "*");
        }
        EXPECT_EQ(afterMasked, beforeMasked) << row.name << ": only its elements change";
        for (const auto& [path, element] : row.blanked) {
            const QString now = stored(path);
            EXPECT_FALSE(now.isEmpty()) << row.name << " " << element.constData();
            // Only protected values must differ from the old ones. An account's ID may rightly
            // come back the same, as the Facebook ID does in a test below.
            if (SettingsDocument::isProtected(path)) {
                EXPECT_NE(now, old.value(path))
                    << row.name << " " << element.constData() << " is the new link's";
                // The value the program reads must not occur anywhere in the raw file, which shows
                // that it is stored sealed.
                EXPECT_FALSE(after.contains(now.toUtf8())) << row.name << ": a token stored in clear";
            }
        }
    }
    EXPECT_EQ(exits, 0);
    // The fake keeps its own list of objections to the requests it received, and none may have
    // been raised during the five links.
    EXPECT_EQ(fake.problems(), QStringList()) << "checks of the fake";
}

// Every refused link: message 573, the blanked elements stay blank, the
// service's other elements and the rest of the document stay byte for byte.
TEST_F(Reauthorization, EachRefusedLinkTellsTheUserAndLeavesItsServiceBlank) {
    allow = false;
    for (const Row& row : rows()) {
        // Built before the click by emptying the blanked elements only. For Google, for example,
        // the two tokens become empty while GoogleID has to keep its value.
        QByteArray expected = settingsBytes();
        for (const auto& [path, element] : row.blanked) {
            expected = withText(expected, row.parent, element, {});
        }
        reauthorize(row);
        EXPECT_EQ(settingsBytes(), expected) << row.name;
    }
    // A refusal is a matter for the message alone and must not lead to ending the program.
    EXPECT_EQ(exits, 0);
}

// The main window's long-lived Facebook connector reads what the settings
// window's link stored: the new token after a link, none after a refusal.
TEST_F(Reauthorization, MainWindowsFacebookConnectorReadsTheNewLink) {
    const Row& facebook = rows().last();
    ASSERT_EQ(facebook.index, Facebook);
    frmUploadTo& main = frmUploadTo::Load();
    ASSERT_NE(main.facebookConnector(), nullptr);
    // Reading the old token first shows that this connector was in use before the link, so the
    // later reads test whether it notices the change.
    EXPECT_EQ(main.facebookConnector()->AccessToken(), OldFacebookToken);

    reauthorize(facebook);
    const QString linked = stored(Path::FacebookAccessToken);
    ASSERT_FALSE(linked.isEmpty());
    EXPECT_NE(linked, OldFacebookToken);
    // If the main window had built a new connector, reading the new token would say nothing about
    // the long-lived one.
    ASSERT_EQ(frmUploadTo::Load().facebookConnector(), main.facebookConnector()) << "the same connector";
    EXPECT_EQ(main.facebookConnector()->AccessToken(), linked);
    // The ID equals the seeded one, but it was blanked before the link, so the link must have
    // stored it again.
    EXPECT_EQ(main.facebookConnector()->FaceBookID(), QStringLiteral("1000234"));
    EXPECT_TRUE(main.facebookConnector()->IsAuthoriseUserExist()) << "the service accepts it";

    // The second round starts from the link just made, so the empty values below come from
    // blanking and the refusal, not from an unlinked start.
    allow = false;
    reauthorize(facebook);
    EXPECT_TRUE(main.facebookConnector()->AccessToken().isEmpty());
    EXPECT_TRUE(main.facebookConnector()->FaceBookID().isEmpty());
}

// Without a settings document that loads, nothing is blanked but the link
// still runs, and its failure is told.
TEST_F(Reauthorization, UnreadableDocumentBlanksNothingButTheLinkRuns) {
    QFile file(ProgramState.strSettingsFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Two opening tags without their closing tags are not well-formed XML, so the document cannot
    // load. Closing the file afterwards makes sure the text is on disk before the program reads
    // it.
    file.write("<Settings><DropBox>");
    file.close();
    allow = false;
    const Row& dropbox = rows().first();
    ASSERT_EQ(dropbox.index, Dropbox);
    // noteLinkWindow still expects empty values here, which an unreadable document gives without
    // any blanking. The proof that nothing was written is the comparison below.
    reauthorize(dropbox);
    // The broken text must remain byte for byte; neither the blanking nor the refused link may
    // replace it with a new document.
    EXPECT_EQ(settingsBytes(), QByteArray("<Settings><DropBox>"));
}

} // namespace
