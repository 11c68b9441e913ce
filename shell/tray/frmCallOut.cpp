/*
 * Builds a small fixed-size notice, laid out in twips, and runs it as a modal wait. ShowCallOut
 * puts the two texts into the shared instance and hands it to the modal guard; the first show
 * event then copies them into the labels through Form_Load. A caption of "Active" also turns the
 * button into "OK"; with another caption its click does nothing. Button and close label both end
 * in done(), which clears the shared blnCalloutShown and unloads the window.
 */
#include "shell/tray/frmCallOut.h"

#include "button/qvButton.h"
#include "foundation/ProgramState.h"
#include "foundation/windows/DragForm.h"
#include "foundation/windows/ModalGuard.h"
#include "platform/ui/TopMost.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WorkArea.h"

#include <QEvent>

namespace {
using platform::ui::MoveTwips;

constexpr int FormWidth = 4170;
constexpr int FormHeight = 2010;
constexpr int TitleHeight = 420;
constexpr int ButtonTop = 1440;
constexpr int ButtonHeight = 420;
} // namespace

frmCallOut::frmCallOut()
    : lblCaption_(new platform::ui::TitleStrip(QString(), this)),
      lblCallOut_(platform::ui::MakeMessageLabel(this)), cmdSend_(MakeDialogButton(this, QString())),
      btnClose_(new platform::ui::CloseLabel(this)) {
    setObjectName(QStringLiteral("frmCallOut"));
    setWindowTitle(QStringLiteral("Zembra"));
    lblCaption_->setObjectName(QStringLiteral("lblCaption"));
    lblCallOut_->setObjectName(QStringLiteral("lblCallOut"));
    cmdSend_->setObjectName(QStringLiteral("cmdSend"));
    btnClose_->setObjectName(QStringLiteral("btnClose"));
    platform::ui::ResizeTwips(this, FormWidth, FormHeight);
    const int frame = platform::ui::PixelsToTwipsX(platform::ui::DialogFrameWidth);
    MoveTwips(lblCaption_, frame, frame, FormWidth - 2 * frame, TitleHeight);
    MoveTwips(btnClose_, FormWidth - frame - TitleHeight, frame, TitleHeight, TitleHeight);
    // Fills the room between title strip and button: it starts at 600 and is 1440 - 420 - 300 =
    // 720 high, so it ends at 1320, 120 twips above the button.
    MoveTwips(lblCallOut_, 240, TitleHeight + 180, FormWidth - 480, ButtonTop - TitleHeight - 300);
    MoveTwips(cmdSend_, FormWidth - 1045 - 240, ButtonTop, 1045, ButtonHeight);
    btnClose_->raise();

    connect(lblCaption_, &platform::ui::TitleStrip::pressed, this, [this] { modGeneric::DragForm(this); });
    connect(btnClose_, &platform::ui::CloseLabel::clicked, this, [this] { done(Rejected); });
    OnDialogButtonClick(cmdSend_, this, [this] { cmdSend_Click(); });
    platform::ui::CentreOnScreen(this);
}

void frmCallOut::Form_Load() {
    platform::ui::SetWindowTopMost(this);
    lblCaption_->setText(caption_);
    if (caption_ == QStringLiteral("Active")) {
        SetDialogButtonCaption(cmdSend_, QStringLiteral("OK"));
        // Centres the button, as (4170 - 1045) / 2 is about 1560; the constructor had put it near
        // the right edge, at 2885.
        MoveTwips(cmdSend_, 1560, ButtonTop, 1045, ButtonHeight);
    }
    lblCallOut_->setText(message_);
}

void frmCallOut::showEvent(QShowEvent* event) {
    if (!loaded_) {
        // Set before the load, so that a show event raised from inside Form_Load would not load a
        // second time.
        loaded_ = true;
        Form_Load();
    }
    StyledDialog::showEvent(event);
}

void frmCallOut::changeEvent(QEvent* event) {
    // A window raised above it by the desktop gives the top back when the
    // call-out is active again.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        platform::ui::SetWindowTopMost(this);
    }
    StyledDialog::changeEvent(event);
}

void frmCallOut::cmdSend_Click() {
    if (DialogButtonCaption(cmdSend_) == QStringLiteral("OK")) {
        done(Accepted);
    }
}

void frmCallOut::done(int result) {
    // The base ends the dialog first; Unload comes last because the window must not be used after
    // it.
    StyledDialog::done(result);
    ProgramState.blnCalloutShown = false;
    Unload(this);
}

void frmCallOut::ShowCallOut(const QString& caption, const QString& message) {
    frmCallOut& callOut = Get();
    callOut.SetCaption(caption);
    callOut.SetMessage(message);
    // However the wait ends (closed, or the window failed to show) the tray
    // must answer clicks again.
    struct ClearFlag {
        ~ClearFlag() { ProgramState.blnCalloutShown = false; }
    } clearFlag;
    try {
        modMain::ShowModal(&callOut);
    } catch (...) {
        // Drops the instance before the error goes on; one left over with loaded_ set would not
        // read the next caption and message.
        Unload();
        throw;
    }
}
