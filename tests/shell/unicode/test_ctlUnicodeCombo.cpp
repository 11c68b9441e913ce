// The list: entries with cargo, selection, sorting by the page, Text, the
// keys kept from the browser, indexes outside the entries, the list-box style.
#include "UnicodeFixture.h"
#include "shell/unicode/ctlUnicodeCombo.h"

namespace {

class Combo : public UnicodeFixture {
protected:
    // Runs UserControlInitialize, so the list is bound to its page before a test uses it. Tests of
    // the state before binding call make directly.
    ctlUnicodeCombo* combo() {
        auto* c = make<ctlUnicodeCombo>();
        c->UserControlInitialize();
        return c;
    }
};

// UserControlInitialize is not called here. Reads give 0, false or an empty string, and AddItem
// returns -1 in place of an index, so a caller can tell that nothing was added.
TEST_F(Combo, UnboundListAnswersDefaults) {
    auto* c = make<ctlUnicodeCombo>();
    EXPECT_EQ(c->ListIndex(), 0);
    EXPECT_FALSE(c->Enabled());
    EXPECT_EQ(c->ListCount(), 0);
    EXPECT_EQ(c->AddItem(QStringLiteral("x")), -1);
    EXPECT_EQ(c->ListCargo(0), QString());
}

TEST_F(Combo, AddedEntriesAreSelectedAndKeepTheirCargoThroughSorting) {
    ctlUnicodeCombo* c = combo();
    // The cargo includes quote, bracket and comment signs and a lone low surrogate (0xDC01), which
    // has no valid UTF-8 form. It would come back changed if it were pasted unescaped into script
    // or passed through UTF-8.
    const QList<std::pair<QString, QString>> entries = {
        {QString::fromUtf8("\xd1\x84\xd0\xbe\xd1\x82\xd0\xbe"), QStringLiteral("id-3")},
        {QStringLiteral("Beach"), QStringLiteral("id-2')//")},
        {QStringLiteral(" Default album"), QStringLiteral("me")},
        {QStringLiteral("Aaa"), QString(QChar(0xDC01)) + QStringLiteral("lone")},
    };
    for (qsizetype i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(c->AddItem(entries[i].first), i);
        EXPECT_EQ(c->ListIndex(), i);
        c->setListCargo(static_cast<std::int32_t>(i), entries[i].second);
    }
    EXPECT_EQ(c->ListCount(), 4);
    EXPECT_EQ(c->ListCargo(-1), QString());
    c->Sort();
    // By character code: the blank first, Latin capitals, then Cyrillic.
    const QStringList sorted = {QStringLiteral(" Default album"), QStringLiteral("Aaa"),
                                QStringLiteral("Beach"), entries[0].first};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(c->ListText(i), sorted[i]);
        // Cargo is looked up by text because sorting changes the indexes: "Beach" moves from 1 to
        // 2 and must bring its own cargo along.
        for (const auto& [text, cargo] : entries) {
            if (text == sorted[i]) {
                EXPECT_EQ(c->ListCargo(i), cargo);
            }
        }
    }
}

TEST_F(Combo, TextSelectsTheFirstEqualEntryOrLeavesTheSelection) {
    ctlUnicodeCombo* c = combo();
    c->AddItem(QStringLiteral("one"));
    c->AddItem(QStringLiteral("two"));
    c->AddItem(QStringLiteral("two"));
    // AddItem left the second "two" (index 2) selected, so a result of 1 shows that setText moved
    // the selection to the first match.
    c->setText(QStringLiteral("two"));
    EXPECT_EQ(c->ListIndex(), 1);
    c->setListIndex(0);
    c->setText(QStringLiteral("Two")); // letter case counts
    EXPECT_EQ(c->ListIndex(), 0);
    EXPECT_EQ(c->Text(), QStringLiteral("one"));
    c->RemoveItem(0);
    EXPECT_EQ(c->ListCount(), 2);
    EXPECT_EQ(c->ListText(0), QStringLiteral("two"));
    c->ClearList();
    EXPECT_EQ(c->ListCount(), 0);
}

TEST_F(Combo, IndexesOutsideTheEntriesReadEmptyAndWriteNothing) {
    ctlUnicodeCombo* c = combo();
    c->AddItem(QStringLiteral("only"));
    // With one entry, 0 is the sole valid index. The writes below must neither add entries nor
    // move the selection.
    c->setListCargo(5, QStringLiteral("x"));
    c->setListText(5, QStringLiteral("x"));
    c->RemoveItem(7);
    c->setListIndex(9);
    EXPECT_EQ(c->ListCount(), 1);
    EXPECT_EQ(c->ListIndex(), 0);
    EXPECT_EQ(c->ListText(5), QString());
    EXPECT_EQ(c->ListCargo(5), QString());
    EXPECT_FALSE(c->IsSelected(5));
    EXPECT_TRUE(c->IsSelected(0));
}

TEST_F(Combo, ListBoxStyleAndColours) {
    auto* c = make<ctlUnicodeCombo>();
    // Style and row count are set before the page loads and must show on the element afterwards.
    c->setStyle(1);
    c->setNoOfRows(4);
    c->UserControlInitialize();
    EXPECT_EQ(read(c->WebBrowser1(), QStringLiteral("var s=document.getElementById('searchText');"
                                                    "return [s.size,s.multiple,s.style.fontSize].join();")),
              QStringLiteral("4,true,13px"));
    // Red sits in the lowest byte of the colour value, so 0x000000FF becomes rgb(255, 0, 0).
    c->setForeColor(0x000000FF);
    EXPECT_EQ(
        read(c->WebBrowser1(), QStringLiteral("return document.getElementById('searchText').style.color;")),
        QStringLiteral("rgb(255, 0, 0)"));
    c->SetEnabled(false);
    EXPECT_FALSE(c->Enabled());
}

TEST_F(Combo, BackspaceAndF5NeitherNavigateNorReload) {
    ctlUnicodeCombo* c = combo();
    c->AddItem(QStringLiteral("a"));
    c->AddItem(QStringLiteral("b"));
    std::vector<int> downs;
    QObject::connect(c, &ctlUnicodeCombo::KeyDown, [&](std::int16_t code, bool) { downs.push_back(code); });
    c->SetSuperfocus();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return c->WebBrowser1()->Document().activeElementId() == QStringLiteral("searchText"); },
        10000));
    // A reload keeps the address but wipes this variable, so the test checks both at the end.
    c->WebBrowser1()->execute(QStringLiteral("window.__stay = 1;"));
    const QString here = c->WebBrowser1()->LocationURL();
    QWidget* target = keyTarget(c->WebBrowser1());
    QTest::keyClick(target, Qt::Key_Backspace);
    QTest::keyClick(target, Qt::Key_F5);
    QTest::keyClick(target, Qt::Key_F, Qt::ControlModifier);
    // Up goes last as a marker: once its code 38 arrives, the earlier keys have been dealt with.
    QTest::keyClick(target, Qt::Key_Up);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !downs.empty() && downs.back() == 38; }, 10000));
    // Pressing Ctrl for Ctrl+F reports 17 by itself. With that removed, only 38 may remain, so
    // Backspace, F5 and F raised no KeyDown.
    std::erase(downs, 17);
    EXPECT_EQ(downs, std::vector<int>{38});
    EXPECT_EQ(c->WebBrowser1()->LocationURL(), here);
    EXPECT_EQ(read(c->WebBrowser1(), QStringLiteral("return window.__stay;")).toInt(), 1);
}

} // namespace
