/*
 * Builds the fatal-error window in twips: a title strip that drags it, a fixed message, a Details
 * button that unfolds the report, and a Close button. ErrMsg hands in the report, showEvent puts
 * it into the text box again whenever the window is shown, and done ends the program.
 */
#include "foundation/windows/frmError.h"

#include "button/qvButton.h"
#include "foundation/windows/DragForm.h"
#include "platform/ui/ProgramEnd.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WorkArea.h"

#include <QApplication>
#include <QPlainTextEdit>

namespace {
using platform::ui::MoveTwips;

constexpr int FormWidth = 6900;
constexpr int TitleHeight = 420;
constexpr int ButtonWidth = 1500;
constexpr int ButtonHeight = 420;
constexpr int ButtonTop = 1620;

// The two captions double as the fold state that toggleDetails reads, so they must stay different
// from each other.
const QString DetailsClosed = QStringLiteral("&Details >>");
const QString DetailsOpen = QStringLiteral("<< &Details");
} // namespace

frmError::frmError()
    : lblCaption_(new platform::ui::TitleStrip(QStringLiteral("Error"), this)),
      lblMsg_(platform::ui::MakeMessageLabel(this)), txtErrMsg_(new QPlainTextEdit(this)),
      cmdDetails_(MakeDialogButton(this, DetailsClosed)),
      cmdClose_(MakeDialogButton(this, QStringLiteral("Close"))) {
    setObjectName(QStringLiteral("frmError"));
    setWindowTitle(QStringLiteral("Error"));
    // The program's icon, which the start gave the application.
    setWindowIcon(QApplication::windowIcon());
    platform::ui::ResizeTwips(this, FormWidth, FoldedHeight);
    const int frame = platform::ui::PixelsToTwipsX(platform::ui::DialogFrameWidth);
    MoveTwips(lblCaption_, frame, frame, FormWidth - 2 * frame, TitleHeight);
    lblMsg_->setFont(platform::ui::DialogFont(9.5));
    lblMsg_->setText(
        QStringLiteral("An unexpected error has occurred, which will cause the program to shut down. If "
                       "the problem persists, contact the program vendor.\nClick the Details button to "
                       "view the description of the error."));
    // The label is 6900 - 600 = 6300 wide and 1620 - 570 - 90 = 960 high, which leaves a gap of 90
    // above the buttons.
    MoveTwips(lblMsg_, 300, 570, FormWidth - 600, ButtonTop - 570 - 90);
    MoveTwips(cmdDetails_, 300, ButtonTop, ButtonWidth, ButtonHeight);
    MoveTwips(cmdClose_, FormWidth - 300 - ButtonWidth, ButtonTop, ButtonWidth, ButtonHeight);
    txtErrMsg_->setReadOnly(true);
    txtErrMsg_->setFont(platform::ui::DialogFont(9));
    txtErrMsg_->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtErrMsg_->setStyleSheet(QStringLiteral("QPlainTextEdit { color: #5B5B5B; background: #FAFAFA;"
                                             " border: 1px solid #D0D0D0; }"));
    // The box starts exactly at the folded height, so it lies below the window's edge until
    // toggleDetails enlarges the window; no show or hide call is needed.
    MoveTwips(txtErrMsg_, 300, FoldedHeight, FormWidth - 600, UnfoldedHeight - FoldedHeight - 240);

    connect(lblCaption_, &platform::ui::TitleStrip::pressed, this, [this] { modGeneric::DragForm(this); });
    OnDialogButtonClick(cmdDetails_, this, [this] { toggleDetails(); });
    OnDialogButtonClick(cmdClose_, this, [this] { done(Rejected); });
    platform::ui::CentreOnScreen(this);
}

// Keeps its own copy of the report because showEvent refills the box from it.
void frmError::ErrMsg(const QString& report) {
    report_ = report;
    txtErrMsg_->setPlainText(report_);
}

void frmError::showEvent(QShowEvent* event) {
    // Each activation shows the report afresh.
    txtErrMsg_->setPlainText(report_);
    StyledDialog::showEvent(event);
}

void frmError::toggleDetails() {
    // Any caption other than the closed one counts as unfolded and folds the window.
    if (DialogButtonCaption(cmdDetails_) == DetailsClosed) {
        SetDialogButtonCaption(cmdDetails_, DetailsOpen);
        platform::ui::ResizeTwips(this, FormWidth, UnfoldedHeight);
    } else {
        SetDialogButtonCaption(cmdDetails_, DetailsClosed);
        platform::ui::ResizeTwips(this, FormWidth, FoldedHeight);
    }
}

// The Close button arrives here with Rejected. The base class finishes the dialog and Unload runs
// before End, so both happen while the program is still running.
void frmError::done(int result) {
    StyledDialog::done(result);
    Unload(this);
    // However the report window closes, the program ends.
    platform::ui::End();
}
