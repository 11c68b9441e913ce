/*
 * Lays out a message box and turns the user's choice into a number kept outside the window. The
 * four controls and reject all go through answer, which stores the code before done closes and
 * unloads the form, so the caller can still read it afterwards. The button row is arranged in the
 * constructor and again at each show, because callers set the flags in between.
 */
#include "foundation/windows/frmMsgBox.h"

#include "button/qvButton.h"
#include "foundation/windows/DragForm.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WorkArea.h"

namespace {
using platform::ui::MoveTwips;

constexpr int FormWidth = 5700;
constexpr int FormHeight = 2250;
constexpr int TitleHeight = 420;
constexpr int ButtonWidth = 1200;
constexpr int ButtonHeight = 420;
constexpr int ButtonTop = 1620;
// The three places of the button row, left to right: Yes, No, Cancel.
constexpr int PlaceLeft[3] = {1500, 2850, 4200};
} // namespace

frmMsgBox::frmMsgBox()
    : lblTitle_(new platform::ui::TitleStrip(QStringLiteral("Zembra"), this)),
      lblClose_(new platform::ui::CloseLabel(this)), lblMessage_(platform::ui::MakeMessageLabel(this)),
      cmdYes_(MakeDialogButton(this, QStringLiteral("Yes"))),
      cmdNo_(MakeDialogButton(this, QStringLiteral("No"))),
      cmdCancel_(MakeDialogButton(this, QStringLiteral("Cancel"))) {
    setObjectName(QStringLiteral("frmMsgBox"));
    setWindowTitle(QStringLiteral("Zembra"));
    platform::ui::ResizeTwips(this, FormWidth, FormHeight);
    const int frame = platform::ui::PixelsToTwipsX(platform::ui::DialogFrameWidth);
    MoveTwips(lblTitle_, frame, frame, FormWidth - 2 * frame, TitleHeight);
    MoveTwips(lblClose_, FormWidth - frame - TitleHeight, frame, TitleHeight, TitleHeight);
    // The height is 1620 - 630 - 120 = 870 twips, which keeps a gap of 120 above the buttons.
    MoveTwips(lblMessage_, 300, 630, FormWidth - 600, ButtonTop - 630 - 120);
    // The title strip runs beneath the close label; on top, the label gets the clicks that would
    // otherwise start a drag.
    lblClose_->raise();

    connect(lblTitle_, &platform::ui::TitleStrip::pressed, this, [this] { modGeneric::DragForm(this); });
    connect(lblClose_, &platform::ui::CloseLabel::clicked, this, [this] { answer(2); });
    OnDialogButtonClick(cmdYes_, this, [this] { answer(0); });
    OnDialogButtonClick(cmdNo_, this, [this] { answer(1); });
    OnDialogButtonClick(cmdCancel_, this, [this] { answer(2); });
    arrangeButtons();
    platform::ui::CentreOnScreen(this);
}

std::int32_t& frmMsgBox::returnCode() {
    static std::int32_t code = 0;
    return code;
}

void frmMsgBox::SetMessage(const QString& text) {
    lblMessage_->setText(text);
}

void frmMsgBox::arrangeButtons() {
    DialogButton* buttons[3] = {cmdYes_, cmdNo_, cmdCancel_};
    // Every button returns to its own place first, which undoes the shift left by an earlier
    // arrangement without Cancel.
    for (int i = 0; i < 3; ++i) {
        MoveTwips(buttons[i], PlaceLeft[i], ButtonTop, ButtonWidth, ButtonHeight);
    }
    if (showCancel_) {
        cmdYes_->setVisible(showYes_);
        cmdNo_->setVisible(showNo_);
        cmdCancel_->setVisible(true);
        return;
    }
    // Without Cancel the Yes/No pair always shows, standing at the right end.
    cmdYes_->setVisible(true);
    cmdNo_->setVisible(true);
    cmdCancel_->setVisible(false);
    MoveTwips(cmdYes_, PlaceLeft[1], ButtonTop);
    MoveTwips(cmdNo_, PlaceLeft[2], ButtonTop);
}

void frmMsgBox::showEvent(QShowEvent* event) {
    arrangeButtons();
    StyledDialog::showEvent(event);
}

// No (1) and Cancel (2) both finish as Rejected, so only the stored code tells them apart.
void frmMsgBox::answer(std::int32_t code) {
    returnCode() = code;
    done(code == 0 ? Accepted : Rejected);
}

void frmMsgBox::reject() {
    answer(2);
}

void frmMsgBox::done(int result) {
    StyledDialog::done(result);
    Unload(this);
}
