// Tests of the skinned push button's mouse, keyboard and click events.

#include "ButtonFixture.h"
#include "platform/com/ClassRegistry.h"
#include "platform/core/RuntimeError.h"
#include "support/QtPrinters.h"

#include <QSignalSpy>
#include <functional>

using platform::RuntimeError;
using platform::ui::ctButton;

namespace {

// Pairs a way of activating the button with a name for the failure message, since one loop runs
// them all.
struct Activation {
    const char* name;
    std::function<void(qvButton*)> act;
};

// Qt has separate key codes for the main and the keypad Enter, hence two rows. No row may press
// the mouse, as a left press would let the clicks of later rows through.
const Activation activations[] = {
    {"Enter", [](qvButton* b) { QTest::keyClick(b->button(), Qt::Key_Return); }},
    {"keypad Enter", [](qvButton* b) { QTest::keyClick(b->button(), Qt::Key_Enter, Qt::KeypadModifier); }},
    {"Space", [](qvButton* b) { QTest::keyClick(b->button(), Qt::Key_Space); }},
    {"DoClick", [](qvButton* b) { b->DoClick(); }},
};

} // namespace

TEST_F(ButtonTest, KeyboardAndDoClickRaiseNoClickBeforeAnyMousePress) {
    for (const Activation& a : activations) {
        // The spies are new in each pass and count from zero, while the button and its memory of
        // mouse presses carry over.
        QSignalSpy outer(button, &qvButton::Click);
        QSignalSpy innerClicks(inner(), &ctButton::Click);
        a.act(button);
        EXPECT_EQ(innerClicks.count(), 1) << a.name << ": the inner button clicks";
        EXPECT_EQ(outer.count(), 0) << a.name << ": the filter holds it back";
    }
}

TEST_F(ButtonTest, LastMousePressDecidesWhetherKeyboardClicksPass) {
    struct Case {
        Qt::MouseButton pressed;
        int clicksFromMouse;
        int clicksFromEnter;
    };
    // The left button comes last and leaves the gate open after the loop, so the right press that
    // follows has something to close.
    const Case cases[] = {{Qt::RightButton, 0, 0}, {Qt::MiddleButton, 0, 0}, {Qt::LeftButton, 1, 1}};
    for (const Case& c : cases) {
        QSignalSpy clicks(button, &qvButton::Click);
        QTest::mouseClick(inner(), c.pressed, Qt::NoModifier, QPoint(20, 10));
        EXPECT_EQ(clicks.count(), c.clicksFromMouse) << int(c.pressed);
        QTest::keyClick(inner(), Qt::Key_Return);
        // The spy adds up both steps: the left button expects 1 + 1 = 2, the other two expect 0.
        EXPECT_EQ(clicks.count(), c.clicksFromMouse + c.clicksFromEnter) << int(c.pressed);
    }
    // A right press after a left one closes the gate again.
    QSignalSpy clicks(button, &qvButton::Click);
    QTest::mouseClick(inner(), Qt::RightButton, Qt::NoModifier, QPoint(20, 10));
    button->DoClick();
    QTest::keyClick(inner(), Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 0);
}

