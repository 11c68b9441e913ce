#include "shell/walk/frmNote.h"

#include "button/qvButton.h"
#include "foundation/ProgramState.h"
#include "foundation/windows/DragForm.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WorkArea.h"
#include "platform/ui/ctCheck.h"

#include <QKeyEvent>

namespace {
constexpr int FormWidth = 5400;
constexpr int FormHeight = 4260;
constexpr int TitleHeight = 420;
constexpr int Margin = 300;
} // namespace

frmNote::frmNote()
    : chkDoNotShowMeAgain_(new platform::ui::ctCheck(QStringLiteral("Don't show this message again"), this)),
      cmdNo_(MakeDialogButton(this, QStringLiteral("Ok"))), btnClose_(new platform::ui::CloseLabel(this)) {
    setObjectName(QStringLiteral("frmNote"));
    setWindowTitle(QStringLiteral("Important Note"));
    platform::ui::ResizeTwips(this, FormWidth, FormHeight);
    const int frame = platform::ui::PixelsToTwipsX(platform::ui::DialogFrameWidth);
    auto* title = new platform::ui::TitleStrip(QStringLiteral("Important Note"), this);
    platform::ui::MoveTwips(title, frame, frame, FormWidth - 2 * frame, TitleHeight);
    connect(title, &platform::ui::TitleStrip::pressed, this, [this] { modGeneric::DragForm(this); });
    btnClose_->setObjectName(QStringLiteral("btnClose"));
    platform::ui::MoveTwips(btnClose_, FormWidth - frame - TitleHeight, frame, TitleHeight, TitleHeight);
    // The title strip spans the full inner width and was created after the close mark, so it would
    // lie on top and take the clicks without this raise.
    btnClose_->raise();

    auto* message = platform::ui::MakeMessageLabel(
        this, QStringLiteral(
                  "You have selected the most time-consuming choice to Zembra your Photos. The success of "
                  "completion of the activity with this choice depends on the number of Photos, your "
                  "internet connection, the traffic on the service, as well as non-specific issues."));
    message->setObjectName(QStringLiteral("lblMessage"));
    // This text ends at 570 + 1380 = 1950 twips and the second one starts at 2070, which leaves a
    // gap of 120.
    platform::ui::MoveTwips(message, Margin, TitleHeight + 150, FormWidth - 2 * Margin, 1380);
    auto* second = platform::ui::MakeMessageLabel(
        this,
        QStringLiteral("If this choice is very important to you, and you want to be absolutely sure of the "
                       "success, you may want to upload your Photos using the service itself. "));
    second->setObjectName(QStringLiteral("lblMessage2"));
    platform::ui::MoveTwips(second, Margin, TitleHeight + 1650, FormWidth - 2 * Margin, 900);
    chkDoNotShowMeAgain_->setObjectName(QStringLiteral("chkDoNotShowMeAgain"));
    // The box spans 300 to 3300 twips and the button on the same row starts at 5400 - 300 - 1050 =
    // 4050, so the two do not overlap.
    platform::ui::MoveTwips(chkDoNotShowMeAgain_, Margin, FormHeight - 345 - 200, 3000, 300);
    cmdNo_->setObjectName(QStringLiteral("cmdNo"));
    platform::ui::MoveTwips(cmdNo_, FormWidth - Margin - 1050, FormHeight - 345 - 180, 1050, 345);

    OnDialogButtonClick(cmdNo_, this, [this] { done(Accepted); });
    connect(btnClose_, &platform::ui::CloseLabel::clicked, this, [this] { done(Rejected); });
    platform::ui::CentreOnScreen(this);
}

void frmNote::keyPressEvent(QKeyEvent* event) {
    // Ok is the default button: Return confirms the note wherever the focus
    // is. (The button itself answers keys only after a mouse press on it.)
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        done(Accepted);
        return;
    }
    StyledDialog::keyPressEvent(event);
}

// The order matters: the check box is read while the form is still loaded, the base class then
// records the result and ends the modal wait, and Unload comes last. QDialog's accept() and
// reject() also end in done(), so a new way of closing built on them keeps the choice too.
void frmNote::done(int result) {
    ProgramState.blnDontShowNote = chkDoNotShowMeAgain_->Value();
    StyledDialog::done(result);
    Unload(this);
}
