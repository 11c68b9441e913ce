#include "connectors/auth/frmCompleteAuthorization.h"

#include "foundation/modApiDeclaration.h"
#include "foundation/modErrorHandler.h"
#include "platform/core/RuntimeError.h"

#include <QApplication>

namespace connectors {

frmCompleteAuthorization::frmCompleteAuthorization()
    : TwoStepWindow(
          QStringLiteral("frmCompleteAuthorization"), QStringLiteral("Complete Authorization"),
          {QStringLiteral("Once you have authorized Zembra via the service's website, return to this "
                          "window and click the 'Complete Authorization' button below to complete the "
                          "authorization procedure."),
           QStringLiteral("Note: You can revoke this authorization at any time from your account page "
                          "on the service's website.")}) {
    // The base class numbers the labels from 1, so the second text would be lblHCMsg2; it is
    // renamed here. The index 1 relies on two texts being passed above.
    bodyTexts().at(1)->setObjectName(QStringLiteral("lblHCMsg3"));
    try {
        // The program's icon, which the start gave the application.
        setWindowIcon(QApplication::windowIcon());
        modApiDeclaration::CenterFormInWorkArea(this);
    } catch (const platform::RuntimeError& e) {
        // A failure is logged and not passed on, so the window still opens, if without its icon or
        // centered place, and the link can be completed.
        modErrorHandler::LogError(QString(), QStringLiteral("frmCompleteAuthorization"),
                                  QStringLiteral("Form_Load"), static_cast<std::int32_t>(e.number()),
                                  e.description(), e.source());
    }
}

} // namespace connectors
