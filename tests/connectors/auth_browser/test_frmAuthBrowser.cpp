// Tests of the embedded authorization browser: the success checks of every service, frames, keys and closes.

#include "connectors/auth/AuthBrowserLink.h"
// The authorization window on the real web engine against the fake's pages:
// the login submitted in the page, the token hand-back in the fragment, a
// frame reaching the success page, the title hand-back, the addresses that
// go to the user's browser, the keys, and the flags however the window ends.
#include "connectors/ConnectorsFixture.h"
#include "connectors/auth_browser/frmAuthBrowser.h"
#include "foundation/modMain.h"
#include "platform/ui/TopMost.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WorkArea.h"
#include "platform/web/WebBrowser.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QWebEngineView>

using connectors::frmAuthBrowser;

namespace {

class AuthBrowserTest : public ConnectorsTest {
protected:
    void SetUp() override {
        ConnectorsTest::SetUp();
        const QString ini =
            QStringLiteral("[Facebook]\nWwwBase=%1\n[Dropbox]\nWwwBase=%1\n").arg(fake.base());
        tmp.writeFile(QStringLiteral("data/Korvanti/Zembra/Data/Services.ini"), ini.toUtf8());
    }

    void TearDown() override {
        frmAuthBrowser::Unload();
        ConnectorsTest::TearDown();
    }

    QString success() const { return fake.base() + QStringLiteral("/connect/login_success.html"); }
    QString failure() const { return fake.base() + QStringLiteral("/login_failure.html"); }

    // Expects the authorization window once, worked by the answer.
    void expectBrowser(std::function<void(frmAuthBrowser*)> answer) {
        presenter.reset(); // the one presenter at a time
        presenter = std::make_unique<ScriptedPresenter>(30000);
        presenter->expectWindow({QStringLiteral("frmAuthBrowser")}, [this, answer](QWidget* w) {
            auto* window = qobject_cast<frmAuthBrowser*>(w);
            ASSERT_NE(window, nullptr);
            flagsWhileShown = {ProgramState.blnModalOpen, ProgramState.blnAuthBrowserOpen};
            answer(window);
        });
    }

    static void waitForPage(frmAuthBrowser* w, const QString& pathPart) {
        for (int i = 0; i < 20 && !w->AuthBrowser()->LocationURL().contains(pathPart); ++i) {
            QSignalSpy spy(w->AuthBrowser(), &platform::web::WebBrowser::DocumentComplete);
            spy.wait(1000);
        }
        EXPECT_TRUE(w->AuthBrowser()->waitForComplete());
    }

    std::pair<bool, bool> flagsWhileShown{false, false};
};

TEST(AuthBrowserPrefixes, PrefixTestTakesTheLeadingCharactersCaseBlind) {
    struct Case {
        const char* address;
        const char* prefix;
        bool matches;
    } cases[] = {
        {"HTTPS://Example.com/Success?x", "https://example.com/success", true},
        {"https://example.com/succ", "https://example.com/success", false}, // shorter than the prefix
        {"https://example.com/other", "https://example.com/success", false},
        {"anything", "", true}, // an empty prefix matches every page
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            frmAuthBrowser::PrefixMatches(QString::fromLatin1(c.address), QString::fromLatin1(c.prefix)),
            c.matches)
            << c.address << " / " << c.prefix;
    }
}

TEST_F(AuthBrowserTest, ClosingPrefixesAddTheSecureFormsAndTheDropboxHome) {
    frmAuthBrowser& w = frmAuthBrowser::Get();
    w.SuccessURL = QStringLiteral("http://a.test/ok");
    w.FailedURL = QStringLiteral("https://a.test/no");
    const QString dropbox =
        QStringLiteral("https://") + QUrl(fake.base()).authority() + QStringLiteral("/home");
    EXPECT_EQ(
        w.ClosingPrefixes(),
        (QStringList{QStringLiteral("http://a.test/ok"), QStringLiteral("https://a.test/no"),
                     QStringLiteral("https://a.test/ok"), QStringLiteral("httpss://a.test/no"), dropbox}));
    EXPECT_FALSE(ProgramState.blnAuthBrowserOpen) << "setting the inputs does not load the window";
}

