/*
 * Converts between twips and Qt's logical pixels, and reads or sets widget geometry in twips. The
 * geometry functions go through the conversions, which take their ratio from TwipsPerPixelX() and
 * TwipsPerPixelY(): 1440 / 96 = 15 on both axes.
 */
#include "platform/ui/Twips.h"

#include <QWidget>
#include <cmath>

namespace platform::ui {
namespace {
// Qt's logical pixels are device-independent: the platform scales them to the
// screen's real density, so the ratio is fixed at 96 dpi.
constexpr int LogicalDpi = 96;

// Divides as double, since integer division would cut off the fraction: 100 twips are 6.67 pixels
// and give 7. Converting back gives 105, so only whole multiples of 15 survive the round trip.
int toPixels(int twips, int perPixel) {
    return static_cast<int>(std::lround(double(twips) / perPixel));
}
} // namespace

int TwipsPerPixelX() {
    return TwipsPerInch / LogicalDpi;
}
int TwipsPerPixelY() {
    return TwipsPerInch / LogicalDpi;
}

int TwipsToPixelsX(int twips) {
    return toPixels(twips, TwipsPerPixelX());
}
int TwipsToPixelsY(int twips) {
    return toPixels(twips, TwipsPerPixelY());
}
int PixelsToTwipsX(int pixels) {
    return pixels * TwipsPerPixelX();
}
int PixelsToTwipsY(int pixels) {
    return pixels * TwipsPerPixelY();
}

int LeftTwips(const QWidget* w) {
    return PixelsToTwipsX(w->x());
}
int TopTwips(const QWidget* w) {
    return PixelsToTwipsY(w->y());
}
int WidthTwips(const QWidget* w) {
    return PixelsToTwipsX(w->width());
}
int HeightTwips(const QWidget* w) {
    return PixelsToTwipsY(w->height());
}

void MoveTwips(QWidget* w, int left, int top, int width, int height) {
    w->move(TwipsToPixelsX(left), TwipsToPixelsY(top));
    // One negative size, such as the default -1, is enough to leave both dimensions unchanged.
    if (width >= 0 && height >= 0) {
        w->resize(TwipsToPixelsX(width), TwipsToPixelsY(height));
    }
}

void ResizeTwips(QWidget* w, int width, int height) {
    w->resize(TwipsToPixelsX(width), TwipsToPixelsY(height));
}

} // namespace platform::ui
