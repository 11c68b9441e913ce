// Tests of the bought controls' push button, OLE colours and the property bag.

#include "platform/ui/OleColor.h"
#include "platform/ui/PropertyBag.h"
#include "platform/ui/ctButton.h"
#include "support/QtPrinters.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace platform::ui;

// The low byte is red and the third is blue, so 0x06C1C1 is red C1, green C1, blue 06. Values with
// the top bit set name a system colour and are looked up in the palette, so those expectations are
// read from it and hold under any theme.
TEST(OleColor, PlainColoursAreBlueGreenRedAndSystemColoursFollowThePalette) {
    const QPalette p = QApplication::palette();
    struct Case {
        OleColor ole;
        QColor expected;
    };
    const Case cases[] = {
        {0x0000FF, QColor(255, 0, 0)},
        {0xFF0000, QColor(0, 0, 255)},
        {0x06C1C1, QColor(0xC1, 0xC1, 0x06)},
        {0x8000000F, p.color(QPalette::Button)},
        {0x80000012, p.color(QPalette::ButtonText)},
        {0x80000010, p.color(QPalette::Mid)},
        {0x8000000E, p.color(QPalette::Active, QPalette::HighlightedText)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toQColor(c.ole), c.expected) << std::hex << c.ole;
    }
    EXPECT_FALSE(toQColor(OleColorNone).isValid());
    // The way back swaps the bytes again: red C1 with green and blue 06 becomes 0x0606C1.
    EXPECT_EQ(fromQColor(QColor(0xC1, 0x06, 0x06)), 0x0606C1u);
}

// A value equal to the default passed with it is not stored. The reader must therefore supply the
// default again.
TEST(PropertyBag, KeepsOnlyNonDefaultValuesInWriteOrderAndSurvivesBytes) {
    PropertyBag bag;
    bag.WriteProperty(QStringLiteral("b"), 5, 0);
    bag.WriteProperty(QStringLiteral("a"), QStringLiteral("x"), QString());
    bag.WriteProperty(QStringLiteral("c"), 0, 0);
    QFont f(QStringLiteral("Carlito"), 11);
    f.setBold(true);
    bag.WriteProperty(QStringLiteral("font"), QVariant::fromValue(f), QVariant::fromValue(QFont()));
    // `b` comes before `a`, which shows that names keep the order of writing and are not sorted.
    EXPECT_EQ(bag.Names(),
              (QList<QString>{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("font")}));
    // 0 was written for `c` with 0 as its default. Getting the reader's 9 proves that nothing was
    // stored.
    EXPECT_EQ(bag.ReadProperty(QStringLiteral("c"), 9).toInt(), 9);

    bag.WriteProperty(QStringLiteral("b"), 0, 0);
    EXPECT_FALSE(bag.Contains(QStringLiteral("b"))) << "back to the default: no longer stored";

    const PropertyBag back = PropertyBag::fromBytes(bag.toBytes());
    EXPECT_EQ(back.Names(), bag.Names());
    EXPECT_EQ(back.ReadProperty(QStringLiteral("a")).toString(), QStringLiteral("x"));
    EXPECT_EQ(back.ReadProperty(QStringLiteral("font")).value<QFont>(), f);

    // Empty, foreign and cut-off data each give an empty bag. The first 20 bytes of a real one
    // must not yield a half-filled bag.
    for (const QByteArray& junk : {QByteArray(), QByteArray("not a bag"), bag.toBytes().left(20)}) {
        EXPECT_EQ(PropertyBag::fromBytes(junk).Count(), 0);
    }
}

class ctButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(200, 100);
        a = new ctButton(&window);
        a->setGeometry(10, 10, 75, 23);
        b = new ctButton(&window);
        b->setGeometry(10, 40, 75, 23);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Keyboard tests need an active window, so this comes after the window is exposed.
        window.activateWindow();
    }
    QWidget window;
    ctButton* a = nullptr;
    ctButton* b = nullptr;
};

// Keys sent to the window go to the default or cancel button. A key sent to a button is that
// button's own, even when another one is the default.
TEST_F(ctButtonTest, DefaultAndCancelAnswerEnterAndEscInTheWindowButAFocusedButtonKeepsEnter) {
    a->setDefault(true);
    b->setCancel(true);
    QSignalSpy aClicks(a, &ctButton::Click);
    QSignalSpy bClicks(b, &ctButton::Click);
    QTest::keyClick(&window, Qt::Key_Return);
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(aClicks.count(), 1);
    EXPECT_EQ(bClicks.count(), 1);

    QTest::keyClick(b, Qt::Key_Return);
    EXPECT_EQ(aClicks.count(), 1) << "the focused button takes its own Enter";
    // One click from Esc earlier and one from its own Enter.
    EXPECT_EQ(bClicks.count(), 2);
}

// The `&` marks D as the Alt key and is left out of the accessible name, while the `>>` stays.
TEST_F(ctButtonTest, CaptionMnemonicClicksAndToggleFlipsState) {
    a->setCaption(QStringLiteral("&Details >>"));
    EXPECT_EQ(a->accessibleName(), QStringLiteral("Details >>"));
    QSignalSpy clicks(a, &ctButton::Click);
    QTest::keyClick(&window, Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(clicks.count(), 1);

    a->setToggle(true);
    // Switching to toggle mode starts in state true, which is the raised look. Each click then
    // flips it: false and pressed, then true again.
    EXPECT_TRUE(a->State());
    a->DoClick();
    EXPECT_FALSE(a->State());
    EXPECT_TRUE(a->isDown()) << "a toggled button that is not up looks pressed";
    a->DoClick();
    EXPECT_TRUE(a->State());
}

TEST_F(ctButtonTest, ReleaseOutsideTheButtonIsNoClickAndRightPressNeverClicks) {
    QSignalSpy clicks(a, &ctButton::Click);
    QTest::mousePress(a, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(a->isDown());
    // The button is 75 wide, so x = 200 lies well outside. The press had made it look down, yet a
    // click counts only if the release is on the button too.
    QTest::mouseRelease(a, Qt::LeftButton, Qt::NoModifier, QPoint(200, 5));
    EXPECT_EQ(clicks.count(), 0);
    QTest::mouseClick(a, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_FALSE(a->isDown());
}

TEST_F(ctButtonTest, MouseOnIsRaisedWhenThePointerComesOntoTheButton) {
    QSignalSpy on(a, &ctButton::MouseOn);
    // Built by hand, with the button at (10, 10), so (5, 5) inside it is (15, 15) in the window.
    QEnterEvent enter(QPointF(5, 5), QPointF(15, 15), a->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(a, &enter);
    EXPECT_EQ(on.count(), 1);
    EXPECT_TRUE(a->isHovered());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(a, &leave);
    EXPECT_FALSE(a->isHovered());
}
