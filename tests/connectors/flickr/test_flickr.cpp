// Tests of the Flickr connector against its fake: the frob, the authorization page, the token and its check.

#include "connectors/ConnectorsFixture.h"
#include "connectors/ProtectedSetting.h"
#include "connectors/SettingsDocument.h"
#include "connectors/flickr/FlickrReplies.h"
#include "connectors/flickr/clsFlickr.h"
#include "foundation/modMessages.h"

#include <QCryptographicHash>
#include <QUrlQuery>
#include <optional>

using connectors::clsFlickr;
namespace Path = SettingsDocument::Path;

namespace {

class FlickrTest : public ConnectorsTest {
protected:
    // Comparing with an empty list, where isEmpty would do, puts the noted problems themselves
    // into the failure output.
    void expectNoProblems() const { EXPECT_EQ(fake.problems(), QStringList()) << "checks of the fake"; }

    // A member absent from the reply comes back as an empty object, so a count read from it is 0
    // and does not raise an error.
    [[nodiscard]] QJsonObject state() const {
        return fake.control(QStringLiteral("state")).value(QStringLiteral("flickr")).toObject();
    }

    // Writes past the connector, so a test can start from a stored token without running the
    // dialogs. The ASSERT leaves this helper but not the calling test, which goes on after a
    // failed write.
    void storeToken(const QString& token) {
        ASSERT_EQ(SettingsDocument::write(ProgramState.strSettingsFile, {{Path::FlickrAccessToken, token}}),
                  SettingsDocument::WriteResult::Written);
    }
};

TEST_F(FlickrTest, FullAuthorizationStoresASealedTokenThatTheServiceAccepts) {
    clsFlickr flickr;
    EXPECT_EQ(flickr.GetFlickrUserAuthCode(), QString());
    // The empty token is refused locally. That is why the list of requests further down holds one
    // checkToken although the check is called twice before it.
    EXPECT_FALSE(flickr.CheckFlickrUser(flickr.GetFlickrUserAuthCode()));
    EXPECT_TRUE(fake.records().isEmpty()) << "an empty token is not sent";

    showBusyWindow();
    // Browse is the answer of a user who authorizes before confirming. Main in the second window
    // confirms without having authorized, a case the failure table covers.
    expect({{QStringLiteral("frmAuthorize"), Answer::Main},
            {QStringLiteral("frmCompleteAuthorization"), Answer::Browse}});
    EXPECT_TRUE(flickr.CreateFlickrAccount());
    expectScriptDone();
    EXPECT_FALSE(frmSck::IsLoaded());
    EXPECT_FALSE(ProgramState.blnModalOpen);
    // One entry for each of the two windows: the flag was set while both were up and is clear
    // again by now.
    EXPECT_EQ(modalFlagWhileShown, (std::vector<bool>{true, true}));
    EXPECT_EQ(flickr.userName(), QStringLiteral("Bees")) << "second attribute of user";
    EXPECT_EQ(flickr.fullName(), QStringLiteral("Cal H")) << "third attribute of user";

    // The page opened carries the frob and its signature.
    ASSERT_EQ(opened.size(), 1u);
    const QUrl page(opened[0]);
    EXPECT_EQ(page.path(), QStringLiteral("/services/auth/"));
    const QUrlQuery query(page);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("api_key")), ApiKey);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("perms")), QStringLiteral("write"));
    // The frob was exchanged once; a repeated exchange would show as 2.
    EXPECT_EQ(state().value(QStringLiteral("exchanged")).toInt(), 1);

    const QString token = flickr.GetFlickrUserAuthCode();
    ASSERT_FALSE(token.isEmpty());
    EXPECT_FALSE(settingsBytes().contains(token.toUtf8())) << "the plain token is never in the file";
    // The missing plain text alone would also pass if nothing had been written. The marker shows
    // that a sealed value is really there.
    EXPECT_TRUE(settingsBytes().contains(QString::fromUtf16(modMain::kProtectedMarker).toUtf8()));
    EXPECT_TRUE(flickr.CheckFlickrUser(token));
    EXPECT_EQ(routes(),
              (QStringList{QStringLiteral("flickr.auth.getFrob"), QStringLiteral("flickr.auth.getToken"),
                           QStringLiteral("flickr.auth.checkToken")}));

    // The token is withdrawn at the service while the file keeps it. A fresh connector then asks,
    // so the refusal comes from the service and not from state left in the first object.
    fake.control(QStringLiteral("revoke?service=flickr"));
    EXPECT_FALSE(clsFlickr().CheckFlickrUser(token)) << "a revoked token is refused";
    expectNoProblems();
}

