// Tests of the tooltip window: delays, hiding, prefixes and balloon placement.

#include "platform/ui/TooltipWindow.h"
#include "support/QtPrinters.h"

#include <QApplication>
#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

// A tool inside a shown window, with a child that covers it completely. Both are owned by their
// parent widget. The tips belong to the test bodies, so they are gone before the window is.
class TooltipWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(300, 200);
        tool = new QWidget(&window);
        tool->setGeometry(20, 20, 75, 23);
        child = new QWidget(tool);
        child->setGeometry(0, 0, 75, 23);
        window.show();
        // The window has to be on screen first, since the tests map tool coordinates to global
        // ones and look at the visibility of the tip.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Builds a tip attached to `tool` through its window id, with the initial delay cut to 10 ms
    // so that tests need not wait for the normal one.
    std::unique_ptr<TooltipWindow> make(std::uint32_t style, const QString& text, std::uint32_t flags) {
        auto tip = std::make_unique<TooltipWindow>(style);
        TOOLINFO info;
        info.uFlags = flags;
        info.uId = tool->winId();
        info.hwnd = info.uId;
        info.lpszText = text;
        // A soft check, because the fatal ASSERT macros work only in functions that return void.
        EXPECT_TRUE(tip->AddTool(info));
        tip->SetDelayTime(TTDT_INITIAL, 10);
        return tip;
    }

    void enterTool() {
        // The event is sent by hand, so the real pointer does not matter. The tool sits at (20,
        // 20), hence (5, 5) inside it is (25, 25) in the window.
        QEnterEvent enter(QPointF(5, 5), QPointF(25, 25), tool->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(tool, &enter);
    }

    QWidget window;
    QWidget* tool = nullptr;
    QWidget* child = nullptr;
};

} // namespace

TEST_F(TooltipWindowTest, ShowsAfterTheInitialDelayAndHidesAfterTheAutoPopTime) {
    auto tip = make(TTS_ALWAYSTIP | TTS_NOPREFIX, QStringLiteral("Zembra to Google Drive"),
                    TTF_IDISHWND | TTF_SUBCLASS);
    tip->SetDelayTime(TTDT_AUTOPOP, 30);
    // Both spies exist before the pointer enters, so neither signal can be missed.
    QSignalSpy shown(tip.get(), &TooltipWindow::shown);
    QSignalSpy hidden(tip.get(), &TooltipWindow::hidden);
    enterTool();
    // No event loop has run since the pointer entered, so even a timer of 10 ms cannot have fired
    // yet.
    EXPECT_FALSE(tip->isVisible()) << "not before the initial delay";
    ASSERT_TRUE(shown.wait(2000));
    EXPECT_TRUE(tip->isVisible());
    EXPECT_GE(tip->width(), QFontMetrics(QToolTip::font()).horizontalAdvance(tip->tipText()));
    ASSERT_TRUE(hidden.wait(2000));
    EXPECT_FALSE(tip->isVisible());
}

TEST_F(TooltipWindowTest, LeavingOrPressingAnywhereOnTheToolHidesTheTip) {
    auto tip = make(TTS_ALWAYSTIP, QStringLiteral("Hide"), TTF_IDISHWND | TTF_SUBCLASS);
    for (QEvent::Type how : {QEvent::Leave, QEvent::MouseButtonPress}) {
        // Shows the tip directly, without the pointer or the delay, so each round tests the hiding
        // alone.
        tip->popUp();
        ASSERT_TRUE(tip->isVisible());
        if (how == QEvent::Leave) {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(tool, &leave);
        } else {
            // The child covers the tool and gets the press in its place, so a tip that listened to
            // the tool's own events alone might stay up.
            QTest::mousePress(child, Qt::LeftButton); // on a child of the tool
        }
        EXPECT_FALSE(tip->isVisible()) << int(how);
    }
}

// Without the style a single `&` is dropped and a double one becomes one: `&Save && Share` reads
// `Save & Share`. With it the text is left as it is.
TEST_F(TooltipWindowTest, PrefixRuleAppliesOnlyWithoutNoPrefix) {
    const QString text = QStringLiteral("&Save && Share");
    EXPECT_EQ(make(TTS_NOPREFIX, text, TTF_IDISHWND)->shownText(), text);
    EXPECT_EQ(make(0, text, TTF_IDISHWND)->shownText(), QStringLiteral("Save & Share"));
}

TEST_F(TooltipWindowTest, CentredBalloonHangsBelowTheMiddleOfTheTool) {
    auto tip = make(TTS_BALLOON | TTS_NOPREFIX, QStringLiteral("Print"),
                    TTF_IDISHWND | TTF_SUBCLASS | TTF_CENTERTIP);
    tip->SetTitle(TTI_INFO, QStringLiteral("Zembra"));
    tip->popUp();
    const QRect toolRect(tool->mapToGlobal(QPoint(0, 0)), tool->size());
    // `QRect::bottom()` is the last row inside the rectangle. For a tool 23 high at y = 100 it is
    // 122, so the balloon starts at 123, touching the tool without covering it.
    EXPECT_EQ(tip->geometry().top(), toolRect.bottom() + 1);
    // One pixel of play, as the centre of an even width is rounded to a whole pixel.
    EXPECT_LE(std::abs(tip->geometry().center().x() - toolRect.center().x()), 1);
    EXPECT_FALSE(tip->mask().isEmpty()) << "a balloon is shaped";
}

// The id belongs to no widget. The failed `AddTool` leaves the tip without a tool, and a later
// `popUp` then has to do nothing.
TEST_F(TooltipWindowTest, UnknownWindowIdAttachesNothing) {
    TooltipWindow tip(TTS_ALWAYSTIP);
    TOOLINFO info;
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.uId = WId(0x7FFFFFF0);
    EXPECT_FALSE(tip.AddTool(info));
    EXPECT_EQ(tip.tool(), nullptr);
    tip.popUp();
    EXPECT_FALSE(tip.isVisible());
}
