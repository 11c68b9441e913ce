// The multi-line box on its shipped page: placeholder, text in any script,
// focus, keys kept from the browser, context menu, enabled state, a missing page.
#include "UnicodeFixture.h"
#include "shell/unicode/ctlUMultilineTxtBox.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEnginePage>

namespace {

const QString Placeholder =
    QStringLiteral("Description applies for Zembraing photos to Facebook and Flickr only");
// The id of the text element in the shipped page. Several scripts below spell it out themselves,
// so a change of the id has to be made there too.
const QString Area = QStringLiteral("TextContent");

// Drives the control from two sides: through its own methods, and through scripts that read or
// change the element in the page. Comparing the two shows where the control translates, as with
// the placeholder.
class MultilineBox : public UnicodeFixture {
protected:
    // The placeholder is set before the initialisation, which loads the page and puts the
    // placeholder into the area. The host widget is the box's parent and deletes it.
    ctlUMultilineTxtBox* box(const QString& placeholder = Placeholder) {
        auto* b = make<ctlUMultilineTxtBox>();
        b->setAutoDisplayText(placeholder);
        b->UserControlInitialize();
        return b;
    }
    static QVariant page(ctlUMultilineTxtBox* b, const QString& body) { return read(b->WBTextBox(), body); }
    // Focus into and out of the area, each reported back through the page's events.
    static void focusArea(ctlUMultilineTxtBox* b) {
        // The page reports the focus asynchronously, so callers wait for its effect before they
        // check anything.
        b->WBTextBox()->execute(QStringLiteral("document.getElementById('TextContent').focus();"));
    }
    static void blurArea(ctlUMultilineTxtBox* b) {
        b->WBTextBox()->execute(QStringLiteral("document.getElementById('TextContent').blur();"));
    }
};

TEST_F(MultilineBox, PlaceholderAnswersEmptyTextAndShowsInTheElementsColour) {
    ctlUMultilineTxtBox* b = box();
    // The element really holds the placeholder as its value; it is Text() that turns it into an
    // empty string.
    EXPECT_EQ(elementValue(b->WBTextBox(), Area), Placeholder);
    EXPECT_EQ(b->Text(), QString());
    EXPECT_EQ(
        page(b, QStringLiteral("return getComputedStyle(document.getElementById('TextContent')).color;")),
        QStringLiteral("rgb(91, 91, 91)"));
    b->setText(QStringLiteral("Holiday"));
    EXPECT_EQ(b->Text(), QStringLiteral("Holiday"));
    EXPECT_EQ(
        page(b, QStringLiteral("return getComputedStyle(document.getElementById('TextContent')).color;")),
        QStringLiteral("rgb(91, 91, 91)"));
    b->setText(QString());
    EXPECT_EQ(elementValue(b->WBTextBox(), Area), Placeholder);
    // Text typed exactly as the placeholder reads as empty too.
    b->setText(Placeholder);
    EXPECT_EQ(b->Text(), QString());
    // The body has no scroll bars and no border; lengths are in pixels.
    EXPECT_EQ(page(b, QStringLiteral("return getComputedStyle(document.body).overflow;")),
              QStringLiteral("hidden"));
    EXPECT_EQ(page(b, QStringLiteral("return getComputedStyle(document.body).marginTop;")),
              QStringLiteral("-10px"));
}

TEST_F(MultilineBox, AnyTextRoundTripsExactlyAndStaysText) {
    ctlUMultilineTxtBox* b = box();
    for (const QString& text : hostileTexts()) {
        b->setText(text);
        // The list holds quotes, markup and lone surrogates, so equality here means that nothing
        // was escaped twice, dropped or replaced on the way in or out.
        EXPECT_EQ(b->Text(), text);
    }
    // The empty line at the end must survive, and line breaks must come back as single "\n"
    // characters.
    const QString multiLine = QStringLiteral("line one\nline two\n\n");
    b->setText(multiLine);
    EXPECT_EQ(b->Text(), multiLine);
    // Several of the texts would set window.hit if the page ran them as script; it is still
    // undefined after all of them.
    EXPECT_EQ(page(b, QStringLiteral("return typeof window.hit;")), QStringLiteral("undefined"));
}

TEST_F(MultilineBox, EnteringAndLeavingFollowThePlaceholderRules) {
    struct Case {
        QString placeholder;
        QString value;
        bool selectOnFocus;
        QString afterFocus;
        bool selected;
        QString afterBlur;
    };
    // Spaces around the text do not count: the placeholder between spaces is cleared on entry like
    // the bare one. Three spaces stay as they are on entry and give way to the placeholder on
    // leaving, or to an empty value when there is no placeholder.
    const QList<Case> cases = {
        {Placeholder, Placeholder, false, QString(), false, Placeholder},
        {Placeholder, QStringLiteral("  ") + Placeholder + QStringLiteral(" "), false, QString(), false,
         Placeholder},
        {Placeholder, QStringLiteral("text"), true, QStringLiteral("text"), true, QStringLiteral("text")},
        {Placeholder, QStringLiteral("text"), false, QStringLiteral("text"), false, QStringLiteral("text")},
        {Placeholder, QStringLiteral("   "), false, QStringLiteral("   "), false, Placeholder},
        {QString(), QStringLiteral("   "), false, QStringLiteral("   "), false, QString()},
    };
    ctlUMultilineTxtBox* b = box();
    // Focus events reach a page only while its view has the keyboard focus.
    b->WBTextBox()->giveKeyboardFocus();
    for (const Case& c : cases) {
        b->setAutoDisplayText(c.placeholder);
        b->setSelectOnFocus(c.selectOnFocus);
        // Writes to the element directly, because setText would apply the placeholder rule first.
        // The selection is set to nothing, so one found later must come from the focus.
        b->WBTextBox()->execute(QStringLiteral("var a=document.getElementById('TextContent');a.value=") +
                                platform::web::toJavaScriptString(c.value) +
                                QStringLiteral(";a.setSelectionRange(0,0);"));
        focusArea(b);
        ASSERT_TRUE(waitForValue(b->WBTextBox(), Area, c.afterFocus)) << c.value.toStdString();
        if (c.selected) {
            // Here the value is the same before and after the entry, so the wait above may end
            // before the focus event has been handled. The selection is therefore waited for
            // separately: "text" gives a length of 4.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    return page(b, QStringLiteral("var a=document.getElementById('TextContent');"
                                                  "return a.selectionEnd-a.selectionStart;"))
                               .toInt() == c.value.size();
                },
                10000));
        } else {
            EXPECT_EQ(page(b, QStringLiteral("var a=document.getElementById('TextContent');"
                                             "return a.selectionEnd-a.selectionStart;"))
                          .toInt(),
                      0);
        }
        blurArea(b);
        ASSERT_TRUE(waitForValue(b->WBTextBox(), Area, c.afterBlur)) << c.value.toStdString();
    }
}

