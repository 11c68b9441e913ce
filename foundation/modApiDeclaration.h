#pragma once

class QWidget;

namespace modApiDeclaration {

// Places the window, keeping its size, centred horizontally in the desktop's
// work area and 150 twips above the work area's vertical centre. Any failure
// (no work area) leaves the window where it is.
void CenterFormInWorkArea(QWidget* window);

// Makes the window top-most, position and size unchanged.
void SetTopMost(QWidget* window);

} // namespace modApiDeclaration
