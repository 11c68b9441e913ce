// The artwork of frmSck: the busy strip and one splash picture per skin (in
// the skins' shared palette), drawn in code so they stay sharp and need no files.
#include "foundation/windows/SkinPalette.h"
#include "foundation/windows/frmSck.h"
#include "platform/ui/Twips.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <array>

namespace {

// One photo card: white border, sky, sun and two hills.
void drawPhoto(QPainter& p, const QPointF& centre, qreal w, qreal h, qreal angle, const QColor& sky) {
    // The save and restore pair confines the shift, rotation, clip and brushes to this card, so
    // the next one starts from the picture's own coordinates.
    p.save();
    p.translate(centre);
    p.rotate(angle);
    // The card is centred on the origin, so the rotation turns it about its own middle.
    const QRectF card(-w / 2, -h / 2, w, h);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    // The shadow is drawn before the card, which then covers all but its lower right edge. Its
    // offset is applied after the rotation and so turns with the card.
    p.drawRoundedRect(card.translated(4, 6), 6, 6);
    p.setBrush(Qt::white);
    p.drawRoundedRect(card, 6, 6);
    const QRectF image = card.adjusted(10, 10, -10, -10);
    // The clip keeps the scene inside the 10 pixel white border; the near hill runs 10 pixels past
    // the right edge and relies on being cut here.
    p.setClipRect(image);
    QLinearGradient skyGradient(image.topLeft(), image.bottomLeft());
    skyGradient.setColorAt(0, sky.lighter(150));
    skyGradient.setColorAt(1, sky.lighter(115));
    p.fillRect(image, skyGradient);
    p.setBrush(QColor(0xFF, 0xC8, 0x3D));
    p.drawEllipse(QPointF(image.right() - image.width() * 0.25, image.top() + image.height() * 0.28),
                  image.height() * 0.12, image.height() * 0.12);
    QPainterPath far;
    far.moveTo(image.left(), image.bottom());
    far.lineTo(image.left() + image.width() * 0.35, image.top() + image.height() * 0.45);
    far.lineTo(image.left() + image.width() * 0.65, image.bottom());
    p.setBrush(QColor(0x4F, 0x8A, 0x5B));
    // The outline is left open along the bottom; filling a path closes it.
    p.drawPath(far);
    QPainterPath near;
    near.moveTo(image.left() + image.width() * 0.3, image.bottom());
    near.lineTo(image.left() + image.width() * 0.68, image.top() + image.height() * 0.55);
    near.lineTo(image.right() + 10, image.bottom());
    p.setBrush(QColor(0x2F, 0x6B, 0x3C));
    p.drawPath(near);
    p.restore();
}

QImage drawSplash(int skin) {
    const SkinPalette::Skin& c = SkinPalette::ForSkin(skin);
    // The same twips as the splash window in frmSck.cpp, so the picture fits it unscaled. The rest
    // is placed in fractions of w and h, apart from a few fixed pixel sizes.
    const int w = platform::ui::TwipsToPixelsX(12000);
    const int h = platform::ui::TwipsToPixelsY(7380);
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient background(0, 0, 0, h);
    background.setColorAt(0, c.top);
    background.setColorAt(1, c.bottom);
    p.fillRect(image.rect(), background);
    // A soft light behind the photo stack: at 800 by 492 pixels its centre is (576, 187), and it
    // fades to nothing at a radius of 360.
    QRadialGradient glow(QPointF(w * 0.72, h * 0.38), w * 0.45);
    glow.setColorAt(0, QColor(255, 255, 255, 70));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(image.rect(), glow);

    // The word mark and the line under it.
    QFont word(QStringLiteral("Carlito"));
    word.setFamilies({QStringLiteral("Carlito"), QStringLiteral("DejaVu Sans")});
    // Pixel sizes tie the text to the picture's height and not to the screen's font resolution:
    // 492 / 5 gives 98 pixels.
    word.setPixelSize(h / 5);
    word.setBold(true);
    p.setFont(word);
    p.setPen(c.wordMark);
    // The word ends at 0.50 of the height, where the 4 pixel line begins; the tagline follows at
    // 0.54. Moving one means moving the others.
    const QRectF wordRect(w * 0.07, h * 0.26, w * 0.5, h * 0.24);
    p.drawText(wordRect, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Zembra"));
    p.fillRect(QRectF(w * 0.075, h * 0.50, w * 0.12, 4), skin == 0 ? QColor(0xC1, 0x06, 0x06) : c.tagline);
    QFont tagline = word;
    tagline.setBold(false);
    tagline.setPixelSize(h / 20);
    p.setFont(tagline);
    p.setPen(c.tagline);
    p.drawText(QRectF(w * 0.075, h * 0.54, w * 0.5, h * 0.1), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("Your photos, sent with one click."));

    // A fanned stack of three photos.
    const QColor sky(0x6F, 0xA8, 0xDC);
    // Later cards cover earlier ones, so the rightmost lies on top. Negative angles lean left and
    // positive ones right.
    drawPhoto(p, QPointF(w * 0.70, h * 0.42), w * 0.25, h * 0.34, -12, sky);
    drawPhoto(p, QPointF(w * 0.76, h * 0.40), w * 0.25, h * 0.34, 4, sky);
    drawPhoto(p, QPointF(w * 0.82, h * 0.43), w * 0.25, h * 0.34, 16, sky);

    // A quiet band behind the legal notice.
    p.fillRect(QRectF(0, h * 0.82, w, h * 0.18), QColor(0, 0, 0, skin == 0 ? 12 : 40));
    return image;
}

QImage drawBusy() {
    const int w = platform::ui::TwipsToPixelsX(2520);
    const int h = platform::ui::TwipsToPixelsY(885);
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    QLinearGradient red(0, 0, 0, h);
    red.setColorAt(0, QColor(0xDA, 0x2A, 0x2A));
    red.setColorAt(1, QColor(0xA3, 0x04, 0x04));
    p.fillRect(image.rect(), red);
    p.fillRect(QRect(0, 0, w, 1), QColor(255, 255, 255, 90));
    p.setPen(QColor(0x7A, 0x03, 0x03));
    // An outline reaches one pixel beyond its rectangle's width and height, so the rectangle is
    // one smaller to keep the right and bottom edges inside the image.
    p.drawRect(image.rect().adjusted(0, 0, -1, -1));
    return image;
}

} // namespace

const QImage& frmSck::BusyPicture() {
    static const QImage picture = drawBusy();
    return picture;
}

const QImage& frmSck::SplashPicture(int skin) {
    // The first call draws the pictures of all skins, whichever one is asked for, so a later
    // change of skin costs no drawing. It draws text and therefore needs the QGuiApplication to
    // exist.
    static const std::array<QImage, SkinCount> pictures = [] {
        std::array<QImage, SkinCount> all;
        for (int i = 0; i < SkinCount; ++i) {
            all[std::size_t(i)] = drawSplash(i);
        }
        return all;
    }();
    // A skin value outside 0 to 5 (a hand-edited settings document) gets the first picture.
    return pictures[std::size_t(skin >= 0 && skin < SkinCount ? skin : 0)];
}
