// The main window's artwork: our own drawings, in the skins' shared palette.
// The destination pictures show what each destination does (people, a
// camera, a call, a printer, a cloud, a drive, a box, a zipped folder); they
// carry no service's mark.
#include "shell/main_window/frmUploadToPictures.h"

#include "foundation/windows/SkinPalette.h"
#include "platform/ui/DialogStyle.h"
#include "platform/ui/Twips.h"
#include "shell/main_window/frmUploadToLayout.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <array>
#include <cmath>

namespace frmUploadToPictures {
namespace {

using frmUploadToLayout::Box;

constexpr qreal Sharp = 2.0; // small pictures are drawn at twice their size

// Turns a layout box from twips into pixels and keeps fractions. The Ads box becomes left 436, top
// 126, width 173 and height 279.
QRectF px(const Box& b) {
    return QRectF(b.left / 15.0, b.top / 15.0, b.width / 15.0, b.height / 15.0);
}

// Makes a transparent picture whose size is given in logical pixels: 36 by 36 at ratio 2 holds 72
// by 72 real ones. The drawing code goes on using the logical coordinates.
QImage canvas(int width, int height, qreal ratio) {
    QImage image(int(std::lround(width * ratio)), int(std::lround(height * ratio)),
                 QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined memory, so it has to be cleared before anything is drawn over
    // it.
    image.fill(Qt::transparent);
    // The ratio must be set before a painter opens on the picture, as the painter takes its scale
    // from it.
    image.setDevicePixelRatio(ratio);
    return image;
}

void antialias(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
}

QFont wordFont(int pixels, bool bold) {
    QFont font = platform::ui::DialogFont(9, bold);
    // The pixel size replaces the 9 asked for above. The words stand in rectangles fixed in
    // pixels, so their height must not change with the screen's resolution.
    font.setPixelSize(pixels);
    return font;
}

// ---- backgrounds -------------------------------------------------------

QImage drawBackground(int skin) {
    const SkinPalette::Skin& c = SkinPalette::ForSkin(skin);
    const int w = platform::ui::TwipsToPixelsX(frmUploadToLayout::WindowWidth);
    const int h = platform::ui::TwipsToPixelsY(frmUploadToLayout::WindowHeight);
    // Opaque: the fastest format to draw into.
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    antialias(p);

    // The end point lies to the right of the start as well as below it, which slants the bands of
    // colour.
    QLinearGradient background(0, 0, w * 0.35, h);
    background.setColorAt(0, c.top);
    background.setColorAt(1, c.bottom);
    p.fillRect(image.rect(), background);
    // The glow fades to full transparency at its radius. Beyond that the last colour goes on, so
    // filling the whole picture leaves the rest of the background as it was.
    QRadialGradient glow(QPointF(w * 0.86, h * 0.05), w * 0.55);
    glow.setColorAt(0, QColor(255, 255, 255, SkinPalette::IsLight(skin) ? 120 : 55));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(image.rect(), glow);

    // The word mark, right of the help text and above the panel.
    const QRectF ads = px(frmUploadToLayout::Ads);
    // Mark, tagline and rule share the centre line of the Ads box and stack downwards: 22 to 78,
    // 78 to 96, 100 to 102. All end above the line at 118, so a taller mark means moving the
    // others.
    const QRectF mark(ads.left(), 22, ads.width(), 56);
    p.setFont(wordFont(44, true));
    p.setPen(c.wordMark);
    p.drawText(mark, Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Zembra"));
    p.setFont(wordFont(12, false));
    p.setPen(c.tagline);
    p.drawText(QRectF(ads.left(), 78, ads.width(), 18), Qt::AlignHCenter | Qt::AlignVCenter,
               QStringLiteral("Share \u00B7 Save \u00B7 Print"));
    p.fillRect(QRectF(ads.center().x() - 24, 100, 48, 2),
               SkinPalette::IsLight(skin) ? QColor(0xC1, 0x06, 0x06) : c.tagline);

    // A line under the heading band.
    p.fillRect(QRectF(15, 118, w - 30, 1), c.panelEdge);

    // Two quiet panels: the photos' side and the advertisement's frame.
    const qreal radius = 7;
    p.setPen(QPen(c.panelEdge, 1));
    p.setBrush(c.panel);
    // The half pixels put a pen one pixel wide exactly on a pixel row, which keeps the straight
    // edges crisp. The panel ends at 428.5, and the frame around the Ads box begins at 436 - 4.5 =
    // 431.5, so the two stay apart.
    p.drawRoundedRect(QRectF(7.5, 122.5, 421, 280), radius, radius);
    p.drawRoundedRect(ads.adjusted(-4.5, -4.5, 4.5, 4.5), radius, radius);

    // The band of the push buttons along the bottom.
    QColor band = c.panel;
    // The sum is capped because 255 is the highest alpha a QColor takes: a panel at 240 would
    // otherwise give 260.
    band.setAlpha(qMin(255, band.alpha() + 20));
    p.setPen(Qt::NoPen);
    p.setBrush(band);
    // The band starts at 411, just under the advertisement's frame, which ends at 405 + 4.5 =
    // 409.5. Moving either one in the layout calls for a look at this number.
    p.drawRect(QRectF(0, 411, w, h - 411));
    p.fillRect(QRectF(0, 411, w, 1), c.panelEdge);
    return image;
}

// ---- destination pictures -----------------------------------------------

constexpr int PictureSide = 36;

// Draws a round head and, below it, shoulders under one curve. The body starts 1.35 radii below
// the head's centre, which leaves a small gap. For a head at (14, 12.5), radius 5.6 and shoulders
// 10.5, the body's reference top is 20.06 and its base 33.185, inside the 36 pixel picture. The
// outline is whatever pen the caller has set.
void personShape(QPainter& p, QPointF head, qreal r, qreal shoulders, const QColor& colour) {
    p.setBrush(colour);
    p.drawEllipse(head, r, r);
    QPainterPath body;
    const qreal top = head.y() + r * 1.35;
    body.moveTo(head.x() - shoulders, top + shoulders * 1.25);
    body.cubicTo(head.x() - shoulders, top - 1, head.x() + shoulders, top - 1, head.x() + shoulders,
                 top + shoulders * 1.25);
    body.closeSubpath();
    p.drawPath(body);
}

void drawPeople(QPainter& p) {
    p.setPen(Qt::NoPen);
    // The paler figure comes first, so the front one overlaps it; the white pen set in between
    // draws the edge that parts them.
    personShape(p, QPointF(24.5, 11), 4.6, 8.5, QColor(0x9F, 0xA8, 0xDA));
    p.setPen(QPen(Qt::white, 1.6));
    personShape(p, QPointF(14, 12.5), 5.6, 10.5, QColor(0x3F, 0x51, 0xB5));
}

void drawCamera(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x45, 0x5A, 0x64));
    p.drawRoundedRect(QRectF(11, 7, 11, 6), 2, 2);
    p.drawRoundedRect(QRectF(3, 10.5, 30, 20), 4, 4);
    p.setBrush(QColor(0xFF, 0xD5, 0x4F));
    p.drawRoundedRect(QRectF(25.5, 13.5, 4, 2.5), 1, 1);
    p.setBrush(QColor(0xEC, 0x40, 0x7A));
    // Three discs on one centre, with radii 8, 5.5 and 3.4. Each leaves a ring of the one before
    // it, so they must be drawn from large to small.
    p.drawEllipse(QPointF(18, 20.5), 8, 8);
    p.setBrush(QColor(0x26, 0x32, 0x38));
    p.drawEllipse(QPointF(18, 20.5), 5.5, 5.5);
    p.setBrush(QColor(0x64, 0xB5, 0xF6));
    p.drawEllipse(QPointF(18, 20.5), 3.4, 3.4);
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawEllipse(QPointF(16.6, 19.1), 1.2, 1.2);
}

void drawCall(QPainter& p) {
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(3, 5, 30, 21), 7, 7);
    QPainterPath tail;
    tail.moveTo(9, 24);
    tail.lineTo(7, 32);
    tail.lineTo(16, 25);
    tail.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x00, 0x89, 0x7B));
    // The tail begins inside the bubble, whose lower edge is at 26, and the union makes both a
    // single shape.
    p.drawPath(bubble.united(tail));
    // A video camera inside the bubble.
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(9, 11, 12.5, 9), 2, 2);
    QPainterPath lens;
    lens.moveTo(22.5, 15.5);
    lens.lineTo(27.5, 11.5);
    lens.lineTo(27.5, 19.5);
    lens.closeSubpath();
    p.drawPath(lens);
}

