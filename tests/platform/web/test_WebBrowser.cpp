// The web layer on the real engine: the string encoder against hostile
// text, the synchronous read and its ends, navigation limits of the
// program's pages, the bridge out of the page's reach, element events and
// the keys swallowed before the page sees them.
#include "platform/core/RuntimeError.h"
#include "platform/web/HTMLDocument.h"
#include "platform/web/JavaScriptString.h"
#include "platform/web/WebBrowser.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>

using platform::web::HTMLEventObj;
using platform::web::NavigationRequest;
using platform::web::WebBrowser;

namespace {

// Gives each test its own browser and a temporary folder holding page.html, whose elements the
// tests find by the ids field, area and away. SetUp shows the browser but loads nothing, so that a
// test can install its handlers or write other pages before it calls load().
class WebBrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        writePage(
            QStringLiteral("page.html"),
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>T\xc3\xaftle</title></head><body>"
            "<input id=\"field\" value=\"x\"><textarea id=\"area\"></textarea><a id=\"away\" "
            "href=\"http://127.0.0.1:9/\">away</a>"
            "<script>window.pageValue = 7;</script></body></html>");
        browser_.resize(300, 120);
        browser_.show();
    }

    void writePage(const QString& name, const QByteArray& content) {
        QFile f(dir_.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is closed, and so flushed, when f leaves the scope; the page is complete on
        // disk before a test navigates to it.
        f.write(content);
    }

    void load(const QString& name = QStringLiteral("page.html")) {
        browser_.Navigate(dir_.filePath(name));
        // Navigate only starts the load, and this wait sees it through. A failed assertion leaves
        // just this helper, with the failure recorded and the test going on.
        ASSERT_TRUE(browser_.waitForComplete());
        ASSERT_EQ(browser_.ReadyState(), WebBrowser::READYSTATE_COMPLETE);
    }

    QVariant eval(const QString& body) {
        // The text is run as a function body, so it needs a return to give a value. A failed
        // script is recorded as a test failure, and the caller still gets whatever value the
        // result holds.
        const WebBrowser::ScriptResult r = browser_.evaluate(body);
        EXPECT_TRUE(r.ok()) << body.toStdString();
        return r.value;
    }

    // Declared before the browser, so the browser is destroyed first and the folder is removed
    // only after that.
    QTemporaryDir dir_;
    WebBrowser browser_;
};

TEST(JavaScriptString, EscapesEverythingThatCouldEndTheLiteral) {
    const QString encoded = platform::web::toJavaScriptString(QStringLiteral("a\"'\\</script>\n`&"));
    EXPECT_EQ(encoded,
              QStringLiteral("\"a\\u0022\\u0027\\u005c\\u003c\\u002fscript\\u003e\\u000a\\u0060\\u0026\""));
}

TEST_F(WebBrowserTest, HostileAndNonLatinTextRoundTripsAsText) {
    load();
    // Two halves of a surrogate pair, kept apart by an x in the table below so that they form no
    // character. They must come back unchanged, which a conversion through UTF-8 would not manage.
    const QChar loneHigh(0xD83D);
    const QChar loneLow(0xDC00);
    // Several entries would set window.hit if they broke out of the literal; the others test line
    // separators, characters beyond the basic plane, a leading NUL and the empty string.
    const QList<QString> table = {
        QStringLiteral("');window.hit=1;//"),
        QStringLiteral("\");window.hit=1;//"),
        QStringLiteral("</script><script>window.hit=1</script>"),
        QStringLiteral("\\\");window.hit=1;//"),
        QStringLiteral("${window.hit=1}` + `"),
        QStringLiteral("& ? %  # \" \\ \t tab\nnewline\r\u2028\u2029"),
        QString::fromUtf8(
            "\xc3\x9cn\xc3\xaf"
            "c\xc3\xb6"
            "d\xc3\xa9 \xe5\x86\x99\xe7\x9c\x9f \xd1\x84\xd0\xbe\xd1\x82\xd0\xbe \xf0\x9f\x93\xb7"),
        QString(loneHigh) + QStringLiteral("x") + QString(loneLow),
        QString(QChar(0)) + QStringLiteral("nul"),
        QString(),
    };
    const auto area = browser_.Document().getElementById(QStringLiteral("area"));
    ASSERT_TRUE(area.has_value());
    for (const QString& text : table) {
        // First route: the encoded text is pasted into a script as source and read back as a
        // value. The text area below is the second, through setProperty and getProperty.
        EXPECT_EQ(eval(QStringLiteral("return ") + platform::web::toJavaScriptString(text) + QLatin1Char(';'))
                      .toString(),
                  text);
        // A text area keeps every character but a carriage return, which HTML
        // turns into a line feed.
        if (!text.contains(QLatin1Char('\r'))) {
            area->setProperty(QStringLiteral("value"), text);
            EXPECT_EQ(area->getProperty(QStringLiteral("value")).toString(), text);
        }
    }
    // One check at the end covers the whole table, because window.hit would stay set on the page
    // once a text had run as code.
    EXPECT_EQ(eval(QStringLiteral("return typeof window.hit;")).toString(), QStringLiteral("undefined"));
}

