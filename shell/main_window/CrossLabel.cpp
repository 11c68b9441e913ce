#include "shell/main_window/CrossLabel.h"

#include <QEvent>
#include <QMouseEvent>

CrossLabel::CrossLabel(const QString& tip, QWidget* parent) : platform::ui::CloseLabel(parent) {
    setToolTip(tip);
    setMouseTracking(true);
}

void CrossLabel::showRest() {
    // The base keeps its hover state from enter and leave; a leave event puts
    // it back to rest without the mouse having to leave.
    QEvent leave(QEvent::Leave);
    platform::ui::CloseLabel::leaveEvent(&leave);
}

void CrossLabel::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button();
    event->accept();
    Q_EMIT MouseDown(event->button());
}

void CrossLabel::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed_ != Qt::NoButton && event->button() == pressed_ &&
                       rect().contains(event->position().toPoint());
    pressed_ = Qt::NoButton;
    event->accept();
    if (click) {
        Q_EMIT Click();
    }
}