// Draws sky, sun and hill in fractions of the given rectangle, so the same picture serves the
// printer, the box and the photo cards. In a 14 by 8 rectangle the sun's radius is 8 * 0.16 =
// 1.28. Callers switch the pen off first, or sun and hill would get an outline.
void drawLandscape(QPainter& p, const QRectF& r) {
    p.save();
    // The clip keeps the shapes inside the rectangle. The restore at the end lifts it and also
    // gives the caller its brush back.
    p.setClipRect(r);
    p.fillRect(r, QColor(0x90, 0xCA, 0xF9));
    p.setBrush(QColor(0xFF, 0xC1, 0x07));
    p.drawEllipse(QPointF(r.right() - r.width() * 0.25, r.top() + r.height() * 0.3), r.height() * 0.16,
                  r.height() * 0.16);
    QPainterPath hill;
    hill.moveTo(r.left(), r.bottom());
    hill.lineTo(r.left() + r.width() * 0.4, r.top() + r.height() * 0.45);
    hill.lineTo(r.left() + r.width() * 0.75, r.bottom());
    p.setBrush(QColor(0x43, 0xA0, 0x47));
    p.drawPath(hill);
    p.restore();
}

void drawPrinter(QPainter& p) {
    p.setPen(QPen(QColor(0x90, 0xA4, 0xAE), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(10.5, 4.5, 15, 10));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x54, 0x6E, 0x7A));
    // The body starts at 12 and the blank sheet reaches down to 14.5, so drawing the body second
    // makes the sheet seem to stand in it.
    p.drawRoundedRect(QRectF(3, 12, 30, 14), 3.5, 3.5);
    p.setBrush(QColor(0x37, 0x47, 0x4F));
    p.drawRect(QRectF(8, 21, 20, 3));
    p.setBrush(QColor(0x66, 0xBB, 0x6A));
    p.drawEllipse(QPointF(28, 16), 1.5, 1.5);
    // The printed photo coming out.
    p.setPen(QPen(QColor(0x90, 0xA4, 0xAE), 1));
    p.setBrush(Qt::white);
    // The paper starts at 22.5, inside the dark slot that runs from 21 to 24, and is drawn over it
    // so that it appears to come out. The picture keeps a margin of 1.5 on each side.
    p.drawRect(QRectF(9.5, 22.5, 17, 11));
    p.setPen(Qt::NoPen);
    drawLandscape(p, QRectF(11, 24, 14, 8));
}

