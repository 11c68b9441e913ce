// The drawing of ctButton: fill, picture, caption, border and focus ring,
// chosen by the button's settings and its state (normal, hovered, pressed,
// focused, disabled). The meanings of the settings are listed in ctButton.h.
#include "platform/ui/ctButton.h"

#include <QBitmap>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace platform::ui {
namespace {

// Corner radius in pixels of every border but the square one.
constexpr double Radius = 3.0;
// Added to RectLeft and RectRight; top and bottom get 2 pixels instead. With no insets, a button
// 100 wide leaves 92 for picture and caption.
constexpr int Padding = 4;
constexpr int PictureGap = 4;

QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(float(a.redF() * (1 - t) + b.redF() * t),
                            float(a.greenF() * (1 - t) + b.greenF() * t),
                            float(a.blueF() * (1 - t) + b.blueF() * t));
}

// Takes the colour's brightness as a grey and moves it 45% towards white: black becomes about 115,
// white stays white.
QColor greyed(const QColor& c) {
    const int y = qGray(c.rgb());
    return mix(QColor(y, y, y), QColor(Qt::white), 0.45);
}

QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return c;
}

QPixmap greyedPixmap(const QPixmap& pm) {
    // In this format alpha is stored apart from the colours, so each can be changed on its own.
    QImage img = pm.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // Half way to white, so black becomes 127; the next line cuts alpha to three quarters,
            // 255 to 191.
            const int g = (qGray(line[x]) + 255) / 2;
            line[x] = qRgba(g, g, g, qAlpha(line[x]) * 3 / 4);
        }
    }
    QPixmap out = QPixmap::fromImage(img);
    // paintLook sizes pictures in logical pixels, so the grey copy must keep the source's ratio.
    out.setDevicePixelRatio(pm.devicePixelRatio());
    return out;
}

QBrush fillBrush(std::int16_t fillType, const QRectF& r, const QColor& from, const QColor& to) {
    QLinearGradient g;
    // Types 1 to 3 only choose a direction and share the two colour stops at the end. Type 4 needs
    // three stops and returns early; an unknown type is a solid fill that ignores the second
    // colour.
    switch (fillType) {
    case 1:
        g = QLinearGradient(r.topLeft(), r.topRight());
        break;
    case 2:
        g = QLinearGradient(r.topLeft(), r.bottomLeft());
        break;
    case 3:
        g = QLinearGradient(r.topLeft(), r.bottomRight());
        break;
    case 4:
        g = QLinearGradient(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, to);
        g.setColorAt(0.5, from);
        g.setColorAt(1, to);
        return QBrush(g);
    default:
        return QBrush(from);
    }
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    return QBrush(g);
}

} // namespace

