#pragma once

#include <QRect>
#include <functional>
#include <optional>

class QWidget;

// The desktop's work area (the screen less panels and docks) and the whole
// screen, in logical pixels.
namespace platform::ui {

// The primary screen's work area; none when there is no screen. The rectangle's
// right and bottom edges are exclusive (x + width, y + height).
[[nodiscard]] std::optional<QRect> GetWorkArea();

// The primary screen's full geometry; none when there is no screen.
[[nodiscard]] std::optional<QRect> GetScreenArea();

// Places a window in the middle of the primary screen (a dialog's
// "centre on screen" start-up position). Leaves it where it is without a screen.
void CentreOnScreen(QWidget* window);

// Tests give the work area a size of their own; an empty provider restores
// the real screen. Returns the previous provider.
using WorkAreaProvider = std::function<std::optional<QRect>()>;
WorkAreaProvider setWorkAreaProvider(WorkAreaProvider provider);

} // namespace platform::ui
