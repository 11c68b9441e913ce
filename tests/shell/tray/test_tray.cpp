// Tests of the tray host: the icon, the menu, double clicks, exit, the call-out and the connectivity timer.

#include "../main_window/MainWindowFixture.h"
#include "button/qvButton.h"
#include "fakes/FakeServices.h"
#include "foundation/ProgramExit.h"
#include "foundation/TrayHost.h"
#include "foundation/image/cGDIpToken.h"
#include "platform/msxml/XMLHTTP.h"
#include "platform/ui/ctCombo.h"
#include "platform/ui/ctDropMenu.h"
#include "platform/ui/ctTray.h"
#include "shell/clsTray.h"
#include "shell/tray/frmCallOut.h"
#include "shell/tray/frmLoad.h"
#include "support/ScriptedPresenter.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

const QString kExitQuestion = QStringLiteral("Are you sure? Why not continue Zembraing your Photos?");
const QString kCallOutText =
    QStringLiteral("To access options from the Sys Tray, please close the active form first.");

// Loads the tray host directly, without the start routine, so SetUp makes the photo set and the
// image token itself. The exit tests later check that these two are released.
class TrayTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ProgramState.objTray = std::make_shared<clsTray>();
        ProgramState.objGdipToken = std::make_shared<cGDIpToken>();
        // No probe waits in these tests: the first probe counts as answered.
        ProgramState.bytProbeDone = 1;
        // The Graph address points at the local machine, so no request goes to the real service.
        // The maker's page carries "?" and "&" so that a test can see the address arrive
        // unchanged.
        folder().writeFile(QStringLiteral("data/Korvanti/Zembra/Data/Services.ini"),
                           "[Maker]\nHowItWorksPage=https://maker.example/how?a=1&b=2\n"
                           "[Facebook]\nGraphBase=http://127.0.0.1:9\n");
    }
    // The windows go first and their put-off deletions are carried out at once, while the state
    // set up by the base fixture still exists.
    void TearDown() override {
        frmCallOut::Unload();
        frmLoad::Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MainWindowTest::TearDown();
    }

    // Items count from 1 in the order of the menu: 1 is " Show", 2 is " How It Works" and 3 is "
    // Exit Zembra".
    static ScriptedPresenter::WindowAnswer chooseItem(int index) {
        return ScriptedPresenter::chooseMenuItem(index);
    }
};

TEST_F(TrayTest, LoadPutsUpTheIconShowsTheMainWindowAndLendsTheDialog) {
    frmLoad& host = frmLoad::Load();
    EXPECT_FALSE(host.isVisible()) << "the host itself is never shown";
    EXPECT_EQ(host.ctTray1()->ToolTipText(), u"Double-Click to activate/de-activate Zembra"_qs);
    EXPECT_FALSE(host.ctTray1()->Icon().isNull());
    EXPECT_FALSE(host.windowIcon().isNull());
    ASSERT_TRUE(frmUploadTo::IsLoaded());
    EXPECT_TRUE(frmUploadTo::Get().isVisible());
    // Compares addresses, not contents: code below the shell gets the very dialog that the host
    // owns.
    EXPECT_EQ(&TrayHost::cmdlg(), &host.cmdlg());
    EXPECT_FALSE(host.Timer1()->isActive()) << "the start routine enables the timer, not the load";

    frmLoad::Unload();
    // Unload leaves the deletion to the event loop. It is forced here so that the next line asks
    // when the host has really gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NE(&TrayHost::cmdlg(), nullptr) << "a stand-in dialog after the host has gone";
}

TEST_F(TrayTest, StartEnablesTheTimerAtFiveSeconds) {
    frmLoad::Start();
    frmLoad& host = frmLoad::Get();
    EXPECT_TRUE(host.Timer1()->isActive());
    EXPECT_EQ(host.Timer1()->interval(), 5000);
}

TEST_F(TrayTest, CheckInternetConnectionRestartsTheTimer) {
    frmLoad& host = frmLoad::Load();
    // An odd interval set beforehand, so that the 5000 found below must have been written by the
    // call and is not left from the load.
    host.Timer1()->setInterval(17);
    host.CheckInternetConnection();
    EXPECT_TRUE(host.Timer1()->isActive());
    EXPECT_EQ(host.Timer1()->interval(), 5000);
    EXPECT_TRUE(ProgramState.blnInternetOK) << "no answer yet: the start-up value stays";
}

