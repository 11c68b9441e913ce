// The main window's questions and its size list's note, answered every way
// a user can: a button, Esc, the window manager's close.
#include "MainWindowFixture.h"
#include "button/qvButton.h"
#include "foundation/image/cGDIpToken.h"
#include "foundation/windows/frmMsgBox.h"
#include "platform/ui/ctCheck.h"
#include "platform/ui/ctCombo.h"
#include "shell/clsTray.h"
#include "shell/main_window/CrossLabel.h"
#include "shell/unicode/ctlUMultilineTxtBox.h"
#include "shell/walk/frmFilesCount.h"
#include "shell/walk/frmNote.h"
#include "support/ClickButton.h"
#include "support/ScriptedPresenter.h"

#include <QBuffer>
#include <QDir>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <functional>
#include <string_view>

namespace {

// Leaves Yes (0) as the message box's last answer, the value a dismissal
// must never inherit.
void answerYesOnce() {
    // The expectation goes in before ShowModal, because that call returns only once the box has
    // closed and nothing after it could press the button.
    ScriptedPresenter script;
    script.expectWindow({QStringLiteral("frmMsgBox")},
                        [](QWidget* w) { clickButton(static_cast<frmMsgBox*>(w)->cmdYes()); });
    frmMsgBox& box = frmMsgBox::Get();
    box.ShowYes(true);
    box.ShowNo(true);
    (void)platform::ui::ShowModal(&box);
    script.finish();
    // Runs the deletions queued by deleteLater now; the test body has no event loop of its own
    // that would get to them before the next window is made.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A failed ASSERT here returns from this helper alone; the calling test goes on with the
    // failure recorded.
    ASSERT_EQ(frmMsgBox::ReturnCode(), 0);
}

// One way to end a window: how names it in the failure trace, act carries it out on the window it
// is handed.
struct Dismissal {
    const char* how;
    std::function<void(QWidget*)> act;
};

// The order matters: the progress window's test takes entries 0 and 1 by index. The third entry
// casts its window to frmMsgBox, so it fits no other kind of window.
const Dismissal kDismissals[] = {
    {"Esc", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }},
    {"window manager close", [](QWidget* w) { w->windowHandle()->close(); }},
    {"No", [](QWidget* w) { clickButton(static_cast<frmMsgBox*>(w)->cmdNo()); }},
};

class MainWindowQuestions : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test works without its
        // folder.
        ASSERT_TRUE(dir.isValid());
        ProgramState.objGdipToken = std::make_shared<cGDIpToken>();
        // Each test gets a new tray, so its photo counts start from nothing.
        ProgramState.objTray = std::make_shared<clsTray>();
    }

    // Writes a small plain JPEG and returns its path. The name is fixed, so a second call in one
    // test overwrites the first file. The check is an EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    QString photo() {
        QImage image(16, 12, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = dir.filePath(QStringLiteral("a.jpg"));
        EXPECT_TRUE(image.save(path, "JPEG"));
        return path;
    }

    QTemporaryDir dir;
};

