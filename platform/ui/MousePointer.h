#pragma once

// The screen's mouse pointer: one override of the whole application's
// pointer. Default clears it, whatever came before and however often the
// pointer was set; Arrow and Hourglass replace the one override in place, so
// calls never pile up.
namespace platform::ui {

enum class MousePointer { Default = 0, Arrow = 1, Hourglass = 11 };

void setMousePointer(MousePointer pointer);
[[nodiscard]] MousePointer mousePointer();

} // namespace platform::ui
