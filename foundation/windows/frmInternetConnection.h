#pragma once

#include "foundation/windows/DialogButton.h"
#include "platform/ui/DialogStyle.h"
#include "platform/ui/FormInstance.h"

// The connection-error box, shown through modMain::ShowModal. Its OK ends
// the program at once while the embedded authorization window is up (the
// authorization cannot go on offline); otherwise it only closes the box.
class frmInternetConnection final : public platform::ui::StyledDialog,
                                    public platform::ui::FormInstance<frmInternetConnection> {
    Q_OBJECT
public:
    frmInternetConnection();

    // The object name the embedded authorization window carries; OK looks
    // for a visible top-level window of that name.
    static inline const QString AuthBrowserName = QStringLiteral("frmAuthBrowser");

    [[nodiscard]] DialogButton* cmdOK() const { return cmdOK_; }
    [[nodiscard]] platform::ui::TitleStrip* lblTitle() const { return lblTitle_; }

    void done(int result) override;
    // Esc and the window manager's close do what OK does.
    void reject() override;

private:
    void okClicked();

    platform::ui::TitleStrip* lblTitle_;
    QLabel* lblMessage_;
    DialogButton* cmdOK_;
};
