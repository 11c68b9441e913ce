#include "platform/ui/TopMost.h"

#include <QWidget>
#include <QWindow>

namespace platform::ui {

void SetWindowTopMost(QWidget* window) {
    if (window == nullptr || IsWindowTopMost(window)) {
        return;
    }
    const Qt::WindowFlags flags = window->windowFlags() | Qt::WindowStaysOnTopHint;
    if (window->isVisible() && window->windowHandle() != nullptr) {
        // Tell the widget and its native window directly: setWindowFlags()
        // would hide and re-create the window.
        window->overrideWindowFlags(flags);
        window->windowHandle()->setFlags(flags);
    } else {
        window->setWindowFlags(flags);
    }
}

bool IsWindowTopMost(const QWidget* window) {
    return window != nullptr && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

} // namespace platform::ui
