// The single-line box: its three pages, the length limit, suggestions, the
// keys kept from the browser, the placeholder.
#include "UnicodeFixture.h"
#include "shell/unicode/ctlUnicodeTextBox.h"

namespace {

// The element id shared by searchbox.html and autocomplete.html. TextArea.html names its element
// TextContent, so a helper that defaults to this id works only with the two single-line pages.
const QString Field = QStringLiteral("searchText");

class TextBox : public UnicodeFixture {
protected:
    static QVariant page(ctlUnicodeTextBox* b, const QString& body) { return read(b->WBTextBox(), body); }
    // Focus reaches the page asynchronously, so this polls the page's active element for up to ten
    // seconds. Tests that type call it first, because keys sent earlier could miss the field. A
    // failed assertion here returns from the helper only, and the calling test runs on.
    static void focusIn(ctlUnicodeTextBox* b, const QString& id = Field) {
        b->SetSuperfocus();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return b->WBTextBox()->Document().activeElementId() == id; }, 10000));
    }
};

// One box is loaded again for each case, so a choice left over from the previous load would show
// up as the wrong page.
TEST_F(TextBox, PageChoiceAndShareTextLastingOneLoad) {
    struct Case {
        bool shareText;
        bool autoComplete;
        QString page;
        QString element;
    };
    const QList<Case> cases = {
        {false, false, QStringLiteral("searchbox.html"), Field},
        {false, true, QStringLiteral("autocomplete.html"), Field},
        {true, true, QStringLiteral("TextArea.html"), QStringLiteral("TextContent")},
        {true, false, QStringLiteral("TextArea.html"), QStringLiteral("TextContent")},
    };
    auto* b = make<ctlUnicodeTextBox>();
    for (const Case& c : cases) {
        // Set anew for each case because loading clears it. The last two cases also show that it
        // outranks AutoComplete.
        b->setShareText(c.shareText);
        b->setAutoComplete(c.autoComplete);
        b->setAutoDisplayText(QStringLiteral("Album name"));
        b->UserControlInitialize();
        EXPECT_EQ(b->PageName(), c.page);
        EXPECT_TRUE(b->WBTextBox()->LocationURL().endsWith(c.page));
        EXPECT_FALSE(b->ShareText());
        EXPECT_EQ(elementValue(b->WBTextBox(), c.element), QStringLiteral("Album name"));
        // The display text sits in the element's value, yet Text() must report an empty box until
        // real text is set.
        EXPECT_EQ(b->Text(), QString());
        b->setText(QStringLiteral("Trip"));
        EXPECT_EQ(b->Text(), QStringLiteral("Trip"));
        EXPECT_EQ(page(b, QStringLiteral("return document.getElementById(") +
                              platform::web::toJavaScriptString(c.element) +
                              QStringLiteral(").style.height;")),
                  QStringLiteral("90%"));
    }
    // ShareText was used up: the next load is the single-line page again.
    b->UserControlInitialize();
    EXPECT_EQ(b->PageName(), QStringLiteral("searchbox.html"));
}

// A limit set before loading is dropped: MaxLength reads 0 and the page then accepts all seven
// letters.
TEST_F(TextBox, MaxLengthCountsOnlyOnceThePageIsBound) {
    auto* b = make<ctlUnicodeTextBox>();
    b->setMaxLength(5);
    EXPECT_EQ(b->MaxLength(), 0);
    b->UserControlInitialize();
    focusIn(b);
    QTest::keyClicks(keyTarget(b->WBTextBox()), QStringLiteral("abcdefg"));
    ASSERT_TRUE(waitForValue(b->WBTextBox(), Field, QStringLiteral("abcdefg")));
    b->setText(QString());
    b->setMaxLength(5);
    EXPECT_EQ(b->MaxLength(), 5);
    // With the limit at 5, typing abcdefg leaves abcde, and Backspace makes it abcd. Without the
    // limit the result would be abcdef, so one wait proves both the limit and the key.
    QTest::keyClicks(keyTarget(b->WBTextBox()), QStringLiteral("abcdefg"));
    QTest::keyClick(keyTarget(b->WBTextBox()), Qt::Key_Backspace);
    // Backspace edits the field.
    ASSERT_TRUE(waitForValue(b->WBTextBox(), Field, QStringLiteral("abcd")));
}

