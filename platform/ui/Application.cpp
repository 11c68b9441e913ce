/*
 * Chooses the kind of application object from environment variables alone; a variable set to an
 * empty text counts as not set.
 */
#include "platform/ui/Application.h"

#include <QApplication>

namespace platform::ui {

bool displayAvailable() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

std::unique_ptr<QCoreApplication> createWindowlessApplication(int& argc, char** argv) {
    if (!displayAvailable()) {
        return std::make_unique<QCoreApplication>(argc, argv);
    }
    // Constructing a QApplication loads a window platform, so the display check has to come first.
    auto app = std::make_unique<QApplication>(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    return app;
}

} // namespace platform::ui
