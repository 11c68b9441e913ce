#pragma once

#include "foundation/windows/DialogButton.h"
#include "platform/ui/DialogStyle.h"
#include "platform/ui/FormInstance.h"

namespace platform::ui {
class ctCheck;
}

// The after-upload notice: the upload handed to the upload server goes on in
// the background. Shown modally without the guard; OK closes it, and a ticked
// "Don't show this message again" switches the notice off in the settings
// document and then, once saved, for this run.
class frmShowUploadPrompt final : public platform::ui::StyledDialog,
                                  public platform::ui::FormInstance<frmShowUploadPrompt> {
    Q_OBJECT
public:
    frmShowUploadPrompt();

    static inline const QString MessageText = QStringLiteral(
        "\"Your Photos have been Zembraed to the selected service\". Depending on their size and number, it "
        "may take a few minutes for the process to be completed. Please refresh your browser to verify. Do "
        "note that sometimes, due to one or more reasons like traffic, internet speed, etc., the process may "
        "not compete at all. You may need to re-Zembra the incomplete process in such a case.");

    [[nodiscard]] platform::ui::TitleStrip* lblCaption() const { return lblCaption_; }
    [[nodiscard]] QLabel* lblMessage() const { return lblMessage_; }
    [[nodiscard]] platform::ui::ctCheck* chkDoNotShowMeAgain() const { return chkDoNotShowMeAgain_; }
    [[nodiscard]] DialogButton* cmdOK() const { return cmdOK_; }

    void cmdOK_Click();
    // Esc and the window manager's close end the notice as OK does, so it is
    // unloaded and the next show starts afresh.
    void reject() override;

private:
    platform::ui::TitleStrip* lblCaption_;
    QLabel* lblMessage_;
    platform::ui::ctCheck* chkDoNotShowMeAgain_;
    DialogButton* cmdOK_;
};
