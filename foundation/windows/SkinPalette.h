#pragma once

#include <QColor>
#include <QString>

// The six colour skins of the program's own windows (the main window and the
// splash share them, so both look alike in every skin). Skin 0 is light with
// grey text; skins 1 to 5 are dark with white text.
namespace SkinPalette {

inline constexpr int SkinCount = 6;

struct Skin {
    QString name;        // as the settings window lists it
    QColor top;          // background gradient, top
    QColor bottom;       // background gradient, bottom
    QColor wordMark;     // the program's name drawn on backgrounds
    QColor tagline;      // secondary text drawn on backgrounds
    QColor label;        // the windows' text labels
    QColor closeLabel;   // the "X" labels when the mouse is away
    QColor panel;        // translucent panels laid over the background
    QColor panelEdge;    // their outline
    QColor buttonFill;   // push buttons: top of the fill
    QColor buttonFillTo; // push buttons: bottom of the fill
    QColor buttonOver;   // push buttons under the mouse
    QColor buttonDown;   // push buttons while pressed
    QColor buttonBorder; // push buttons' outline
    QColor buttonText;   // push buttons' caption
};

// The skin of that number; a number outside 0 to 5 (a hand-edited settings
// document) gets skin 0.
[[nodiscard]] const Skin& ForSkin(int skin);

[[nodiscard]] constexpr bool IsLight(int skin) {
    return skin <= 0 || skin >= SkinCount;
}

} // namespace SkinPalette
