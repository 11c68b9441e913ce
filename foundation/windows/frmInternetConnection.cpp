/*
 * Builds a fixed-size, centred error box and sends the OK button and reject through okClicked.
 * That handler looks through the application's top-level windows and either ends the program or
 * finishes the dialog as Accepted. Finishing goes through done, which closes the dialog first and
 * unloads the form last.
 */
#include "foundation/windows/frmInternetConnection.h"

#include "button/qvButton.h"
#include "foundation/windows/DragForm.h"
#include "platform/ui/ProgramEnd.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WorkArea.h"

#include <QApplication>

namespace {
using platform::ui::MoveTwips;

constexpr int FormWidth = 5400;
constexpr int FormHeight = 2250;
constexpr int TitleHeight = 420;

// Both tests must hold: a window that carries the name but is hidden does not count, so OK then
// merely closes the box.
bool authBrowserVisible() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget* w : windows) {
        if (w->objectName() == frmInternetConnection::AuthBrowserName && w->isVisible()) {
            return true;
        }
    }
    return false;
}
} // namespace

frmInternetConnection::frmInternetConnection()
    : lblTitle_(new platform::ui::TitleStrip(QStringLiteral("Internet Connection Error"), this)),
      lblMessage_(platform::ui::MakeMessageLabel(
          this,
          QStringLiteral("Error encountered while connecting to the Internet. Please try again later."))),
      cmdOK_(MakeDialogButton(this, QStringLiteral("OK"))) {
    setObjectName(QStringLiteral("frmInternetConnection"));
    setWindowTitle(QStringLiteral("Internet Connection Error"));
    platform::ui::ResizeTwips(this, FormWidth, FormHeight);
    const int frame = platform::ui::PixelsToTwipsX(platform::ui::DialogFrameWidth);
    MoveTwips(lblTitle_, frame, frame, FormWidth - 2 * frame, TitleHeight);
    MoveTwips(lblMessage_, 300, 630, FormWidth - 600, 870);
    // Centred: (5400 - 1200) / 2 leaves 2100 twips on either side of the button.
    MoveTwips(cmdOK_, (FormWidth - 1200) / 2, 1620, 1200, 420);
    cmdOK_->setDefault(true);
    connect(lblTitle_, &platform::ui::TitleStrip::pressed, this, [this] { modGeneric::DragForm(this); });
    OnDialogButtonClick(cmdOK_, this, [this] { okClicked(); });
    platform::ui::CentreOnScreen(this);
}

void frmInternetConnection::okClicked() {
    if (authBrowserVisible()) {
        platform::ui::End();
        return;
    }
    done(Accepted);
}

void frmInternetConnection::reject() {
    okClicked();
}

// The base call records the result and hides the dialog; nothing of the form is used after Unload.
void frmInternetConnection::done(int result) {
    StyledDialog::done(result);
    Unload(this);
}
