#pragma once

#include "platform/ui/DialogStyle.h"

#include <Qt>

// The main window's "X" labels (hide the window, clear the description): a
// cross in the skin's colour, #A7A7A7 while the mouse is over it. MouseDown
// reports every press with its button; Click follows a press and release of
// the same button inside the label, whichever button it was, so that the
// host decides what a right-button click does.
class CrossLabel final : public platform::ui::CloseLabel {
    Q_OBJECT
public:
    CrossLabel(const QString& tip, QWidget* parent);

    // The label's look now: the hover grey or its rest colour.
    [[nodiscard]] QColor shownColor() const { return currentColor(); }
    // Back to the rest colour, as when the mouse moves over the window's
    // background.
    void showRest();

Q_SIGNALS:
    void MouseDown(Qt::MouseButton button);
    void Click();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Qt::MouseButton pressed_ = Qt::NoButton;
};
