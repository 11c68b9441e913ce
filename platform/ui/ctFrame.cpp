/*
 * A thin QWidget wrapper that passes window id and geometry requests straight to Qt.
 */
#include "platform/ui/ctFrame.h"

namespace platform::ui {

ctFrame::ctFrame(QWidget* parent) : QWidget(parent) {}

WId ctFrame::hWnd() {
    return winId();
}

void ctFrame::Move(int left, int top, int width, int height) {
    setGeometry(left, top, width, height);
}

} // namespace platform::ui