TEST_F(TextBox, SuggestionsReachThePageOnlyWhenGivenAfterLoading) {
    auto* b = make<ctlUnicodeTextBox>();
    b->setAutoComplete(true);
    b->setAutoCompleteList(QStringLiteral("early"));
    b->UserControlInitialize();
    const QString count = QStringLiteral("return document.getElementById('suggestions').options.length;");
    EXPECT_EQ(page(b, count).toInt(), 0);
    b->setAutoCompleteList(QString());
    EXPECT_EQ(b->AutoCompleteList(), QString());
    // An empty list must give no options at all, not a single blank one.
    EXPECT_EQ(page(b, count).toInt(), 0);
    // Line breaks separate the suggestions, so this list gives three: Holiday, the quoted script
    // piece and one hostile text. Options are counted from 0, which makes the script piece
    // options[1].
    const QString list = QStringLiteral("Holiday\n') + alert(1) + ('\n") + hostileTexts().at(4);
    b->setAutoCompleteList(list);
    EXPECT_EQ(b->AutoCompleteList(), list);
    EXPECT_EQ(page(b, count).toInt(), 3);
    EXPECT_EQ(
        page(b, QStringLiteral("return document.getElementById('suggestions').options[1].value;")).toString(),
        QStringLiteral("') + alert(1) + ('"));
}

// The browser's own keys never reach the page (only the Ctrl key itself
// does); typed letters do.
TEST_F(TextBox, BrowserKeysNeverReachThePage) {
    auto* b = make<ctlUnicodeTextBox>();
    b->UserControlInitialize();
    focusIn(b);
    QWidget* target = keyTarget(b->WBTextBox());
    recordPageKeys(b->WBTextBox());
    // Each of these four presses, like Ctrl+F5 below, lets only the Ctrl key through, which gives
    // five entries of 17. Plain F5 leaves no entry.
    for (const Qt::Key key : {Qt::Key_M, Qt::Key_N, Qt::Key_O, Qt::Key_L}) {
        QTest::keyClick(target, key, Qt::ControlModifier);
    }
    QTest::keyClick(target, Qt::Key_F5);
    QTest::keyClick(target, Qt::Key_F5, Qt::ControlModifier);
    QTest::keyClicks(target, QStringLiteral("ok"));
    // The letters are typed last, so once they have arrived the earlier keys have been dealt with
    // and the record can be compared. Codes 79 and 75 are O and K.
    ASSERT_TRUE(waitForValue(b->WBTextBox(), Field, QStringLiteral("ok")));
    EXPECT_EQ(pageKeysUpTo(b->WBTextBox(), QStringLiteral("75")),
              QStringLiteral("c17 c17 c17 c17 c17 79 75"));
}

TEST_F(TextBox, HostileTextStaysText) {
    auto* b = make<ctlUnicodeTextBox>();
    b->setAutoDisplayText(QStringLiteral("Album \"name\" ');alert(1)//"));
    b->UserControlInitialize();
    EXPECT_EQ(elementValue(b->WBTextBox(), Field), b->AutoDisplayText());
    EXPECT_EQ(b->Text(), QString());
    for (const QString& text : hostileTexts()) {
        b->setText(text);
        EXPECT_EQ(b->Text(), text);
    }
    // Asked last, so that it covers the display text as well as every text set in the loop.
    EXPECT_EQ(page(b, QStringLiteral("return typeof window.hit;")), QStringLiteral("undefined"));
}

} // namespace
