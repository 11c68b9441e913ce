// Tests of the skinned push button's stored settings: defaults, save order and load.

#include "ButtonFixture.h"
#include "platform/ui/PropertyBag.h"
#include "support/QtPrinters.h"

#include <QPixmap>

using platform::ui::PropertyBag;

TEST_F(ButtonTest, AbsentSettingsLoadWithTheirDefaults) {
    button->setCaption(QStringLiteral("changed"));
    button->setFillType(2);
    button->setBorderType(0);
    button->setBackColor(0x123456);
    // Taken from the window, whose font stays as it was, while the button's own is about to become
    // Carlito at 30 points.
    QFont ambient = window->font();
    button->setFont(QFont(QStringLiteral("Carlito"), 30));

    // The bag has no names at all, so a load that skipped absent settings would leave BackColor at
    // 0x123456 and FillType at 2.
    button->ReadProperties(PropertyBag{});

    EXPECT_EQ(button->Caption(), QStringLiteral("ctButton1"));
    EXPECT_EQ(button->BackColor(), 0x8000000Fu);
    EXPECT_EQ(button->ForeColor(), 0x80000012u);
    EXPECT_EQ(button->BackColorOver(), 0xFFFFFFFFu);
    EXPECT_EQ(button->BackColorTo(), 0xFFFFFFu);
    EXPECT_EQ(button->LineColorDark(), 0x80000010u);
    EXPECT_EQ(button->LineColorLight(), 0x8000000Eu);
    EXPECT_EQ(button->MaskColor(), 0xFF0000u);
    EXPECT_EQ(button->DisableColor(), 0x808080u);
    EXPECT_EQ(button->BackStyle(), 1);
    EXPECT_EQ(button->BorderDown(), 3);
    EXPECT_EQ(button->BorderOver(), 4);
    EXPECT_EQ(button->BorderType(), 2);
    EXPECT_EQ(button->FillType(), 0);
    EXPECT_EQ(button->PicPosition(), 3);
    EXPECT_EQ(button->TextAlign(), 2);
    EXPECT_TRUE(button->EraseBkGnd());
    EXPECT_TRUE(button->OffsetPicture());
    EXPECT_TRUE(button->state());
    EXPECT_TRUE(button->Enabled());
    EXPECT_FALSE(button->Default());
    EXPECT_FALSE(button->Cancel());
    EXPECT_TRUE(button->Picture().isNull());
    EXPECT_EQ(button->Font(), ambient) << "the host's ambient font";
    EXPECT_EQ(button->FontOver(), ambient);
    EXPECT_TRUE(button->ToolTip().isEmpty());
}

TEST_F(ButtonTest, SaveStoresOnlyChangedSettingsInTableOrderAndLoadsThemBack) {
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    QFont bold = window->font();
    bold.setBold(true);

    // Set in an order unlike the table's.
    button->setToolTip(QStringLiteral("Zembra to Flickr"));
    button->setDisableColor(0x404040);
    button->setPicture(picture);
    button->setCaption(QStringLiteral("Exit"));
    button->setFontOver(bold);
    button->setFillType(2);
    button->setEnabled(false);
    button->setBackColor(0xFFFFFF);

    PropertyBag bag;
    button->WriteProperties(bag);
    // ForeColor and Font were left alone, so they are missing from the list.
    EXPECT_EQ(
        bag.Names(),
        (QList<QString>{QStringLiteral("BackColor"), QStringLiteral("Enabled"), QStringLiteral("Caption"),
                        QStringLiteral("FillType"), QStringLiteral("FontOver"), QStringLiteral("Picture"),
                        QStringLiteral("ToolTip"), QStringLiteral("hWnd"), QStringLiteral("DisableColor")}))
        << "creating the tooltip read the handle, so hWnd is kept too";

    // Through bytes, as a window keeps them in a file, into a fresh button.
    const PropertyBag stored = PropertyBag::fromBytes(bag.toBytes());
    // Stops here if a name was lost or moved in the bytes, as the checks below would then blame
    // the load.
    ASSERT_EQ(stored.Names(), bag.Names());
    qvButton loaded(window.get());
    loaded.InitProperties();
    loaded.ReadProperties(stored);
    EXPECT_EQ(loaded.BackColor(), 0xFFFFFFu);
    EXPECT_FALSE(loaded.Enabled());
    EXPECT_EQ(loaded.Caption(), QStringLiteral("Exit"));
    EXPECT_EQ(loaded.FillType(), 2);
    EXPECT_TRUE(loaded.FontOver().bold());
    // Only FontOver was made bold, so a bold Font would mean that the two had been mixed up on the
    // way.
    EXPECT_FALSE(loaded.Font().bold());
    EXPECT_EQ(loaded.Picture().toImage().pixelColor(3, 3), QColor(Qt::red));
    EXPECT_EQ(loaded.DisableColor(), 0x404040u);
    EXPECT_EQ(loaded.ToolTip(), QStringLiteral("Zembra to Flickr"));
    EXPECT_EQ(loaded.frame()->ToolTipText(), QStringLiteral("Zembra to Flickr"));
}

TEST_F(ButtonTest, StoredToolTipShowsNoWindowAfterLoadEvenWhenEnabled) {
    const int before = tipWindows();
    PropertyBag bag;
    bag.WriteProperty(QStringLiteral("ToolTip"), QStringLiteral("Settings"), QString());
    // With the button enabled, a disabled state cannot be what keeps the tip window away.
    bag.WriteProperty(QStringLiteral("Enabled"), true, false);
    button->ReadProperties(bag);
    EXPECT_EQ(button->ToolTip(), QStringLiteral("Settings"));
    EXPECT_EQ(button->tooltip(), nullptr);
    EXPECT_EQ(tipWindows(), before);
}

TEST(PropertyBagOfButton, StoredHwndIsOnlyKeptNotApplied) {
    QWidget window;
    qvButton button(&window);
    PropertyBag bag;
    bag.WriteProperty(QStringLiteral("hWnd"), QVariant::fromValue<qulonglong>(77),
                      QVariant::fromValue<qulonglong>(0));
    button.ReadProperties(bag);
    PropertyBag saved;
    button.WriteProperties(saved);
    // 77 goes from the first bag through the button into the second, but must not become the live
    // handle: a handle saved in one run names no window of the next.
    EXPECT_EQ(saved.ReadProperty(QStringLiteral("hWnd")).toULongLong(), 77u);
    EXPECT_NE(button.hWnd(), WId(77));
}
