/*
 * Shows a blue underlined link label and turns mouse input into signals: MouseDown at each press,
 * Click when a press is released over the label.
 */
#include "shell/notices/DownloadLink.h"

#include "platform/ui/DialogStyle.h"

#include <QMouseEvent>

DownloadLink::DownloadLink(const QString& text, QWidget* parent) : QLabel(text, parent) {
    QFont font = platform::ui::DialogFont(9);
    font.setUnderline(true);
    setFont(font);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0xFF));
    setPalette(pal);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setCursor(Qt::PointingHandCursor);
}

void DownloadLink::mousePressEvent(QMouseEvent* event) {
    pressed_ = true;
    Q_EMIT MouseDown(event->button());
    event->accept();
}

void DownloadLink::mouseReleaseEvent(QMouseEvent* event) {
    // Dragging off the label before releasing gives no Click, and pressed_ is cleared either way.
    const bool click = pressed_ && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click) {
        Q_EMIT Click();
    }
}
