#pragma once

class QWidget;

// Window coordinates in twips, the unit the system's windows are laid out in:
// 1440 twips to the inch, so 15 twips to a device-independent pixel at the
// nominal 96 dpi that Qt's logical coordinates stand for.
namespace platform::ui {

inline constexpr int TwipsPerInch = 1440;

// Twips per logical pixel, horizontally and vertically (the screen's
// TwipsPerPixelX / TwipsPerPixelY).
[[nodiscard]] int TwipsPerPixelX();
[[nodiscard]] int TwipsPerPixelY();

// Conversions; twips to pixels rounds to the nearest pixel.
[[nodiscard]] int TwipsToPixelsX(int twips);
[[nodiscard]] int TwipsToPixelsY(int twips);
[[nodiscard]] int PixelsToTwipsX(int pixels);
[[nodiscard]] int PixelsToTwipsY(int pixels);

// A window's or control's position and size in twips.
[[nodiscard]] int LeftTwips(const QWidget* w);
[[nodiscard]] int TopTwips(const QWidget* w);
[[nodiscard]] int WidthTwips(const QWidget* w);
[[nodiscard]] int HeightTwips(const QWidget* w);

// Moves (and with width and height >= 0 also resizes) a window or control,
// all in twips, like a form's or control's Move.
void MoveTwips(QWidget* w, int left, int top, int width = -1, int height = -1);
void ResizeTwips(QWidget* w, int width, int height);

} // namespace platform::ui