TEST_F(MultilineBox, SuperfocusMovesTheFocusInAndTypingGoesIntoTheArea) {
    ctlUMultilineTxtBox* b = box(QString());
    b->setText(QStringLiteral("selected"));
    b->SetSuperfocus();
    // The call only starts the timer; the focus arrives later, and the timer stops once it is
    // there.
    EXPECT_TRUE(b->tmrFocus()->isActive());
    ASSERT_TRUE(QTest::qWaitFor([&] { return b->WBTextBox()->Document().activeElementId() == Area; }, 10000));
    EXPECT_FALSE(b->tmrFocus()->isActive());
    // The whole of "selected", 8 characters, is marked. That is why the typing below replaces it
    // and leaves "abc", not "selectedabc".
    EXPECT_EQ(page(b, QStringLiteral("var a=document.getElementById('TextContent');"
                                     "return [a.selectionStart,a.selectionEnd].join();")),
              QStringLiteral("0,8"));
    QTest::keyClicks(keyTarget(b->WBTextBox()), QStringLiteral("abc"));
    ASSERT_TRUE(waitForValue(b->WBTextBox(), Area, QStringLiteral("abc")));
    EXPECT_EQ(b->Text(), QStringLiteral("abc"));
}

TEST_F(MultilineBox, OnlyPlainKeysReachThePageAndTheHost) {
    ctlUMultilineTxtBox* b = box(QString());
    std::vector<std::tuple<char, int, bool>> keys;
    // Notes the kind, key code and Ctrl state of what the control passes on to its host, in order
    // of arrival.
    QObject::connect(b, &ctlUMultilineTxtBox::KeyDown,
                     [&](std::int32_t code, bool ctrl) { keys.emplace_back('d', code, ctrl); });
    QObject::connect(b, &ctlUMultilineTxtBox::KeyUp,
                     [&](std::int32_t code, bool ctrl) { keys.emplace_back('u', code, ctrl); });
    b->SetSuperfocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return b->WBTextBox()->Document().activeElementId() == Area; }, 10000));
    // The view hands its keyboard input to an inner widget when it has one, so the keys must be
    // sent there.
    QWidget* target = keyTarget(b->WBTextBox());
    // Has to be in place before the first key, since the page records only from here on.
    recordPageKeys(b->WBTextBox());
    for (const Qt::Key key : {Qt::Key_N, Qt::Key_O, Qt::Key_L, Qt::Key_K}) {
        QTest::keyClick(target, key, Qt::ControlModifier);
    }
    // A plain N after the four Ctrl combinations serves as the end mark: once it has arrived, the
    // earlier keys have been dealt with.
    QTest::keyClick(target, Qt::Key_N);
    ASSERT_TRUE(waitForValue(b->WBTextBox(), Area, QStringLiteral("n")))
        << elementValue(b->WBTextBox(), Area).toStdString();
    // The N's key up is the last event the page reports.
    const auto nUp = [&] {
        return std::find(keys.begin(), keys.end(), std::make_tuple('u', 78, false)) != keys.end();
    };
    ASSERT_TRUE(QTest::qWaitFor(nUp, 10000)) << keys.size();
    // Only the letters matter for this comparison, so the events of Ctrl are taken out and the
    // plain N's down and up remain.
    std::erase_if(keys, [](const auto& k) { return std::get<1>(k) == 17; }); // the Ctrl key itself
    const std::vector<std::tuple<char, int, bool>> expected = {{'d', 78, false}, {'u', 78, false}};
    EXPECT_EQ(keys, expected);
    if (keys != expected) {
        for (const auto& [kind, code, ctrl] : keys) {
            ADD_FAILURE() << kind << ' ' << code << ' ' << ctrl;
        }
    }
    // Nor did they reach the page: only the Ctrl key itself did.
    EXPECT_EQ(pageKeysUpTo(b->WBTextBox(), QStringLiteral("78")), QStringLiteral("c17 c17 c17 c17 78"));
}

