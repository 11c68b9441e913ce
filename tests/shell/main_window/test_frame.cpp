// Tests of the main window's frame: controls in place, the limitations link, load and the pages.

#include "MainWindowFixture.h"
#include "button/qvButton.h"
#include "foundation/windows/SkinPalette.h"
#include "platform/ui/Twips.h"
#include "platform/ui/ctCombo.h"
#include "platform/ui/ctImage.h"
#include "platform/ui/ctMeter.h"
#include "platform/ui/ctTray.h"
#include "platform/web/HTMLDocument.h"
#include "platform/web/WebBrowser.h"
#include "shell/main_window/CrossLabel.h"
#include "shell/unicode/ctlUMultilineTxtBox.h"
#include "support/ScriptedPresenter.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {

using platform::ui::HeightTwips;
using platform::ui::LeftTwips;
using platform::ui::TopTwips;
using platform::ui::WidthTwips;

// One row of the table below. Minus one switches a check off, and a negative left switches off the
// top as well, so both must be given or neither. Zero is a real place: fraProgress is checked at
// 0, 0.
struct Placed {
    const char* name;
    int left, top, width, height; // height -1: not checked
    const char16_t* text;         // caption or label text; nullptr: not checked
};

// Every control of the window with its place in twips and its text.
const Placed kControls[] = {
    {"btnFacebook", 2865, 1905, 735, 750, nullptr},
    {"btnFlickr", 3765, 1905, 735, 750, nullptr},
    {"btnSkype", 4665, 1905, 735, 750, nullptr},
    {"btnPrinter", 5550, 1905, 735, 750, nullptr},
    {"btnSkyDrive", 2865, 2955, 735, 750, nullptr},
    {"btnGoogle", 3765, 2955, 735, 750, nullptr},
    {"btnDropbox", 4665, 2955, 735, 750, nullptr},
    {"btnZip", 5550, 2955, 735, 750, nullptr},
    {"btnSettings", 8775, 6285, 345, 345, nullptr},
    {"cboUploadSize", 2865, 4035, 3420, -1, nullptr},
    {"lblImgSize", 2865, 3795, -1, -1, u"Select Photo Size:"},
    {"lblDesc", 225, 4410, -1, -1, u"Description (will be applied to all Photos):"},
    {"lblHC", 225, 420, 6120, 1275, nullptr},
    {"lblHCBottom", 225, 5535, -1, -1,
     u"Note: Each of the above services may have their own limitations, and are governed by their respective "
     u"terms and conditions."},
    {"btnClose", 9375 - 420, 165, -1, -1, nullptr},
    {"cmdCancel", 7635, 6585, 1050, 345, nullptr},
    {"fraProgress", 0, 0, 5130, 2175, nullptr},
    {"pbrProgress", -1, -1, 4605, -1, nullptr},
    {"lblUpdateCaption", -1, -1, -1, -1, u"Progress"},
    {"lblPbrCaption", -1, -1, -1, -1, u"Please wait... "},
    {"btnAddImages", 4125, 6285, 1050, 345, nullptr},
    {"cmdClear", 5310, 6285, 1050, 345, nullptr},
    {"lblClearDesc", 6135, 4365, -1, -1, nullptr},
};

// Reads the colour from the label's own palette rather than from painted pixels, so it also works
// on a window that was never shown.
QColor labelColour(const QLabel* label) {
    return label->palette().color(QPalette::WindowText);
}

// Relative luminance from 0 for black to 1 for white. Each sRGB channel is first made linear, by
// division near black and by the power curve above that, then weighted; the three weights add up
// to 1. The grey 0x5B is 91/255 = 0.357, which gives about 0.105.
double luminance(const QColor& c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// Contrast ratio of two colours, from 1 for equal ones to 21 for black on white. Max and min make
// the order of the arguments irrelevant. White against the grey 0x5B gives 1.05 / 0.155, about
// 6.8.
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A place in twips as a window ends up there: on the nearest pixel.
int snapped(int twips) {
    // One pixel is 15 twips here. For example, 4522 twips is 301.47 pixels, which rounds to 301
    // and comes back as 4515. Values that are already multiples of 15 pass unchanged.
    return int(std::lround(twips / 15.0)) * 15;
}

// A press and release at the middle of the innermost widget there (a push
// button's inner button).
void press(QWidget* w, Qt::MouseButton button) {
    QWidget* target = w;
    // The centre is taken afresh for each widget reached, because coordinates are local to it. The
    // loop ends when no child lies under the centre, so a widget without children is pressed
    // itself.
    while (QWidget* inner = target->childAt(target->rect().center())) {
        target = inner;
    }
    // The press and the release go to the same widget and the same point, so that together they
    // make a click and not a drag.
    QTest::mousePress(target, button, Qt::NoModifier, target->rect().center());
    QTest::mouseRelease(target, button, Qt::NoModifier, target->rect().center());
}

} // namespace