QPainterPath cloudPath(const QRectF& r) {
    QPainterPath cloud;
    // The parts overlap. Under the default odd-even rule an area covered twice would count as
    // outside and leave holes in the cloud.
    cloud.setFillRule(Qt::WindingFill);
    cloud.addEllipse(QRectF(r.left(), r.top() + r.height() * 0.42, r.width() * 0.42, r.height() * 0.58));
    cloud.addEllipse(QRectF(r.left() + r.width() * 0.2, r.top(), r.width() * 0.5, r.height() * 0.8));
    cloud.addEllipse(QRectF(r.left() + r.width() * 0.52, r.top() + r.height() * 0.28, r.width() * 0.48,
                            r.height() * 0.72));
    cloud.addRoundedRect(
        QRectF(r.left() + r.width() * 0.18, r.top() + r.height() * 0.55, r.width() * 0.65, r.height() * 0.45),
        3, 3);
    // Merges the parts into one outline. Together they reach all four sides of the given
    // rectangle.
    return cloud.simplified();
}

// Draws an arrow downwards from its tip. The head takes 45 percent of the height, and the shaft is
// 36 percent of the width. With the tip at (18, 12), width 12 and height 14, the head spans 12 to
// 24 at y 18.3 and the shaft ends at y 26. The pen is left to the caller.
void upArrow(QPainter& p, QPointF tip, qreal width, qreal height, const QColor& colour) {
    QPainterPath arrow;
    arrow.moveTo(tip);
    arrow.lineTo(tip.x() + width / 2, tip.y() + height * 0.45);
    arrow.lineTo(tip.x() + width * 0.18, tip.y() + height * 0.45);
    arrow.lineTo(tip.x() + width * 0.18, tip.y() + height);
    arrow.lineTo(tip.x() - width * 0.18, tip.y() + height);
    arrow.lineTo(tip.x() - width * 0.18, tip.y() + height * 0.45);
    arrow.lineTo(tip.x() - width / 2, tip.y() + height * 0.45);
    arrow.closeSubpath();
    p.setBrush(colour);
    p.drawPath(arrow);
}

