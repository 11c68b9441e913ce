#pragma once

class QWidget;

namespace modGeneric {

// Called from the mouse-press handler of a borderless window's title strip:
// hands the window to the window system's own move loop, which moves it with
// the mouse until the button is released. Does nothing where the window
// system has no such loop.
void DragForm(QWidget* window);

} // namespace modGeneric