TEST_F(MainWindowQuestions, ClearKeepsThePhotosUnlessTheAnswerIsYes) {
    frmUploadTo& window = frmUploadTo::Load();
    // Added once, before the loop: each pass relies on the one before having kept the photo, and
    // the count must read 1 after all three.
    ASSERT_TRUE(ProgramState.objTray->AddPhoto(photo()));
    for (const Dismissal& d : kDismissals) {
        SCOPED_TRACE(d.how);
        // Repeated in each pass, since the previous dismissal may have replaced the Yes with its
        // own answer.
        answerYesOnce();
        ScriptedPresenter script;
        script.expectWindow({QStringLiteral("frmMsgBox")}, d.act);
        clickButton(window.cmdClear());
        script.finish();
        EXPECT_EQ(ProgramState.objTray->Count(), 1);
        EXPECT_FALSE(frmMsgBox::IsLoaded());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(MainWindowQuestions, ClearingTheDescriptionKeepsItUnlessTheAnswerIsYes) {
    frmUploadTo& window = frmUploadTo::Load();
    // The ampersand and the quotation marks would come back changed if the text were escaped or
    // parsed on its way through the control.
    const QString text = QStringLiteral("Beach & \"dunes\"");
    window.WBRemarks()->setText(text);
    for (const Dismissal& d : kDismissals) {
        SCOPED_TRACE(d.how);
        answerYesOnce();
        ScriptedPresenter script;
        script.expectWindow({QStringLiteral("frmMsgBox")}, d.act);
        QTest::mouseClick(window.lblClearDesc(), Qt::LeftButton);
        script.finish();
        EXPECT_EQ(window.WBRemarks()->Text(), text);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The Yes case proves that the click does reach the question and that the text can be cleared;
    // without it the loop would also pass on a label that does nothing.
    ScriptedPresenter script;
    script.expectWindow({QStringLiteral("frmMsgBox")},
                        [](QWidget* w) { clickButton(static_cast<frmMsgBox*>(w)->cmdYes()); });
    QTest::mouseClick(window.lblClearDesc(), Qt::LeftButton);
    script.finish();
    EXPECT_EQ(window.WBRemarks()->Text(), QString());
}

// The note comes for a change to the slowest size; choosing that entry
// again while it shows is no change.
TEST_F(MainWindowQuestions, TheNoteShowsOnlyWhenTheSizeChangesToOriginal) {
    // Set before Load, which picks the list entry from it: 800 is entry 3, as checked below.
    ProgramState.lngUploadSize = 800;
    frmUploadTo& window = frmUploadTo::Load();
    window.show();
    platform::ui::ctCombo* sizes = window.cboUploadSize();
    sizes->setFocus();
    ASSERT_EQ(sizes->ListIndex(), 3);
    {
        ScriptedPresenter script;
        script.expectWindow({QStringLiteral("frmNote")}, ScriptedPresenter::accept());
        // Home goes from entry 3 to entry 0, whose size is 0, and that change brings the note.
        QTest::keyClick(sizes, Qt::Key_Home);
        script.finish();
    }
    EXPECT_EQ(ProgramState.lngUploadSize, 0);
    {
        // Qt reports the choice of the shown entry as a choice too.
        ScriptedPresenter none;
        // Emitted directly, so the handler runs for entry 0 while entry 0 is already chosen; the
        // script expects no window.
        Q_EMIT sizes->activated(0);
        QTest::keyClick(sizes, Qt::Key_Home);
        none.finish();
    }
    EXPECT_EQ(ProgramState.lngUploadSize, 0);
    {
        ScriptedPresenter script;
        script.expectWindow({QStringLiteral("frmNote")}, ScriptedPresenter::accept());
        // Down goes from entry 0 to entry 1, size 1600, without a note; Up goes back to entry 0
        // and brings the one note expected here.
        QTest::keyClick(sizes, Qt::Key_Down);
        EXPECT_EQ(ProgramState.lngUploadSize, 1600);
        QTest::keyClick(sizes, Qt::Key_Up);
        script.finish();
    }
    EXPECT_EQ(ProgramState.lngUploadSize, 0);
}

// Return confirms the note; Esc and the window manager's close end it as
// its "X" does. Each way keeps the box's state for the run and unloads.
TEST_F(MainWindowQuestions, TheNoteEndsByReturnEscOrClose) {
    const Dismissal ways[] = {
        {"Return", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }},
        {"Esc", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }},
        {"window manager close", [](QWidget* w) { w->windowHandle()->close(); }},
    };
    for (const Dismissal& d : ways) {
        for (const bool tick : {true, false}) {
            SCOPED_TRACE(testing::Message() << d.how << " ticked " << tick);
            // Starts as the opposite of what the box will hold, so the check after closing passes
            // only if the window wrote the value: with tick true it goes from false to true.
            ProgramState.blnDontShowNote = !tick;
            ScriptedPresenter script;
            script.expectWindow({QStringLiteral("frmNote")}, [&](QWidget* w) {
                static_cast<frmNote*>(w)->chkDoNotShowMeAgain()->setValue(tick);
                w->activateWindow();
                d.act(w);
            });
            const int result = platform::ui::ShowModal(&frmNote::Get());
            script.finish();
            EXPECT_FALSE(script.expired());
            // The string_view makes this a comparison of characters; two plain char pointers would
            // be compared by address.
            EXPECT_EQ(result, std::string_view(d.how) == "Return" ? QDialog::Accepted : QDialog::Rejected);
            EXPECT_EQ(ProgramState.blnDontShowNote, tick);
            EXPECT_FALSE(frmNote::IsLoaded());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

// Esc or the window manager's close on the scan progress window cancels the
// intake, as its Cancel does: the walk stops and the next intake starts clear.
TEST_F(MainWindowQuestions, DismissingTheProgressWindowCancelsTheIntake) {
    const QString folder = dir.filePath(QStringLiteral("tree"));
    QImage image(8, 8, QImage::Format_RGB32);
    for (int i = 0; i < 40; ++i) {
        // The red value runs from 0 to 234 in steps of 6, within the 255 a colour allows. With i %
        // 3 the 40 files spread as 14, 13 and 13 over three folders.
        image.fill(QColor(i * 6, 40, 90)); // the set refuses a copy of a photo it holds
        const QString sub = folder + QStringLiteral("/level%1").arg(i % 3);
        ASSERT_TRUE(QDir().mkpath(sub));
        ASSERT_TRUE(image.save(sub + QStringLiteral("/p%1.jpg").arg(i), "JPEG"));
    }
    frmUploadTo& window = frmUploadTo::Load();
    // Leaves out the No entry, which needs a message box.
    const Dismissal ways[] = {kDismissals[0], kDismissals[1]};
    for (const Dismissal& d : ways) {
        SCOPED_TRACE(d.how);
        // Empties the tray so the second pass can take the same photos again rather than have them
        // refused as copies.
        ProgramState.objTray->RemoveAll();
        // Dismisses the progress window at the walk's first yield after a file.
        QTimer dismiss;
        // A zero interval fires whenever the event loop is run, so also when the walk lets events
        // through.
        dismiss.setInterval(0);
        bool dismissed = false;
        QObject::connect(&dismiss, &QTimer::timeout, [&] {
            // IsLoaded is asked first, so that Get is not called for a window that is not there. A
            // count other than "0" means at least one file has been seen.
            if (frmFilesCount::IsLoaded() && frmFilesCount::Get().isVisible() &&
                frmFilesCount::Get().lblFileCount()->text() != QStringLiteral("0")) {
                // Stopped before acting, so events handled during the dismissal cannot trigger a
                // second one.
                dismiss.stop();
                dismissed = true;
                d.act(&frmFilesCount::Get());
            }
        });
        dismiss.start();
        QMimeData data;
        // The uri-list format wants encoded URLs, each line ended by CR LF.
        data.setData(QStringLiteral("text/uri-list"), QUrl::fromLocalFile(folder).toEncoded() + "\r\n");
        QWidget* zone = window.picDropZone();
        const QPoint at = zone->rect().center();
        // Enter, move and drop are sent in the order Qt delivers them in a real drag, each handled
        // before sendEvent returns.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(zone, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(zone, &move);
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(zone, &dropped);
        QTRY_VERIFY(dismissed);
        // The window is enabled again when the intake has ended; the count below is read after
        // that, when it no longer changes.
        QTRY_VERIFY(window.isEnabled());
        EXPECT_LT(ProgramState.objTray->Count(), 40) << "the walk stopped";
        EXPECT_FALSE(frmFilesCount::IsLoaded());
        EXPECT_FALSE(ProgramState.blnCancelAdding) << "the next intake starts clear";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
