// Tests of the drop-down list, the progress meter, the picture store, the option button and the check box.

#include "platform/core/RuntimeError.h"
#include "platform/ui/ctCheck.h"
#include "platform/ui/ctCombo.h"
#include "platform/ui/ctImage.h"
#include "platform/ui/ctMeter.h"
#include "platform/ui/ctRadio.h"
#include "support/QtPrinters.h"

#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace platform::ui;

namespace {

// Runs `f` and gives the number of the `RuntimeError` it raised, or 0 if it raised none.
// Exceptions of other types are not caught and fail the test.
std::int64_t errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const platform::RuntimeError& e) {
        return e.number();
    }
    return 0;
}

// Fills the list with four captions and a pixel size as the data of each. It clears first, so it
// can be called again on a filled list.
void fillSizes(ctCombo& combo) {
    const std::pair<const char*, int> sizes[] = {{"Original size (slowest upload)", 0},
                                                 {"Large: 1600 pixels", 1600},
                                                 {"Recommended: 1024 pixels", 1024},
                                                 {"Small: 800 pixels", 800}};
    combo.Clear();
    for (const auto& [text, data] : sizes) {
        combo.AddItem(QString::fromLatin1(text));
        // Relies on `AddItem` adding at the end: the new item is then the last one, at count minus
        // one.
        combo.setItemData(combo.ListCount() - 1, data);
    }
}

} // namespace

TEST(ctCombo, CodeSelectionRaisesNothingTheUsersChoiceRaisesChange) {
    QWidget window;
    ctCombo combo(&window);
    QSignalSpy change(&combo, &ctCombo::Change);
    fillSizes(combo);
    combo.setListIndex(2);
    EXPECT_EQ(combo.ListIndex(), 2);
    EXPECT_EQ(combo.Text(), QStringLiteral("Recommended: 1024 pixels"));
    EXPECT_EQ(combo.ItemData(combo.ListIndex()), 1024);
    // -1 is a valid index that means "nothing selected", so the text becomes empty.
    combo.setListIndex(-1);
    EXPECT_EQ(combo.Text(), QString());
    // Leaves the last item selected, so that the Up key further on moves to index 2. None of the
    // selections made by code so far may have raised `Change`.
    combo.setListIndex(3);
    EXPECT_EQ(change.count(), 0);

    // The key press needs a shown list with the focus, since it stands for the user's own choice.
    window.show();
    combo.setFocus();
    QTest::keyClick(&combo, Qt::Key_Up);
    ASSERT_EQ(change.count(), 1);
    // The signal carries the new index as its first argument.
    EXPECT_EQ(change.at(0).at(0).toInt(), 2);
    EXPECT_EQ(combo.ItemData(combo.ListIndex()), 1024);

    fillSizes(combo); // clearing and refilling by code raises nothing
    EXPECT_EQ(change.count(), 1);
    EXPECT_EQ(combo.ListCount(), 4);
    EXPECT_EQ(combo.List(0), QStringLiteral("Original size (slowest upload)"));
}

// With four items the indexes run from 0 to 3. A bad selection raises 380 and a bad item access
// 381. The -1 that clears a selection is still out of range for `List`.
TEST(ctCombo, IndexesOutOfRangeRaise) {
    ctCombo combo;
    fillSizes(combo);
    EXPECT_EQ(errorOf([&] { combo.setListIndex(4); }), 380);
    EXPECT_EQ(errorOf([&] { combo.setListIndex(-2); }), 380);
    EXPECT_EQ(errorOf([&] { (void)combo.ItemData(4); }), 381);
    EXPECT_EQ(errorOf([&] { (void)combo.List(-1); }), 381);
    EXPECT_EQ(errorOf([&] { combo.setItemData(7, 1); }), 381);
}

// The share is (value - min) / (max - min), held between 0 and 1: for -10 to 10 at 0 that is 10 /
// 20 = 0.5. An empty range (0 to 0) or a reversed one (5 to 2) gives 0 and never divides by zero.
TEST(ctMeter, FilledShareForEveryRangeAndOrderOfSettings) {
    struct Case {
        int min, max, value;
        double fraction;
    };
    const Case cases[] = {{0, 4, 0, 0.0},   {0, 4, 1, 0.25}, {0, 4, 4, 1.0}, {0, 100, 150, 1.0},
                          {0, 10, -3, 0.0}, {0, 0, 0, 0.0},  {5, 2, 3, 0.0}, {-10, 10, 0, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " = " << c.value);
        ctMeter meter;
        meter.setValue(c.value); // before the range: kept as set
        meter.setMin(c.min);
        meter.setMax(c.max);
        // Just the share is limited. The value itself stays as it was set, so 150 in a range up to
        // 100 still reads 150. Clamping it on the way in would break setting it before the range.
        EXPECT_EQ(meter.Value(), c.value);
        EXPECT_DOUBLE_EQ(meter.fraction(), c.fraction);
    }
}

TEST(ctMeter, DrawsTheBarToItsShare) {
    ctMeter meter;
    meter.resize(104, 17);
    meter.setMax(4);
    // One of four parts fills about 26 of the 104 pixels, so x = 10 is inside the bar and x = 60
    // is clear of it, whatever a thin border takes away.
    meter.setValue(1);
    const QImage image = meter.grab().toImage();
    const QColor bar(0xC1, 0x06, 0x06);
    EXPECT_EQ(image.pixelColor(10, 8), bar);
    EXPECT_NE(image.pixelColor(60, 8), bar);
}

