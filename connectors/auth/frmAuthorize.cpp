/*
 * Supplies the name, caption and texts of the consent window, centers it, and puts the mouse
 * pointer back to the arrow when it is shown. Answering and closing are left to TwoStepWindow.
 */
#include "connectors/auth/frmAuthorize.h"

#include "foundation/modApiDeclaration.h"
#include "platform/ui/MousePointer.h"

namespace connectors {

frmAuthorize::frmAuthorize()
    : TwoStepWindow(
          QStringLiteral("frmAuthorize"), QStringLiteral("Authorize"),
          {QStringLiteral("This service requires that you authorize Zembra to communicate with it."),
           QStringLiteral(
               "Authorizing is a simple one time process which takes place in your web browser. When "
               "you are finished, return to this window to complete the process."),
           QStringLiteral("Note that you must be connected to the Internet in order to perform the "
                          "authorization.")}) {
    // Centering has to follow the base constructor, which sets the form's height from its texts.
    modApiDeclaration::CenterFormInWorkArea(this);
}

void frmAuthorize::showEvent(QShowEvent* event) {
    // The connector showed the hourglass while it asked for the request token.
    platform::ui::setMousePointer(platform::ui::MousePointer::Arrow);
    TwoStepWindow::showEvent(event);
}

} // namespace connectors
