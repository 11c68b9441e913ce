// The advertisement request: the maker's page when its server answers 200,
// the local page otherwise, and no request at all without a web address.
#include "MainWindowFixture.h"
#include "fakes/FakeServices.h"
#include "platform/msxml/XMLHTTP.h"
#include "platform/web/HTMLDocument.h"
#include "platform/web/WebBrowser.h"
#include "platform/web/WebEngine.h"
#include "shell/unicode/ctlUMultilineTxtBox.h"

#include <QJsonObject>
#include <QTest>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <algorithm>
#include <vector>

namespace {

class MainWindowAds : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        before_ = platform::msxml::XMLHTTP::defaultTimeouts();
        platform::msxml::XMLHTTP::Timeouts quick = before_;
        quick.connect = std::chrono::milliseconds(2000);
        quick.idle = std::chrono::milliseconds(1000);
        platform::msxml::XMLHTTP::setDefaultTimeouts(quick);
    }
    void TearDown() override {
        frmUploadTo::setAdvertisementTotal({});
        platform::msxml::XMLHTTP::setDefaultTimeouts(before_);
        MainWindowTest::TearDown();
    }
    [[nodiscard]] static QString localPage() {
        return QUrl::fromLocalFile(ProgramState.strResourcesPath + QStringLiteral("ad.html")).toString();
    }

private:
    platform::msxml::XMLHTTP::Timeouts before_;
};

} // namespace

TEST_F(MainWindowAds, ThePageIsAskedForWithAPlainGetAndShownOn200Only) {
    FakeServices fake(QStringLiteral("fake_advertisement.py"), {});
    ASSERT_TRUE(fake.started());
    const struct {
        const char* path;
        bool remote;
    } cases[] = {
        {"/page", true}, {"/missing", false}, {"/broken", false}, {"/close", false}, {"/hang", false}};
    // The fake's log grows over all cases, so this counts the records already checked. If the
    // first case left two, the second starts reading at index 2.
    qsizetype seen = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const QString address = fake.base() + QString::fromLatin1(c.path);
        writeMaker("AdvertisementPage=" + address.toUtf8() + "\n");
        frmUploadTo& window = frmUploadTo::Load();
        EXPECT_EQ(window.adsAddress(), c.remote ? address : localPage());
        // Checked straight after Load with no wait between, so the test relies on Load returning
        // only once the page is complete.
        EXPECT_EQ(window.wbAds()->ReadyState(), platform::web::WebBrowser::READYSTATE_COMPLETE);
        EXPECT_EQ(window.wbAds()->LocationURL(), window.adsAddress());
        // The window must be gone before the next case, so that the next Load starts afresh with
        // the address just written.
        frmUploadTo::Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // The program's own request comes first: a GET without a body. Only
        // the chosen page is loaded after it.
        const QList<QJsonObject> records = fake.records().mid(seen);
        seen += records.size();
        // Stops the test if nothing was asked, since first() needs a non-empty list.
        ASSERT_GE(records.size(), 1);
        const QJsonObject& r = records.first();
        EXPECT_EQ(r.value(QStringLiteral("method")).toString(), u"GET");
        EXPECT_EQ(r.value(QStringLiteral("path")).toString(), QString::fromLatin1(c.path));
        EXPECT_EQ(r.value(QStringLiteral("body_bytes")).toInt(), 0);
        EXPECT_FALSE(r.value(QStringLiteral("chunked")).toBool());
        const QJsonValue length = r.value(QStringLiteral("content_length"));
        // A GET without a body may leave the length header out or send 0; both are accepted.
        EXPECT_TRUE(length.isNull() || length.toString() == u"0");
        for (const QJsonObject& later : records.mid(1)) {
            // Further requests can only come from the panel loading the chosen page. After a
            // failed answer that page is a local file, so any second request is an error.
            EXPECT_TRUE(c.remote);
            EXPECT_EQ(later.value(QStringLiteral("path")).toString(), QString::fromLatin1(c.path));
        }
    }
}

