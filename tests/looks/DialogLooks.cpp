// The shared small windows in the dialogs' style: the message box, the
// splash in each skin, the busy window, the "Done!" notice, the
// connection-error box and the error window folded and unfolded.
#include "Looks.h"
#include "button/qvButton.h"
#include "foundation/ProgramState.h"
#include "foundation/windows/frmError.h"
#include "foundation/windows/frmInternetConnection.h"
#include "foundation/windows/frmMsgAutoClose.h"
#include "foundation/windows/frmMsgBox.h"
#include "foundation/windows/frmSck.h"
#include "platform/ui/ProgramEnd.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QMouseEvent>

namespace {

// A left click at the centre of the innermost widget of a button.
void leftClick(QWidget* button) {
    const QPoint centre = button->rect().center();
    // childAt takes a point in the button's own coordinates and returns null when no child covers
    // it; the button then receives the click itself.
    QWidget* target = button->childAt(centre);
    if (target == nullptr) {
        target = button;
    }
    // The events are sent straight to the target, so the position has to be in the target's
    // coordinates, not the button's.
    const QPointF local = target->mapFrom(button, centre);
    const QPointF global = target->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    // The last button argument is the state after the event: the left button is held after the
    // press and nothing is held after the release.
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

// Takes the picture while the form is alive, then unloads it through the form type's static
// Unload. The caller's reference must not be used after this returns.
template <typename Form> void renderAndUnload(Form& window, const QString& path) {
    looks::grabWindow(&window).save(path);
    Form::Unload();
    // Carries out any deletion that Unload posted right here; otherwise it would wait for an event
    // loop, and the next Get could come first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void renderDialogs(const QString& folder) {
    QDir().mkpath(folder);
    const QString dir = folder + QLatin1Char('/');

    frmMsgBox& box = frmMsgBox::Get();
    box.SetMessage(QStringLiteral("Are you sure?"));
    box.ShowYes(true);
    box.ShowNo(true);
    box.ShowCancel(false);
    renderAndUnload(box, dir + QStringLiteral("dialog_msgbox_yes_no.png"));
    frmMsgBox& three = frmMsgBox::Get();
    three.SetMessage(QStringLiteral("Are you sure?"));
    three.ShowYes(true);
    three.ShowNo(true);
    three.ShowCancel(true);
    renderAndUnload(three, dir + QStringLiteral("dialog_msgbox_yes_no_cancel.png"));

    // The loop below overwrites the program's skin, so the current one is kept and put back before
    // the busy window is drawn.
    const int skinBefore = ProgramState.lngSkin;
    for (int skin = 0; skin < frmSck::SkinCount; ++skin) {
        ProgramState.lngSkin = skin;
        frmSck& splash = frmSck::Get();
        splash.SetMessage(QStringLiteral("Splash"));
        QImage picture = looks::grabWindow(&splash);
        // Stopped once the picture is taken, so that no later tick reaches the splash while it is
        // saved and unloaded.
        splash.tmrSplash()->stop();
        picture.save(dir + QStringLiteral("dialog_splash_skin%1.png").arg(skin));
        frmSck::Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ProgramState.lngSkin = skinBefore;

    frmSck& busy = frmSck::Get();
    busy.SetMessage(QStringLiteral("Busy"));
    renderAndUnload(busy, dir + QStringLiteral("dialog_busy.png"));

    frmMsgAutoClose& done = frmMsgAutoClose::Get();
    // Stopped before the picture here, because grabWindow processes events and a timer that came
    // due would run in the middle of it.
    done.tmrClose()->stop();
    renderAndUnload(done, dir + QStringLiteral("dialog_done.png"));

    renderAndUnload(frmInternetConnection::Get(), dir + QStringLiteral("dialog_internet_connection.png"));

    // Closing the error window ends the program: not while rendering.
    const platform::ui::EndHandler endBefore = platform::ui::setEndHandler([](int) {});
    frmError& error = frmError::Get();
    error.ErrMsg(
        QStringLiteral("-----------------Error Occured----------------\r\n"
                       "Option: Message Module\r\nModule: modMessages\r\nProcedure: funcMessageDisplay\r\n"
                       "Error No: 7\r\nDescription: Out of memory\r\nSource: Zembra\r\n"));
    looks::grabWindow(&error).save(dir + QStringLiteral("dialog_error_folded.png"));
    // The click goes through ordinary mouse events on the window already grabbed folded, so both
    // pictures show the same error text.
    leftClick(error.cmdDetails());
    renderAndUnload(error, dir + QStringLiteral("dialog_error_unfolded.png"));
    // Put back after the unload, since closing the error window is what would call the handler.
    platform::ui::setEndHandler(endBefore);
}

// Constructed during static initialisation, before main runs, which is how the group gets into the
// registry.
const LookRegistrar registrar("dialogs", renderDialogs);

} // namespace