TEST_F(FlickrTest, AuthorizationPageSignsTheFrobAndCarriesItPercentEncoded) {
    // This fault makes the service hand out a frob full of characters that have a meaning in an
    // address. The second window is cancelled because the page has been opened by then and nothing
    // later matters here.
    fake.fault(QStringLiteral("flickr:flickr.auth.getFrob"), QStringLiteral("odd_frob"));
    clsFlickr flickr;
    expect({{QStringLiteral("frmAuthorize"), Answer::Main},
            {QStringLiteral("frmCompleteAuthorization"), Answer::Cancel}});
    EXPECT_FALSE(flickr.CreateFlickrAccount());
    expectScriptDone();
    ASSERT_EQ(opened.size(), 1u);
    const QString frob = QStringLiteral("f+1/2%3 4&x=y");
    // The signature is the MD5 of the shared secret followed by the parameters in name order, each
    // name joined to its value without a separator: api_key, frob, then "perms" and "write" as
    // "permswrite". It covers the raw frob, not the encoded one, and is written in upper-case hex.
    const QByteArray sig =
        QCryptographicHash::hash(
            (SharedSecret + u"api_key"_qs + ApiKey + u"frob"_qs + frob + u"permswrite"_qs).toUtf8(),
            QCryptographicHash::Md5)
            .toHex()
            .toUpper();
    // The frob is encoded once: "+" gives %2B, "/" gives %2F, "%3" gives %253, the space %20, "&"
    // %26 and "=" %3D. A bare "&" would cut the value short at "4" and start a parameter named x.
    EXPECT_EQ(opened[0], fake.base() + QStringLiteral("/services/auth/?api_key=") + ApiKey +
                             QStringLiteral("&perms=write&frob=f%2B1%2F2%253%204%26x%3Dy&api_sig=") +
                             QString::fromLatin1(sig));
}

TEST_F(FlickrTest, TokenCheckFailuresAnswerFalseWithoutAMessage) {
    const QString token =
        fake.control(QStringLiteral("seed?service=flickr")).value(QStringLiteral("token")).toString();
    clsFlickr flickr;
    // Shows the seeded token to be good, so the refusals below come from the faults. The same
    // token passing again at the end shows that a failed check leaves nothing behind.
    ASSERT_TRUE(flickr.CheckFlickrUser(token));
    for (const char* kind : {"close", "garbage", "fail", "401"}) {
        fake.fault(QStringLiteral("flickr:flickr.auth.checkToken"), QString::fromLatin1(kind));
        EXPECT_FALSE(flickr.CheckFlickrUser(token)) << kind;
    }
    EXPECT_FALSE(flickr.CheckFlickrUser(QStringLiteral("not-a-token")));
    EXPECT_TRUE(flickr.CheckFlickrUser(token));
    expectScriptDone();
    expectNoProblems();
}

TEST_F(FlickrTest, ModalFlagGetsBackTheValueItHadBefore) {
    // Stands for a dialog already open beneath. A connector that cleared the flag on leaving, and
    // did not restore it, would fail here.
    ProgramState.blnModalOpen = true;
    clsFlickr flickr;
    expect({{QStringLiteral("frmAuthorize"), Answer::Cancel}});
    EXPECT_FALSE(flickr.CreateFlickrAccount());
    EXPECT_TRUE(ProgramState.blnModalOpen) << "a dialog beneath is still open";
    // A single entry, because declining in the first window means the completion window does not
    // come.
    EXPECT_EQ(modalFlagWhileShown, std::vector<bool>{true});
}

