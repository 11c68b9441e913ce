// Every window ends on Esc and on a close by the window manager the way its
// own close control ends it, and is unloaded where that control unloads it.
#include "../main_window/MainWindowFixture.h"
#include "connectors/clients/frmSkypePath.h"
#include "connectors/print/frmLifePics.h"
#include "foundation/windows/frmError.h"
#include "foundation/windows/frmInternetConnection.h"
#include "foundation/windows/frmMsgAutoClose.h"
#include "foundation/windows/frmMsgBox.h"
#include "foundation/windows/frmSck.h"
#include "platform/ui/ctCheck.h"
#include "shell/notices/frmPluginsPrompt.h"
#include "shell/notices/frmShowUploadPrompt.h"
#include "shell/print/frmPrinter.h"
#include "shell/settings/frmSettings.h"
#include "shell/tray/frmCallOut.h"
#include "shell/walk/frmFilesCount.h"
#include "shell/walk/frmNote.h"
#include "support/ScriptedPresenter.h"

#include <QTest>
#include <QWindow>
#include <functional>

namespace {

// One way to end a window. The text only labels failures, and the function runs on a window that
// is already shown.
struct Dismissal {
    const char* how;
    std::function<void(QWidget*)> act;
};

// The three routes enter Qt at different points: a key event, a close of the native window and a
// close of the widget. The second needs a native window handle, which exists only once the window
// has been created on screen.
const Dismissal kDismissals[] = {
    {"Esc", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }},
    {"window manager close", [](QWidget* w) { w->windowHandle()->close(); }},
    {"widget close", [](QWidget* w) { w->close(); }},
};

// One window: how it is shown (its modal show runs the dismissal through the
// presenter; a modeless one gets it after showing), whether it is loaded,
// and what must hold afterwards.
struct WindowCase {
    // Serves as the trace label and also as the object name by which the window is found, so it
    // must match the form's object name exactly.
    const char* name;
    std::function<void()> show;
    std::function<bool()> loaded;
    std::function<void()> check;
    // Decides when the dismissal runs. A modal show blocks, so its dismissal must be queued
    // beforehand; a modeless show returns, and the test then acts on the window itself.
    bool modal = true;
};

class WindowCloses : public MainWindowTest {
protected:
    void TearDown() override {
        // The chooser is shared beyond this fixture, and one case stores a callback in it that
        // captures the fixture. It is emptied here so that nothing can call into a destroyed test.
        connectors::printChooser() = {};
        MainWindowTest::TearDown();
    }

    // Returns a function instead of showing anything, so the form is fetched anew for every
    // dismissal. The optional preparation runs before the modal show, as that call does not return
    // until the window is closed.
    template <typename Form> static std::function<void()> showModal(std::function<void(Form&)> prepare = {}) {
        return [prepare] {
            Form& form = Form::Get();
            if (prepare) {
                prepare(form);
            }
            (void)platform::ui::ShowModal(&form);
        };
    }
    template <typename Form> static std::function<bool()> loaded() {
        return [] { return Form::IsLoaded(); };
    }

    int chooserShown = 0;
};

