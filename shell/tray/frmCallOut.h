#pragma once

#include "foundation/windows/DialogButton.h"
#include "platform/ui/DialogStyle.h"
#include "platform/ui/FormInstance.h"

#include <QString>

// The call-out: a small top-most notice shown by the tray icon while another
// modal window is open. It clears ProgramState.blnCalloutShown however it
// closes (OK, the "X" label, Esc, the window manager).
class frmCallOut final : public platform::ui::StyledDialog, public platform::ui::FormInstance<frmCallOut> {
    Q_OBJECT
public:
    frmCallOut();

    // Both are read once, when the window loads (shows).
    void SetMessage(const QString& text) { message_ = text; }
    void SetCaption(const QString& text) { caption_ = text; }

    // Shows the call-out with this caption and message through the modal
    // guard and returns once it has closed. blnCalloutShown is False
    // afterwards, also when the window could not be shown.
    static void ShowCallOut(const QString& caption, const QString& message);

    [[nodiscard]] platform::ui::TitleStrip* lblCaption() const { return lblCaption_; }
    [[nodiscard]] QLabel* lblCallOut() const { return lblCallOut_; }
    [[nodiscard]] DialogButton* cmdSend() const { return cmdSend_; }
    [[nodiscard]] platform::ui::CloseLabel* btnClose() const { return btnClose_; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Form_Load();
    void cmdSend_Click();

    QString message_;
    QString caption_;
    bool loaded_ = false;
    platform::ui::TitleStrip* lblCaption_;
    QLabel* lblCallOut_;
    DialogButton* cmdSend_;
    platform::ui::CloseLabel* btnClose_;
};