void drawCloud(QPainter& p) {
    const QRectF r(2, 7, 32, 22);
    QLinearGradient blue(r.topLeft(), r.bottomLeft());
    blue.setColorAt(0, QColor(0x64, 0xB5, 0xF6));
    blue.setColorAt(1, QColor(0x1E, 0x88, 0xE5));
    p.setPen(Qt::NoPen);
    p.setBrush(blue);
    p.drawPath(cloudPath(r));
    upArrow(p, QPointF(18, 12), 12, 14, Qt::white);
}

void drawDrive(QPainter& p) {
    p.setPen(Qt::NoPen);
    // The arrow ends at 2 + 13 = 15, one pixel above the case, which starts at 16.
    upArrow(p, QPointF(18, 2), 13, 13, QColor(0xEF, 0x6C, 0x00));
    QLinearGradient amber(QPointF(0, 16), QPointF(0, 33));
    amber.setColorAt(0, QColor(0xFF, 0xCA, 0x28));
    amber.setColorAt(1, QColor(0xFF, 0xA0, 0x00));
    p.setBrush(amber);
    p.drawRoundedRect(QRectF(3, 16, 30, 17), 3.5, 3.5);
    p.setBrush(QColor(0xE6, 0x51, 0x00, 160));
    p.drawRect(QRectF(3, 25.5, 30, 1));
    p.setBrush(QColor(0x7C, 0x43, 0x00));
    for (int i = 0; i < 4; ++i) {
        p.drawRoundedRect(QRectF(7 + i * 3.2, 28.5, 1.8, 2.5), 0.6, 0.6);
    }
    p.setBrush(QColor(0x76, 0xFF, 0x03));
    p.drawEllipse(QPointF(28, 29.5), 1.5, 1.5);
}