// Runs 14 windows through three dismissals each, 42 rounds in all. Each round must end with the
// window unloaded and with the effect its own close control would have had.
TEST_F(WindowCloses, EscAndTheWindowManagersCloseEndEachWindowAsItsCloseControlDoes) {
    const WindowCase windows[] = {
        {"frmMsgBox", showModal<frmMsgBox>(), loaded<frmMsgBox>(),
         [] { EXPECT_EQ(frmMsgBox::ReturnCode(), 2) << "the close label's answer"; }},
        {"frmFilesCount",
         [] {
             // Set to the opposite of what the check expects, so a value left by the previous
             // round cannot make it pass. The other cases prepare their flags the same way.
             ProgramState.blnCancelAdding = false;
             (void)frmFilesCount::ShowFor(nullptr);
         },
         loaded<frmFilesCount>(), [] { EXPECT_TRUE(ProgramState.blnCancelAdding) << "acts as Cancel"; },
         false},
        {"frmPluginsPrompt", showModal<frmPluginsPrompt>([](frmPluginsPrompt& w) {
             ProgramState.blnStartupPrompt = true;
             w.chkDoNotShowMeAgain()->setValue(true);
         }),
         loaded<frmPluginsPrompt>(), [] { EXPECT_FALSE(ProgramState.blnStartupPrompt) << "acts as OK"; }},
        {"frmShowUploadPrompt", showModal<frmShowUploadPrompt>([](frmShowUploadPrompt& w) {
             ProgramState.blnUploadPrompt = true;
             w.chkDoNotShowMeAgain()->setValue(true);
         }),
         loaded<frmShowUploadPrompt>(), [] { EXPECT_FALSE(ProgramState.blnUploadPrompt) << "acts as OK"; }},
        {"frmNote", showModal<frmNote>([](frmNote& w) {
             ProgramState.blnDontShowNote = false;
             w.chkDoNotShowMeAgain()->setValue(true);
         }),
         loaded<frmNote>(), [] { EXPECT_TRUE(ProgramState.blnDontShowNote) << "the box's state is kept"; }},
        {"frmInternetConnection", showModal<frmInternetConnection>(), loaded<frmInternetConnection>(),
         [this] { EXPECT_TRUE(ends.isEmpty()); }},
        {"frmSkypePath", showModal<connectors::frmSkypePath>([](connectors::frmSkypePath&) {
             // Filled in first, so that the empty path found afterwards must come from closing the
             // window.
             ProgramState.strSkypePath = QStringLiteral("/opt/skype");
         }),
         loaded<connectors::frmSkypePath>(), [] { EXPECT_TRUE(ProgramState.strSkypePath.isEmpty()); }},
        {"frmCallOut", [] { frmCallOut::ShowCallOut(QStringLiteral("Zembra"), QStringLiteral("Busy")); },
         loaded<frmCallOut>(), [] { EXPECT_FALSE(ProgramState.blnCalloutShown); }},
        {"frmMsgAutoClose", showModal<frmMsgAutoClose>(), loaded<frmMsgAutoClose>(), [] {}},
        {"frmSck", showModal<frmSck>([](frmSck& w) { w.SetMessage(QStringLiteral("Splash")); }),
         loaded<frmSck>(), [] {}},
        {"frmError", showModal<frmError>(), loaded<frmError>(),
         [this] { EXPECT_EQ(ends.size(), 1) << "the program ends however the report closes"; }},
        {"frmSettings", showModal<frmSettings>(), loaded<frmSettings>(), [] {}},
        {"frmPrinter", showModal<frmPrinter>(), loaded<frmPrinter>(), [] {}},
        {"frmLifePics", showModal<connectors::frmLifePics>([this](connectors::frmLifePics&) {
             // Installed again for every round. The counter starts each round at 0, so the check
             // for 1 also catches a chooser that comes back twice.
             connectors::printChooser() = {[this] { ++chooserShown; }, {}};
         }),
         loaded<connectors::frmLifePics>(),
         [this] { EXPECT_EQ(chooserShown, 1) << "the print chooser comes back, as after the X"; }},
    };
    for (const WindowCase& w : windows) {
        for (const Dismissal& d : kDismissals) {
            SCOPED_TRACE(testing::Message() << w.name << " by " << d.how);
            ends.clear();
            chooserShown = 0;
            // Has to exist before the window is shown, because a modal show is answered through
            // it. Its time limit turns a window that ignores the dismissal into a failure instead
            // of an endless wait.
            ScriptedPresenter script(10000);
            if (w.modal) {
                script.expectWindow({QString::fromLatin1(w.name)}, [&d](QWidget* window) {
                    window->activateWindow();
                    d.act(window);
                });
            }
            // For a modal case the dismissal has already run when this returns. For the modeless
            // one the window is still up.
            w.show();
            if (!w.modal) {
                // Only a fallback. A visible top-level window with the expected object name takes
                // its place in the loop below.
                QWidget* window = QApplication::activeModalWidget();
                for (QWidget* top : QApplication::topLevelWidgets()) {
                    if (top->objectName() == QString::fromLatin1(w.name) && top->isVisible()) {
                        window = top;
                    }
                }
                ASSERT_NE(window, nullptr);
                d.act(window);
            }
            script.finish();
            EXPECT_FALSE(script.expired()) << "the window stayed up";
            // Checked before the deferred deletions are carried out, so the form must already
            // count as unloaded at this point.
            EXPECT_FALSE(w.loaded()) << "unloaded";
            w.check();
            // Widgets released with deleteLater are destroyed here, so none of them lives on into
            // the next round.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

// The busy window has no close control: it stays until its owner unloads it.
TEST_F(WindowCloses, TheBusyWindowStaysUntilItsOwnerUnloadsIt) {
    // The previous test shows the same form modally with another message, and there it does close.
    // Shown modeless as the busy window, it must survive all three dismissals.
    for (const Dismissal& d : kDismissals) {
        SCOPED_TRACE(d.how);
        frmSck& busy = frmSck::Get();
        busy.SetMessage(QStringLiteral("Busy"));
        platform::ui::ShowModeless(&busy);
        d.act(&busy);
        // Lets any close that was only queued take effect before the window is checked.
        QCoreApplication::processEvents();
        EXPECT_TRUE(frmSck::IsLoaded());
        EXPECT_TRUE(busy.isVisible());
        // The reference taken above must not be used after this. The deferred deletion is then
        // carried out, so the next dismissal begins with a new window.
        frmSck::Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