TEST_F(WebBrowserTest, PageScriptCannotReachTheProgramsWorld) {
    load();
    // The program's world sees the DOM, not the page's globals …
    EXPECT_EQ(eval(QStringLiteral("return typeof window.pageValue;")).toString(),
              QStringLiteral("undefined"));
    // … and the page's world sees neither the channel nor the listeners.
    browser_.execute(QStringLiteral("document.getElementById('field').setAttribute('data-w', 'app');"));
    QWebEnginePage* page = browser_.view()->page();
    QString inPage;
    bool answered = false;
    // Called without a world, runJavaScript uses the page's own one. Since typeof on an undeclared
    // name gives "undefined" and does not throw, one expression can test three names.
    page->runJavaScript(QStringLiteral("typeof qt + ',' + typeof window.__zembra + ',' + typeof QWebChannel"),
                        [&](const QVariant& v) {
                            inPage = v.toString();
                            answered = true;
                        });
    // The answer comes through a callback, so the loop has to run until it does. The flag is
    // separate from the text, because an empty text could also be an answer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 10000));
    EXPECT_EQ(inPage, QStringLiteral("undefined,undefined,undefined"));
}

TEST_F(WebBrowserTest, DocumentTitleAndMissingElement) {
    load();
    EXPECT_EQ(browser_.LocationName(), QString::fromUtf8("T\xc3\xaftle"));
    EXPECT_FALSE(browser_.Document().getElementById(QStringLiteral("nothing")).has_value());
    const auto field = browser_.Document().getElementById(QStringLiteral("field"));
    ASSERT_TRUE(field.has_value());
    // Takes the element out of the page while the handle to it lives on here. The next use of the
    // handle must raise error 91 and not return an empty value.
    field->evaluate(QStringLiteral("e.remove();"));
    try {
        (void)field->getProperty(QStringLiteral("value"));
        FAIL() << "a removed element answered";
    } catch (const platform::RuntimeError& e) {
        EXPECT_EQ(e.number(), 91);
    }
}

