#pragma once

class QLabel;
class QWidget;
namespace platform::ui {
class TitleStrip;
}

// The frame both notices share, in twips: the window's size, the title strip
// across the top (a press on it drags the window), the message below it, the
// "Don't show" check box at the lower left and OK at the lower right.
namespace NoticeLayout {

inline constexpr int TitleHeight = 420;
inline constexpr int Margin = 300;

void place(QWidget* form, int width, int height, platform::ui::TitleStrip* caption, QLabel* message,
           int messageHeight, QWidget* check, QWidget* ok);

} // namespace NoticeLayout
