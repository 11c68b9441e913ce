#pragma once

// A host window for one Unicode control, the program folder's resources
// pointing at the shipped pages, and the page reads the tests check with.
#include "foundation/ProgramState.h"
#include "platform/web/HTMLDocument.h"
#include "platform/web/JavaScriptString.h"
#include "platform/web/WebBrowser.h"
#include "support/QtPrinters.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QWebEngineView>
#include <gtest/gtest.h>
#include <memory>

class UnicodeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ProgramState = ProgramStateRecord{};
        ProgramState.strResourcesPath = QStringLiteral(ZEMBRA_SOURCE_DIR "/install/Resources/");
        host_ = std::make_unique<QWidget>();
        host_->resize(420, 160);
    }
    void TearDown() override {
        host_.reset();
        ProgramState = ProgramStateRecord{};
    }

    template <typename Control> Control* make() {
        auto* control = new Control(host_.get());
        control->setGeometry(10, 10, 400, 120);
        // On a display server, showing and activating are round trips, and
        // page focus events need the active window.
        host_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(host_.get()));
        host_->activateWindow();
        QApplication::setActiveWindow(host_.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(host_.get()));
        return control;
    }

    // A value read in the program's world of the control's page.
    static QVariant read(platform::web::WebBrowser* browser, const QString& body) {
        const auto r = browser->evaluate(body);
        EXPECT_TRUE(r.ok()) << body.toStdString() << " status " << static_cast<int>(r.status);
        return r.value;
    }
    static QString elementValue(platform::web::WebBrowser* browser, const QString& id) {
        return read(browser, QStringLiteral("return document.getElementById(") +
                                 platform::web::toJavaScriptString(id) + QStringLiteral(").value;"))
            .toString();
    }
    static QWidget* keyTarget(platform::web::WebBrowser* browser) {
        QWidget* proxy = browser->view()->focusProxy();
        return proxy != nullptr ? proxy : browser->view();
    }
    // Waits until the page's element holds the value: typed keys reach the
    // page asynchronously.
    static bool waitForValue(platform::web::WebBrowser* browser, const QString& id, const QString& value) {
        return QTest::qWaitFor([&] { return elementValue(browser, id) == value; }, 10000);
    }
    // The key codes the page itself gets from now on, in order ("c" marks
    // Ctrl held): what a key filter kept from the page is missing there.
    static void recordPageKeys(platform::web::WebBrowser* browser) {
        (void)read(browser,
                   QStringLiteral("window.__keys = []; document.addEventListener('keydown', "
                                  "e => window.__keys.push((e.ctrlKey ? 'c' : '') + e.keyCode), true);"
                                  "return 0;"));
    }
    // The recorded keys once the last one expected has come (keys reach the
    // page in order, so every key before it has come too).
    static QString pageKeysUpTo(platform::web::WebBrowser* browser, const QString& last) {
        QString keys;
        (void)QTest::qWaitFor(
            [&] {
                keys = read(browser, QStringLiteral("return window.__keys.join(' ');")).toString();
                return keys.endsWith(last);
            },
            10000);
        return keys;
    }
    static bool noMenuShown() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMenu*>(w) != nullptr && w->isVisible()) {
                return false;
            }
        }
        return QApplication::activePopupWidget() == nullptr;
    }

    std::unique_ptr<QWidget> host_;
};

// Texts that must stay exactly what they are on the way into a page and back.
inline QList<QString> hostileTexts() {
    return {
        QStringLiteral("');alert(1)//"),
        QStringLiteral("\");window.hit=1;//"),
        QStringLiteral("</textarea><script>window.hit=1</script>"),
        QStringLiteral("& ? % # \" \\ \ttab"),
        QString::fromUtf8("\xc3\x9cn\xc3\xaf"
                          "c\xc3\xb6"
                          "d\xc3\xa9 \xe5\x86\x99\xe7\x9c\x9f \xd1\x84\xd0\xbe\xd1\x82\xd0\xbe"),
        QString::fromUtf8(
            "\xf0\x9f\x93\xb7 \xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 \xe0\xa4\xa8\xe0\xa4\xae"),
        QString(QChar(0xD83D)) + QStringLiteral(" lone ") + QString(QChar(0xDE00)),
    };
}
