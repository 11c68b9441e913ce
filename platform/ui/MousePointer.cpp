#include "platform/ui/MousePointer.h"

#include <QCursor>
#include <QGuiApplication>

namespace platform::ui {
namespace {

struct PointerState {
    MousePointer current = MousePointer::Default;
    bool overrideInstalled = false; // this layer's one entry on Qt's override stack
};

PointerState& state() {
    static PointerState s;
    return s;
}

Qt::CursorShape shapeOf(MousePointer pointer) {
    return pointer == MousePointer::Hourglass ? Qt::WaitCursor : Qt::ArrowCursor;
}

} // namespace

void setMousePointer(MousePointer pointer) {
    PointerState& s = state();
    if (pointer != MousePointer::Arrow && pointer != MousePointer::Hourglass) {
        pointer = MousePointer::Default;
    }
    s.current = pointer;
    // Without a window application there is no pointer to change; the value
    // is still kept for the code that reads it back.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        s.overrideInstalled = false;
        return;
    }
    if (pointer == MousePointer::Default) {
        if (s.overrideInstalled) {
            QGuiApplication::restoreOverrideCursor();
            s.overrideInstalled = false;
        }
        return;
    }
    if (s.overrideInstalled) {
        QGuiApplication::changeOverrideCursor(QCursor(shapeOf(pointer)));
    } else {
        QGuiApplication::setOverrideCursor(QCursor(shapeOf(pointer)));
        s.overrideInstalled = true;
    }
}

MousePointer mousePointer() {
    return state().current;
}

} // namespace platform::ui