void drawBox(QPainter& p) {
    p.setPen(Qt::NoPen);
    // A photo dropping in.
    p.save();
    // Moving the origin first makes the photo turn about its own centre. In the other order the
    // tilt would also shift its place.
    p.translate(18, 10);
    p.rotate(-10);
    p.setPen(QPen(QColor(0x90, 0xA4, 0xAE), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(-7.5, -7, 15, 12));
    p.setPen(Qt::NoPen);
    drawLandscape(p, QRectF(-6, -5.5, 12, 9));
    // Ends the tilt, so that the box is drawn upright, and brings back the state without a pen.
    p.restore();
    // The open box: back, two flaps, front.
    p.setBrush(QColor(0x8D, 0x6E, 0x63));
    p.drawPolygon(QPolygonF({QPointF(7, 17), QPointF(29, 17), QPointF(29, 21), QPointF(7, 21)}));
    p.setBrush(QColor(0xBC, 0xAA, 0xA4));
    p.drawPolygon(QPolygonF({QPointF(7, 17), QPointF(1, 12.5), QPointF(3, 22), QPointF(7, 23)}));
    p.drawPolygon(QPolygonF({QPointF(29, 17), QPointF(35, 12.5), QPointF(33, 22), QPointF(29, 23)}));
    QLinearGradient brown(QPointF(0, 19), QPointF(0, 34));
    brown.setColorAt(0, QColor(0xA1, 0x88, 0x7F));
    brown.setColorAt(1, QColor(0x79, 0x55, 0x48));
    p.setBrush(brown);
    // The front comes last because it has to cover the lower edge of the back and the inner ends
    // of the flaps.
    p.drawPolygon(QPolygonF({QPointF(5, 20), QPointF(31, 20), QPointF(29.5, 34), QPointF(6.5, 34)}));
    p.setBrush(QColor(0x5D, 0x40, 0x37));
    p.drawRect(QRectF(15, 20, 6, 3));
}

void drawZip(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF9, 0xA8, 0x25));
    p.drawRoundedRect(QRectF(3, 6, 13, 8), 2, 2);
    QLinearGradient yellow(QPointF(0, 9), QPointF(0, 32));
    yellow.setColorAt(0, QColor(0xFF, 0xD5, 0x4F));
    yellow.setColorAt(1, QColor(0xFB, 0xC0, 0x2D));
    p.setBrush(yellow);
    p.drawRoundedRect(QRectF(3, 10, 30, 22), 3, 3);
    // The zipper down the middle, with its pull.
    p.setBrush(QColor(0x5D, 0x40, 0x37));
    for (int i = 0; i < 6; ++i) {
        // Even teeth lie left of the centre line at 18 and odd ones right of it. The sixth ends at
        // 10 + 5 * 2.2 + 1.4 = 22.4, just above the pull at 23.
        p.drawRect(QRectF(i % 2 == 0 ? 16 : 18, 10 + i * 2.2, 2, 1.4));
    }
    p.setBrush(QColor(0x42, 0x42, 0x42));
    p.drawRoundedRect(QRectF(15, 23, 6, 7), 1.5, 1.5);
    p.setBrush(QColor(0xFF, 0xD5, 0x4F));
    p.drawRoundedRect(QRectF(16.8, 25.5, 2.4, 2.6), 0.8, 0.8);
}

// Prepares the transparent canvas and the smoothing, then leaves the picture to one drawing
// function. Those functions all work in a square of 36 logical pixels. A value that matches no
// case leaves the picture transparent.
QImage drawDestination(Destination d) {
    QImage image = canvas(PictureSide, PictureSide, Sharp);
    QPainter p(&image);
    antialias(p);
    switch (d) {
    case Destination::Facebook:
        drawPeople(p);
        break;
    case Destination::Flickr:
        drawCamera(p);
        break;
    case Destination::Skype:
        drawCall(p);
        break;
    case Destination::Printer:
        drawPrinter(p);
        break;
    case Destination::SkyDrive:
        drawCloud(p);
        break;
    case Destination::Google:
        drawDrive(p);
        break;
    case Destination::Dropbox:
        drawBox(p);
        break;
    case Destination::Zip:
        drawZip(p);
        break;
    }
    return image;
}

QImage drawGear() {
    constexpr int side = 17;
    QImage image = canvas(side, side, Sharp);
    QPainter p(&image);
    antialias(p);
    const QPointF c(side / 2.0, side / 2.0);
    QPainterPath gear;
    constexpr int teeth = 8;
    const qreal outer = 8.0;
    const qreal inner = 6.0;
    for (int i = 0; i < teeth * 4; ++i) {
        // Each tooth takes four points, so 32 points stand 11.25 degrees apart, turned back by
        // half a step. Points 1 and 2 of each four lie on the outer radius, at 5.625 and 16.875
        // degrees for the first tooth; points 0 and 3 lie on the inner one, which gives sloping
        // flanks.
        const qreal angle = (i / (teeth * 4.0)) * 2 * M_PI - M_PI / (teeth * 4.0);
        const qreal r = (i % 4 == 1 || i % 4 == 2) ? outer : inner;
        const QPointF point(c.x() + r * std::cos(angle), c.y() + r * std::sin(angle));
        if (i == 0) {
            gear.moveTo(point);
        } else {
            gear.lineTo(point);
        }
    }
    gear.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(c, 2.6, 2.6);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x5B, 0x5B, 0x5B));
    // The hole is cut out rather than painted, so what lies behind the picture shows through it.
    p.drawPath(gear.subtracted(hole));
    return image;
}

