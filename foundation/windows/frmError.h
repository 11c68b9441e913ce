#pragma once

#include "foundation/windows/DialogButton.h"
#include "platform/ui/DialogStyle.h"
#include "platform/ui/FormInstance.h"

class QPlainTextEdit;

// The fatal-error report window. It says that the program will shut down,
// folds the report out under "Details", and ends the program when it closes,
// whichever way it is closed.
class frmError final : public platform::ui::StyledDialog, public platform::ui::FormInstance<frmError> {
    Q_OBJECT
public:
    frmError();

    // The report text the window shows.
    void ErrMsg(const QString& report);

    static constexpr int FoldedHeight = 2235;
    static constexpr int UnfoldedHeight = 4245;

    [[nodiscard]] QLabel* lblCaption() const { return lblCaption_; }
    [[nodiscard]] QLabel* lblMsg() const { return lblMsg_; }
    [[nodiscard]] QPlainTextEdit* txtErrMsg() const { return txtErrMsg_; }
    [[nodiscard]] DialogButton* cmdDetails() const { return cmdDetails_; }
    [[nodiscard]] DialogButton* cmdClose() const { return cmdClose_; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void toggleDetails();

    QString report_;
    platform::ui::TitleStrip* lblCaption_;
    QLabel* lblMsg_;
    QPlainTextEdit* txtErrMsg_;
    DialogButton* cmdDetails_;
    DialogButton* cmdClose_;
};