// A server that answers 200 at once and then sends a byte every two seconds
// never idles long enough to be dropped: only the limit on the whole request
// ends it, and the load goes on with the local page. (The limit is shortened
// here; the window's own is 5 s.)
TEST_F(MainWindowAds, APageTrickledPastTheWholeRequestsLimitGivesTheLocalPage) {
    platform::msxml::XMLHTTP::Timeouts patient = platform::msxml::XMLHTTP::defaultTimeouts();
    patient.idle = std::chrono::milliseconds(60000);
    platform::msxml::XMLHTTP::setDefaultTimeouts(patient);
    frmUploadTo::setAdvertisementTotal(std::chrono::milliseconds(1000));
    FakeServices fake(QStringLiteral("fake_advertisement.py"), {});
    ASSERT_TRUE(fake.started());
    const struct {
        const char* path;
        bool remote;
    } cases[] = {{"/trickle", false}, {"/page", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const QString address = fake.base() + QString::fromLatin1(c.path);
        writeMaker("AdvertisementPage=" + address.toUtf8() + "\n");
        frmUploadTo& window = frmUploadTo::Load();
        EXPECT_EQ(window.adsAddress(), c.remote ? address : localPage());
        EXPECT_EQ(window.wbAds()->LocationURL(), window.adsAddress());
        frmUploadTo::Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ASSERT_FALSE(fake.records().isEmpty());
    EXPECT_EQ(fake.records().front().value(QStringLiteral("path")).toString(), u"/trickle");
}

// A link or a new window on the page goes nowhere: the panel stays on its
// page and no other address reaches the server.
TEST_F(MainWindowAds, LinksAndNewWindowsOnThePageReachNoServer) {
    FakeServices fake(QStringLiteral("fake_advertisement.py"), {});
    ASSERT_TRUE(fake.started());
    const QString address = fake.base() + QStringLiteral("/page");
    writeMaker("AdvertisementPage=" + address.toUtf8() + "\n");
    frmUploadTo& window = frmUploadTo::Load();
    window.show();
    platform::web::WebBrowser* ads = window.wbAds();
    ASSERT_EQ(ads->LocationURL(), address);
    const platform::web::HTMLDocument page = ads->Document();
    page.getElementById(QStringLiteral("link"))->click();
    page.getElementById(QStringLiteral("popup"))->click();
    // A third way off the page, besides the link and the popup: a script that sets the location
    // itself.
    ads->execute(QStringLiteral("window.location.href = '/followed';"));
    // Round trips to the page: everything the clicks started has been decided.
    EXPECT_EQ(ads->evaluate(QStringLiteral("return document.getElementById('advert').id;")).value.toString(),
              u"advert");
    EXPECT_EQ(ads->LocationURL(), address);
    // The test's own request, sent last. Finding it in the log shows that the fake was still
    // recording, so the absence of the other paths means something.
    platform::msxml::XMLHTTP marker;
    marker.open(QStringLiteral("GET"), fake.base() + QStringLiteral("/marker"));
    marker.send();
    QStringList paths;
    for (const QJsonObject& r : fake.records()) {
        paths << r.value(QStringLiteral("path")).toString();
    }
    EXPECT_FALSE(paths.contains(QStringLiteral("/followed"))) << paths.join(u' ').toStdString();
    EXPECT_FALSE(paths.contains(QStringLiteral("/opened"))) << paths.join(u' ').toStdString();
    EXPECT_TRUE(paths.contains(QStringLiteral("/marker")));
}

// A page from outside that never yields holds only its own renderer: the
// description box, a page of the program's, answers at once and right.
TEST_F(MainWindowAds, ABusyRemotePageNeverHoldsTheProgramsOwnPages) {
    FakeServices fake(QStringLiteral("fake_advertisement.py"), {});
    ASSERT_TRUE(fake.started());
    const QString address = fake.base() + QStringLiteral("/busy");
    writeMaker("AdvertisementPage=" + address.toUtf8() + "\n");
    frmUploadTo& window = frmUploadTo::Load();
    platform::web::WebBrowser* ads = window.wbAds();
    ASSERT_EQ(ads->LocationURL(), address);
    EXPECT_NE(ads->view()->page()->profile(), platform::web::programProfile());
    ads->execute(QStringLiteral("document.body.setAttribute('data-spin', '1');"));
    ASSERT_EQ(ads->evaluate(QStringLiteral("return 1;"), 1000).status,
              platform::web::WebBrowser::ScriptResult::Status::TimedOut)
        << "the page loops";
    const QString text = QStringLiteral("Sunset & \"sea\" \u00fc");
    window.WBRemarks()->setText(text);
    EXPECT_EQ(window.WBRemarks()->Text(), text);
    // The panel's keys are still asked about on the page's own renderer.
    std::vector<int> asked;
    ads->setKeyFilter([&](const platform::web::WebBrowser::KeyStroke& key) {
        asked.push_back(key.keyCode);
        return true;
    });
    ASSERT_NE(ads->view()->focusProxy(), nullptr);
    QTest::keyClick(ads->view()->focusProxy(), Qt::Key_F5);
    EXPECT_NE(std::find(asked.begin(), asked.end(), 116), asked.end());
    frmUploadTo::Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(MainWindowAds, TheLocalPageShowsFlushAndItsLinksGoNowhere) {
    frmUploadTo& window = frmUploadTo::Load();
    platform::web::WebBrowser* ads = window.wbAds();
    ASSERT_EQ(ads->ReadyState(), platform::web::WebBrowser::READYSTATE_COMPLETE);
    EXPECT_EQ(ads->LocationURL(), localPage());
    EXPECT_EQ(ads->view()->page()->profile(), platform::web::programProfile()) << "with the program's pages";
    const platform::web::HTMLElement body = ads->Document().body();
    EXPECT_EQ(body.getStyle(QStringLiteral("margin")), u"0px");
    EXPECT_EQ(body.getStyle(QStringLiteral("overflow")), u"hidden");
    ads->execute(QStringLiteral("window.location.href = 'https://example.org/';"));
    EXPECT_EQ(ads->evaluate(QStringLiteral("return 1;")).value.toInt(), 1);
    EXPECT_EQ(ads->LocationURL(), localPage());
}

// The browser's own keys never reach the page; other keys do.
TEST_F(MainWindowAds, BrowserKeysAreSwallowedBeforeThePageSeesThem) {
    frmUploadTo& window = frmUploadTo::Load();
    window.show();
    platform::web::WebBrowser* ads = window.wbAds();
    // The listener sits on the document in the capture phase, so it notes a key before handlers
    // further down can stop it. Each entry is the key code, with a c in front while Ctrl is held:
    // Ctrl+P gives c80, a plain K gives 75.
    ads->evaluate(
        QStringLiteral("window.seen = []; document.addEventListener('keydown', "
                       "e => window.seen.push((e.ctrlKey ? 'c' : '') + e.keyCode), true); return 0;"));
    ads->giveKeyboardFocus();
    // The web engine takes key input in an inner widget, which the view names as its focus proxy.
    // Keys sent to the view itself would not test the same path.
    QWidget* keys = ads->view()->focusProxy();
    ASSERT_NE(keys, nullptr);
    // Each of these six combinations may leave only the c17 of Ctrl going down; the second key
    // must not arrive.
    for (const Qt::Key key : {Qt::Key_K, Qt::Key_L, Qt::Key_M, Qt::Key_N, Qt::Key_O, Qt::Key_F5}) {
        QTest::keyClick(keys, key, Qt::ControlModifier);
    }
    // F5 is swallowed without Ctrl as well and leaves no entry at all.
    QTest::keyClick(keys, Qt::Key_F5);
    // Ctrl+P must pass, which adds the seventh c17 and then c80. The plain K after it shows that K
    // is held back only together with Ctrl.
    QTest::keyClick(keys, Qt::Key_P, Qt::ControlModifier);
    QTest::keyClick(keys, Qt::Key_K);
    QTest::keyClick(keys, Qt::Key_A);
    // The page gets its keys in order: once A has come, every key before it has.
    QString seen;
    // Ends on 65, the code of A, the last key sent. The limit of 100 rounds turns a lost key into
    // a failed comparison instead of an endless wait.
    for (int i = 0; i < 100 && !seen.endsWith(QStringLiteral("65")); ++i) {
        QTest::qWait(0);
        seen = ads->evaluate(QStringLiteral("return window.seen.join(' ');")).value.toString();
    }
    // Ctrl itself (17) comes down before each combination.
    EXPECT_EQ(seen, QStringLiteral("c17 c17 c17 c17 c17 c17 c17 c80 75 65"));
}

TEST_F(MainWindowAds, WithoutAWebAddressTheLocalPageShowsAndNothingIsAsked) {
    FakeServices fake(QStringLiteral("fake_advertisement.py"), {});
    ASSERT_TRUE(fake.started());
    // In turn: no key, an empty value, two schemes other than http, and an address without a
    // scheme. The last names the running fake, so a request made in spite of the missing scheme
    // would show in its log.
    const QByteArray settings[] = {
        QByteArray(),
        "AdvertisementPage=\n",
        "AdvertisementPage=file:///etc/passwd\n",
        "AdvertisementPage=javascript:alert(1)\n",
        "AdvertisementPage=127.0.0.1:" + QByteArray::number(fake.port()) + "/page\n",
    };
    for (const QByteArray& setting : settings) {
        SCOPED_TRACE(setting.toStdString());
        writeMaker(setting);
        EXPECT_EQ(frmUploadTo::Load().adsAddress(), localPage());
        frmUploadTo::Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // One fake serves the whole loop, so this single check covers every setting above.
    EXPECT_TRUE(fake.records().isEmpty());
}
