#pragma once

#include <QCoreApplication>
#include <memory>

// The application object of a program without windows of its own whose only
// windows are message boxes (the upload server).
namespace platform::ui {

// Whether the desktop can show windows: a display server is named (X11 or
// Wayland) or a window platform is chosen explicitly.
[[nodiscard]] bool displayAvailable();

// A widget application when a display is available, so that message boxes
// are shown; closing the last box does not end the program. Otherwise a core
// application, and message boxes write their text to the error stream.
// argc must outlive the application.
[[nodiscard]] std::unique_ptr<QCoreApplication> createWindowlessApplication(int& argc, char** argv);

} // namespace platform::ui