// The user logs in on the page; the service redirects to the success page
// with the token in the fragment; the window closes itself after its pause,
// hands back the encoded address and shows the busy window (Facebook).
TEST_F(AuthBrowserTest, LoginRedirectHandsBackTheEncodedSuccessAddress) {
    bool submitted = false;
    expectBrowser([&](frmAuthBrowser* w) {
        EXPECT_EQ(
            w->Label1()->text(),
            QStringLiteral("Zembra is establishing a connection with Facebook. Depending on your Internet "
                           "connection, this may take a while. Please do be patient."));
        EXPECT_EQ(w->Label10()->text(),
                  QStringLiteral("This program does not store your Facebook credentials."));
        EXPECT_TRUE(w->isWindow());
        EXPECT_TRUE(platform::ui::IsWindowTopMost(w));
        waitForPage(w, QStringLiteral("/auth/login"));
        const auto r = w->AuthBrowser()->evaluate(
            QStringLiteral("document.getElementById('email').value = 'me@example.org';"
                           "document.getElementById('pass').value = 'right';"
                           "document.getElementById('login').submit(); return true;"));
        submitted = r.ok();
    });
    const std::optional<QString> result =
        frmAuthBrowser::Authorize(frmAuthBrowser::ModuleFacebook, success(), failure(), QString(),
                                  fake.base() + QStringLiteral("/auth/login"));
    expectScriptDone();
    ASSERT_TRUE(submitted);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, ProgramState.strAuthResult);
    EXPECT_TRUE(result->startsWith(success() + QStringLiteral("#access_token=")));
    // Decoded once, the fragment gives the token the fake issued.
    const QString decoded = modMain::URLDecode(*result);
    const QString token =
        decoded.mid(decoded.indexOf(QStringLiteral("=")) + 1).section(QLatin1Char('&'), 0, 0);
    EXPECT_TRUE(token.contains(QStringLiteral("=!*$")) && token.contains(QLatin1Char('+')) &&
                token.contains(QLatin1Char('/')))
        << "token as handed back";
    EXPECT_EQ(flagsWhileShown, std::make_pair(true, true));
    EXPECT_FALSE(ProgramState.blnAuthBrowserOpen);
    EXPECT_FALSE(ProgramState.blnModalOpen);
    EXPECT_TRUE(frmSck::IsLoaded() && frmSck::Get().isVisible());
    EXPECT_EQ(frmSck::Get().Mode(), QStringLiteral("Busy"));
    EXPECT_TRUE(fake.problems().isEmpty()) << fake.problems().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(endCodes.empty());
}

// A frame that moves to the success page closes the window as a top page
// does; SkyDrive hands back the top page's address and shows no busy window.
TEST_F(AuthBrowserTest, FrameReachingTheSuccessPageClosesTheWindow) {
    expectBrowser([&](frmAuthBrowser* w) {
        EXPECT_EQ(w->Label10()->text(),
                  QStringLiteral("This program does not store your Skydrive credentials."));
    });
    const std::optional<QString> result =
        frmAuthBrowser::Authorize(frmAuthBrowser::ModuleSkyDrive, success(), failure(), QString(),
                                  fake.base() + QStringLiteral("/auth/framed"));
    expectScriptDone();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, fake.base() + QStringLiteral("/auth/framed"));
    EXPECT_FALSE(frmSck::IsLoaded() && frmSck::Get().isVisible());
    EXPECT_FALSE(ProgramState.blnAuthBrowserOpen);
}

// The success page completing in a frame from another site, in a frame
// inside a frame, or both, closes the window as a top page does: the
// frames' own addresses count, whoever holds them.
TEST_F(AuthBrowserTest, SuccessPageInAnyFrameClosesTheWindow) {
    FakeConnectors other({ConsumerKey, ConsumerSecret, ApiKey, SharedSecret});
    ASSERT_TRUE(other.started());
    const auto framed = [](const QString& base, const QString& src) {
        return base + QStringLiteral("/auth/framed?src=") + QString::fromLatin1(QUrl::toPercentEncoding(src));
    };
    const QString inner = fake.base() + QStringLiteral("/auth/inner");
    const struct {
        const char* what;
        QString page;
    } cases[] = {
        {"cross-site frame", framed(other.base(), inner)},
        {"nested frame", framed(fake.base(), framed(fake.base(), inner))},
        {"nested frame in a cross-site frame", framed(other.base(), framed(fake.base(), inner))},
        {"cross-site frame redirected to it",
         framed(other.base(), fake.base() + QStringLiteral("/auth/bounce?to=/connect/login_success.html"))},
    };
    for (const auto& c : cases) {
        expectBrowser([](frmAuthBrowser*) {});
        const std::optional<QString> result = frmAuthBrowser::Authorize(
            frmAuthBrowser::ModuleSkyDrive, success(), failure(), QString(), c.page);
        expectScriptDone();
        ASSERT_TRUE(result.has_value()) << c.what;
        EXPECT_EQ(*result, c.page) << c.what;
        EXPECT_FALSE(frmAuthBrowser::IsLoaded()) << c.what;
        EXPECT_FALSE(ProgramState.blnAuthBrowserOpen) << c.what;
    }
}

