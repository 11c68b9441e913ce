#pragma once

class QWidget;

namespace platform::ui {

// Keeps a window above every other window, position and size unchanged. A
// visible window stays visible (Qt would otherwise hide a window whose flags
// change, which would also end a modal dialog's loop). Does nothing for a
// null window or one that is top-most already.
void SetWindowTopMost(QWidget* window);

[[nodiscard]] bool IsWindowTopMost(const QWidget* window);

} // namespace platform::ui
