// Tests of the shared small windows, the modal guard and window placement.

#include "WindowsFixture.h"
#include "button/qvButton.h"
#include "foundation/modApiDeclaration.h"
#include "foundation/windows/ModalGuard.h"
#include "foundation/windows/frmInternetConnection.h"
#include "foundation/windows/frmMsgAutoClose.h"
#include "foundation/windows/frmMsgBox.h"
#include "foundation/windows/frmSck.h"
#include "platform/core/RuntimeError.h"
#include "platform/ui/TopMost.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WorkArea.h"

#include <QDialog>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <functional>
#include <map>
#include <string_view>

using platform::ui::TwipsToPixelsX;
using platform::ui::TwipsToPixelsY;

namespace {
// Runs each modal window through the step the test gave for its object name.
void presentByName(std::map<QString, std::function<void(QWidget*)>> steps) {
    // The presenter outlives this function, so it takes the map over. The steps mostly refer to
    // locals of the test, so each round installs new ones. A failed ASSERT leaves only this lambda
    // and does not close the window.
    platform::ui::setModalPresenter([steps = std::move(steps)](QWidget* w) {
        const auto it = steps.find(w->objectName());
        ASSERT_NE(it, steps.end()) << "unexpected modal window " << w->objectName().toStdString();
        it->second(w);
    });
}
} // namespace

TEST_F(WindowsTest, NestedGuardKeepsTheFlagUntilTheOuterDialogCloses) {
    QDialog outer;
    outer.setObjectName(QStringLiteral("outer"));
    QDialog inner;
    inner.setObjectName(QStringLiteral("inner"));
    std::vector<bool> seen;
    presentByName({
        {QStringLiteral("outer"),
         [&](QWidget*) {
             // The order of the entries matters: outer before, inner, outer after. The third is
             // the point of the test, as a guard that simply cleared the flag on closing would
             // make it false.
             seen.push_back(ProgramState.blnModalOpen);
             modMain::ShowModal(&inner);
             seen.push_back(ProgramState.blnModalOpen);
             outer.reject();
         }},
        {QStringLiteral("inner"),
         [&](QWidget*) {
             seen.push_back(ProgramState.blnModalOpen);
             inner.reject();
         }},
    });
    modMain::ShowModal(&outer);
    EXPECT_EQ(seen, (std::vector<bool>{true, true, true}));
    EXPECT_FALSE(ProgramState.blnModalOpen);
}