TEST_F(MultilineBox, RightClickShowsNoContextMenu) {
    ctlUMultilineTxtBox* b = box();
    bool reported = false;
    // The page reports its context menu event; by then the view had its chance.
    b->WBTextBox()->attachEvent(QString(), QStringLiteral("contextmenu"), [&](auto&) { reported = true; });
    QWidget* target = keyTarget(b->WBTextBox());
    QTest::mouseClick(target, Qt::RightButton, Qt::NoModifier, QPoint(40, 30));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reported; }, 10000));
    // Gives a menu that is still waiting in the event queue the chance to appear before the check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(noMenuShown());
}

TEST_F(MultilineBox, EnabledAndReadOnlyLiveOnTheElement) {
    // Made without box(), so that the control can be asked before its page exists. It then answers
    // with false and empty values and does not fail.
    auto* early = make<ctlUMultilineTxtBox>();
    EXPECT_FALSE(early->Enabled());
    EXPECT_EQ(early->Text(), QString());
    early->SetEnabled(true); // nothing bound: nothing happens
    EXPECT_FALSE(early->ReadOnly());
    early->UserControlInitialize();
    EXPECT_TRUE(early->Enabled());
    early->SetEnabled(false);
    EXPECT_FALSE(early->Enabled());
    // Asks the element itself, to show that the control does not merely remember the state.
    EXPECT_TRUE(
        page(early, QStringLiteral("return document.getElementById('TextContent').disabled;")).toBool());
    early->setReadOnly(true);
    EXPECT_TRUE(early->ReadOnly());
    // The lowest byte is red: 0x00332211 gives red 0x11, green 0x22 and blue 0x33, which the page
    // reports as 17, 34 and 51.
    early->setBackColor(0x00332211);
    EXPECT_EQ(early->BackColor(), 0x00332211);
    EXPECT_EQ(
        page(early, QStringLiteral(
                        "return getComputedStyle(document.getElementById('TextContent')).backgroundColor;")),
        QStringLiteral("rgb(17, 34, 51)"));
}