// Several writes in one round trip mean what their single calls mean: bare
// lengths in pixels, IE's scroll attribute as the overflow style, text as
// text; a failing write raises and leaves the writes before it made.
TEST_F(WebBrowserTest, WritesInOneRoundTripMeanWhatTheirSingleCallsMean) {
    load();
    using Write = platform::web::HTMLElement::Write;
    const platform::web::HTMLElement body = browser_.Document().body();
    body.write({Write::style(QStringLiteral("borderWidth"), QStringLiteral("0")),
                Write::style(QStringLiteral("margin"), QStringLiteral("-10 0 0 0")),
                Write::attribute(QStringLiteral("Scroll"), QStringLiteral("no"))});
    // The first of four bare lengths, -10, comes back as -10px. A border width of 0 gets its unit
    // in the same way.
    EXPECT_EQ(body.getStyle(QStringLiteral("marginTop")), QStringLiteral("-10px"));
    EXPECT_EQ(body.getStyle(QStringLiteral("borderWidth")), QStringLiteral("0px"));
    // Written as "Scroll" and read as "scroll": the case of the name makes no difference. The
    // value "no" also shows up as hidden overflow on the document's root element.
    EXPECT_EQ(body.getAttribute(QStringLiteral("scroll")), QStringLiteral("no"));
    EXPECT_EQ(eval(QStringLiteral("return document.documentElement.style.overflow;")).toString(),
              QStringLiteral("hidden"));

    const auto area = browser_.Document().getElementById(QStringLiteral("area"));
    ASSERT_TRUE(area.has_value());
    const QString hostile = QStringLiteral("');window.hit=1;//\n\"");
    area->write({Write::property(QStringLiteral("value"), hostile),
                 Write::style(QStringLiteral("color"), QStringLiteral("#5B5B5B"))});
    EXPECT_EQ(area->getProperty(QStringLiteral("value")).toString(), hostile);
    // The engine returns colours in its own notation: hexadecimal 5B is 91, hence rgb(91, 91, 91).
    EXPECT_EQ(area->getStyle(QStringLiteral("color")), QStringLiteral("rgb(91, 91, 91)"));
    EXPECT_EQ(eval(QStringLiteral("return typeof window.hit;")).toString(), QStringLiteral("undefined"));

    // An attribute name the page refuses stops the writes there.
    try {
        // The space makes the second name invalid, so the batch stops there with error 440. The
        // width before it stays at 50px, and the height after it is never set and reads as empty.
        area->write({Write::style(QStringLiteral("width"), QStringLiteral("50")),
                     Write::attribute(QStringLiteral("no name"), QStringLiteral("x")),
                     Write::style(QStringLiteral("height"), QStringLiteral("20"))});
        FAIL() << "the refused attribute did not raise";
    } catch (const platform::RuntimeError& e) {
        EXPECT_EQ(e.number(), 440);
    }
    EXPECT_EQ(area->getStyle(QStringLiteral("width")), QStringLiteral("50px"));
    EXPECT_EQ(area->getStyle(QStringLiteral("height")), QString());

    area->evaluate(QStringLiteral("e.remove();"));
    try {
        area->write({Write::property(QStringLiteral("value"), QStringLiteral("gone"))});
        FAIL() << "a removed element took a write";
    } catch (const platform::RuntimeError& e) {
        EXPECT_EQ(e.number(), 91);
    }
}

TEST_F(WebBrowserTest, MissingPageEndsTheWaitAtOnce) {
    browser_.Navigate(dir_.filePath(QStringLiteral("absent.html")));
    // The result must be false long before the 60 seconds are over. READYSTATE_COMPLETE then only
    // says that loading has ended; LoadSucceeded() tells whether it worked.
    EXPECT_FALSE(browser_.waitForComplete(60000));
    EXPECT_EQ(browser_.ReadyState(), WebBrowser::READYSTATE_COMPLETE);
    EXPECT_FALSE(browser_.LoadSucceeded());
    load(); // still usable
}

TEST_F(WebBrowserTest, ProgramPagesNavigateNowhere) {
    load();
    const QString here = browser_.LocationURL();
    std::vector<NavigationRequest> asked;
    // Returning true refuses a navigation and false lets it go on. The link is not followed by the
    // program's own Navigate, so byProgram is false, the handler returns true and the page stays
    // where it was.
    browser_.setBeforeNavigate([&](const NavigationRequest& r) {
        asked.push_back(r);
        // A read here would never complete; the layer refuses it at once.
        EXPECT_EQ(browser_.evaluate(QStringLiteral("return 1;")).status,
                  WebBrowser::ScriptResult::Status::NotNow);
        return !r.byProgram;
    });
    browser_.execute(QStringLiteral("document.getElementById('away').click();"));
    // The request arrives through the event loop, some time after the click was sent to the page.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !asked.empty(); }, 10000));
    EXPECT_EQ(asked.front().url, QUrl(QStringLiteral("http://127.0.0.1:9/")));
    EXPECT_FALSE(asked.front().byProgram);
    EXPECT_TRUE(asked.front().topLevel);
    EXPECT_EQ(eval(QStringLiteral("return location.href;")).toString(), here);
    EXPECT_EQ(browser_.LocationURL(), here);
}