// Every way an authorization fails: the Part's messages, nothing asked after
// the request that failed, the stored token untouched, the busy window gone,
// the modal-window flag and the pointer restored.
TEST_F(FlickrTest, FailureTable) {
    struct Case {
        const char* name;
        QString faultRoute;
        QString faultKind;
        std::deque<std::pair<QString, Answer>> windows;
        int shell;
        QList<std::int16_t> messages;
        QStringList requests;
        bool browserOpened;
    };
    const QString frob = QStringLiteral("flickr.auth.getFrob");
    const QString token = QStringLiteral("flickr.auth.getToken");
    const QString frobRoute = QStringLiteral("flickr:flickr.auth.getFrob");
    const QString tokenRoute = QStringLiteral("flickr:flickr.auth.getToken");
    const QString auth = QStringLiteral("frmAuthorize");
    const QString complete = QStringLiteral("frmCompleteAuthorization");
    const std::vector<Case> cases{
        {"frob: connection closed", frobRoute, QStringLiteral("close"), {}, 42, {478}, {frob}, false},
        {"frob: not XML", frobRoute, QStringLiteral("garbage"), {}, 42, {478}, {frob}, false},
        {"frob: 401 with a JSON body", frobRoute, QStringLiteral("401"), {}, 42, {478}, {frob}, false},
        {"frob: stat fail", frobRoute, QStringLiteral("fail"), {}, 42, {570}, {frob}, false},
        {"frob: too long to encode", frobRoute, QStringLiteral("long_frob"), {}, 42, {478}, {frob}, false},
        {"declined", {}, {}, {{auth, Answer::Cancel}}, 42, {}, {frob}, false},
        {"declined with Esc", {}, {}, {{auth, Answer::Escape}}, 42, {}, {frob}, false},
        {"declined with Alt+F4", {}, {}, {{auth, Answer::AltF4}}, 42, {}, {frob}, false},
        {"declined from the window menu", {}, {}, {{auth, Answer::CloseMenu}}, 42, {}, {frob}, false},
        {"completion cancelled",
         {},
         {},
         {{auth, Answer::Main}, {complete, Answer::Cancel}},
         42,
         {},
         {frob},
         true},
        {"completion closed",
         {},
         {},
         {{auth, Answer::Main}, {complete, Answer::CloseMenu}},
         42,
         {},
         {frob},
         true},
        {"completed without authorizing",
         {},
         {},
         {{auth, Answer::Main}, {complete, Answer::Main}},
         42,
         {571},
         {frob, token},
         true},
        {"browser does not open", {}, {}, {{auth, Answer::Main}}, 2, {570, 571}, {frob, token}, true},
        {"token: connection closed",
         tokenRoute,
         QStringLiteral("close"),
         {{auth, Answer::Main}, {complete, Answer::Browse}},
         42,
         {571},
         {frob, token},
         true},
        {"token: not XML",
         tokenRoute,
         QStringLiteral("garbage"),
         {{auth, Answer::Main}, {complete, Answer::Browse}},
         42,
         {571},
         {frob, token},
         true},
        {"token: stat fail",
         tokenRoute,
         QStringLiteral("fail"),
         {{auth, Answer::Main}, {complete, Answer::Browse}},
         42,
         {571},
         {frob, token},
         true},
    };
    storeToken(QStringLiteral("72157old-token"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray storedBefore = settingsBytes();
        const qsizetype start = routes().size();
        opened.clear();
        expect(c.windows, c.messages);
        shellAnswer = c.shell;
        if (!c.faultRoute.isEmpty()) {
            fake.fault(c.faultRoute, c.faultKind);
        }
        clsFlickr flickr;
        showBusyWindow();
        EXPECT_FALSE(flickr.CreateFlickrAccount());
        expectScriptDone();
        EXPECT_EQ(routes().mid(start), c.requests);
        EXPECT_EQ(!opened.empty(), c.browserOpened);
        EXPECT_EQ(settingsBytes(), storedBefore) << "the stored token is untouched";
        EXPECT_EQ(flickr.GetFlickrUserAuthCode(), QStringLiteral("72157old-token"));
        EXPECT_FALSE(frmSck::IsLoaded());
        EXPECT_FALSE(ProgramState.blnModalOpen);
        EXPECT_EQ(platform::ui::mousePointer(), platform::ui::MousePointer::Default);
    }
    expectNoProblems();
}

// The altered reply still links: the token is found by its element name, while the two user names
// are taken from the second and third attributes whatever those are called.
TEST_F(FlickrTest, TokenIsFoundByNameAndTheUserByAttributePosition) {
    fake.fault(QStringLiteral("flickr:flickr.auth.getToken"), QStringLiteral("token_deep"));
    clsFlickr flickr;
    expect({{QStringLiteral("frmAuthorize"), Answer::Main},
            {QStringLiteral("frmCompleteAuthorization"), Answer::Browse}});
    EXPECT_TRUE(flickr.CreateFlickrAccount());
    EXPECT_EQ(flickr.GetFlickrUserAuthCode(), QStringLiteral("72157deep-token"));
    EXPECT_EQ(flickr.userName(), QStringLiteral("Second"));
    EXPECT_EQ(flickr.fullName(), QStringLiteral("Third Name"));
}

TEST_F(FlickrTest, RevokedStoredTokenIsRefusedAndAuthorizedAgain) {
    storeToken(fake.control(QStringLiteral("seed?service=flickr")).value(QStringLiteral("token")).toString());
    clsFlickr flickr;
    ASSERT_TRUE(flickr.CheckFlickrUser(flickr.GetFlickrUserAuthCode()));
    fake.control(QStringLiteral("revoke?service=flickr"));
    EXPECT_FALSE(flickr.CheckFlickrUser(flickr.GetFlickrUserAuthCode()));
    expect({{QStringLiteral("frmAuthorize"), Answer::Main},
            {QStringLiteral("frmCompleteAuthorization"), Answer::Browse}});
    EXPECT_TRUE(flickr.CreateFlickrAccount());
    // Passing again shows that the new token replaced the stored one, because the old one stays
    // revoked.
    EXPECT_TRUE(flickr.CheckFlickrUser(flickr.GetFlickrUserAuthCode()));
    expectNoProblems();
}

TEST_F(FlickrTest, ADocumentThatDoesNotLoadGivesNoTokenAndStoresNothing) {
    // The file goes before the connector is made, but the windows are still answered in full, so
    // the link gets as far as having a token to store.
    QFile::remove(ProgramState.strSettingsFile);
    clsFlickr flickr;
    EXPECT_EQ(flickr.GetFlickrUserAuthCode(), QString());
    expect({{QStringLiteral("frmAuthorize"), Answer::Main},
            {QStringLiteral("frmCompleteAuthorization"), Answer::Browse}});
    EXPECT_FALSE(flickr.CreateFlickrAccount()) << "a token that could not be stored is no link";
    EXPECT_FALSE(QFile::exists(ProgramState.strSettingsFile));
}

} // namespace

