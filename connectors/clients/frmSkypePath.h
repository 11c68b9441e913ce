#pragma once

#include "foundation/windows/DialogButton.h"
#include "platform/ui/DialogStyle.h"
#include "platform/ui/FormInstance.h"

namespace platform::ui {
class ctFrame;
}

namespace connectors {

// The Skype-path window: tells the user that Skype was not found and lets
// them point to the program with the tray host's file dialog. The choice
// becomes ProgramState.strSkypePath and the settings document's SkypePath;
// a cancelled or failed choice leaves strSkypePath empty. Shown modally,
// directly, by the Skype destination; it unloads itself either way.
class frmSkypePath final : public platform::ui::StyledDialog,
                           public platform::ui::FormInstance<frmSkypePath> {
    Q_OBJECT
public:
    frmSkypePath();

    [[nodiscard]] platform::ui::ctFrame* ctFrame1() const { return ctFrame1_; }
    [[nodiscard]] platform::ui::TitleStrip* lblCaption() const { return lblCaption_; }
    [[nodiscard]] QLabel* lblMessage() const { return lblMessage_; }
    [[nodiscard]] DialogButton* cmdOK() const { return cmdOK_; }

    void done(int result) override;
    // Esc and the window manager's close cancel: no Skype path.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cmdOK_Click();

    platform::ui::ctFrame* ctFrame1_;
    platform::ui::TitleStrip* lblCaption_;
    QLabel* lblMessage_;
    DialogButton* cmdOK_;
};

} // namespace connectors
