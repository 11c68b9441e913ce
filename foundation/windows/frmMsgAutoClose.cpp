/*
 * Shows a short notice that goes away without a click. The constructor starts a single-shot timer
 * whose timeout calls done, and done stops the timer, closes the dialog and unloads the form.
 * ShowDone gets the instance from Get and shows it modally.
 */
#include "foundation/windows/frmMsgAutoClose.h"

#include "platform/ui/ModalShow.h"
#include "platform/ui/TopMost.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WorkArea.h"

#include <QEvent>

namespace {
constexpr int FormWidth = 2700;
constexpr int FormHeight = 1230;
constexpr int TitleHeight = 420;
} // namespace

frmMsgAutoClose::frmMsgAutoClose()
    : lblDone_(new QLabel(QStringLiteral("Done!"), this)), timer_(new QTimer(this)) {
    setObjectName(QStringLiteral("frmMsgAutoClose"));
    setWindowTitle(QStringLiteral("Zembra"));
    platform::ui::ResizeTwips(this, FormWidth, FormHeight);
    const int frame = platform::ui::PixelsToTwipsX(platform::ui::DialogFrameWidth);
    auto* title = new platform::ui::TitleStrip(QStringLiteral("Zembra"), this);
    platform::ui::MoveTwips(title, frame, frame, FormWidth - 2 * frame, TitleHeight);
    lblDone_->setFont(platform::ui::DialogFont(9));
    lblDone_->setAlignment(Qt::AlignCenter);
    QPalette pal = lblDone_->palette();
    pal.setColor(QPalette::WindowText, platform::ui::DialogColors::Text);
    lblDone_->setPalette(pal);
    platform::ui::MoveTwips(lblDone_, frame, TitleHeight + frame, FormWidth - 2 * frame,
                            FormHeight - TitleHeight - 2 * frame);
    timer_->setSingleShot(true);
    // The time runs from construction, so any delay before the show shortens the visible time. The
    // timeout needs a running event loop to arrive.
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, [this] { done(Accepted); });
    // Loading starts the countdown.
    timer_->start();
    platform::ui::CentreOnScreen(this);
}

void frmMsgAutoClose::SetTopMostWindow() {
    platform::ui::SetWindowTopMost(this);
}

void frmMsgAutoClose::changeEvent(QEvent* event) {
    // Qt sends ActivationChange on losing activation as well as on gaining it; the second test
    // limits the call to gaining it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        SetTopMostWindow();
    }
    StyledDialog::changeEvent(event);
}

void frmMsgAutoClose::done(int result) {
    // Stopped first, so that after an early close a late timeout cannot call done a second time.
    timer_->stop();
    StyledDialog::done(result);
    Unload(this);
}

void frmMsgAutoClose::ShowDone() {
    platform::ui::ShowModal(&Get());
}