// A page that frames nothing but names the success page in its frame and
// fires the frame's (and its own) load event itself, under a title that looks
// like a granted code, never closes the window: it is still open well after
// the close pause, and nothing was handed back.
TEST_F(AuthBrowserTest, PageFiringItsOwnFrameLoadNeverClosesTheWindow) {
    FakeConnectors other({ConsumerKey, ConsumerSecret, ApiKey, SharedSecret});
    ASSERT_TRUE(other.started());
    const QString sites[] = {fake.base(), other.base()}; // the same site, another one
    for (const QString& site : sites) {
        const QString page =
            site + QStringLiteral("/auth/forged?src=") +
            QString::fromLatin1(QUrl::toPercentEncoding(success() + QStringLiteral("?code=FORGED")));
        bool stayedOpen = false;
        QString handedBackWhileOpen;
        expectBrowser([&](frmAuthBrowser* w) {
            waitForPage(w, QStringLiteral("/auth/forged"));
            EXPECT_EQ(w->AuthBrowser()->LocationName(), QStringLiteral("Success code=FORGED"));
            const QPointer<frmAuthBrowser> window(w);
            // The page's own events have fired.
            bool fired = false;
            for (QDeadlineTimer limit(10000); !fired && !limit.hasExpired();) {
                const auto mark = w->AuthBrowser()->evaluate(
                    QStringLiteral("return document.body.getAttribute('data-fired');"));
                fired = mark.ok() && mark.value.toString() == QStringLiteral("1");
                if (!fired) {
                    QSignalSpy idle(w->AuthBrowser(), &platform::web::WebBrowser::DocumentComplete);
                    (void)idle.wait(100);
                }
            }
            EXPECT_TRUE(fired);
            // Past the close pause and then some, the window is still there.
            QSignalSpy finished(w, &QDialog::finished);
            EXPECT_FALSE(finished.wait(frmAuthBrowser::ClosePauseMs + 1500));
            stayedOpen = window && window->isVisible();
            handedBackWhileOpen = ProgramState.strAuthResult;
            w->done(QDialog::Rejected);
        });
        (void)frmAuthBrowser::Authorize(frmAuthBrowser::ModuleGoogle, success(), failure(), page, QString());
        expectScriptDone();
        EXPECT_TRUE(stayedOpen) << page.toStdString();
        EXPECT_TRUE(handedBackWhileOpen.isEmpty()) << page.toStdString();
        EXPECT_FALSE(ProgramState.blnAuthBrowserOpen);
    }
}

// Google's hand-back is the document's own title: none for a page without
// one (not its address), the title otherwise; the close label ends the
// window as the automatic close does.
TEST_F(AuthBrowserTest, GoogleHandsBackTheDocumentTitleOnClose) {
    const std::pair<const char*, QString> cases[] = {{"/auth/untitled", QString()},
                                                     {"/auth/links", QStringLiteral("Links")}};
    for (const auto& [path, title] : cases) {
        expectBrowser([&, path = path](frmAuthBrowser* w) {
            EXPECT_EQ(w->Label1()->text().section(QLatin1Char('.'), 0, 0),
                      QStringLiteral("Zembra is establishing a connection with Google"));
            waitForPage(w, QString::fromLatin1(path));
            clickButton(w->lblClose());
        });
        const std::optional<QString> result =
            frmAuthBrowser::Authorize(frmAuthBrowser::ModuleGoogle, success(), failure(),
                                      fake.base() + QString::fromLatin1(path), QString());
        expectScriptDone();
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(*result, title) << path;
        EXPECT_FALSE(ProgramState.blnAuthBrowserOpen);
        EXPECT_FALSE(frmAuthBrowser::IsLoaded());
    }
}