// The window is loaded but not shown here, so this checks the layout and texts that the load
// leaves behind. The table covers what is found by name; the accessors after the loop cover the
// rest.
TEST_F(MainWindowTest, EveryControlStandsAtItsPlaceWithItsText) {
    frmUploadTo& window = frmUploadTo::Load();
    EXPECT_EQ(WidthTwips(&window), 9375);
    EXPECT_EQ(HeightTwips(&window), 6930);
    for (const Placed& c : kControls) {
        SCOPED_TRACE(c.name);
        // The search goes by object name through all levels of children, so controls inside a
        // frame are found as well. Renaming a control's object breaks the lookup even when its
        // accessor still works.
        auto* w = window.findChild<QWidget*>(QString::fromLatin1(c.name));
        // A fatal check, because the pointer is used right below. A missing control therefore ends
        // the whole test, and the trace names the row.
        ASSERT_NE(w, nullptr);
        // Places are relative to the control's own parent, so a row for a nested control must give
        // its place inside that parent.
        if (c.left >= 0) {
            EXPECT_EQ(LeftTwips(w), c.left);
            EXPECT_EQ(TopTwips(w), c.top);
        }
        if (c.width >= 0) {
            EXPECT_EQ(WidthTwips(w), c.width);
        }
        if (c.height >= 0) {
            EXPECT_EQ(HeightTwips(w), c.height);
        }
        // Nothing of the window's own controls is cut off by its edges.
        if (w->parentWidget() == &window) {
            // Only direct children are compared, since their geometry is in the window's
            // coordinates. A nested control's geometry is relative to its frame and would say
            // nothing about the window's edges.
            EXPECT_TRUE(window.rect().contains(w->geometry()))
                << w->geometry().x() << "," << w->geometry().y();
        }
        if (c.text != nullptr) {
            const QString expected = QString::fromUtf16(c.text);
            if (auto* label = qobject_cast<QLabel*>(w)) {
                EXPECT_EQ(label->text(), expected);
            } else if (auto* button = qobject_cast<qvButton*>(w)) {
                EXPECT_EQ(button->Caption(), expected);
            }
        }
    }
    EXPECT_EQ(window.btnAddImages()->Caption(), u"Browse");
    EXPECT_EQ(window.cmdClear()->Caption(), u"Clear");
    EXPECT_EQ(window.cmdCancel()->Caption(), u"Exit");
    EXPECT_EQ(window.btnProgressCancel()->Caption(), u"Cancel");
    EXPECT_EQ(window.lblTotalSize()->text(), u"Total Size:");
    EXPECT_EQ(window.btnClose()->toolTip(), u"Hide");
    EXPECT_EQ(window.lblClearDesc()->toolTip(), u"Clear Description");
    // As the window is not shown, isVisible would be false for every control. Asking for
    // visibility relative to the window tells whether the frame would appear together with it.
    EXPECT_FALSE(window.fraProgress()->isVisibleTo(&window));
    EXPECT_EQ(window.ctImgBk()->Count(), 6);
    EXPECT_EQ(window.ctImage1()->Count(), 4);
    for (int i = 1; i <= 6; ++i) {
        // The pictures are numbered from 1. At 15 twips to the pixel, 625 x 462 pixels is 9375 x
        // 6930 twips, the window's exact size, so a change of the window's size needs new pictures
        // too.
        EXPECT_EQ(window.ctImgBk()->Item(i).size(), QSize(625, 462));
    }
    // The help text's three paragraphs, each on a line of its own.
    const QStringList help = window.lblHC()->text().split(QLatin1Char('\n'));
    // Fatal, because the lines below index the list directly and a shorter one would be read past
    // its end.
    ASSERT_EQ(help.size(), 3);
    EXPECT_EQ(help[0],
              u"Uploading photos is so passé - ZEMBRA them instead!. Now you can Zembra and Share your "
              u"Photos (max. 100 at a time) on various services like a breeze. Drag Drop or Browse for "
              u"Photos, and click a service.");
    EXPECT_EQ(help[1], u"You can also order Prints online.");
    EXPECT_EQ(help[2], u"Share Socially | Save in the Cloud | Order Prints Online. Enjoy!");
}

