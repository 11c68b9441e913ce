/*
 * Paints the icon at a requested pixel size and gathers eight such pictures into one QIcon.
 * Picture takes its measures from the side length, so the drawing scales, and drops details that a
 * small side cannot hold. Later shapes cover earlier ones, so the order tile, card, photo, arrow
 * matters. Icon paints the set on its first call and returns the same object from then on.
 */
#include "foundation/windows/ProgramIcon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace ProgramIcon {

QImage Picture(int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = side;

    // The tile.
    const QRectF tile(s * 0.03, s * 0.03, s * 0.94, s * 0.94);
    QLinearGradient red(tile.topLeft(), tile.bottomLeft());
    red.setColorAt(0, QColor(0xE0, 0x33, 0x33));
    red.setColorAt(1, QColor(0xA3, 0x04, 0x04));
    p.setPen(Qt::NoPen);
    p.setBrush(red);
    p.drawRoundedRect(tile, s * 0.2, s * 0.2);

    // The photo card, tilted a little.
    p.save();
    // Moving the origin to the card's centre before turning makes the 8 degrees anticlockwise
    // pivot there, which is why the card is given as a rectangle around (0, 0).
    p.translate(s * 0.46, s * 0.52);
    p.rotate(-8);
    const QRectF card(-s * 0.32, -s * 0.25, s * 0.64, s * 0.5);
    p.setBrush(Qt::white);
    p.drawRoundedRect(card, s * 0.04, s * 0.04);
    // The white edge is at least one pixel wide: side 16 would give 0.96 and is raised to 1, side
    // 32 gives 1.92.
    const qreal border = qMax(1.0, s * 0.06);
    const QRectF photo = card.adjusted(border, border, -border, -border);
    // Clip and tilt both last until the restore below, so the arrow is drawn upright and uncut.
    p.setClipRect(photo);
    p.fillRect(photo, QColor(0x7F, 0xB6, 0xE6));
    // Of the sizes Icon asks for, 16 and 22 go without this disc, and 16 alone goes without the
    // arrow too.
    if (side >= 24) {
        p.setBrush(QColor(0xFF, 0xC8, 0x3D));
        p.drawEllipse(QPointF(photo.right() - photo.width() * 0.25, photo.top() + photo.height() * 0.3),
                      photo.height() * 0.14, photo.height() * 0.14);
    }
    QPainterPath hill;
    hill.moveTo(photo.left(), photo.bottom());
    hill.lineTo(photo.left() + photo.width() * 0.38, photo.top() + photo.height() * 0.42);
    hill.lineTo(photo.left() + photo.width() * 0.7, photo.bottom());
    p.setBrush(QColor(0x2F, 0x8A, 0x3F));
    p.drawPath(hill);
    p.restore();

    // The arrow: up and away.
    if (side >= 20) {
        const QPointF c(s * 0.74, s * 0.72);
        const qreal r = s * 0.19;
        p.setBrush(Qt::white);
        p.drawEllipse(c, r, r);
        QPainterPath arrow;
        arrow.moveTo(c.x(), c.y() - r * 0.68);
        arrow.lineTo(c.x() + r * 0.6, c.y() - r * 0.02);
        arrow.lineTo(c.x() + r * 0.22, c.y() - r * 0.02);
        arrow.lineTo(c.x() + r * 0.22, c.y() + r * 0.62);
        arrow.lineTo(c.x() - r * 0.22, c.y() + r * 0.62);
        arrow.lineTo(c.x() - r * 0.22, c.y() - r * 0.02);
        arrow.lineTo(c.x() - r * 0.6, c.y() - r * 0.02);
        arrow.closeSubpath();
        p.setBrush(QColor(0xC1, 0x06, 0x06));
        p.drawPath(arrow);
    }
    return image;
}

const QIcon& Icon() {
    // Built on first use, not at program start, because a QPixmap needs the GUI application object
    // to exist.
    static const QIcon icon = [] {
        QIcon all;
        for (const int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
            all.addPixmap(QPixmap::fromImage(Picture(side)));
        }
        return all;
    }();
    return icon;
}

} // namespace ProgramIcon
