// Tests of the button library's tooltip class: its window's life, title, icon and colours.

#include "button/clsTooltip.h"
#include "platform/ui/TooltipWindow.h"
#include "support/QtPrinters.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>
#include <gtest/gtest.h>

using platform::ui::TooltipWindow;

namespace {

// The tool is a real shown widget because Create takes a native window id. windows() counts across
// the whole process, so a window left over from another test would upset the counts.
class TooltipTest : public ::testing::Test {
protected:
    void SetUp() override {
        tool.resize(50, 20);
        tool.show();
    }
    WId toolId() { return tool.winId(); }
    static int windows() {
        int n = 0;
        const auto widgets = QApplication::topLevelWidgets();
        for (QWidget* w : widgets) {
            n += qobject_cast<TooltipWindow*>(w) ? 1 : 0;
        }
        return n;
    }
    QWidget tool;
};

} // namespace

TEST_F(TooltipTest, StartsLoadedWithoutWindowAndCreateTwiceLeavesTheSecond) {
    clsTooltip tip;
    EXPECT_EQ(tip.state(), TTLoaded);
    EXPECT_EQ(tip.window(), nullptr);
    EXPECT_EQ(tip.VisibleTime(), 5000);
    EXPECT_EQ(tip.DelayTime(), 500);

    tip.setTipText(QStringLiteral("first"));
    // False is no sign of failure here: the window exists afterwards, as the count below shows.
    EXPECT_FALSE(tip.Create(toolId()));
    tip.setTipText(QStringLiteral("second"));
    EXPECT_FALSE(tip.Create(toolId()));
    EXPECT_EQ(windows(), 1);
    EXPECT_EQ(tip.window()->tipText(), QStringLiteral("second"));
    EXPECT_EQ(tip.window()->tool(), &tool);
    // An exact comparison, so a flag such as TTF_CENTERTIP that was not asked for would fail it.
    EXPECT_EQ(tip.window()->toolFlags(), platform::ui::TTF_IDISHWND | platform::ui::TTF_SUBCLASS);
    EXPECT_EQ(tip.state(), TTLoaded);
}

TEST_F(TooltipTest, DestroyTwiceAndTheObjectsEndDestroyOnce) {
    {
        // The inner braces end the object's life, so that what its destructor leaves behind can be
        // counted after them.
        clsTooltip tip;
        tip.Create(toolId());
        tip.Destroy();
        EXPECT_EQ(tip.state(), TTIDestoryed);
        EXPECT_EQ(tip.window(), nullptr);
        tip.Destroy();
        EXPECT_EQ(windows(), 0);
    }
    {
        clsTooltip tip;
        tip.Create(toolId());
        EXPECT_EQ(windows(), 1);
    }
    EXPECT_EQ(windows(), 0);
}

TEST_F(TooltipTest, TitleReachesALiveWindowOnlyWithAnIconButATitleAloneDoesAtCreation) {
    clsTooltip tip;
    tip.setTitle(QStringLiteral("Before"));
    tip.Create(toolId());
    EXPECT_EQ(tip.window()->title(), QStringLiteral("Before"));

    tip.setTitle(QStringLiteral("After"));
    // Without an icon the new title is just stored, so the object and its window disagree until
    // setIcon sends both title and icon.
    EXPECT_EQ(tip.window()->title(), QStringLiteral("Before")) << "icon 0: nothing sent";
    EXPECT_EQ(tip.Title(), QStringLiteral("After"));
    tip.setIcon(TTIconError);
    EXPECT_EQ(tip.window()->title(), QStringLiteral("After"));
    EXPECT_EQ(tip.window()->titleIcon(), int(TTIconError));
}

TEST_F(TooltipTest, ColourZeroIsSentToALiveWindowButNotAtCreation) {
    // The expected colours come from the palette, so the test does not depend on a particular
    // theme.
    const QColor systemText = QApplication::palette().color(QPalette::ToolTipText);
    const QColor systemBack = QApplication::palette().color(QPalette::ToolTipBase);
    clsTooltip tip;
    tip.Create(toolId());
    EXPECT_EQ(tip.window()->textColor(), systemText);
    EXPECT_EQ(tip.window()->backColor(), systemBack);

    tip.setBackColor(0x0000FF); // red, blue-green-red order
    EXPECT_EQ(tip.window()->backColor(), QColor(255, 0, 0));
    tip.setForeColor(0);
    EXPECT_EQ(tip.window()->textColor(), QColor(0, 0, 0));

    // The blue byte is the highest: 0xFF0000 becomes QColor(0, 0, 255). Both stored colours are
    // now non-zero, so the next Create uses them instead of the palette.
    tip.setForeColor(0xFF0000);
    tip.Create(toolId());
    EXPECT_EQ(tip.window()->textColor(), QColor(0, 0, 255));
    EXPECT_EQ(tip.window()->backColor(), QColor(255, 0, 0));
}

TEST_F(TooltipTest, TimesAndPlacementApplyAtTheNextCreate) {
    clsTooltip tip;
    tip.Create(toolId());
    // Values unlike the defaults of 5000 and 500 let the checks tell the old window's times from
    // the new one's.
    tip.setVisibleTime(1234);
    tip.setDelayTime(50);
    tip.setCentered(true);
    tip.setStyle(TTBalloon);
    EXPECT_EQ(tip.window()->autoPopTime(), 5000);
    EXPECT_EQ(tip.window()->initialTime(), 500);
    EXPECT_EQ(tip.window()->toolFlags() & platform::ui::TTF_CENTERTIP, 0u);

    tip.Create(toolId());
    EXPECT_EQ(tip.window()->autoPopTime(), 1234);
    EXPECT_EQ(tip.window()->initialTime(), 50);
    EXPECT_NE(tip.window()->toolFlags() & platform::ui::TTF_CENTERTIP, 0u);
    EXPECT_NE(tip.window()->windowStyle() & platform::ui::TTS_BALLOON, 0u);
}

TEST_F(TooltipTest, TextReachesALiveWindowAndAmpersandsStay) {
    clsTooltip tip;
    tip.Create(toolId());
    // The doubled ampersand must stay doubled and the single one must stay visible, so neither may
    // be taken as a shortcut mark.
    tip.setTipText(QStringLiteral("Save && Share & more"));
    EXPECT_EQ(tip.window()->shownText(), QStringLiteral("Save && Share & more"));
}