TEST_F(TrayTest, RightClickShowsTheThreeItemsInTheirLook) {
    frmLoad& host = frmLoad::Load();
    QStringList captions;
    ScriptedPresenter script;
    // The answer has to be in place before the click that brings up the menu. The captions are
    // read while the menu is showing, and the menu is then closed so that the click can finish.
    script.expectWindow({u"mnuSystrayMenu"_qs}, [&](QWidget* w) {
        auto* menu = qobject_cast<platform::ui::ctDropMenu*>(w);
        for (int i = 1; i <= menu->ItemCount(); ++i) {
            captions << menu->ItemCaption(i);
        }
        menu->close();
    });
    // Button 2 is the right button; the tests below use 1 for the left and 4 for the middle one.
    host.ctTray1_IconClick(2);
    script.finish();
    EXPECT_EQ(captions, (QStringList{u" Show"_qs, u" How It Works"_qs, u" Exit Zembra"_qs}));
    platform::ui::ctDropMenu* menu = host.mnuSystrayMenu();
    EXPECT_EQ(menu->BackColor(), QColor(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(menu->ForeColor(), QColor(0x5B, 0x5B, 0x5B));
    EXPECT_EQ(menu->BorderColor(), QColor(0x71, 0x71, 0x71));
    EXPECT_EQ(menu->font().family(), u"Carlito"_qs);
    EXPECT_EQ(menu->font().pointSizeF(), 10.0);

    // Built anew: a second showing holds three items, not six.
    ScriptedPresenter again;
    again.expectWindow({u"mnuSystrayMenu"_qs}, [](QWidget* w) { w->close(); });
    host.ctTray1_IconClick(2);
    again.finish();
    // The menu keeps its items after it closes, so the count can still be read here.
    EXPECT_EQ(menu->ItemCount(), 3);
}

TEST_F(TrayTest, LeftAndMiddleClicksShowNothing) {
    frmLoad& host = frmLoad::Load();
    ScriptedPresenter script(3000); // any window would fail the test
    host.ctTray1_IconClick(1);
    host.ctTray1_IconClick(4);
    EXPECT_TRUE(script.seen().isEmpty());
    EXPECT_TRUE(frmUploadTo::Get().isVisible());
}

// Two double clicks for each button bring the window back to visible, so the second button starts
// from the same state as the first.
TEST_F(TrayTest, DoubleClickTogglesTheMainWindow) {
    frmLoad& host = frmLoad::Load();
    for (std::int16_t button : {1, 2}) {
        host.ctTray1_IconDblClick(button);
        EXPECT_FALSE(frmUploadTo::Get().isVisible()) << "button " << button;
        host.ctTray1_IconDblClick(button);
        EXPECT_TRUE(frmUploadTo::Get().isVisible()) << "button " << button;
    }
}

TEST_F(TrayTest, ShowItemShowsAHiddenWindowAndKeepsAShownOne) {
    frmLoad& host = frmLoad::Load();
    frmUploadTo::Get().hide();
    // The first round starts with a hidden window and the second with a visible one. The item must
    // leave it visible both times, unlike the double click, which toggles.
    for (int round = 0; round < 2; ++round) {
        ScriptedPresenter script;
        script.expectWindow({u"mnuSystrayMenu"_qs}, chooseItem(1));
        host.ctTray1_IconClick(2);
        script.finish();
        EXPECT_TRUE(frmUploadTo::Get().isVisible()) << "round " << round;
    }
}

// The main window's load waits for the advertisement page. A show asked for
// from the tray meanwhile, and a close by the desktop after it, come while
// the window is half built: it is not shown, the close takes effect once the
// load has ended, the program stays in the tray and the next " Show" loads
// the window anew.
TEST_F(TrayTest, AShowAndACloseDuringTheMainWindowsLoadWaitForItsEnd) {
    FakeServices fake(QStringLiteral("fake_advertisement.py"), {});
    ASSERT_TRUE(fake.started());
    // Replaces the file from SetUp, and has to do so before the host loads, so that the panel asks
    // the fake server for a page it holds back.
    folder().writeFile(QStringLiteral("data/Korvanti/Zembra/Data/Services.ini"),
                       "[Maker]\nAdvertisementPage=" + fake.base().toUtf8() +
                           "/held\n[Facebook]\nGraphBase=http://127.0.0.1:9\n");
    const struct {
        const char* how;
        std::function<void(frmLoad&)> show;
    } cases[] = {
        {"double-click", [](frmLoad& host) { host.ctTray1_IconDblClick(1); }},
        {"Show item",
         [](frmLoad& host) {
             ScriptedPresenter script;
             script.expectWindow({u"mnuSystrayMenu"_qs}, chooseItem(1));
             host.ctTray1_IconClick(2);
             script.finish();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // The fake server's list of requests grows over both cases, so progress is measured from
        // its size at the start of each. With 5 records before, the poll waits for 7.
        const qsizetype before = fake.records().size();
        bool acted = false;
        // frmLoad::Load does not return while the page is held, so the steps in the middle of the
        // load have to run from a timer that fires during that wait.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // The program's own request has been answered and the panel's
            // page is held: the load waits for it.
            if (acted || fake.records().size() < before + 2 || !frmLoad::IsLoaded()) {
                return;
            }
            // Set before the steps below, because a further tick may come while one of them waits;
            // it then returns at once and the steps run only once.
            acted = true;
            ASSERT_TRUE(frmUploadTo::IsLoaded());
            frmUploadTo& window = frmUploadTo::Get();
            EXPECT_TRUE(window.isLoading());
            c.show(frmLoad::Get());
            EXPECT_FALSE(window.isVisible()) << "a window still loading is not shown";
            window.close();
            // The close was only noted: the window still exists and is still loading, so the load
            // does not go on with a destroyed window.
            EXPECT_TRUE(window.isLoading());
            // Lets the server answer the held page. Without this request the load below would go
            // on waiting.
            platform::msxml::XMLHTTP release;
            release.open(QStringLiteral("GET"), fake.base() + QStringLiteral("/release"));
            release.send();
        });
        poll.start();
        frmLoad& host = frmLoad::Load();
        poll.stop();
        EXPECT_TRUE(acted);
        // The load has ended by now, and the close asked for in its middle has been carried out
        // before control came back here.
        EXPECT_FALSE(frmUploadTo::IsLoaded()) << "the close takes effect after the load";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(ends.isEmpty()) << "the program stays in the tray";
        EXPECT_TRUE(frmLoad::IsLoaded());

        // The page is no longer held, so this second load runs through without help from the
        // timer.
        ScriptedPresenter script;
        script.expectWindow({u"mnuSystrayMenu"_qs}, chooseItem(1));
        host.ctTray1_IconClick(2);
        script.finish();
        ASSERT_TRUE(frmUploadTo::IsLoaded());
        frmUploadTo& window = frmUploadTo::Get();
        EXPECT_TRUE(window.isVisible());
        EXPECT_FALSE(window.isLoading());
        // Four sizes in the list show that the new window was filled completely, and only once.
        EXPECT_EQ(window.cboUploadSize()->ListCount(), 4);
        EXPECT_EQ(window.adsAddress(), fake.base() + QStringLiteral("/held"));

        // Both windows must go before the next case, which relies on Load building the host and
        // the main window from nothing.
        frmLoad::Unload();
        frmUploadTo::Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Each case holds the panel's page anew.
        platform::msxml::XMLHTTP reset;
        reset.open(QStringLiteral("GET"), fake.base() + QStringLiteral("/hold"));
        reset.send();
    }
}

TEST_F(TrayTest, HowItWorksOpensTheMakersPage) {
    frmLoad& host = frmLoad::Load();
    // Drops what was opened during the load, so that the list compared below holds only the menu
    // item's page.
    opened.clear();
    ScriptedPresenter script;
    script.expectWindow({u"mnuSystrayMenu"_qs}, chooseItem(2));
    host.ctTray1_IconClick(2);
    script.finish();
    EXPECT_EQ(opened, QStringList{u"open https://maker.example/how?a=1&b=2"_qs});
}

TEST_F(TrayTest, WithoutTheMakersPageHowItWorksOpensTheProgramsOwnPage) {
    // The key is present but empty, which counts the same as no maker's page. The file is
    // rewritten before the load.
    folder().writeFile(QStringLiteral("data/Korvanti/Zembra/Data/Services.ini"),
                       "[Maker]\nHowItWorksPage=\n[Facebook]\nGraphBase=http://127.0.0.1:9\n");
    const QString page = ProgramState.strResourcesPath + QStringLiteral("howitworks.html");
    ASSERT_TRUE(QFileInfo(page).isFile()) << "the page is shipped";
    frmLoad& host = frmLoad::Load();
    opened.clear();
    ScriptedPresenter script;
    script.expectWindow({u"mnuSystrayMenu"_qs}, chooseItem(2));
    host.ctTray1_IconClick(2);
    script.finish();
    EXPECT_EQ(opened, QStringList{u"open "_qs + page});
}

TEST_F(TrayTest, ExitAnsweredNoChangesNothing) {
    frmLoad& host = frmLoad::Load();
    bool flagDuringQuestion = false;
    ScriptedPresenter script;
    // The two answers are used one after the other: the third item closes the menu, and the
    // question follows within the same click.
    script.expectWindow({u"mnuSystrayMenu"_qs}, chooseItem(3));
    script.expectMessageBox({kExitQuestion, 4 | 32, u"Zembra"_qs},
                            [&](const platform::ui::MessageBoxRequest&) {
                                // The question raises the same flag as the call-out. It is read
                                // here, while the box is up, because it is down again when the
                                // click returns.
                                flagDuringQuestion = ProgramState.blnCalloutShown;
                                return platform::ui::MsgBoxResult::No;
                            });
    host.ctTray1_IconClick(2);
    script.finish();
    EXPECT_TRUE(flagDuringQuestion);
    EXPECT_FALSE(ProgramState.blnCalloutShown);
    EXPECT_TRUE(ends.isEmpty());
    EXPECT_TRUE(frmLoad::IsLoaded());
    EXPECT_TRUE(frmUploadTo::IsLoaded());
    EXPECT_NE(ProgramState.objTray, nullptr);
}

TEST_F(TrayTest, ExitAnsweredYesReleasesEverythingAndEnds) {
    frmLoad& host = frmLoad::Load();
    // A weak pointer does not keep the photo set alive. That it has expired shows that the last
    // owner let go, not merely that the global pointer was cleared.
    const std::weak_ptr<clsTray> tray = ProgramState.objTray;
    ScriptedPresenter script;
    script.expectWindow({u"mnuSystrayMenu"_qs}, chooseItem(3));
    script.expectMessageBox({kExitQuestion}, platform::ui::MsgBoxResult::Yes);
    host.ctTray1_IconClick(2);
    script.finish();
    // The end is asked for exactly once, with exit code 0. The handler only records it, so the
    // checks below can still run.
    EXPECT_EQ(ends, QList<int>{0});
    EXPECT_TRUE(tray.expired());
    EXPECT_EQ(ProgramState.objGdipToken, nullptr);
    EXPECT_FALSE(frmUploadTo::IsLoaded());
    EXPECT_FALSE(frmLoad::IsLoaded());
}

TEST_F(TrayTest, ExitProgramWithoutTheQuestion) {
    frmLoad::Load();
    ScriptedPresenter script(3000); // no question may appear
    frmLoad::ExitProgram();
    EXPECT_TRUE(script.seen().isEmpty());
    EXPECT_EQ(ends, QList<int>{0});
    EXPECT_EQ(ProgramState.objTray, nullptr);
    EXPECT_FALSE(frmLoad::IsLoaded());
}

TEST_F(TrayTest, TheProgramsExitFromBelowTheShellTakesTheTrayHostsSteps) {
    // The load matters: ProgramExit sits below the shell and reaches the tray host's release steps
    // only while a host exists.
    frmLoad::Load();
    const std::weak_ptr<clsTray> tray = ProgramState.objTray;
    ScriptedPresenter script(3000); // no question may appear
    ProgramExit::ExitProgram();
    EXPECT_TRUE(script.seen().isEmpty());
    EXPECT_EQ(ends, QList<int>{0});
    EXPECT_TRUE(tray.expired());
    EXPECT_EQ(ProgramState.objGdipToken, nullptr);
    EXPECT_FALSE(frmUploadTo::IsLoaded());
    EXPECT_FALSE(frmLoad::IsLoaded());

    // Once the host has gone, the program simply ends.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A new photo set to watch: it is still there after the second exit, which shows that the
    // host's release steps did not run again.
    ProgramState.objTray = std::make_shared<clsTray>();
    ProgramExit::ExitProgram();
    EXPECT_EQ(ends, (QList<int>{0, 0}));
    EXPECT_NE(ProgramState.objTray, nullptr);
}

// However the call-out closes, the tray answers clicks again afterwards.
struct CallOutClose {
    // Shown in failure messages and, with its spaces removed, used as the end of the test's name.
    const char* how;
    // Called while the call-out is up; it has to close the window, or the click that opened it
    // would not return.
    std::function<void(frmCallOut*)> close;
};

class CallOutTest : public TrayTest, public ::testing::WithParamInterface<CallOutClose> {};

// Runs once for each way of closing. The clicks made from inside the window check that it does not
// open twice, and the flags read afterwards check that the tray is left as it was found.
TEST_P(CallOutTest, AClickWhileAModalWindowIsUpShowsTheCallOut) {
    frmLoad& host = frmLoad::Load();
    ProgramState.blnModalOpen = true; // another window's modal loop is running
    QString caption, message, button;
    bool flagWhileUp = false, modalWhileUp = false, topMost = false;
    ScriptedPresenter script;
    script.expectWindow({u"frmCallOut"_qs}, [&](QWidget* w) {
        auto* callOut = static_cast<frmCallOut*>(w);
        caption = callOut->lblCaption()->text();
        message = callOut->lblCallOut()->text();
        button = DialogButtonCaption(callOut->cmdSend());
        topMost = callOut->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        flagWhileUp = ProgramState.blnCalloutShown;
        // Further clicks while it is up do nothing (no second call-out).
        host.ctTray1_IconClick(2);
        host.ctTray1_IconDblClick(1);
        // Read after the extra clicks, so it also shows that they did not clear the outer window's
        // flag.
        modalWhileUp = ProgramState.blnModalOpen;
        // Comes last, because the window may not be used any more once it has closed.
        GetParam().close(callOut);
    });
    // The left button normally shows nothing; with the modal flag set, even this click brings up
    // the call-out.
    host.ctTray1_IconClick(1);
    script.finish();
    EXPECT_EQ(caption, u"Active"_qs);
    EXPECT_EQ(message, kCallOutText);
    EXPECT_EQ(button, u"OK"_qs);
    EXPECT_TRUE(topMost);
    EXPECT_TRUE(flagWhileUp);
    EXPECT_TRUE(modalWhileUp);
    EXPECT_FALSE(ProgramState.blnCalloutShown) << GetParam().how;
    // The call-out is shown modally itself, so it must put the flag back to its former value and
    // not simply to false. Otherwise the tray would take the outer window for closed.
    EXPECT_TRUE(ProgramState.blnModalOpen) << "the outer modal window is still up";
    EXPECT_TRUE(frmUploadTo::Get().isVisible()) << "the double click was ignored";
}

INSTANTIATE_TEST_SUITE_P(
    Closes, CallOutTest,
    ::testing::Values(CallOutClose{"OK", [](frmCallOut* w) { Q_EMIT w->cmdSend()->Click(); }},
                      CallOutClose{"X", [](frmCallOut* w) { Q_EMIT w->btnClose()->clicked(); }},
                      CallOutClose{"Esc",
                                   [](frmCallOut* w) {
                                       // Sent straight to the window, so the result does not
                                       // depend on which window has the keyboard focus.
                                       QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                                       QCoreApplication::sendEvent(w, &esc);
                                   }},
                      CallOutClose{"window manager", [](frmCallOut* w) { w->close(); }}),
    [](const auto& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so "window
        // manager" becomes "windowmanager".
        QString name = QString::fromLatin1(info.param.how);
        name.remove(QLatin1Char(' '));
        return name.toStdString();
    });

} // namespace
