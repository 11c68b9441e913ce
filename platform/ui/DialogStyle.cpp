/*
 * Draws the frameless dialog and its parts by hand and turns raw mouse events into signals. The
 * dialog paints its own panel and border, while the title strip and message label are coloured
 * through their palettes. The close label keeps hover and press flags: its enter and leave
 * handlers set the hover flag and ask for a repaint, which reads the colour anew, and a click
 * needs a press and a release in turn.
 */
#include "platform/ui/DialogStyle.h"

#include <QMouseEvent>
#include <QPainter>

namespace platform::ui {

QFont DialogFont(double pointSize, bool bold) {
    QFont font(QStringLiteral("Carlito"));
    // Qt tries the families in this order, so a later one serves where the earlier are not
    // installed.
    font.setFamilies({QStringLiteral("Carlito"), QStringLiteral("Calibri"), QStringLiteral("DejaVu Sans")});
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

StyledDialog::StyledDialog(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(false);
    setFont(DialogFont());
    QPalette pal = palette();
    pal.setColor(QPalette::Window, DialogColors::Panel);
    pal.setColor(QPalette::WindowText, DialogColors::Text);
    setPalette(pal);
}

void StyledDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), DialogColors::Panel);
    const qreal half = DialogFrameWidth / 2.0;
    p.setPen(QPen(DialogColors::Frame, DialogFrameWidth));
    p.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so the rectangle shrinks by half the pen width: at width 2 the
    // inset is 1 and the whole stroke lies inside the widget instead of losing its outer half.
    p.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));
}

TitleStrip::TitleStrip(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setFont(DialogFont(10, true));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, DialogColors::TitleStrip);
    pal.setColor(QPalette::WindowText, DialogColors::Frame);
    setPalette(pal);
    setIndent(10);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void TitleStrip::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        Q_EMIT pressed();
        event->accept();
        return;
    }
    QLabel::mousePressEvent(event);
}

CloseLabel::CloseLabel(QWidget* parent) : QLabel(parent) {
    setToolTip(QStringLiteral("Close"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(QStringLiteral("X"));
}

void CloseLabel::setRestColor(const QColor& color) {
    color_ = color;
    update();
}

void CloseLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int side = qMin(width(), height());
    const qreal arm = side * 0.22;
    const QPointF c(width() / 2.0, height() / 2.0);
    // The cross scales with the shorter side: 20 pixels give arms of 4.4 and a pen of 2.4, while
    // below about 13 pixels the pen stays at 1.6.
    p.setPen(QPen(currentColor(), qMax(1.6, side * 0.12), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(-arm, -arm), c + QPointF(arm, arm));
    p.drawLine(c + QPointF(-arm, arm), c + QPointF(arm, -arm));
}

void CloseLabel::enterEvent(QEnterEvent* event) {
    hover_ = true;
    update();
    QLabel::enterEvent(event);
}

void CloseLabel::leaveEvent(QEvent* event) {
    hover_ = false;
    update();
    QLabel::leaveEvent(event);
}

void CloseLabel::mousePressEvent(QMouseEvent* event) {
    // A press of another button clears the flag, so its release cannot count as a click.
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void CloseLabel::mouseReleaseEvent(QMouseEvent* event) {
    const bool click =
        pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    // The signal goes last because a slot may close or delete the dialog; no member is used after
    // it.
    if (click) {
        Q_EMIT clicked();
    }
}

QLabel* MakeMessageLabel(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setFont(DialogFont(10));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, DialogColors::Text);
    label->setPalette(pal);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace platform::ui
