#include "shell/notices/frmShowUploadPrompt.h"

#include "button/qvButton.h"
#include "connectors/SettingsDocument.h"
#include "foundation/ProgramState.h"
#include "foundation/windows/DragForm.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WorkArea.h"
#include "platform/ui/ctCheck.h"
#include "shell/notices/NoticeSetting.h"

namespace {
constexpr int FormWidth = 5400;
constexpr int FormHeight = 3300;
constexpr int TitleHeight = 420;
constexpr int Margin = 300;
} // namespace

frmShowUploadPrompt::frmShowUploadPrompt()
    : lblCaption_(new platform::ui::TitleStrip(QStringLiteral("Important "), this)),
      lblMessage_(platform::ui::MakeMessageLabel(this, MessageText)),
      chkDoNotShowMeAgain_(new platform::ui::ctCheck(QStringLiteral("Don't show this message again"), this)),
      cmdOK_(MakeDialogButton(this, QStringLiteral("OK"))) {
    setObjectName(QStringLiteral("frmShowUploadPrompt"));
    setWindowTitle(QStringLiteral("Important"));
    platform::ui::ResizeTwips(this, FormWidth, FormHeight);
    const int frame = platform::ui::PixelsToTwipsX(platform::ui::DialogFrameWidth);
    lblCaption_->setObjectName(QStringLiteral("lblCaption"));
    platform::ui::MoveTwips(lblCaption_, frame, frame, FormWidth - 2 * frame, TitleHeight);
    connect(lblCaption_, &platform::ui::TitleStrip::pressed, this, [this] { modGeneric::DragForm(this); });
    lblMessage_->setObjectName(QStringLiteral("lblMessage"));
    platform::ui::MoveTwips(lblMessage_, Margin, TitleHeight + 180, FormWidth - 2 * Margin, 1900);
    chkDoNotShowMeAgain_->setObjectName(QStringLiteral("chkDoNotShowMeAgain"));
    platform::ui::MoveTwips(chkDoNotShowMeAgain_, Margin, FormHeight - 345 - 200, 3000, 300);
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    platform::ui::MoveTwips(cmdOK_, FormWidth - Margin - 1050, FormHeight - 345 - 180, 1050, 345);
    OnDialogButtonClick(cmdOK_, this, [this] { cmdOK_Click(); });
    platform::ui::CentreOnScreen(this);
}

void frmShowUploadPrompt::cmdOK_Click() {
    // The notice stays on until the document holds the choice.
    if (chkDoNotShowMeAgain_->Value() && NoticeSetting::switchOff(SettingsDocument::Path::UploadPrompt,
                                                                  QStringLiteral("frmShowUploadPrompt"))) {
        ProgramState.blnUploadPrompt = false;
    }
    done(Accepted);
    Unload(this);
}