TEST_F(WindowsTest, GuardLeavesAnAlreadySetFlagAndRestoresItOnFailure) {
    QDialog dialog;
    platform::ui::setModalPresenter([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    // Set by hand in place of an outer dialog. The guard must put back what it found, not false.
    ProgramState.blnModalOpen = true;
    modMain::ShowModal(&dialog);
    EXPECT_TRUE(ProgramState.blnModalOpen) << "a flag set by an outer dialog stays set";

    ProgramState.blnModalOpen = false;
    try {
        // A null window raises an error instead of showing anything, and the flag must be down
        // again once the exception has left ShowModal.
        modMain::ShowModal(nullptr);
        ADD_FAILURE() << "showing no window must fail";
    } catch (const platform::RuntimeError& e) {
        EXPECT_EQ(e.number(), platform::errors::ObjectNotSet);
    }
    EXPECT_FALSE(ProgramState.blnModalOpen);
}

TEST_F(WindowsTest, CenterFormInWorkAreaLiftsTheWindow300TwipsAboveCentre) {
    struct Case {
        QRect area;                   // pixels
        int width, height, left, top; // twips
    };
    // At 15 twips a pixel, 768 pixels are 11520 twips. The expected values add 300 to the height
    // before halving and then take 300 off: (11820 - 6000) / 2 - 300 = 2610. True centre would be
    // 2760, so the net lift is 150 twips, or ten pixels. In the third row the area's own offset of
    // 100 and 40 pixels adds 1500 and 600.
    const Case cases[] = {
        {QRect(0, 0, 1024, 768), 6000, 6000, (15360 - 6000) / 2, 2610},
        {QRect(0, 0, 1024, 768), 6015, 6015, (15360 - 6015) / 2, (11820 - 6015) / 2 - 300},
        {QRect(100, 40, 800, 560), 3000, 1500, 1500 + (12000 - 3000) / 2, 600 - 300 + (8700 - 1500) / 2},
    };
    for (const Case& c : cases) {
        platform::ui::setWorkAreaProvider([&] { return std::optional<QRect>(c.area); });
        QDialog window;
        // Without a frame, the position and size of the window are those of its contents, so they
        // can be compared directly.
        window.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        platform::ui::ResizeTwips(&window, c.width, c.height);
        modApiDeclaration::CenterFormInWorkArea(&window);
        EXPECT_EQ(window.y(), TwipsToPixelsY(c.top)) << c.height;
        // Whole pixels can only give back multiples of 15. The second row's top is 2602, which is
        // lost in rounding, so only its pixel value is checked.
        if (c.top % 15 == 0) {
            EXPECT_EQ(platform::ui::TopTwips(&window), c.top);
        }
        EXPECT_EQ(window.x(), TwipsToPixelsX(c.left)) << c.width;
        EXPECT_EQ(window.size(), QSize(TwipsToPixelsX(c.width), TwipsToPixelsY(c.height))) << "size is kept";
    }
    platform::ui::setWorkAreaProvider([] { return std::optional<QRect>(); });
    QDialog window;
    window.move(33, 44);
    modApiDeclaration::CenterFormInWorkArea(&window);
    EXPECT_EQ(window.pos(), QPoint(33, 44)) << "without a work area the window stays";
    // The fixture's TearDown does not reset this provider, so it is done here; otherwise later
    // tests would find no work area.
    platform::ui::setWorkAreaProvider({});
}

TEST_F(WindowsTest, MessageBoxButtonRowFollowsTheCancelRule) {
    // Where the three buttons stand when all of them show: Yes, No, Cancel.
    int places[3] = {};
    {
        frmMsgBox& all = frmMsgBox::Get();
        all.ShowYes(true);
        all.ShowNo(true);
        all.ShowCancel(true);
        presentByName({{QStringLiteral("frmMsgBox"), [&](QWidget*) {
                            // The places are measured on the open box and reused below, so the
                            // test depends on no fixed pixel values.
                            places[0] = all.cmdYes()->x();
                            places[1] = all.cmdNo()->x();
                            places[2] = all.cmdCancel()->x();
                            clickButton(all.cmdCancel());
                        }}});
        modMain::ShowModal(&all);
        // Deletes the closed box now, so that the next Get builds a new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The place numbers in the table mean left, middle and right only if this order holds.
        ASSERT_LT(places[0], places[1]);
        ASSERT_LT(places[1], places[2]);
    }
    struct Case {
        bool yes, no, cancel;
        bool yesVisible, noVisible, cancelVisible;
        int yesPlace, noPlace; // 0 left, 1 middle, 2 right
    };
    // Without Cancel, both Yes and No show whatever was asked, shifted to the middle and right
    // places: {true, false, false} still shows No. With Cancel, the requests count, and Yes and No
    // keep the left and middle places. The places are checked for hidden buttons too.
    const Case cases[] = {
        {false, false, false, true, true, false, 1, 2}, {true, true, false, true, true, false, 1, 2},
        {true, false, false, true, true, false, 1, 2},  {false, true, true, false, true, true, 0, 1},
        {true, false, true, true, false, true, 0, 1},   {false, false, true, false, false, true, 0, 1},
    };
    for (const Case& c : cases) {
        frmMsgBox& box = frmMsgBox::Get();
        box.SetMessage(QStringLiteral("Are you sure?"));
        box.ShowYes(c.yes);
        box.ShowNo(c.no);
        box.ShowCancel(c.cancel);
        presentByName({{QStringLiteral("frmMsgBox"), [&](QWidget*) {
                            SCOPED_TRACE(testing::Message() << c.yes << c.no << c.cancel);
                            EXPECT_EQ(box.cmdYes()->isVisible(), c.yesVisible);
                            EXPECT_EQ(box.cmdNo()->isVisible(), c.noVisible);
                            EXPECT_EQ(box.cmdCancel()->isVisible(), c.cancelVisible);
                            EXPECT_EQ(box.cmdYes()->x(), places[c.yesPlace]);
                            EXPECT_EQ(box.cmdNo()->x(), places[c.noPlace]);
                            EXPECT_EQ(box.lblMessage()->text(), QStringLiteral("Are you sure?"));
                            box.reject();
                        }}});
        modMain::ShowModal(&box);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(WindowsTest, MessageBoxAnswersYesOnlyForItsYesButton) {
    struct Step {
        const char* how;
        std::function<void(frmMsgBox&)> close;
        int expected;
    };
    // Esc and every close that is not a button answer as the close label
    // does, whatever the box answered before.
    const Step steps[] = {
        {"Yes", [](frmMsgBox& b) { clickButton(b.cmdYes()); }, 0},
        {"No", [](frmMsgBox& b) { clickButton(b.cmdNo()); }, 1},
        {"Cancel", [](frmMsgBox& b) { clickButton(b.cmdCancel()); }, 2},
        {"close label", [](frmMsgBox& b) { QTest::mouseClick(b.lblClose(), Qt::LeftButton); }, 2},
        {"Esc", [](frmMsgBox& b) { QTest::keyClick(&b, Qt::Key_Escape); }, 2},
        {"widget close", [](frmMsgBox& b) { b.close(); }, 2},
        {"window close", [](frmMsgBox& b) { b.windowHandle()->close(); }, 2},
    };
    for (const bool withCancel : {true, false}) {
        for (const int before : {0, 1}) {
            for (const Step& s : steps) {
                if (!withCancel && std::string_view(s.how) == "Cancel") {
                    continue; // no Cancel button to press
                }
                SCOPED_TRACE(testing::Message() << s.how << " after " << before << " cancel " << withCancel);
                // The answer left by the box before.
                frmMsgBox& first = frmMsgBox::Get();
                presentByName({{QStringLiteral("frmMsgBox"), [&](QWidget*) {
                                    clickButton(before == 0 ? first.cmdYes() : first.cmdNo());
                                }}});
                modMain::ShowModal(&first);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                ASSERT_EQ(frmMsgBox::ReturnCode(), before);

                frmMsgBox& box = frmMsgBox::Get();
                box.ShowCancel(withCancel);
                box.ShowYes(true);
                box.ShowNo(true);
                presentByName({{QStringLiteral("frmMsgBox"), [&](QWidget*) { s.close(box); }}});
                modMain::ShowModal(&box);
                EXPECT_EQ(frmMsgBox::ReturnCode(), s.expected);
                EXPECT_FALSE(frmMsgBox::IsLoaded()) << "every way of closing unloads the box";
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
        }
    }
}

TEST_F(WindowsTest, DoneNoticeClosesItselfAndNeverTouchesTheFlag) {
    for (const bool flag : {false, true}) {
        ProgramState.blnModalOpen = flag;
        // Starts at the opposite of the expected value, so a presenter that was never called would
        // fail.
        bool seenDuring = !flag;
        platform::ui::setModalPresenter([&](QWidget* w) {
            seenDuring = ProgramState.blnModalOpen;
            EXPECT_EQ(static_cast<frmMsgAutoClose*>(w)->lblDone()->text(), QStringLiteral("Done!"));
            EXPECT_EQ(static_cast<frmMsgAutoClose*>(w)->tmrClose()->interval(), 1000);
        });
        frmMsgAutoClose::ShowDone(); // returns only once the notice has closed itself
        EXPECT_EQ(seenDuring, flag);
        EXPECT_EQ(ProgramState.blnModalOpen, flag);
        EXPECT_FALSE(frmMsgAutoClose::IsLoaded());
        EXPECT_TRUE(endCodes.empty());
    }
}

TEST_F(WindowsTest, SplashShowsTheSkinPictureClosesItselfAndLeavesTheFlag) {
    // Must be set before the splash is shown, as it chooses the picture.
    ProgramState.lngSkin = 3;
    bool shown = false;
    platform::ui::setModalPresenter([&](QWidget* w) {
        shown = true;
        auto* splash = static_cast<frmSck*>(w);
        EXPECT_FALSE(ProgramState.blnModalOpen) << "the splash is shown without the guard";
        EXPECT_EQ(splash->Mode(), QStringLiteral("Splash"));
        EXPECT_EQ(splash->size(), QSize(800, 492));
        EXPECT_EQ(splash->picture()->geometry(), splash->rect()) << "the picture fills the window";
        // Images in different pixel formats compare as unequal, so the pixmap's image is brought
        // to one format first.
        EXPECT_EQ(splash->picture()->pixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  frmSck::SplashPicture(3));
        EXPECT_TRUE(splash->tmrSplash()->isActive());
        EXPECT_EQ(splash->tmrSplash()->interval(), 3000);
        EXPECT_TRUE(platform::ui::IsWindowTopMost(splash));
    });
    // The presenter does not close the window, so this call returns only after the splash's own
    // timer of 3000 ms has run out.
    frmSck::ShowStartSplash(false);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(ProgramState.blnModalOpen);
    EXPECT_FALSE(frmSck::IsLoaded()) << "the splash unloads itself";
}

TEST_F(WindowsTest, SplashIsSkippedOnlyForASecondCopyWithACommandLine) {
    struct Case {
        QString commandLine;
        bool otherCopy;
        bool shows;
    };
    // Both conditions are needed to skip the splash: a command line alone or a second copy alone
    // still shows it.
    const Case cases[] = {
        {QStringLiteral("x"), true, false},
        {QStringLiteral("x"), false, true},
        {QString(), true, true},
    };
    for (const Case& c : cases) {
        ProgramState.strCommandLine = c.commandLine;
        bool shown = false;
        platform::ui::setModalPresenter([&](QWidget* w) {
            shown = true;
            // Stopped first, so that the timer cannot fire on a splash that has already been
            // closed.
            static_cast<frmSck*>(w)->tmrSplash()->stop();
            static_cast<QDialog*>(w)->accept(); // the test need not wait the 3 s
        });
        frmSck::ShowStartSplash(c.otherCopy);
        EXPECT_EQ(shown, c.shows) << c.commandLine.toStdString() << c.otherCopy;
        if (!c.shows) {
            // Skipping does not mean that no window exists: it is loaded in busy mode but hidden,
            // and stays so until someone unloads it, as is done here to satisfy the check that
            // ends the round.
            ASSERT_TRUE(frmSck::IsLoaded());
            EXPECT_EQ(frmSck::Get().Mode(), QStringLiteral("Busy"));
            EXPECT_FALSE(frmSck::Get().isVisible());
            frmSck::Unload();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(frmSck::IsLoaded());
    }
}

TEST_F(WindowsTest, SplashNoticeSitsRightOfCentreInTheSkinsTextColour) {
    for (int skin = 0; skin < frmSck::SkinCount; ++skin) {
        ProgramState.lngSkin = skin;
        frmSck& splash = frmSck::Get();
        // The text passed is a mode name, not a notice: it picks the splash layout that the checks
        // below look at. The window is never shown.
        splash.SetMessage(QStringLiteral("Splash"));
        const QLabel* notice = splash.lblNotice();
        // In pixels this is 7500 / 15 = 500 across and 6225 / 15 = 415 down.
        EXPECT_EQ(notice->geometry().topLeft(), QPoint(TwipsToPixelsX(7500), TwipsToPixelsY(6225)));
        EXPECT_EQ(notice->width(), TwipsToPixelsX(8595));
        EXPECT_EQ(notice->text().count(QLatin1Char('\n')), 3) << "four lines";
        EXPECT_EQ(notice->palette().color(QPalette::WindowText),
                  skin == 0 ? QColor(0x5B, 0x5B, 0x5B) : QColor(Qt::white));
        EXPECT_EQ(splash.picture()->pixmap().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  frmSck::SplashPicture(skin));
        frmSck::Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The inner loop starts behind the outer index, so each pair of skins is compared once and
    // none with itself.
    for (int a = 0; a < frmSck::SkinCount; ++a) {
        for (int b = a + 1; b < frmSck::SkinCount; ++b) {
            EXPECT_NE(frmSck::SplashPicture(a), frmSck::SplashPicture(b)) << "each skin has its own picture";
        }
    }
}

TEST_F(WindowsTest, BusyWindowStaysUntilUnloadedWithItsLabelCentred) {
    frmSck& busy = frmSck::Get();
    busy.SetMessage(QStringLiteral("Busy"));
    // Returns at once, unlike ShowModal, and does not set the modal flag.
    platform::ui::ShowModeless(&busy);
    EXPECT_TRUE(busy.isVisible());
    EXPECT_EQ(busy.size(), QSize(168, 59));
    const QLabel* wait = busy.lblWait();
    EXPECT_EQ(wait->text(), QStringLiteral("Please wait..."));
    EXPECT_EQ(wait->x(), (busy.width() - wait->width()) / 2);
    EXPECT_EQ(wait->y(), (busy.height() - wait->height()) / 2);
    EXPECT_FALSE(busy.tmrSplash()->isActive()) << "no timer closes the busy window";
    // The label and the picture must follow a new size, not just the first one. Centring uses
    // whole-number division, so an odd remainder leaves the label half a pixel to the left.
    busy.resize(300, 100);
    EXPECT_EQ(wait->x(), (300 - wait->width()) / 2);
    EXPECT_EQ(busy.picture()->geometry(), QRect(0, 0, 300, 100));
    EXPECT_TRUE(platform::ui::IsWindowTopMost(&busy));
    EXPECT_FALSE(ProgramState.blnModalOpen);
    frmSck::Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The mode belongs to the window and goes with it. This Get creates another window, which is
    // why Unload follows again.
    EXPECT_EQ(frmSck::Get().Mode(), QString()) << "a new window starts without a mode";
    frmSck::Unload();
}

TEST_F(WindowsTest, ConnectionErrorOkEndsTheProgramOnlyWhileTheAuthorizationWindowShows) {
    struct Case {
        bool authLoaded, authVisible, ends;
    };
    const Case cases[] = {{false, false, false}, {true, false, false}, {true, true, true}};
    for (const Case& c : cases) {
        endCodes.clear();
        std::unique_ptr<QWidget> auth;
        if (c.authLoaded) {
            auth = std::make_unique<QWidget>();
            auth->setObjectName(QStringLiteral("frmAuthBrowser"));
            auth->setVisible(c.authVisible);
        }
        bool flagWhileUp = false;
        presentByName({{QStringLiteral("frmInternetConnection"), [&](QWidget* w) {
                            auto* box = static_cast<frmInternetConnection*>(w);
                            flagWhileUp = ProgramState.blnModalOpen;
                            clickButton(box->cmdOK());
                            if (box->isVisible()) {
                                // The program "ended": close the box bare to let the test go on.
                                box->QDialog::done(QDialog::Rejected);
                            }
                        }}});
        modMain::ShowModal(&frmInternetConnection::Get());
        EXPECT_TRUE(flagWhileUp);
        EXPECT_EQ(endCodes.size(), c.ends ? 1u : 0u) << c.authLoaded << c.authVisible;
        EXPECT_FALSE(ProgramState.blnModalOpen);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
