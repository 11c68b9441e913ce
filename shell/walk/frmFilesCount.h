#pragma once

#include "foundation/windows/DialogButton.h"
#include "platform/ui/DialogStyle.h"
#include "platform/ui/FormInstance.h"

#include <QLabel>
#include <cstdint>

// The scan progress window of every intake: the name of the file being added,
// a running count, and Cancel. It is shown without waiting while the main
// window is disabled, so it is a window of its own that only stays above the
// main window (a transient parent), never a child that would be disabled with it.
class frmFilesCount final : public platform::ui::StyledDialog,
                            public platform::ui::FormInstance<frmFilesCount> {
    Q_OBJECT
public:
    frmFilesCount();

    // Shows the window without waiting, above the owner, with the count "0".
    static frmFilesCount& ShowFor(QWidget* owner);
    // Closes the window if it is open.
    static void CloseIfOpen();

    [[nodiscard]] QString strFileName() const { return strFileName_; }
    // Shows the name whole below 26 characters, else its first 22 and "...".
    void setStrFileName(const QString& name);

    [[nodiscard]] std::int16_t intFileCount() const { return intFileCount_; }
    // Keeps the number and adds one to the shown count, whatever the number.
    void setIntFileCount(std::int16_t count);

    [[nodiscard]] QLabel* lblFileName() const { return lblFileName_; }
    [[nodiscard]] QLabel* lblFileCount() const { return lblFileCount_; }
    [[nodiscard]] DialogButton* btnCancel() const { return btnCancel_; }

    // Esc and the window manager's close cancel the intake as Cancel does:
    // a hidden window would leave the intake running with no way to stop it.
    void reject() override;

private:
    void cancelClicked();

    QLabel* lblFileName_;
    QLabel* lblFileCount_;
    DialogButton* btnCancel_;
    QString strFileName_;
    std::int16_t intFileCount_ = 0;
};