TEST(ctImage, PicturesIndexedFromOne) {
    ctImage store;
    QPixmap a(4, 4), b(8, 8);
    EXPECT_EQ(store.Add(a), 1);
    EXPECT_EQ(store.Add(b), 2);
    EXPECT_EQ(store.Count(), 2);
    EXPECT_EQ(store.Item(2).width(), 8);
    // Indexes start at 1, so 0 is out of range just like 3 in a store of two. After `Clear` even 1
    // raises.
    EXPECT_EQ(errorOf([&] { (void)store.Item(0); }), 9);
    EXPECT_EQ(errorOf([&] { (void)store.Item(3); }), 9);
    store.Clear();
    EXPECT_EQ(errorOf([&] { (void)store.Item(1); }), 9);
}

TEST(ctImage, ADrawnPictureIsDrawnOnItsFirstUseOnly) {
    ctImage store;
    int drawn = 0;
    // Counts its own runs, which is how the test sees when the store calls it.
    const auto draw = [&drawn] {
        ++drawn;
        return QPixmap(6, 3);
    };
    store.Add(QPixmap(2, 2));
    EXPECT_EQ(store.Add(draw), 2);
    // A picture that has not been drawn yet already counts and has its index.
    EXPECT_EQ(store.Count(), 2);
    EXPECT_EQ(drawn, 0);
    EXPECT_EQ(store.Item(2).size(), QSize(6, 3));
    EXPECT_EQ(store.Item(2).size(), QSize(6, 3));
    // Two reads but one drawing: the result of the first is kept and used for the second.
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(errorOf([&] { (void)store.Item(3); }), 9);
    // A failed lookup must not cause any drawing either.
    EXPECT_EQ(drawn, 1);
}

// Each bad path raises 481 and leaves the store as it was. One file has a picture's name but plain
// text inside, so the content decides, not the suffix.
TEST(ctImage, FilesThatAreNoPictureRaiseWithoutBlocking) {
    QTemporaryDir dir;
    const QString png = dir.path() + QStringLiteral("/a.png");
    QImage(3, 2, QImage::Format_RGB32).save(png);
    const QString text = dir.path() + QStringLiteral("/b.png");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    const QString fifo = dir.path() + QStringLiteral("/pipe.png");
    // Opening a pipe for reading waits until someone writes. Nobody does here, so code that simply
    // opened the path would hang the test.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    ctImage store;
    EXPECT_EQ(store.AddFile(png), 1);
    EXPECT_EQ(store.Item(1).size(), QSize(3, 2));
    for (const QString& bad : {text, fifo, dir.path(), dir.path() + QStringLiteral("/missing.png")}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_EQ(errorOf([&] { store.AddFile(bad); }), 481);
    }
    EXPECT_EQ(store.Count(), 1);
}

// Options exclude each other within one parent widget. `elsewhere` has a parent of its own, so it
// can stay selected next to a choice in `window`.
TEST(ctRadio, OneSelectedPerContainerClickOnlyFromTheUser) {
    QWidget window, other;
    ctRadio existing(QStringLiteral("Select Album"), &window);
    ctRadio fresh(QStringLiteral("Create New Album"), &window);
    ctRadio elsewhere(QStringLiteral("Elsewhere"), &other);
    // Moved down so that the two options do not lie on top of each other and the mouse click hits
    // this one.
    fresh.move(0, 30);
    QSignalSpy existingClicks(&existing, &ctRadio::Click);
    QSignalSpy freshClicks(&fresh, &ctRadio::Click);

    existing.setValue(true);
    elsewhere.setValue(true);
    EXPECT_EQ(existingClicks.count(), 0);
    window.show();
    // Clicks near the left edge at half height, a point that lies on the option itself however
    // wide its caption is.
    QTest::mouseClick(&fresh, Qt::LeftButton, {}, QPoint(8, fresh.height() / 2));
    EXPECT_TRUE(fresh.Value());
    EXPECT_FALSE(existing.Value());
    EXPECT_TRUE(elsewhere.Value()); // another container keeps its own choice
    EXPECT_EQ(freshClicks.count(), 1);
    // A click on the selected option is still a click.
    QTest::mouseClick(&fresh, Qt::LeftButton, {}, QPoint(8, fresh.height() / 2));
    EXPECT_EQ(freshClicks.count(), 2);

    // Selecting by code still clears the other option in the container, but it raises no `Click`.
    existing.setValue(true);
    EXPECT_FALSE(fresh.Value());
    existing.setEnabled(false);
    EXPECT_FALSE(existing.Enabled());
    EXPECT_EQ(existingClicks.count(), 0);
}

// Both directions are set by code first, so neither ticking nor unticking may raise `Click`. The
// check box ends unticked, and the user's click then ticks it.
TEST(ctCheck, TickedByTheUserRaisesClickCodeDoesNot) {
    QWidget window;
    ctCheck check(QStringLiteral("Don't show this message again"), &window);
    QSignalSpy clicks(&check, &ctCheck::Click);
    check.setValue(true);
    check.setValue(false);
    EXPECT_EQ(clicks.count(), 0);
    window.show();
    QTest::mouseClick(&check, Qt::LeftButton, {}, QPoint(8, check.height() / 2));
    EXPECT_TRUE(check.Value());
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(check.Caption(), QStringLiteral("Don't show this message again"));
}