// A page started ahead is loaded once: the initialisation waits for it and
// binds it as if it had loaded it itself; a later initialisation loads anew.
TEST_F(MultilineBox, APageStartedAheadIsLoadedOnceAndBoundAsUsual) {
    auto* b = make<ctlUMultilineTxtBox>();
    b->setAutoDisplayText(Placeholder);
    // Set up before the first load begins, as a spy counts only the signals that come after it was
    // made.
    QSignalSpy starts(b->WBTextBox()->view()->page(), &QWebEnginePage::loadStarted);
    b->BeginInitialize();
    // The page has been started but not bound yet, so the text is empty and the call does not wait
    // for the load.
    EXPECT_EQ(b->Text(), QString());
    b->UserControlInitialize();
    EXPECT_EQ(starts.size(), 1);
    EXPECT_EQ(elementValue(b->WBTextBox(), Area), Placeholder);
    b->setText(QStringLiteral("Holiday"));
    EXPECT_EQ(b->Text(), QStringLiteral("Holiday"));
    EXPECT_EQ(page(b, QStringLiteral("return getComputedStyle(document.body).marginTop;")),
              QStringLiteral("-10px"));
    b->UserControlInitialize();
    // The count runs on from the first load, so 2 means one further load. The new page starts
    // without "Holiday".
    EXPECT_EQ(starts.size(), 2);
    EXPECT_EQ(b->Text(), QString());
}

TEST_F(MultilineBox, AMissingPageEndsTheWaitAndLeavesTheBoxUsable) {
    QTemporaryDir empty;
    // The slash at the end is needed because the program's resource path ends in one, as the path
    // restored below does.
    ProgramState.strResourcesPath = empty.path() + QLatin1Char('/');
    auto* b = make<ctlUMultilineTxtBox>();
    b->setAutoDisplayText(Placeholder);
    // Must return even though there is no page to load; a wait only for success would hang here.
    b->UserControlInitialize();
    EXPECT_EQ(b->Text(), QString());
    EXPECT_FALSE(b->Enabled());
    b->setText(QStringLiteral("lost"));
    b->SetSuperfocus();
    // The focus can never arrive without a page, so the timer has to give up by itself and not run
    // on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !b->tmrFocus()->isActive(); }, 10000));
    ProgramState.strResourcesPath = QStringLiteral(ZEMBRA_SOURCE_DIR "/install/Resources/");
    // The same box is initialised again, which shows that the failed load left nothing behind that
    // blocks a later one. The text "lost" was dropped, not kept for this page.
    b->UserControlInitialize();
    b->setText(QStringLiteral("found"));
    EXPECT_EQ(b->Text(), QStringLiteral("found"));
}

} // namespace