TEST_F(WebBrowserTest, ElementEventsArriveThroughTheEventLoopAndSwallowedKeysNever) {
    load();
    std::vector<std::pair<int, bool>> keys;
    int focused = 0;
    ASSERT_TRUE(
        browser_.attachEvent(QStringLiteral("field"), QStringLiteral("keydown"), [&](HTMLEventObj& e) {
            // Inside the handler the page can be read synchronously.
            EXPECT_TRUE(browser_.evaluate(QStringLiteral("return 1;")).ok());
            keys.emplace_back(e.keyCode, e.ctrlKey);
        }));
    ASSERT_TRUE(browser_.attachEvent(QStringLiteral("field"), QStringLiteral("focusin"),
                                     [&](HTMLEventObj&) { ++focused; }));
    EXPECT_FALSE(
        browser_.attachEvent(QStringLiteral("nothing"), QStringLiteral("keydown"), [](HTMLEventObj&) {}));
    // Returning true swallows a key. 78 is N, held back only together with Ctrl, and 116 is F5,
    // held back with or without it.
    browser_.setKeyFilter(
        [](const WebBrowser::KeyStroke& k) { return (k.ctrl && k.keyCode == 78) || k.keyCode == 116; });

    ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser_));
    browser_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&browser_));
    browser_.giveKeyboardFocus();
    // The page starts the field with an x; it is emptied so that its text can later be compared
    // with exactly the letter typed.
    browser_.Document()
        .getElementById(QStringLiteral("field"))
        ->setProperty(QStringLiteral("value"), QString());
    browser_.Document().getElementById(QStringLiteral("field"))->focus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return focused == 1; }, 10000));
    // Qt's web view hands keyboard input to an inner widget, its focus proxy, so the keys have to
    // be sent there.
    QWidget* proxy = browser_.view()->focusProxy();
    ASSERT_NE(proxy, nullptr);
    // The keys to be swallowed go first and the plain N last. Once the N has had its effect in the
    // field, a leaked Ctrl+N or F5 would have reached the page before it.
    QTest::keyClick(proxy, Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(proxy, Qt::Key_F5);
    QTest::keyClick(proxy, Qt::Key_N);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !keys.empty(); }, 10000));
    // The last key is through once its text is in the field.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return eval(QStringLiteral("return document.getElementById('field').value;")).toString() ==
                   QStringLiteral("n");
        },
        10000));
    // N reaches the page (the Ctrl key itself may too); Ctrl+N and F5 do not.
    std::erase(keys, std::make_pair(17, true));
    std::erase(keys, std::make_pair(17, false));
    // The key code names the key and not the letter, so a typed small n is reported as 78. One
    // more entry here would be a key that got past the filter.
    const std::vector<std::pair<int, bool>> expected = {{78, false}};
    EXPECT_EQ(keys, expected);
}

// Several events of one element attached in one call arrive as if each had
// been attached alone; a missing element takes none.
TEST_F(WebBrowserTest, EventsAttachedTogetherEachArrive) {
    load();
    std::vector<QString> seen;
    std::vector<std::pair<QString, WebBrowser::EventHandler>> handlers;
    for (const QString& type : {QStringLiteral("focusin"), QStringLiteral("focusout")}) {
        handlers.emplace_back(type, [&seen](HTMLEventObj& e) { seen.push_back(e.type); });
    }
    ASSERT_TRUE(browser_.attachEvents(QStringLiteral("field"), handlers));
    EXPECT_FALSE(browser_.attachEvents(QStringLiteral("nothing"), handlers));
    // An empty list of handlers is answered with false, just like a missing element, though the
    // field itself exists.
    EXPECT_FALSE(browser_.attachEvents(QStringLiteral("field"), {}));

    ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser_));
    browser_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&browser_));
    browser_.giveKeyboardFocus();
    const auto field = browser_.Document().getElementById(QStringLiteral("field"));
    ASSERT_TRUE(field.has_value());
    field->focus();
    // Waits for the focus to arrive before taking it away, so that each event is seen on its own
    // and the order is certain.
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 1; }, 10000));
    field->call(QStringLiteral("blur"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 2; }, 10000));
    const std::vector<QString> expected = {QStringLiteral("focusin"), QStringLiteral("focusout")};
    EXPECT_EQ(seen, expected);
}