namespace {
namespace Replies = connectors::FlickrReplies;

TEST(FlickrReplies, StatusIsTheFirstAttributeOfRsp) {
    // An ok status in second place counts as failure, and so does "OK", because the comparison is
    // exact. Text that is not complete XML, such as JSON, an unclosed tag or nothing, also answers
    // false and raises no error.
    const std::pair<const char*, bool> cases[] = {
        {R"(<rsp stat="ok"/>)", true},
        {R"(<?xml version="1.0"?><rsp stat="ok"><auth/></rsp>)", true},
        {R"(<rsp version="2" stat="ok"/>)", false},
        {R"(<rsp stat="fail"><err code="98" msg="Invalid auth token"/></rsp>)", false},
        {R"(<rsp stat="OK"/>)", false},
        {R"({"stat": "ok"})", false},
        {"<rsp stat=\"ok\"", false},
        {"", false},
    };
    for (const auto& [reply, ok] : cases) {
        EXPECT_EQ(Replies::statusOk(QString::fromUtf8(reply)), ok) << reply;
    }
}

TEST(FlickrReplies, FrobAndTokenReplies) {
    // hasRsp separates an unreadable reply from a refusal, both of which have an empty frob. The
    // failure table shows the two as messages 478 and 570.
    EXPECT_FALSE(Replies::frob(QStringLiteral("garbage")).hasRsp);
    const Replies::Frob failed = Replies::frob(QStringLiteral("<rsp stat=\"fail\"><err code=\"1\"/></rsp>"));
    EXPECT_TRUE(failed.hasRsp);
    EXPECT_EQ(failed.frob, QString());
    EXPECT_EQ(Replies::frob(QStringLiteral("<rsp stat=\"ok\"><frob>f1</frob><frob>f2</frob></rsp>")).frob,
              QStringLiteral("f1"));

    // The entity in the token is decoded, so "t&amp;1" becomes "t&1". The user has two attributes
    // here, which leaves the third position vacant.
    const auto token = Replies::token(QStringLiteral(
        "<rsp stat=\"ok\"><auth><token>t&amp;1</token><user nsid=\"n\" username=\"u\"/></auth></rsp>"));
    ASSERT_TRUE(token);
    EXPECT_EQ(token->token, QStringLiteral("t&1"));
    EXPECT_EQ(token->userName, QStringLiteral("u"));
    EXPECT_EQ(token->fullName, QString()) << "a missing third attribute is empty text";
    // An ok status with an empty token is no result, and a failed status rules out the token even
    // when one is present.
    EXPECT_FALSE(Replies::token(QStringLiteral("<rsp stat=\"ok\"><auth><token></token></auth></rsp>")));
    EXPECT_FALSE(Replies::token(QStringLiteral("<rsp stat=\"fail\"><token>t</token></rsp>")));
}

} // namespace
