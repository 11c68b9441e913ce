#pragma once

#include "foundation/windows/DialogButton.h"
#include "platform/ui/DialogStyle.h"
#include "platform/ui/FormInstance.h"

#include <QStringList>
#include <functional>
#include <memory>

class QFrame;
class QLineEdit;

namespace platform::ui {
class ctMeter;
}

namespace connectors {

class clsLifePics;

// The print chooser that opens the order window: shown again when the user
// closes the order window, unloaded when an order has run. The shell fills
// both when it loads its chooser; unset, they do nothing.
struct PrintChooserLink {
    std::function<void()> showAgain;
    std::function<void()> unload;
};
PrintChooserLink& printChooser();

// The online print order window: the user logs in to the print service, the
// photos are uploaded unchanged while the progress panel shows how far it
// got, the cart opens in the user's browser and the session ends.
class frmLifePics final : public platform::ui::StyledDialog, public platform::ui::FormInstance<frmLifePics> {
    Q_OBJECT
public:
    frmLifePics();
    ~frmLifePics() override;

    // The photos to order, set before the window is shown.
    QStringList Addfiles;
    // The user's confirmed Cancel, read by the client between photos.
    [[nodiscard]] bool Cancel() const { return cancel_; }

    void LoginAndUpload();
    void ShowProgress(bool show);

    // The window's parts, for tests and pictures.
    [[nodiscard]] QFrame* fraMain() const { return fraMain_; }
    [[nodiscard]] QFrame* fraMainProgress() const { return fraMainProgress_; }
    [[nodiscard]] QLineEdit* txtEmailAddress() const { return txtEmailAddress_; }
    [[nodiscard]] QLineEdit* txtPassword() const { return txtPassword_; }
    [[nodiscard]] DialogButton* btnLifePicsLogin() const { return btnLifePicsLogin_; }
    [[nodiscard]] DialogButton* btnCancel() const { return btnCancel_; }
    [[nodiscard]] platform::ui::CloseLabel* btnClose() const { return btnClose_; }
    [[nodiscard]] QLabel* lblCreateAccount() const { return lblCreateAccount_; }
    [[nodiscard]] QLabel* lblForgotPassword() const { return lblForgotPassword_; }
    [[nodiscard]] QLabel* lblStatus() const { return lblStatus_; }
    [[nodiscard]] platform::ui::ctMeter* pbrStatus() const { return pbrStatus_; }
    [[nodiscard]] clsLifePics* objLifePics() const { return objLifePics_.get(); }

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void closeClicked();
    void cancelClicked();
    void endOrder(const QString& report);
    void openSite(const QString& path);

    std::unique_ptr<clsLifePics> objLifePics_;
    bool cancel_ = false;
    bool ordering_ = false;
    QFrame* fraMain_;
    QFrame* fraDropbox_;
    platform::ui::TitleStrip* label1_;
    platform::ui::CloseLabel* btnClose_;
    QLineEdit* txtEmailAddress_;
    QLineEdit* txtPassword_;
    QLabel* lblForgotPassword_;
    QLabel* lblCreateAccount_;
    DialogButton* btnLifePicsLogin_;
    QFrame* fraMainProgress_;
    platform::ui::TitleStrip* lblTitle_;
    platform::ui::ctMeter* pbrStatus_;
    QLabel* lblStatus_;
    DialogButton* btnCancel_;
};

} // namespace connectors