// Installed at start, the window runs the links that the connectors open
// through their own entry, and its title comes back as theirs.
TEST_F(AuthBrowserTest, InstalledWindowRunsTheConnectorsLinks) {
    connectors::InstallAuthBrowser();
    expectBrowser([&](frmAuthBrowser* w) {
        EXPECT_EQ(w->Module, frmAuthBrowser::ModuleGoogle);
        waitForPage(w, QStringLiteral("/auth/links"));
        clickButton(w->lblClose());
    });
    const std::optional<QString> result = connectors::RunAuthBrowser(
        {frmAuthBrowser::ModuleGoogle, success(), failure(), fake.base() + QStringLiteral("/auth/links")});
    expectScriptDone();
    (void)connectors::setAuthBrowserRunner({});
    EXPECT_EQ(result, std::optional<QString>(QStringLiteral("Links")));
    EXPECT_FALSE(ProgramState.blnAuthBrowserOpen);
}

// The sign-up page and a target=_blank link open in the user's browser; the
// window's page stays; keys the browser would act on are kept from it, and
// Esc in the page ends the program.
TEST_F(AuthBrowserTest, LinksGoToTheUsersBrowserAndKeysAreKept) {
    QString before;
    QString after;
    expectBrowser([&](frmAuthBrowser* w) {
        waitForPage(w, QStringLiteral("/auth/links"));
        before = w->AuthBrowser()->LocationURL();
        w->AuthBrowser()->giveKeyboardFocus();
        for (const char* id : {"signup", "blank"}) {
            const auto rect = w->AuthBrowser()->evaluate(
                QStringLiteral("var r = document.getElementById('%1').getBoundingClientRect();"
                               "return [r.left + r.width / 2, r.top + r.height / 2];")
                    .arg(QString::fromLatin1(id)));
            ASSERT_TRUE(rect.ok());
            const QVariantList xy = rect.value.toList();
            QWidget* target = w->AuthBrowser()->view()->focusProxy();
            ASSERT_NE(target, nullptr);
            const QPoint at(xy.value(0).toInt(), xy.value(1).toInt());
            // The address reaches the user's browser from the event loop. The
            // engine drops input that comes before its first frame is drawn,
            // so an unanswered click is given again, a few times at most.
            const std::size_t before = opened.size();
            QEventLoop untilOpened;
            QTimer limit;
            limit.setSingleShot(true);
            QObject::connect(&limit, &QTimer::timeout, &untilOpened, &QEventLoop::quit);
            platform::shell::setShellRecorder(
                [&](const QString&, const QString& address, const QStringList&) {
                    if (opened.empty() || opened.back() != address) {
                        opened.push_back(address);
                    }
                    untilOpened.quit();
                    return 42;
                });
            for (int attempt = 0; attempt < 5 && opened.size() == before; ++attempt) {
                QTest::mouseClick(target, Qt::LeftButton, {}, at);
                limit.start(3000);
                untilOpened.exec();
            }
        }
        // The browser's own keys never reach the page; others do.
        QWidget* keys = w->AuthBrowser()->view()->focusProxy();
        ASSERT_TRUE(w->AuthBrowser()
                        ->evaluate(QStringLiteral(
                            "window.__keys = []; document.addEventListener('keydown', "
                            "e => window.__keys.push((e.ctrlKey ? 'c' : '') + e.keyCode), true); return 0;"))
                        .ok());
        QTest::keyClick(keys, Qt::Key_F5);
        QTest::keyClick(keys, Qt::Key_F5, Qt::ControlModifier);
        for (const Qt::Key key : {Qt::Key_K, Qt::Key_L, Qt::Key_M, Qt::Key_N, Qt::Key_O}) {
            QTest::keyClick(keys, key, Qt::ControlModifier);
        }
        QTest::keyClick(keys, Qt::Key_P, Qt::ControlModifier);
        QTest::keyClick(keys, Qt::Key_A);
        QString seen;
        (void)QTest::qWaitFor(
            [&] {
                seen = w->AuthBrowser()
                           ->evaluate(QStringLiteral("return window.__keys.join(' ');"))
                           .value.toString();
                return seen.endsWith(QStringLiteral("65"));
            },
            10000);
        EXPECT_EQ(seen, QStringLiteral("c17 c17 c17 c17 c17 c17 c17 c80 65"));
        QTest::keyClick(w, Qt::Key_Escape); // outside the page: nothing
        EXPECT_TRUE(endCodes.empty());
        QTest::keyClick(w->AuthBrowser()->view()->focusProxy(), Qt::Key_Escape);
        after = w->AuthBrowser()->LocationURL();
        w->done(QDialog::Rejected);
    });
    const std::optional<QString> result =
        frmAuthBrowser::Authorize(frmAuthBrowser::ModuleFacebook, success(), failure(), QString(),
                                  fake.base() + QStringLiteral("/auth/links"));
    expectScriptDone();
    EXPECT_EQ(opened, (std::vector<QString>{fake.base() + QStringLiteral("/r.php?api_key=123&x=1"),
                                            fake.base() + QStringLiteral("/auth/elsewhere?a=1")}));
    EXPECT_EQ(before, after);
    EXPECT_EQ(endCodes, std::vector<int>{0});
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, before);
    EXPECT_TRUE(fake.problems().isEmpty()) << fake.problems().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(ProgramState.blnAuthBrowserOpen);
}