// ---- drop zone ---------------------------------------------------------

const QColor kRed(0xC1, 0x06, 0x06);
const QColor kGrey(0x5B, 0x5B, 0x5B);

// Draws a small photo print, tilted about its centre. The shadow goes down first and turns with
// the card. The landscape stands 3 pixels in from each edge, so a card of 38 by 30 shows a picture
// of 32 by 24.
void photoCard(QPainter& p, QPointF centre, qreal w, qreal h, qreal angle) {
    p.save();
    p.translate(centre);
    p.rotate(angle);
    const QRectF card(-w / 2, -h / 2, w, h);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawRoundedRect(card.translated(1.5, 2), 2, 2);
    p.setPen(QPen(QColor(0xCF, 0xD8, 0xDC), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(card, 2, 2);
    p.setPen(Qt::NoPen);
    drawLandscape(p, card.adjusted(3, 3, -3, -3));
    p.restore();
}

// Draws the zone for one of four states: 1 is empty and at rest, 2 is empty with a drag over it, 3
// holds photos with a drag over it, 4 holds photos and is at rest. The two flags below split these
// into colour and content.
QImage drawDropZone(int item) {
    const QRectF zone = px(frmUploadToLayout::DropZone);
    // The layout box gives 166 by 136 exactly, so the conversion to whole numbers cuts nothing
    // off.
    const int w = int(zone.width());
    const int h = int(zone.height());
    QImage image = canvas(w, h, Sharp);
    QPainter p(&image);
    antialias(p);
    const bool dragged = item == 2 || item == 3;
    const bool holdsPhotos = item == 3 || item == 4;

    p.setPen(QPen(QColor(0xBD, 0xBD, 0xBD), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 6, 6);
    const QRectF inner(6.5, 6.5, w - 13, h - 13);
    if (dragged) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xFF, 0xEE, 0xEE));
        p.drawRoundedRect(inner, 4, 4);
    }
    QPen dash(dragged ? kRed : QColor(0xA0, 0xA0, 0xA0), dragged ? 2 : 1.4, Qt::DashLine);
    // Dash lengths count in pen widths, not pixels: at width 2 a dash is 8 long with a gap of 6,
    // at width 1.4 it is 5.6 with 4.2.
    dash.setDashPattern({4, 3});
    p.setPen(dash);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(inner, 4, 4);

    const qreal cx = w / 2.0;
    if (holdsPhotos) {
        // The set: a fanned stack above the count.
        photoCard(p, QPointF(cx - 16, 36), 38, 30, -14);
        photoCard(p, QPointF(cx + 16, 36), 38, 30, 12);
        // The middle card is drawn last, so it lies on top of the other two.
        photoCard(p, QPointF(cx, 33), 40, 31, -1);
        if (dragged) {
            p.setPen(Qt::NoPen);
            p.setBrush(kRed);
            // A plus badge marks that the drop adds to the set. Both white bars cross at the
            // centre of the disc, (cx + 27, 20), so the three shapes have to be moved together.
            p.drawEllipse(QPointF(cx + 27, 20), 8, 8);
            p.setBrush(Qt::white);
            p.drawRect(QRectF(cx + 23, 19, 8, 2));
            p.drawRect(QRectF(cx + 26, 16, 2, 8));
        }
    } else {
        // An empty tray with a photo and an arrow going into it.
        photoCard(p, QPointF(cx, 26), 36, 27, -6);
        p.setPen(Qt::NoPen);
        QPainterPath arrow;
        const QColor arrowColour = dragged ? kRed : QColor(0x78, 0x78, 0x78);
        arrow.moveTo(cx, 62);
        arrow.lineTo(cx - 8, 52);
        arrow.lineTo(cx - 3, 52);
        arrow.lineTo(cx - 3, 43);
        arrow.lineTo(cx + 3, 43);
        arrow.lineTo(cx + 3, 52);
        arrow.lineTo(cx + 8, 52);
        arrow.closeSubpath();
        p.setBrush(arrowColour);
        p.drawPath(arrow);
        QPen tray(arrowColour, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(tray);
        p.setBrush(Qt::NoBrush);
        // The tray is open at the top: its rims stand at 58 and its floor at 67. The arrow's tip
        // at 62 therefore ends inside it.
        p.drawPolyline(QPolygonF(
            {QPointF(cx - 22, 58), QPointF(cx - 22, 67), QPointF(cx + 22, 67), QPointF(cx + 22, 58)}));
    }

    // The words. With photos the middle band stays free for the count.
    const QRectF firstLine(10, h - 44, w - 20, 17);
    // The count label covers 66 to 98 of the zone's height. The second line starts at 136 - 27 =
    // 109, so the states with photos use this line alone and stay clear of the label.
    const QRectF secondLine(10, h - 27, w - 20, 14);
    p.setPen(dragged ? kRed : kGrey);
    p.setFont(wordFont(13, true));
    // The empty states have two lines, raised by 8 and 6 pixels since no count needs the room.
    // State 1 has no case of its own and is served by the default.
    switch (item) {
    case 2:
        p.drawText(firstLine.translated(0, -8), Qt::AlignCenter, QStringLiteral("Release to add"));
        p.drawText(secondLine.translated(0, -6), Qt::AlignCenter, QStringLiteral("your Photos"));
        break;
    case 3:
        p.setFont(wordFont(12, true));
        p.drawText(secondLine, Qt::AlignCenter, QStringLiteral("Release to add more"));
        break;
    case 4:
        p.setFont(wordFont(12, false));
        p.drawText(secondLine, Qt::AlignCenter, QStringLiteral("Photos ready to Zembra"));
        break;
    default:
        p.drawText(firstLine.translated(0, -8), Qt::AlignCenter, QStringLiteral("Drag & Drop Photos here"));
        p.setFont(wordFont(11, false));
        p.setPen(QColor(0x8C, 0x8C, 0x8C));
        p.drawText(secondLine.translated(0, -6), Qt::AlignCenter, QStringLiteral("or click Browse"));
        break;
    }
    return image;
}

// A picture is drawn on its first use and kept: a window draws only the
// pictures it shows (one of the six backgrounds, say).
template <typename Draw> const QImage& drawnOnce(QImage& kept, Draw draw) {
    // A null picture means that it has not been drawn yet, so draw must return one that is not
    // null, or it would run again at each call. The reference handed back points into the caller's
    // static store and stays valid after the call.
    if (kept.isNull()) {
        kept = draw();
    }
    return kept;
}

} // namespace