TEST_F(MainWindowTest, TheLimitationsLinkLiesOverItsWordOfTheNote) {
    frmUploadTo& window = frmUploadTo::Load();
    QLabel* link = window.lblLimitation();
    QLabel* note = window.lblHCBottom();
    EXPECT_EQ(link->text(), u"limitations");
    EXPECT_EQ(TopTwips(link), 5535);
    const QString before = QStringLiteral("Note: Each of the above services may have their own ");
    // The link is a separate label laid over the note, so its left edge must be the note's left
    // edge plus the width of the text before the word. The width is measured in the note's own
    // font; a change to the note's wording or font moves the link.
    EXPECT_EQ(link->x(), note->x() + QFontMetrics(note->font()).horizontalAdvance(before));
    EXPECT_TRUE(link->font().underline());
}

TEST_F(MainWindowTest, LoadGivesTheTooltipsAndTheIcon) {
    frmUploadTo& window = frmUploadTo::Load();
    const std::pair<qvButton*, const char16_t*> tips[] = {
        {window.btnFacebook(), u"Zembra to Facebook"},
        {window.btnFlickr(), u"Zembra to Flickr"},
        {window.btnZip(), u"Zip"},
        {window.btnPrinter(), u"Print"},
        {window.btnSkyDrive(), u"Zembra to Skydrive"},
        {window.btnSkype(), u"Share via Skype"},
        {window.btnDropbox(), u"Zembra to Dropbox"},
        {window.btnGoogle(), u"Zembra to Google Drive"},
        {window.btnSettings(), u"Settings"},
    };
    for (const auto& [button, tip] : tips) {
        EXPECT_EQ(button->ToolTip(), QString::fromUtf16(tip));
    }
    EXPECT_FALSE(window.windowIcon().isNull());
}

// The description box's page and the panel's page load side by side: when
// the load ends, each stands complete and bound.
TEST_F(MainWindowTest, LoadLeavesBothPagesCompleteAndBound) {
    frmUploadTo& window = frmUploadTo::Load();
    ctlUMultilineTxtBox* box = window.WBRemarks();
    EXPECT_EQ(box->WBTextBox()->ReadyState(), platform::web::WebBrowser::READYSTATE_COMPLETE);
    // The box counts as empty although its text area holds the hint checked below. Text() must
    // keep the hint apart from what was entered, or the hint would pass for a description.
    EXPECT_EQ(box->Text(), QString());
    const auto area = box->WBTextBox()->Document().getElementById(QStringLiteral("TextContent"));
    // The lookup gives an optional, which is dereferenced next, so a page without this element
    // must stop the test here.
    ASSERT_TRUE(area.has_value());
    EXPECT_EQ(area->getProperty(QStringLiteral("value")).toString(),
              u"Description applies for Zembraing photos to Facebook and Flickr only");
    // Setting a text replaces the hint, and Text() then returns it as a real description.
    box->setText(QStringLiteral("Holiday"));
    EXPECT_EQ(box->Text(), u"Holiday");

    platform::web::WebBrowser* ads = window.wbAds();
    EXPECT_EQ(ads->ReadyState(), platform::web::WebBrowser::READYSTATE_COMPLETE);
    EXPECT_EQ(ads->Document().body().getStyle(QStringLiteral("margin")), u"0px");

    // The drop zone shows its idle picture, the window its skin's background.
    EXPECT_EQ(window.picDropZone()->pixmap().cacheKey(), window.ctImage1()->Item(1).cacheKey());
    // Copies of a pixmap share their cache key, so equal keys show that it is the very picture
    // from the list, without comparing pixels.
    EXPECT_EQ(window.background().cacheKey(), window.ctImgBk()->Item(1).cacheKey());
}

