#pragma once

#include <QIcon>
#include <QImage>

// The program's icon (window icon of every window and the tray's picture): a
// red tile with a white photo card and an upward arrow, drawn in code at each
// size the desktop asks for.
namespace ProgramIcon {

// The icon with its pictures from 16 to 256 pixels.
[[nodiscard]] const QIcon& Icon();

// One picture of the icon, side pixels square.
[[nodiscard]] QImage Picture(int side);

} // namespace ProgramIcon