// Paints from back to front: fill, BackImage, picture, caption, border, focus ring. Every choice
// comes from the settings and state flags, none of which it changes, and the painter gets its own
// state back at the end.
void ctButton::paintLook(QPainter& p) const {
    const bool enabled = isEnabled();
    // Disabled overrules everything, and pressed overrules hovered, so at most one of the three
    // holds. Focus can go together with pressed or hovered. A toggle button whose State is False
    // counts as pressed here.
    const bool down = enabled && isDown();
    const bool over = enabled && hover_ && !down;
    const bool focused = enabled && hasFocus();

    int border = down ? m_BorderDown : over ? m_BorderOver : m_BorderType;
    if (border < 0 || border > 4) {
        border = 2;
    }
    // Only the square border has sharp corners; with border 0 the fill is still rounded.
    const double radius = border == 1 ? 0.0 : Radius;
    // Moving in by half a pixel puts a 1-pixel line on pixel centres, so antialiasing doesn't
    // smear it over two rows. A width of 100 runs from 0.5 to 99.5.
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(outer, radius, radius);

    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    // Fill.
    QColor from = toQColor(m_BackColor);
    QColor to = toQColor(m_BackColorTo);
    if (!enabled) {
        from = greyed(from);
        to = greyed(to);
    } else if (down) {
        // An explicit colour replaces only the start of a gradient, and BackColorTo stays as set.
        // Without one, both ends darken by 12%.
        if (m_DownColor != OleColorNone) {
            from = toQColor(m_DownColor);
        } else {
            from = mix(from, Qt::black, 0.12);
            to = mix(to, Qt::black, 0.12);
        }
    } else if (over) {
        if (m_BackColorOver != OleColorNone) {
            from = toQColor(m_BackColorOver);
        } else {
            // Half way to white: a grey of 200 becomes about 227.
            from = mix(from, Qt::white, 0.5);
            to = mix(to, Qt::white, 0.5);
        }
    } else if (focused && m_FocusBackColor != OleColorNone) {
        // Reached only when the button is neither pressed nor hovered, so those looks win over the
        // focus colour.
        from = toQColor(m_FocusBackColor);
    }
    if (m_BackStyle != 0) {
        p.fillPath(shape, fillBrush(m_FillType, outer, from, to));
    }
    if (!m_BackImage.isNull()) {
        p.save();
        // Keeps the image out of the rounded corners. The inner save and restore lift the clip
        // again, so it doesn't cut picture or caption.
        p.setClipPath(shape);
        p.drawPixmap(QPoint(m_ImageXOffset, m_ImageYOffset),
                     enabled ? m_BackImage : greyedPixmap(m_BackImage));
        p.restore();
    }

    // Picture and caption.
    const QRect area =
        rect().adjusted(m_RectLeft + Padding, m_RectTop + 2, -(m_RectRight + Padding), -(m_RectBottom + 2));
    const QPoint shift = (down && m_OffsetPicture) ? QPoint(1, 1) : QPoint(0, 0);

    // A pressed button without a PictureDown falls back to PictureOver, then to Picture.
    QPixmap picture = m_Picture;
    if (!enabled) {
        picture = !m_PictureDisabled.isNull() ? m_PictureDisabled
                                              : (m_Picture.isNull() ? QPixmap() : greyedPixmap(m_Picture));
    } else if (down && !m_PictureDown.isNull()) {
        picture = m_PictureDown;
    } else if ((over || down) && !m_PictureOver.isNull()) {
        picture = m_PictureOver;
    }
    if (m_MaskBitmap && !picture.isNull()) {
        // Pixels of the mask colour become transparent. The mask is set on a local copy, so the
        // stored pictures stay whole.
        picture.setMask(picture.createMaskFromColor(toQColor(m_MaskColor), Qt::MaskInColor));
    }
    // Logical size: 32 x 32 pixels at a ratio of 2 are laid out as 16 x 16.
    const QSize picSize = picture.isNull() ? QSize() : picture.deviceIndependentSize().toSize();

    // Pressed uses the hover font as well. The caption is measured with the same font it is drawn
    // in, so the layout follows the state.
    const QFont textFont = (over || down) ? fontOver_ : font_;
    QColor textColor = toQColor(m_ForeColor);
    if (!enabled) {
        textColor = toQColor(m_DisableColor);
    } else if ((over || down) && m_ForeColorOver != OleColorNone) {
        textColor = toQColor(m_ForeColorOver);
    } else if (focused && m_FocusForeColor != OleColorNone) {
        textColor = toQColor(m_FocusForeColor);
    }

    const bool showText = !m_PicOnly && !caption_.isEmpty();
    // With no picture, or with a position outside 0 to 3, beside and stacked are both false and
    // the caption is laid over the picture's place.
    const bool beside = !picSize.isEmpty() && (m_PicPosition == 0 || m_PicPosition == 1);
    const bool stacked = !picSize.isEmpty() && (m_PicPosition == 2 || m_PicPosition == 3);
    const int gap = (showText && !picSize.isEmpty() && (beside || stacked)) ? PictureGap : 0;
    const QFontMetrics fm(textFont);
    QString text = caption_;
    // Hides the "&" marks without underlining a letter. The same flag is used to measure, shorten
    // and draw, so the widths agree.
    int textFlags = Qt::TextHideMnemonic;
    QSize textSize;
    if (showText) {
        // Only a picture at the side takes width from the caption: 92 less a picture of 16 and a
        // gap of 4 leaves 72. The lower limit of 0 covers a button narrower than its picture.
        const int availWidth = std::max(0, area.width() - (beside ? picSize.width() + gap : 0));
        if (m_MultiLine == 1) {
            textFlags |= Qt::TextWordWrap;
            // The height of 10000 is just ample room, so that only the width makes the text wrap.
            textSize = fm.boundingRect(QRect(0, 0, availWidth, 10000), textFlags, text).size();
        } else {
            textFlags |= Qt::TextSingleLine;
            // Measured at its natural width first, so a caption that fits is never shortened.
            textSize = fm.boundingRect(QRect(0, 0, 10000, 10000), textFlags, text).size();
            if (textSize.width() > availWidth) {
                text = fm.elidedText(text, Qt::ElideRight, availWidth, Qt::TextHideMnemonic);
                textSize.setWidth(availWidth);
            }
        }
        // A single word too long to wrap can measure wider than the room there is.
        textSize.setWidth(std::min(textSize.width(), availWidth));
    }

    QSize group;
    // Picture and caption are placed as one block. A 16 x 16 picture and a 60 x 14 caption with a
    // gap of 4 make 80 x 16 side by side, or 60 x 34 stacked.
    if (beside) {
        group =
            QSize(picSize.width() + gap + textSize.width(), std::max(picSize.height(), textSize.height()));
    } else if (stacked) {
        group =
            QSize(std::max(picSize.width(), textSize.width()), picSize.height() + gap + textSize.height());
    } else {
        group = picSize.expandedTo(textSize);
    }
    Qt::Alignment hAlign = m_TextAlign == 0   ? Qt::AlignLeft
                           : m_TextAlign == 1 ? Qt::AlignRight
                                              : Qt::AlignHCenter;
    // Left edge of an item of the given width within a span. For 80 in a span of 92 starting at 4,
    // left gives 4, right 16 and centred 10.
    auto placeX = [&](int width, int left, int span) {
        return hAlign == Qt::AlignLeft    ? left
               : hAlign == Qt::AlignRight ? left + span - width
                                          : left + (span - width) / 2;
    };
    const QPoint groupAt(placeX(group.width(), area.left(), area.width()),
                         area.top() + (area.height() - group.height()) / 2);

    QRect picRect;
    QRect textRect;
    if (beside) {
        const bool picFirst = m_PicPosition == 0;
        // With the block at 10, a picture 16 wide on the left stays at 10 and its caption starts
        // at 30. Each is centred on the block's height.
        const int picX = picFirst ? groupAt.x() : groupAt.x() + textSize.width() + gap;
        const int textX = picFirst ? groupAt.x() + picSize.width() + gap : groupAt.x();
        picRect = QRect(QPoint(picX, groupAt.y() + (group.height() - picSize.height()) / 2), picSize);
        textRect = QRect(QPoint(textX, groupAt.y() + (group.height() - textSize.height()) / 2), textSize);
    } else if (stacked) {
        const bool picFirst = m_PicPosition == 3;
        const int picY = picFirst ? groupAt.y() : groupAt.y() + textSize.height() + gap;
        const int textY = picFirst ? groupAt.y() + picSize.height() + gap : groupAt.y();
        // The narrower of the two follows TextAlign inside the block: centred, a picture 16 wide
        // over a caption 60 wide starts 22 in.
        picRect = QRect(QPoint(placeX(picSize.width(), groupAt.x(), group.width()), picY), picSize);
        textRect = QRect(QPoint(placeX(textSize.width(), groupAt.x(), group.width()), textY), textSize);
    } else {
        // The picture is centred in the block whatever TextAlign says; only the caption follows
        // the alignment.
        picRect = QRect(QPoint(groupAt.x() + (group.width() - picSize.width()) / 2,
                               groupAt.y() + (group.height() - picSize.height()) / 2),
                        picSize);
        textRect = QRect(QPoint(placeX(textSize.width(), groupAt.x(), group.width()),
                                groupAt.y() + (group.height() - textSize.height()) / 2),
                         textSize);
    }
    // Drawn before the caption, so that a picture in the same place stays behind the text.
    if (!picture.isNull()) {
        p.drawPixmap(picRect.translated(shift + QPoint(m_PicXOffset, m_PicYOffset)), picture);
    }
    if (showText) {
        p.setFont(textFont);
        p.setPen(textColor);
        p.drawText(textRect.translated(shift + QPoint(m_TextXOffset, m_TextYOffset)),
                   int(hAlign) | Qt::AlignVCenter | textFlags, text);
    }

    // Border.
    QColor line = toQColor(m_BorderColor);
    if (!enabled) {
        line = greyed(line);
    }
    if (border == 4) {
        line = mix(line, Qt::black, 0.25); // the raised look stands out a little
    }
    // Drawn after fill and pictures, which would otherwise cover the inner half of the line.
    if (border != 0) {
        p.setPen(QPen(line, 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
    }
    // One pixel further in, so the shade or sheen lies just inside the border line.
    const QRectF inner = outer.adjusted(1, 1, -1, -1);
    if (border == 3) {
        // Sunken: a soft shade inside the top edge.
        QLinearGradient shade(inner.topLeft(), QPointF(inner.left(), inner.top() + 4));
        // Fades out over four pixels. Below that the gradient continues with its transparent last
        // stop, so filling the whole inner shape tints only the top.
        shade.setColorAt(0, withAlpha(toQColor(m_LineColorDark), 0.55));
        shade.setColorAt(1, withAlpha(toQColor(m_LineColorDark), 0.0));
        QPainterPath innerShape;
        innerShape.addRoundedRect(inner, radius - 1, radius - 1);
        p.fillPath(innerShape, shade);
    } else if (border == 4) {
        // Raised: a light sheen along the inside of the top half.
        QLinearGradient sheen(inner.topLeft(), inner.bottomLeft());
        sheen.setColorAt(0, withAlpha(toQColor(m_LineColorLight), 0.9));
        // Fully clear at half height, so stroking the whole outline lights the top edge and upper
        // sides and leaves the bottom alone.
        sheen.setColorAt(0.5, withAlpha(toQColor(m_LineColorLight), 0.0));
        QPainterPath innerShape;
        innerShape.addRoundedRect(inner, std::max(0.0, radius - 1), std::max(0.0, radius - 1));
        p.setPen(QPen(QBrush(sheen), 1));
        p.drawPath(innerShape);
    }

    // Focus ring.
    if (focused && m_DrawFocus) {
        // Two pixels inside the border line, clear of the shade or sheen outline. Unlike the focus
        // colours, the ring also shows while the button is hovered or pressed.
        const QRectF ring = outer.adjusted(2, 2, -2, -2);
        p.setPen(QPen(withAlpha(palette().color(QPalette::Highlight), 0.9), 1));
        // Needed again because border 0 skips the earlier call, and the ring would be filled with
        // whatever brush the painter came with.
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(ring, std::max(0.0, radius - 1), std::max(0.0, radius - 1));
    }
    p.restore();
}

} // namespace platform::ui