// A window that is still open is not this link's: its hand-back is never
// read. A stale flag without a window is cleared, and a stale hand-back of an
// earlier link never comes back.
TEST_F(AuthBrowserTest, OnlyTheLinksOwnWindowHandsBack) {
    ProgramState.blnAuthBrowserOpen = true;
    ProgramState.strAuthResult = QStringLiteral("stale#access_token=old");
    (void)frmAuthBrowser::Get().AuthBrowser(); // loaded and marked open
    EXPECT_FALSE(frmAuthBrowser::Authorize(0, success(), failure(), QString(), QString()).has_value());
    frmAuthBrowser::Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(ProgramState.blnAuthBrowserOpen) << "cleared when the window went";

    ProgramState.blnAuthBrowserOpen = true; // stuck, no window
    expectBrowser([](frmAuthBrowser* w) { w->close(); });
    const std::optional<QString> result =
        frmAuthBrowser::Authorize(0, success(), failure(), QString(), QString());
    expectScriptDone();
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->contains(QStringLiteral("old")));
    EXPECT_FALSE(ProgramState.blnAuthBrowserOpen);
}

// The title strip keeps its texts whole: on a narrow work area the labels
// wrap and the strip grows to hold them, with the page right below it; on a
// wide one the strip keeps its own height.
TEST_F(AuthBrowserTest, TitleStripHoldsItsTextsOnEveryWidth) {
    const struct {
        QRect area;
        bool wraps;
    } cases[] = {{QRect(0, 0, 1280, 720), false}, {QRect(0, 0, 640, 480), true}};
    for (const auto& c : cases) {
        const QRect area = c.area;
        const platform::ui::WorkAreaProvider previous =
            platform::ui::setWorkAreaProvider([area] { return std::optional<QRect>(area); });
        expectBrowser([&](frmAuthBrowser* w) {
            const QRect strip = w->fraBottom()->geometry();
            const QRect text = w->Label1()->geometry();
            const QRect note = w->Label10()->geometry();
            EXPECT_EQ(w->size(), area.size());
            EXPECT_GE(text.height(), w->Label1()->heightForWidth(text.width())) << "Label1 clipped";
            EXPECT_GE(note.height(), w->Label10()->heightForWidth(note.width())) << "Label10 clipped";
            EXPECT_LE(text.bottom(), note.top());
            EXPECT_LE(note.bottom(), strip.bottom());
            EXPECT_LE(text.right(), w->lblClose()->geometry().left());
            EXPECT_EQ(strip.width(), area.width());
            EXPECT_EQ(strip.height() > platform::ui::TwipsToPixelsY(1230), c.wraps) << area.width();
            EXPECT_EQ(w->AuthBrowser()->geometry(),
                      QRect(0, strip.height(), area.width(), area.height() - strip.height()));
            w->close();
        });
        (void)frmAuthBrowser::Authorize(frmAuthBrowser::ModuleSkyDrive, success(), failure(), QString(),
                                        QString());
        expectScriptDone();
        platform::ui::setWorkAreaProvider(previous);
    }
}

} // namespace
