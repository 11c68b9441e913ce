#include "shell/notices/frmShowUploadPrompt.h"

#include "button/qvButton.h"
#include "connectors/SettingsDocument.h"
#include "foundation/ProgramState.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WorkArea.h"
#include "platform/ui/ctCheck.h"
#include "shell/notices/NoticeLayout.h"
#include "shell/notices/NoticeSetting.h"

namespace {
constexpr int FormWidth = 5400;
constexpr int FormHeight = 3300;
} // namespace

frmShowUploadPrompt::frmShowUploadPrompt()
    : lblCaption_(new platform::ui::TitleStrip(QStringLiteral("Important "), this)),
      lblMessage_(platform::ui::MakeMessageLabel(this, MessageText)),
      chkDoNotShowMeAgain_(new platform::ui::ctCheck(QStringLiteral("Don't show this message again"), this)),
      cmdOK_(MakeDialogButton(this, QStringLiteral("OK"))) {
    setObjectName(QStringLiteral("frmShowUploadPrompt"));
    setWindowTitle(QStringLiteral("Important"));
    // The 1900 twip message runs from 600 to 2500, clear of the check box at 2755.
    NoticeLayout::place(this, FormWidth, FormHeight, lblCaption_, lblMessage_, 1900, chkDoNotShowMeAgain_,
                        cmdOK_);
    OnDialogButtonClick(cmdOK_, this, [this] { cmdOK_Click(); });
    platform::ui::CentreOnScreen(this);
}

void frmShowUploadPrompt::reject() {
    cmdOK_Click();
}

void frmShowUploadPrompt::cmdOK_Click() {
    // The notice stays on until the document holds the choice.
    if (chkDoNotShowMeAgain_->Value() && NoticeSetting::switchOff(SettingsDocument::Path::UploadPrompt,
                                                                  QStringLiteral("frmShowUploadPrompt"))) {
        // Reached only when the box is ticked and the write succeeded; an unticked box writes
        // nothing.
        ProgramState.blnUploadPrompt = false;
    }
    done(Accepted);
    Unload(this);
}
