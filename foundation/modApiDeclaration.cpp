/*
 * Centres a window in the desktop's work area and makes windows top-most. The centring converts
 * the pixel work area to twips, finds the new corner there and hands it to MoveTwips.
 */
#include "foundation/modApiDeclaration.h"

#include "platform/ui/TopMost.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WorkArea.h"

#include <QWidget>
#include <cmath>

namespace modApiDeclaration {
namespace {
// Rounds to the nearest whole number, halves to the even neighbour.
long roundEven(double x) {
    return std::lrint(x);
}
} // namespace

void CenterFormInWorkArea(QWidget* window) {
    if (window == nullptr) {
        return;
    }
    const std::optional<QRect> area = platform::ui::GetWorkArea();
    if (!area) {
        return;
    }
    using namespace platform::ui;
    const long left = roundEven(double(area->x()) * TwipsPerPixelX());
    const long right = roundEven(double(area->x() + area->width()) * TwipsPerPixelX());
    // Raising the top edge by 300 moves the centre up by 150. With a work area 1040 pixels high at
    // 15 twips each and a window of 6000, newTop is (15900 - 6000) / 2 - 300 = 4650 instead of
    // 4800.
    const long top = roundEven(double(area->y()) * TwipsPerPixelY()) - 300;
    const long bottom = roundEven(double(area->y() + area->height()) * TwipsPerPixelY());
    const long width = right - left;
    const long height = bottom - top;
    // Integer division drops the remainder, as the twip layout expects.
    const long newLeft = (width - WidthTwips(window)) / 2 + left;
    const long newTop = (height - HeightTwips(window)) / 2 + top;
    MoveTwips(window, int(newLeft), int(newTop));
}

void SetTopMost(QWidget* window) {
    platform::ui::SetWindowTopMost(window);
}

} // namespace modApiDeclaration
