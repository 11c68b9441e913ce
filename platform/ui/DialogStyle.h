#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QLabel>

class QMouseEvent;

// The shared look of the program's small dialogs: a borderless window with a
// red frame around light panels, a title strip in red text that drags the
// window, and a close label "X" that turns grey under the mouse.
namespace platform::ui {

namespace DialogColors {
inline const QColor Frame{0xC1, 0x06, 0x06};      // #C10606: frame, title text, close label
inline const QColor CloseHover{0xA7, 0xA7, 0xA7}; // #A7A7A7: close label under the mouse
inline const QColor Text{0x5B, 0x5B, 0x5B};       // #5B5B5B: message text
inline const QColor Panel{0xFF, 0xFF, 0xFF};      // the light panels
inline const QColor TitleStrip{0xF3, 0xF3, 0xF3}; // the title strip's panel
} // namespace DialogColors

// The dialogs' typeface: Calibri, which is Carlito here (metric-compatible).
[[nodiscard]] QFont DialogFont(double pointSize = 9, bool bold = false);

// Frame width in pixels.
inline constexpr int DialogFrameWidth = 2;

// A borderless dialog painted with the red frame on a light panel. Windows of
// the program derive from it and place their controls in twips.
class StyledDialog : public QDialog {
    Q_OBJECT
public:
    explicit StyledDialog(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The title strip: red bold text on the strip panel. A left press is handed
// on (pressed()), so the window can start its move loop.
class TitleStrip : public QLabel {
    Q_OBJECT
public:
    explicit TitleStrip(const QString& text, QWidget* parent);

Q_SIGNALS:
    void pressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// The close label: a red cross, grey while the mouse is over it, with the
// tooltip "Close". A left click inside it raises clicked().
class CloseLabel : public QLabel {
    Q_OBJECT
public:
    explicit CloseLabel(QWidget* parent);

    [[nodiscard]] QColor currentColor() const { return hover_ ? DialogColors::CloseHover : color_; }
    // The label's colour when the mouse is away (red unless a skin says otherwise).
    void setRestColor(const QColor& color);

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor color_ = DialogColors::Frame;
    bool hover_ = false;
    bool pressed_ = false;
};

// A plain message label of the dialogs: grey text, word-wrapped, transparent.
[[nodiscard]] QLabel* MakeMessageLabel(QWidget* parent, const QString& text = {});

} // namespace platform::ui
