/*
 * Paints a progress bar from three numbers that may be set in any order: the setters only store
 * and request a repaint, and fraction sorts out odd ranges when painting.
 */
#include "platform/ui/ctMeter.h"

#include <QPainter>
#include <algorithm>

namespace platform::ui {

ctMeter::ctMeter(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ctMeter::setMin(std::int32_t value) {
    min_ = value;
    update();
}

void ctMeter::setMax(std::int32_t value) {
    max_ = value;
    update();
}

void ctMeter::setValue(std::int32_t value) {
    value_ = value;
    update();
}

double ctMeter::fraction() const {
    if (max_ <= min_) {
        return 0.0;
    }
    // Working in double keeps Max - Min from overflowing 32 bits on very wide ranges.
    const double v = std::clamp(double(value_), double(min_), double(max_));
    return (v - double(min_)) / (double(max_) - double(min_));
}

void ctMeter::setBarColor(const QColor& color) {
    bar_ = color;
    update();
}

void ctMeter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, QColor(0xF6, 0xF6, 0xF6));
    const QRect inner = r.adjusted(2, 2, -2, -2);
    // Rounds to the nearest pixel: at width 200 the inner width is 196, so 33 of 100 gives 64.68
    // and fills 65.
    const int filled = int(inner.width() * fraction() + 0.5);
    if (filled > 0) {
        p.fillRect(QRect(inner.left(), inner.top(), filled, inner.height()), bar_);
    }
    p.setPen(QColor(0xC5, 0xC5, 0xC5));
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

} // namespace platform::ui
