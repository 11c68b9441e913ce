/*
 * Starts a system move of the top-level window that contains the given widget; null, or a window
 * without a native handle yet, is ignored.
 */
#include "foundation/windows/DragForm.h"

#include <QWidget>
#include <QWindow>

namespace modGeneric {

void DragForm(QWidget* window) {
    if (window == nullptr) {
        return;
    }
    QWidget* top = window->window();
    if (QWindow* handle = top->windowHandle()) {
        handle->startSystemMove();
    }
}

} // namespace modGeneric