TEST_F(ButtonTest, MouseEventsCarryButtonMaskAndTwipsAndDoubleClickPassesAfterLeftPress) {
    // None of the expected values is -1, so a signal that never came would fail the checks.
    std::int16_t pressed = -1;
    float x = -1;
    float y = -1;
    QObject::connect(button, &qvButton::MouseDown, [&](std::int16_t b, std::int16_t, float px, float py) {
        pressed = b;
        x = px;
        y = py;
    });
    QSignalSpy doubles(button, &qvButton::DblClick);
    QTest::mouseClick(inner(), Qt::RightButton, Qt::NoModifier, QPoint(4, 6));
    // The mask is 2 for the right button and 1 for the left. Positions arrive in twips at 15 to
    // the pixel: 4 gives 60 and 6 gives 90.
    EXPECT_EQ(pressed, 2);
    EXPECT_FLOAT_EQ(x, 60.0f);
    EXPECT_FLOAT_EQ(y, 90.0f);
    QSignalSpy clicks(button, &qvButton::Click);
    // A double click as the desktop delivers it: press, release, double
    // click in place of the second press, release.
    QTest::mouseClick(inner(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    QTest::mouseDClick(inner(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    QTest::mouseRelease(inner(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(doubles.count(), 1);
    EXPECT_EQ(clicks.count(), 1) << "the second press is the double click, not another click";
}

TEST_F(ButtonTest, KeyHandlerThatClearsTheKeyCodeCancelsTheKey) {
    // This left press lets keyboard clicks through; without it the zero counts below would prove
    // nothing. The spy is made afterwards, so the mouse's own click is not counted.
    QTest::mouseClick(inner(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    QSignalSpy clicks(button, &qvButton::Click);
    std::int16_t seen = 0;
    auto c = QObject::connect(button, &qvButton::KeyDown, [&](std::int16_t& code, std::int16_t) {
        seen = code;
        // The code is passed by reference, so the zero goes back to the button, which then drops
        // the key.
        code = 0;
    });
    QTest::keyClick(inner(), Qt::Key_Return);
    EXPECT_EQ(seen, 13);
    EXPECT_EQ(clicks.count(), 0);
    // With the first handler gone, KeyPress alone can be what cancels the Space key.
    QObject::disconnect(c);
    QObject::connect(button, &qvButton::KeyPress, [](std::int16_t& ascii) { ascii = 0; });
    QTest::keyClick(inner(), Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 0) << "KeyAscii 0 cancels too";
}

TEST_F(ButtonTest, ToolTipOnDisabledButtonOnlyStoresUntilEnabled) {
    button->setEnabled(false);
    button->setToolTip(QStringLiteral("Zip"));
    EXPECT_EQ(button->ToolTip(), QStringLiteral("Zip"));
    // Not even the tooltip object exists yet; enabling the button creates it from the stored text.
    EXPECT_EQ(button->tooltip(), nullptr);
    EXPECT_EQ(tipWindows(), 0);

    button->setEnabled(true);
    // The pointer is used in the next lines, so a null one must end the test here.
    ASSERT_NE(button->tooltip(), nullptr);
    // The button sets 3000 itself; a clsTooltip on its own starts with 5000.
    EXPECT_EQ(button->tooltip()->VisibleTime(), 3000);
    ASSERT_NE(button->tooltip()->window(), nullptr);
    EXPECT_EQ(button->tooltip()->window()->tipText(), QStringLiteral("Zip"));
    EXPECT_EQ(button->tooltip()->window()->autoPopTime(), 3000);
    // The tip is attached to the frame, not to the nested button.
    EXPECT_EQ(button->tooltip()->window()->tool(), button->frame());
    EXPECT_EQ(tipWindows(), 1);
}

TEST_F(ButtonTest, DisablingDestroysTheWindowAndEnablingWithEmptyTextMakesNone) {
    button->setToolTip(QStringLiteral("Print"));
    ASSERT_EQ(tipWindows(), 1);
    // Kept to prove that the same object survives disabling and enabling, and that just its window
    // is destroyed.
    clsTooltip* kept = button->tooltip();
    button->setEnabled(false);
    EXPECT_EQ(tipWindows(), 0);
    EXPECT_EQ(button->tooltip(), kept) << "the object stays";
    EXPECT_EQ(kept->state(), TTIDestoryed);

    // Set while disabled, the empty text is just stored, and enabling then finds nothing to show.
    button->setToolTip(QString());
    button->setEnabled(true);
    EXPECT_EQ(tipWindows(), 0);
    EXPECT_EQ(button->tooltip(), kept);

    button->setToolTip(QStringLiteral(" "));
    EXPECT_EQ(tipWindows(), 1);
    button->setEnabled(false);
    button->setEnabled(true);
    EXPECT_EQ(tipWindows(), 1) << "a text of blanks is not empty";
}

TEST_F(ButtonTest, SettingToolTipTwiceLeavesOneWindowTheSecond) {
    button->setToolTip(QStringLiteral("Zembra to Dropbox"));
    button->setToolTip(QStringLiteral("Settings & more"));
    EXPECT_EQ(tipWindows(), 1);
    EXPECT_EQ(button->tooltip()->window()->shownText(), QStringLiteral("Settings & more"));
    // Setting a text on an enabled button makes a window without asking whether the text is empty;
    // that question decides when the button is being enabled.
    button->setToolTip(QString());
    EXPECT_EQ(tipWindows(), 1) << "an empty text on an enabled button still makes a tooltip";
}

TEST_F(ButtonTest, TipSettingsApplyAtTheNextCreationOnly) {
    button->setToolTip(QStringLiteral("Hide"));
    // The next setToolTip replaces this window, so the pointer is checked before that call and not
    // used after it.
    platform::ui::TooltipWindow* first = button->tooltip()->window();
    button->setTipStyle(TTBalloon);
    button->setTipIcon(TTIconWarning);
    button->setTipTitle(QStringLiteral("Careful"));
    EXPECT_EQ(first->windowStyle() & platform::ui::TTS_BALLOON, 0u);
    EXPECT_TRUE(first->title().isEmpty());

    // Setting the same text again is enough to build a new window, which then picks up the style,
    // icon and title.
    button->setToolTip(QStringLiteral("Hide"));
    platform::ui::TooltipWindow* second = button->tooltip()->window();
    EXPECT_EQ(second->windowStyle(),
              platform::ui::TTS_ALWAYSTIP | platform::ui::TTS_NOPREFIX | platform::ui::TTS_BALLOON);
    EXPECT_EQ(second->title(), QStringLiteral("Careful"));
    EXPECT_EQ(second->titleIcon(), int(TTIconWarning));
}

TEST_F(ButtonTest, HwndIsTheFramesWindowAndCannotBeWritten) {
    const WId id = button->hWnd();
    EXPECT_NE(id, WId(0));
    EXPECT_EQ(id, button->frame()->winId());
    // Writing the handle is refused in both modes, with error 382 normally and 387 in design mode.
    for (bool design : {false, true}) {
        button->setDesignMode(design);
        try {
            button->setHWnd(42);
            // FAIL() returns from the test, so a setter that does not throw cannot pass unnoticed.
            FAIL() << "no error";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), design ? 387 : 382);
        }
    }
    EXPECT_EQ(button->hWnd(), id);
}

TEST_F(ButtonTest, ResizeKeepsFrameAndInnerButtonFillingTheControl) {
    // Both sides differ from the fixture's 75 x 23, so the checks pass only if frame and nested
    // button followed the resize.
    button->resize(49, 50);
    EXPECT_EQ(button->frame()->geometry(), QRect(0, 0, 49, 50));
    EXPECT_EQ(inner()->geometry(), QRect(0, 0, 49, 50));
}

TEST_F(ButtonTest, SettersReportTheirKeys) {
    QSignalSpy changes(button, &qvButton::PropertyChanged);
    button->setCaption(QStringLiteral("OK"));
    // The reported key is not always the setter's name: setstate reports "State" and setFontBold
    // reports "Font".
    button->setstate(false);
    button->setFontBold(true);
    button->setEnabled(false);
    button->setToolTip(QStringLiteral("t"));
    // Five calls must give five reports; a setter reporting twice or not at all stops the test
    // here.
    ASSERT_EQ(changes.count(), 5);
    QStringList keys;
    for (const auto& args : changes) {
        keys << args.at(0).toString();
    }
    // The list is compared as a whole, so the reports must also come in the order of the calls.
    EXPECT_EQ(keys, (QStringList{QStringLiteral("Caption"), QStringLiteral("State"), QStringLiteral("Font"),
                                 QStringLiteral("Enabled"), QStringLiteral("ToolTip")}));
    EXPECT_TRUE(inner()->Font().bold());
    EXPECT_EQ(inner()->Caption(), QStringLiteral("OK"));
}

TEST(qvButtonClass, CreatedByProgIdAndOwnedByTheWindowItIsPlacedOn) {
    auto loose = platform::com::CreateObject<qvButton>(QStringLiteral("qvButtonCtl.qvButton"));
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->Caption(), QStringLiteral("ctButton1"));

    QWidget window;
    // A QPointer turns null when its object is deleted, so it can tell whether the button outlived
    // the handle.
    QPointer<qvButton> placed;
    {
        auto b = platform::com::CreateObject<qvButton>(QStringLiteral("qvButtonCtl.qvButton"));
        // From here the window owns the button. When the handle goes out of scope at the closing
        // brace, it must leave a button that has a parent alive.
        b->setParent(&window);
        placed = b.get();
    }
    EXPECT_FALSE(placed.isNull()) << "the window keeps the button it holds";
}