TEST_F(MainWindowTest, TheSizeListHoldsFourSizesWithTheirData) {
    frmUploadTo& window = frmUploadTo::Load();
    platform::ui::ctCombo* sizes = window.cboUploadSize();
    // The items are read by index below, so the count is settled first.
    ASSERT_EQ(sizes->ListCount(), 4);
    const std::pair<const char16_t*, int> items[] = {
        {u"Original size (slowest upload)", 0},
        {u"Large: 1600 pixels", 1600},
        {u"Recommended: 1024 pixels", 1024},
        {u"Small: 800 pixels", 800},
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(sizes->List(i), QString::fromUtf16(items[i].first));
        // The item data is the value that ends up in ProgramState.lngUploadSize, with 0 for the
        // original size. The order matters as well, since other tests here rely on the index of
        // each size.
        EXPECT_EQ(sizes->ItemData(i), items[i].second);
    }
}

// The stored size selects its item; a size outside the list selects the last
// one and stays in force; the note flag comes back as it was.
TEST_F(MainWindowTest, TheStoredSizeSelectsItsItemWithoutChangingAnything) {
    // The values 640 and -5 match no item and fall to index 3, the last one, whose own data is
    // 800.
    const struct {
        int stored;
        int index;
    } cases[] = {{0, 0}, {1600, 1}, {1024, 2}, {800, 3}, {640, 3}, {-5, 3}};
    for (const auto& c : cases) {
        for (const bool noteFlag : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.stored << " flag " << noteFlag);
            // The state must be set before the load, which picks the item from it.
            ProgramState.lngUploadSize = c.stored;
            ProgramState.blnDontShowNote = noteFlag;
            frmUploadTo& window = frmUploadTo::Load();
            EXPECT_EQ(window.cboUploadSize()->ListIndex(), c.index);
            // Selecting an item during the load must not count as a choice. With 640 stored, index
            // 3 is shown, yet 640 must remain and not become 800.
            EXPECT_EQ(ProgramState.lngUploadSize, c.stored);
            EXPECT_EQ(ProgramState.blnDontShowNote, noteFlag);
            frmUploadTo::Unload();
            // Deferred deletions normally wait for an event loop. Running them here clears away
            // the unloaded window before the next round loads a new one.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

TEST_F(MainWindowTest, TheUsersChoiceSetsTheUploadSize) {
    // A size outside the list, so the load shows index 3 and one step up leads to index 2, which
    // is 1024.
    ProgramState.lngUploadSize = 640;
    frmUploadTo& window = frmUploadTo::Load();
    platform::ui::ctCombo* sizes = window.cboUploadSize();
    window.show();
    // The combo gets the focus so that the keys below act on it as they would for a user.
    sizes->setFocus();
    QTest::keyClick(sizes, Qt::Key_Up);
    EXPECT_EQ(sizes->ListIndex(), 2);
    EXPECT_EQ(ProgramState.lngUploadSize, 1024);
    {
        // The slowest size shows the important note first.
        ScriptedPresenter script;
        // The expectation must stand before the key press, since the note comes up in answer to
        // that key. The script closes the note, and the choice still holds afterwards.
        script.expectWindow({QStringLiteral("frmNote")}, ScriptedPresenter::close());
        QTest::keyClick(sizes, Qt::Key_Home);
    }
    EXPECT_EQ(sizes->ListIndex(), 0);
    EXPECT_EQ(ProgramState.lngUploadSize, 0);
    // A choice made by code is no choice of the user's.
    sizes->setListIndex(1);
    // Item 1 carries 1600. Had the call counted as a choice, the stored size would no longer be 0.
    EXPECT_EQ(ProgramState.lngUploadSize, 0);
}

TEST_F(MainWindowTest, EachSkinSetsBackgroundLabelsAndCrosses) {
    frmUploadTo& window = frmUploadTo::Load();
    // Runs one step past the valid range 0 to 5 on both sides, so that -1 and 6 exercise the
    // fallback.
    for (int skin = -1; skin <= 6; ++skin) {
        SCOPED_TRACE(skin);
        ProgramState.lngSkin = skin;
        window.ApplySkin();
        // Skins count from 0 and pictures from 1, so skin 5 uses picture 6. Anything out of range
        // uses picture 1.
        const int item = skin >= 0 && skin <= 5 ? skin + 1 : 1;
        EXPECT_EQ(window.background().cacheKey(), window.ctImgBk()->Item(item).cacheKey());
        // The text colour follows a different rule from the picture: grey for 0 and below, white
        // for everything above, so 6 has white text.
        const QColor text = skin <= 0 ? QColor(0x5B, 0x5B, 0x5B) : QColor(Qt::white);
        ASSERT_EQ(window.skinLabels().size(), 6u);
        for (QLabel* label : window.skinLabels()) {
            EXPECT_EQ(labelColour(label), text) << label->objectName().toStdString();
        }
        // Skin 2 alone has white crosses; the others, including the out-of-range values, have red
        // ones.
        const QColor cross = skin == 2 ? QColor(Qt::white) : QColor(0xC1, 0x06, 0x06);
        EXPECT_EQ(window.btnClose()->shownColor(), cross);
        EXPECT_EQ(window.lblClearDesc()->shownColor(), cross);
    }
}

// The pictures behind the labels: light behind skin 0's grey text, dark
// behind the white text of the others, so every label reads.
TEST_F(MainWindowTest, EveryLabelReadsOnItsSkinsBackground) {
    frmUploadTo& window = frmUploadTo::Load();
    for (int skin = 0; skin < 6; ++skin) {
        ProgramState.lngSkin = skin;
        window.ApplySkin();
        // Converted once per skin, because single pixels can be read from an image but not from a
        // pixmap.
        const QImage background = window.background().toImage();
        for (QLabel* label : window.skinLabels()) {
            SCOPED_TRACE(testing::Message() << "skin " << skin << " " << label->objectName().toStdString());
            // Clipping to the picture keeps every sampled point inside it. Label and picture share
            // the window's coordinates, so no mapping is needed.
            const QRect area = label->geometry() & background.rect();
            // Starts above 21, the highest ratio there can be, so the first sampled pixel replaces
            // it.
            double worst = 100;
            // Every third pixel in both directions is sampled, about a ninth of the area, which
            // keeps the test quick.
            for (int y = area.top(); y <= area.bottom(); y += 3) {
                for (int x = area.left(); x <= area.right(); x += 3) {
                    worst = std::min(worst, contrast(background.pixelColor(x, y), labelColour(label)));
                }
            }
            // The worst sampled pixel decides, not the average, so one bright patch behind white
            // text is enough to fail.
            EXPECT_GE(worst, 3.0);
        }
    }
}

TEST_F(MainWindowTest, PushButtonsReadOnEverySkin) {
    for (int skin = 0; skin < 6; ++skin) {
        SCOPED_TRACE(skin);
        // The palette is checked directly and no window is loaded. A new skin's colours must pass
        // here for all four faces, with a higher bound than the labels have.
        const SkinPalette::Skin& s = SkinPalette::ForSkin(skin);
        for (const QColor& face : {s.buttonFill, s.buttonFillTo, s.buttonOver, s.buttonDown}) {
            EXPECT_GE(contrast(face, s.buttonText), 4.5);
        }
    }
}

TEST_F(MainWindowTest, TheCrossesTurnGreyUnderTheMouseAndBackOverTheBackground) {
    // With skin 2 the crosses rest in white, which is clearly distinct from the grey under the
    // mouse.
    ProgramState.lngSkin = 2;
    frmUploadTo& window = frmUploadTo::Load();
    window.show();
    for (CrossLabel* cross : {window.btnClose(), window.lblClearDesc()}) {
        // The enter event is built and sent by hand, so the result does not depend on where the
        // real pointer stands.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), cross->mapToGlobal(QPointF(2, 2)));
        QCoreApplication::sendEvent(cross, &enter);
        EXPECT_EQ(cross->shownColor(), QColor(0xA7, 0xA7, 0xA7));
    }
    QTest::mouseMove(&window, QPoint(5, 300));
    // The move is also sent straight to the window, because Qt delivers moves without a pressed
    // button only to widgets that track the mouse. The point lies at x 5, left of the labels that
    // begin at 225 twips, or 15 pixels. The test itself sends no leave event to the crosses.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 300), window.mapToGlobal(QPointF(5, 300)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &move);
    EXPECT_EQ(window.btnClose()->shownColor(), QColor(Qt::white));
    EXPECT_EQ(window.lblClearDesc()->shownColor(), QColor(Qt::white));
}

TEST_F(MainWindowTest, TheCrossHidesOnALeftClickOnly) {
    // The availability is shared by the whole program, so the former function is kept and put back
    // at the end. Otherwise later tests would run with this one.
    const auto before = platform::ui::ctTray::setTrayAvailability([] { return true; });
    frmUploadTo& window = frmUploadTo::Load();
    window.show();
    press(window.btnClose(), Qt::RightButton);
    // The right click is only remembered in a flag. The left click that follows must clear the
    // flag and hide the window.
    EXPECT_TRUE(window.rightButtonPressed());
    EXPECT_TRUE(window.isVisible());
    press(window.btnClose(), Qt::LeftButton);
    EXPECT_FALSE(window.rightButtonPressed());
    EXPECT_FALSE(window.isVisible());
    // Hidden, not unloaded: the program stays in the tray.
    EXPECT_TRUE(frmUploadTo::IsLoaded());
    // Nothing has been recorded as an end of the program; compare the exit test, where a Yes adds
    // an entry.
    EXPECT_TRUE(ends.isEmpty());
    platform::ui::ctTray::setTrayAvailability(before);
}

TEST_F(MainWindowTest, WithoutANotificationAreaTheCrossMinimises) {
    const auto before = platform::ui::ctTray::setTrayAvailability([] { return false; });
    frmUploadTo& window = frmUploadTo::Load();
    window.show();
    press(window.btnClose(), Qt::LeftButton);
    EXPECT_TRUE(window.isMinimized());
    // Qt counts a minimised window as visible, so this check tells minimising apart from hiding.
    EXPECT_TRUE(window.isVisible()) << "left on the task bar, since no tray icon leads back";
    platform::ui::ctTray::setTrayAvailability(before);
}

TEST_F(MainWindowTest, ExitAsksAndEndsOnlyOnYes) {
    const QString question =
        QStringLiteral("Are you sure? Why not keep Zembra on, and do things in a Zembra?");
    {
        ScriptedPresenter script;
        script.expectMessageBox({question, 4 + 32, QStringLiteral("Zembra")}, platform::ui::MsgBoxResult::No);
        frmUploadTo& window = frmUploadTo::Load();
        window.show();
        press(window.cmdCancel(), Qt::LeftButton);
        // The script is finished before the state is checked, so the question has been dealt with
        // by then.
        script.finish();
        EXPECT_TRUE(frmUploadTo::IsLoaded());
        EXPECT_TRUE(ends.isEmpty());
    }
    // The first script ended with its block, so this one alone answers the second question.
    ScriptedPresenter script;
    script.expectMessageBox({question, 4 + 32, QStringLiteral("Zembra")}, platform::ui::MsgBoxResult::Yes);
    // Get reaches the window that the No left loaded. The second round thus also shows that a
    // refused exit leaves the button working.
    press(frmUploadTo::Get().cmdCancel(), Qt::LeftButton);
    script.finish();
    EXPECT_FALSE(frmUploadTo::IsLoaded());
    // Exactly one end, with the value 0. A second entry would mean that the program was ended
    // twice.
    EXPECT_EQ(ends, QList<int>{0});
}

TEST_F(MainWindowTest, TheLimitationsLinkOpensTheMakersWebSite) {
    writeMaker("WebSite=https://www.example.org/zembra?a=1&b=2\n");
    frmUploadTo& window = frmUploadTo::Load();
    window.show();
    press(window.lblLimitation(), Qt::LeftButton);
    // The address contains = and & itself. It must arrive whole, so only the first = of the
    // setting may separate the name from the value.
    EXPECT_EQ(opened, QStringList{QStringLiteral("open https://www.example.org/zembra?a=1&b=2")});
}

TEST_F(MainWindowTest, WithoutAWebSiteTheLinkOpensTheProgramsOwnPage) {
    writeMaker(QByteArray());
    ASSERT_TRUE(QFileInfo(ProgramState.strResourcesPath + QStringLiteral("limitations.html")).isFile())
        << "the page is shipped";
    {
        frmUploadTo& window = frmUploadTo::Load();
        window.show();
        press(window.lblLimitation(), Qt::LeftButton);
        EXPECT_EQ(opened, QStringList{QStringLiteral("open ") + ProgramState.strResourcesPath +
                                      u"limitations.html"_qs});
    }
    // The window is unloaded and the record emptied, so that the check at the end sees only the
    // clicks made with the two settings below.
    frmUploadTo::Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    opened.clear();
    // A site that is set wins, and one that may not be opened opens nothing.
    for (const QByteArray& setting :
         {QByteArray("WebSite=file:///etc/passwd\n"), QByteArray("WebSite=/usr/bin/xterm\n")}) {
        writeMaker(setting);
        frmUploadTo& window = frmUploadTo::Load();
        window.show();
        press(window.lblLimitation(), Qt::LeftButton);
    }
    // Checked after both settings. It also shows that a refused site does not fall back to the
    // program's own page, which opens only when no site is set.
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(MainWindowTest, ProgressShrinksTheWindowToThePanelAndBackCentred) {
    frmUploadTo& window = frmUploadTo::Load();
    window.show();
    // Puts the window well off centre, so that the places checked below can only come from the
    // centring.
    window.move(3, 4);
    window.ShowProgress(true);
    EXPECT_TRUE(window.fraProgress()->isVisible());
    EXPECT_EQ(WidthTwips(&window), 5130);
    EXPECT_EQ(HeightTwips(&window), 2175);
    // The cross keeps its distance of 420 twips from the right edge, so it moves to 4710 when the
    // window narrows.
    EXPECT_EQ(LeftTwips(window.btnClose()), 5130 - 420);
    // Work area 0..1280 x 0..768 pixels: 19200 x 11520 twips, top lifted by 300.
    EXPECT_EQ(LeftTwips(&window), snapped((19200 - 5130) / 2));
    // Worked through: 11520 + 300 - 2175 = 9645, half of it is 4822, less 300 is 4522, and the
    // nearest pixel gives 4515. The left edge, 7035, is exactly 469 pixels and needs no rounding.
    EXPECT_EQ(TopTwips(&window), snapped((11520 + 300 - 2175) / 2 - 300));
    window.ShowProgress(false);
    EXPECT_FALSE(window.fraProgress()->isVisible());
    EXPECT_EQ(WidthTwips(&window), 9375);
    EXPECT_EQ(HeightTwips(&window), 6930);
    EXPECT_EQ(LeftTwips(window.btnClose()), 9375 - 420);
    // The window is centred again for its full size and does not return to where it stood before:
    // 9825 / 2 = 4912, which snaps to 4905.
    EXPECT_EQ(LeftTwips(&window), snapped((19200 - 9375) / 2));
    EXPECT_EQ(TopTwips(&window), snapped((11520 + 300 - 6930) / 2 - 300));
}

TEST_F(MainWindowTest, ALoadedWindowIsLoadedOnce) {
    frmUploadTo& first = frmUploadTo::Load();
    // Set by code, so the stored size stays as it is. A second run of the load steps would select
    // by that stored size again.
    first.cboUploadSize()->setListIndex(0);
    frmUploadTo& again = frmUploadTo::Load();
    EXPECT_EQ(&first, &again);
    // The load steps did not run again.
    EXPECT_EQ(again.cboUploadSize()->ListIndex(), 0);
}

TEST_F(MainWindowTest, ACloseByTheSystemUnloadsAndTheNextLoadStartsAfresh) {
    ProgramState.lngUploadSize = 800;
    frmUploadTo& window = frmUploadTo::Load();
    window.show();
    // This choice by code leaves 800 stored, so the next load must show index 3 and not the 0 set
    // here.
    window.cboUploadSize()->setListIndex(0);
    window.close();
    EXPECT_FALSE(frmUploadTo::IsLoaded());
    // Closing this way asks no question and records no end; only the window goes.
    EXPECT_TRUE(ends.isEmpty());
    // The old window's pending deletion runs here, so the reference to it must not be used from
    // now on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    frmUploadTo& next = frmUploadTo::Load();
    EXPECT_EQ(next.cboUploadSize()->ListIndex(), 3);
}

// The tray may ask for the window while its load waits for the panel's page:
// it gets the same window, still loading, and no second one is made.
TEST_F(MainWindowTest, ALoadRequestDuringTheLoadGetsTheSameWindow) {
    frmUploadTo* during = nullptr;
    bool loadingThen = false;
    // A timer of zero fires only once events are processed, which here happens inside Load. If the
    // load never ran an event loop, the pointer would stay null and the comparison below would
    // fail.
    QTimer::singleShot(0, [&] {
        during = &frmUploadTo::Load();
        // The flag has to be read at this moment, since it is already cleared when the outer Load
        // returns.
        loadingThen = during->isLoading();
        during->show();
    });
    frmUploadTo& window = frmUploadTo::Load();
    EXPECT_EQ(during, &window);
    EXPECT_TRUE(loadingThen);
    EXPECT_FALSE(window.isLoading());
    // The list includes hidden windows, so a second one would be counted even if it had never been
    // shown.
    const QWidgetList windows = QApplication::topLevelWidgets();
    EXPECT_EQ(std::count_if(windows.begin(), windows.end(),
                            [](QWidget* w) { return qobject_cast<frmUploadTo*>(w) != nullptr; }),
              1);
}