// A page event raised while a synchronous read waits reaches its handler
// only after the read has returned, whichever page the read was of: a
// handler's own reads never nest inside another read's wait.
TEST_F(WebBrowserTest, PageEventsWaitForTheReadInProgress) {
    // A form's reset event is raised by the engine itself, at once and
    // whether or not the page has the keyboard focus (focus events would
    // depend on the window system's activation, which a busy machine delays).
    writePage(
        QStringLiteral("form.html"),
        "<!DOCTYPE html><html><body><form id=\"form\"><input name=\"a\" value=\"x\"></form></body></html>");
    WebBrowser other;
    other.resize(300, 120);
    other.show();
    other.Navigate(dir_.filePath(QStringLiteral("page.html")));
    ASSERT_TRUE(other.waitForComplete());
    load(QStringLiteral("form.html"));
    bool reading = false;
    QList<bool> duringRead;
    ASSERT_TRUE(browser_.attachEvent(QStringLiteral("form"), QStringLiteral("reset"), [&](HTMLEventObj&) {
        duringRead.append(reading);
        // The handler reads its page, as the controls' handlers do.
        EXPECT_TRUE(browser_.evaluate(QStringLiteral("return document.forms.length;")).ok());
    }));
    for (WebBrowser* reader : {&browser_, &other}) {
        SCOPED_TRACE(reader == &browser_ ? "a read of the same page" : "a read of another page");
        duringRead.clear();
        // The event is raised at once; the read that follows lingers, so the
        // event arrives while it waits.
        browser_.execute(QStringLiteral("document.getElementById('form').reset();"));
        reading = true;
        EXPECT_TRUE(
            reader->evaluate(QStringLiteral("var t=Date.now();while(Date.now()-t<500){}return 1;")).ok());
        reading = false;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !duringRead.isEmpty(); }, 10000));
        EXPECT_EQ(duringRead, QList<bool>{false});
    }
}

// A frame reports the address its document really loaded, as the page does;
// a frame whose load failed (a program page may not frame a
// file) and a load event the page fires on a frame itself report nothing.
TEST_F(WebBrowserTest, FramesReportTheAddressTheirDocumentLoaded) {
    writePage(QStringLiteral("inner.html"), "<!DOCTYPE html><html><body>inner</body></html>");
    writePage(
        QStringLiteral("outer.html"),
        "<!DOCTYPE html><html><body><iframe id=\"shown\" src=\"data:text/html,inner\"></iframe>"
        "<iframe id=\"refused\" src=\"inner.html\"></iframe><script>addEventListener('load', () => {"
        "document.getElementById('refused').dispatchEvent(new Event('load'));"
        "document.getElementById('shown').dispatchEvent(new Event('load')); });</script></body></html>");
    std::vector<std::pair<QString, bool>> completed;
    QObject::connect(&browser_, &WebBrowser::DocumentComplete,
                     [&](const QString& url, bool topLevel) { completed.emplace_back(url, topLevel); });
    std::vector<NavigationRequest> asked;
    browser_.setBeforeNavigate([&](const NavigationRequest& r) {
        asked.push_back(r);
        return false;
    });
    load(QStringLiteral("outer.html"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return completed.size() >= 2; }, 10000));
    // A round trip to the page: whatever it reported meanwhile has come.
    EXPECT_EQ(eval(QStringLiteral("return 1;")).toInt(), 1);
    QCoreApplication::processEvents();
    // Each report in its own order: a frame's load comes before its page's.
    std::sort(completed.begin(), completed.end());
    const std::vector<std::pair<QString, bool>> expected = {{QStringLiteral("data:text/html,inner"), false},
                                                            {browser_.LocationURL(), true}};
    EXPECT_EQ(completed, expected);
    ASSERT_GE(asked.size(), 2u);
    EXPECT_TRUE(asked[0].topLevel && asked[0].byProgram);
    EXPECT_FALSE(asked[1].topLevel);
}

TEST_F(WebBrowserTest, ADeadRendererEndsTheWait) {
    load();
    const qint64 pid = browser_.view()->page()->renderProcessPid();
    // kill() with 0 would signal the test's own process group, so the test stops here if there is
    // no renderer process yet.
    ASSERT_GT(pid, 0);
    // Fires from the loop in which the evaluation below waits. That script never ends by itself,
    // so only the renderer's death or the limit of 120 seconds can end the wait, and the status
    // tells which it was.
    QTimer::singleShot(300, [pid] { ::kill(static_cast<pid_t>(pid), SIGKILL); });
    const WebBrowser::ScriptResult r = browser_.evaluate(QStringLiteral("for(;;){}"), 120000);
    EXPECT_EQ(r.status, WebBrowser::ScriptResult::Status::PageGone);
    // Nothing waits for a renderer that is gone.
    EXPECT_EQ(browser_.evaluate(QStringLiteral("return 1;"), 120000).status,
              WebBrowser::ScriptResult::Status::PageGone);
    // A new navigation brings the page back: after it, scripts get answers again in the same
    // browser object.
    load();
    EXPECT_EQ(eval(QStringLiteral("return 2;")).toInt(), 2);
}

} // namespace