const QImage& SkinBackground(int skin) {
    static std::array<QImage, BackgroundCount> pictures;
    // A skin number outside the range falls back to 0. The drawing gets the corrected index too,
    // so such a number shares the first picture and never reads past the array.
    const int index = skin >= 0 && skin < BackgroundCount ? skin : 0;
    return drawnOnce(pictures[std::size_t(index)], [index] { return drawBackground(index); });
}

const QImage& DestinationPicture(Destination destination) {
    // The enum value itself is the index, so the destinations have to run from 0 to
    // DestinationCount - 1 without a check here.
    static std::array<QImage, DestinationCount> pictures;
    return drawnOnce(pictures[std::size_t(destination)],
                     [destination] { return drawDestination(destination); });
}

const QImage& SettingsPicture() {
    // There is just one gear, the same for all skins, so a local static that is filled at the
    // first call is enough.
    static const QImage picture = drawGear();
    return picture;
}

const QImage& DropZonePicture(int item) {
    static std::array<QImage, DropZoneCount> pictures;
    // Items count from 1 and the array from 0, so item 4 is kept in slot 3. Anything out of range
    // shows item 1, the empty zone at rest.
    const int index = item >= 1 && item <= DropZoneCount ? item : 1;
    return drawnOnce(pictures[std::size_t(index - 1)], [index] { return drawDropZone(index); });
}

} // namespace frmUploadToPictures
