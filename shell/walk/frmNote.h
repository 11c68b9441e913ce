#pragma once

#include "foundation/windows/DialogButton.h"
#include "platform/ui/DialogStyle.h"
#include "platform/ui/FormInstance.h"

namespace platform::ui {
class ctCheck;
}

// The important note of the slowest upload size: shown modally, closed by
// "Ok" (also Return), the "X", Esc or the window manager; on closing, blnDontShowNote takes the check box's
// state for the rest of the run (it is not written to the settings).
class frmNote final : public platform::ui::StyledDialog, public platform::ui::FormInstance<frmNote> {
    Q_OBJECT
public:
    frmNote();

    [[nodiscard]] platform::ui::ctCheck* chkDoNotShowMeAgain() const { return chkDoNotShowMeAgain_; }
    [[nodiscard]] DialogButton* cmdNo() const { return cmdNo_; }
    [[nodiscard]] platform::ui::CloseLabel* btnClose() const { return btnClose_; }

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    platform::ui::ctCheck* chkDoNotShowMeAgain_;
    DialogButton* cmdNo_;
    platform::ui::CloseLabel* btnClose_;
};
