#include "platform/ui/Composition.h"

#include <QByteArray>

namespace platform::ui {

bool ChooseSoftwareComposition() {
    if (!qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION") ||
        !qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) {
        return false;
    }
    qputenv("QT_XCB_GL_INTEGRATION", "none");
    qputenv("QT_QUICK_BACKEND", "software");
    return true;
}

} // namespace platform::ui
