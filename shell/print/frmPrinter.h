#pragma once

#include "foundation/windows/DialogButton.h"
#include "platform/ui/DialogStyle.h"
#include "platform/ui/FormInstance.h"

#include <QPointer>
#include <QStringList>

class QFrame;
class QLabel;

namespace platform::ui {
class ctRadio;
}

// The print chooser: orders prints of the whole photo set online through the
// print order window, or prints them on a local printer through the
// photo-printing wizard. The main window stays disabled from the print
// button's press until the chooser unloads, however it closes.
class frmPrinter final : public platform::ui::StyledDialog, public platform::ui::FormInstance<frmPrinter> {
    Q_OBJECT
public:
    frmPrinter();
    ~frmPrinter() override;

    // The window the chooser enables again when it unloads.
    void setMainWindow(QWidget* window) { mainWindow_ = window; }

    [[nodiscard]] platform::ui::ctRadio* rdoNew() const { return rdoNew_; }
    [[nodiscard]] platform::ui::ctRadio* rdoExisiting() const { return rdoExisiting_; }
    [[nodiscard]] DialogButton* cmdOK() const { return cmdOK_; }
    [[nodiscard]] DialogButton* cmdExit() const { return cmdExit_; }

    // The photo set's files in its order.
    [[nodiscard]] static QStringList PhotoFiles();

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cmdOK_Click();
    void PrintLocally();
    void Form_Unload();

    QPointer<QWidget> mainWindow_;
    QFrame* fraDropbox1_;
    platform::ui::TitleStrip* label2_;
    platform::ui::ctRadio* rdoNew_;
    platform::ui::ctRadio* rdoExisiting_;
    DialogButton* cmdOK_;
    DialogButton* cmdExit_;
    bool unloaded_ = false;
};
