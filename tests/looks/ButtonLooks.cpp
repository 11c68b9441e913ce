// The push button in its five looks: the settings window's tab buttons and
// the main window's buttons on each of the six skins, plus the tooltip
// window's standard and balloon styles.
#include "Looks.h"
#include "button/qvButton.h"
#include "platform/ui/OleColor.h"
#include "platform/ui/TooltipWindow.h"
#include "platform/ui/ctButton.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <functional>
#include <memory>

using platform::ui::OleColor;
using platform::ui::OleRGB;

namespace {

// The order here, in LookNames and in the loop of allLooks() must stay the same: the pictures
// reach the sheet by position, so a swap would put them under the wrong heading.
enum class Look { Normal, Hover, Pressed, Disabled, Focused };
const QStringList LookNames = {QStringLiteral("normal"), QStringLiteral("hover"), QStringLiteral("pressed"),
                               QStringLiteral("disabled"), QStringLiteral("focused")};

// Where Calibri is not installed Qt picks a substitute, so text widths can differ from one
// computer to another.
QFont calibri(double points, bool bold = false) {
    QFont f(QStringLiteral("Calibri"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// A generic destination picture: a coloured rounded square with a letter.
QPixmap destinationPicture(const QColor& colour, QChar letter) {
    QPixmap pm(28, 28);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    // One pixel stays free on each side (1 + 26 + 1 = 28), so the smoothed edge is not cut off.
    p.drawRoundedRect(QRectF(1, 1, 26, 26), 6, 6);
    p.setPen(Qt::white);
    p.setFont(calibri(13, true));
    p.drawText(QRect(0, 0, 28, 28), Qt::AlignCenter, QString(letter));
    return pm;
}

QPixmap gearPicture() {
    QPixmap pm(15, 15);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), 2.2, Qt::SolidLine, Qt::RoundCap));
    // Eight teeth, 45 degrees apart, are drawn around the centre of the 15 pixel picture. Each
    // round saves and restores the painter, so the angles do not add up. The ring drawn afterwards
    // reaches 3.6 + 1 = 4.6 pixels out, just over the inner end of the teeth at 4.5.
    for (int i = 0; i < 8; ++i) {
        p.save();
        p.translate(7.5, 7.5);
        p.rotate(i * 45.0);
        p.drawLine(QPointF(0, 4.5), QPointF(0, 6.5));
        p.restore();
    }
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), 2));
    p.drawEllipse(QPointF(7.5, 7.5), 3.6, 3.6);
    return pm;
}

// Renders one configured button in one look, on a window of the given
// background colour with a few pixels of margin.
QImage render(const std::function<void(qvButton&)>& configure, QSize size, const QColor& background,
              Look look) {
    // Each picture gets a new window and a new button, so no hover, press or focus is carried over
    // from the look before.
    QWidget host;
    host.setFont(calibri(9));
    host.setAutoFillBackground(true);
    QPalette pal = host.palette();
    pal.setColor(QPalette::Window, background);
    host.setPalette(pal);
    // Eight pixels more in each direction leave four on every side of the button, matching its
    // position at 4, 4. A 70 x 23 button gives a 78 x 31 picture.
    host.resize(size + QSize(8, 8));
    // The host owns the button and deletes it when it goes out of scope.
    auto* button = new qvButton(&host);
    button->setFont(host.font());
    button->setFontOver(host.font());
    // Runs after the default fonts are set, so a configuration can replace them, and before the
    // window shows, so the first paint already has the final settings.
    configure(*button);
    button->setGeometry(4, 4, size.width(), size.height());
    // The made-up mouse and focus events go to this inner button, not to the qvButton around it;
    // only the disabled look is set on the outer one.
    platform::ui::ctButton* inner = button->button();
    // The pointer stays away from the button unless a look asks for it, and
    // the focus only comes to it in the focused look.
    QCursor::setPos(QPoint(5000, 5000));
    host.move(100, 100);
    host.show();
    QApplication::setActiveWindow(&host);
    QApplication::processEvents();
    // Undoes a hover that showing the window may have caused, in case the platform did not move
    // the pointer away.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(inner, &leave);
    // Activating the window can hand the focus to the button, which would make the other looks
    // resemble the focused one.
    inner->clearFocus();
    switch (look) {
    case Look::Normal:
        break;
    case Look::Hover: {
        // The three positions are the same point seen from the button, the window and the screen:
        // 5, 5 in the button is 9, 9 in the window, because the button starts at 4, 4.
        QEnterEvent enter(QPointF(5, 5), QPointF(9, 9), inner->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(inner, &enter);
        break;
    }
    case Look::Pressed: {
        // A real mouse is over the button before it presses, so the enter event comes first. No
        // release follows, which keeps the button down until the picture is taken.
        QEnterEvent enter(QPointF(5, 5), QPointF(9, 9), inner->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(inner, &enter);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), inner->mapToGlobal(QPointF(5, 5)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(inner, &press);
        break;
    }
    case Look::Disabled:
        button->setEnabled(false);
        break;
    case Look::Focused:
        // The tab reason makes the focus arrive as if from the keyboard, the case in which a focus
        // mark is expected.
        inner->setFocus(Qt::TabFocusReason);
        break;
    }
    // Lets the repaints caused by the look run before the grab.
    QApplication::processEvents();
    return host.grab().toImage();
}

QList<QImage> allLooks(const std::function<void(qvButton&)>& configure, QSize size,
                       const QColor& background) {
    QList<QImage> images;
    // The configuration is called once for each look, five times in all, on a new button each
    // time, so it must set everything it needs and keep nothing between calls.
    for (Look look : {Look::Normal, Look::Hover, Look::Pressed, Look::Disabled, Look::Focused}) {
        images.append(render(configure, size, background, look));
    }
    return images;
}

// The main window's buttons share one light look on every skin.
void mainWindowLook(qvButton& b) {
    // OLE colours hold red in the lowest byte, the reverse of the usual web order. White and the
    // greys used here have three equal bytes, so plain numbers and OleRGB() give the same result;
    // a real colour should go through OleRGB().
    b.setBackColor(0xFFFFFF);
    b.setBackColorTo(OleRGB(0xE4, 0xE4, 0xE4));
    b.setFillType(2);
    b.setForeColor(0);
    b.setBorderColor(OleRGB(0x9A, 0x9A, 0x9A));
    b.setDrawFocus(true);
}

// The background fills both the sheet and the small window behind each button, so the margin
// around a button blends into the sheet.
struct Skin {
    int number;
    const char* name;
    QColor background; // the skin picture's dominant colour
    QColor text;
};

// The number goes into the file name and must be unique, or one skin's sheet replaces another's.
// The text is dark on the light first skin and white on the others, to stay readable on the sheet.
const Skin Skins[] = {
    {0, "Classic Grey", QColor(0xE9, 0xE9, 0xE9), QColor(0x5B, 0x5B, 0x5B)},
    {1, "Blue", QColor(0x1F, 0x5F, 0xA8), Qt::white},
    {2, "Red", QColor(0xB0, 0x1E, 0x23), Qt::white},
    {3, "Purple", QColor(0x5E, 0x2E, 0x86), Qt::white},
    {4, "Green", QColor(0x2E, 0x7D, 0x32), Qt::white},
    {5, "Dark Grey", QColor(0x3C, 0x3C, 0x3C), Qt::white},
};

// Writes one sheet for each skin, with five rows of five looks.
void renderSkins(const QString& folder) {
    for (const Skin& skin : Skins) {
        looks::Sheet sheet(
            QStringLiteral("Main window, skin %1 \"%2\"").arg(skin.number).arg(QString::fromUtf8(skin.name)),
            LookNames, skin.background, skin.text);
        sheet.addRow(QStringLiteral("Exit (70 x 23)"), allLooks(
                                                           [](qvButton& b) {
                                                               mainWindowLook(b);
                                                               b.setCaption(QStringLiteral("Exit"));
                                                           },
                                                           QSize(70, 23), skin.background));
        sheet.addRow(QStringLiteral("Browse (70 x 23)"), allLooks(
                                                             [](qvButton& b) {
                                                                 mainWindowLook(b);
                                                                 b.setCaption(QStringLiteral("Browse"));
                                                                 b.setDefault(true);
                                                             },
                                                             QSize(70, 23), skin.background));
        // This row and the next have the same size and both set a picture and a caption; only this
        // one calls setPicOnly(true), so the two can be compared.
        sheet.addRow(QStringLiteral("Destination (49 x 50)"),
                     allLooks(
                         [](qvButton& b) {
                             mainWindowLook(b);
                             b.setPicture(destinationPicture(QColor(0x2A, 0x7B, 0xDE), u'D'));
                             b.setPicOnly(true);
                             b.setCaption(QStringLiteral("Dropbox"));
                         },
                         QSize(49, 50), skin.background));
        sheet.addRow(QStringLiteral("Destination, caption"),
                     allLooks(
                         [](qvButton& b) {
                             mainWindowLook(b);
                             b.setPicture(destinationPicture(QColor(0xC1, 0x06, 0x06), u'Z'));
                             b.setCaption(QStringLiteral("Zip"));
                         },
                         QSize(49, 50), skin.background));
        sheet.addRow(QStringLiteral("Settings (23 x 23)"), allLooks(
                                                               [](qvButton& b) {
                                                                   mainWindowLook(b);
                                                                   b.setPicture(gearPicture());
                                                                   b.setPicOnly(true);
                                                               },
                                                               QSize(23, 23), skin.background));
        sheet.save(QStringLiteral("%1/button-skin%2.png").arg(folder).arg(skin.number));
    }
}

// The settings window's tab buttons: the plain look of every tab and the
// look of the pressed one.
void plainTab(qvButton& b) {
    // The normal font and the one under the mouse are both set to not bold, so hovering does not
    // change the width of the text. Callers add their differences after this call.
    b.setBackColor(0xFFFFFF);
    b.setBackColorTo(0xE0E0E0);
    b.setFillType(2);
    b.setForeColor(0);
    b.setFontBold(false);
    b.setFontOverBold(false);
    b.setBorderColor(OleRGB(0xB4, 0xB4, 0xB4));
    b.setDrawFocus(true);
}

void renderTabs(const QString& folder) {
    looks::Sheet sheet(QStringLiteral("Settings window tab buttons"), LookNames, Qt::white,
                       QColor(0x33, 0x33, 0x33));
    const QSize size(110, 28);
    sheet.addRow(QStringLiteral("Tab \"Authorization\""),
                 allLooks(
                     [](qvButton& b) {
                         plainTab(b);
                         b.setCaption(QStringLiteral("Authorization"));
                     },
                     size, Qt::white));
    sheet.addRow(QStringLiteral("Pressed tab \"Skin\""), allLooks(
                                                             [](qvButton& b) {
                                                                 // Must come first: it sets the back colour to white
                                                                 // and the hover font to not bold, and would wipe out
                                                                 // the pressed tab's own values if called after them.
                                                                 plainTab(b);
                                                                 b.setCaption(QStringLiteral("Skin"));
                                                                 b.setBackColor(0xC0C0C0);
                                                                 b.setFontOverBold(true);
                                                                 b.setBackColorOver(0xF4F4F4);
                                                             },
                                                             size, Qt::white));
    sheet.addRow(QStringLiteral("Dialog \"OK\""), allLooks(
                                                      [](qvButton& b) {
                                                          plainTab(b);
                                                          b.setCaption(QStringLiteral("OK"));
                                                      },
                                                      QSize(70, 23), Qt::white));
    // Apart from the focus mark nothing is set, so this row shows the button's own defaults, on
    // the application's normal window colour.
    sheet.addRow(QStringLiteral("Defaults \"ctButton1\""),
                 allLooks([](qvButton& b) { b.setDrawFocus(true); }, QSize(75, 23),
                          QApplication::palette().color(QPalette::Window)));
    sheet.save(QStringLiteral("%1/button-tabs.png").arg(folder));
}

QImage renderTip(std::uint32_t style, int icon, const QString& title, const QString& text,
                 std::uint32_t flags) {
    QWidget tool;
    tool.resize(70, 23);
    // The tool is a real window on show, because the tooltip is tied to it by its window id.
    tool.show();
    platform::ui::TooltipWindow tip(style);
    platform::ui::TOOLINFO info;
    info.uFlags = flags;
    // With TTF_IDISHWND among the flags the id is read as a window handle and not as a plain
    // number, so it has to be the tool's own window id.
    info.uId = tool.winId();
    info.hwnd = info.uId;
    info.lpszText = text;
    tip.AddTool(info);
    // A tip with neither title nor icon skips the call altogether and stays in the plain form of
    // the first column.
    if (!title.isEmpty() || icon != 0) {
        tip.SetTitle(icon, title);
    }
    // Shown directly, without waiting for a mouse to rest on the tool.
    tip.popUp();
    QApplication::processEvents();
    // The offscreen platform cannot shape windows: cut the balloon's shape
    // out of the picture as a desktop shows it.
    QImage image = tip.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    if (!tip.mask().isEmpty()) {
        QPainter p(&image);
        // Clear mode sets the pixels to fully transparent whatever colour is painted. The clip is
        // the picture minus the mask, so only the corners and edges outside the balloon are wiped.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.setClipRegion(QRegion(image.rect()).subtracted(tip.mask()));
        p.fillRect(image.rect(), Qt::transparent);
    }
    return image;
}

void renderTooltips(const QString& folder) {
    using namespace platform::ui;
    looks::Sheet sheet(QStringLiteral("Tooltip window"),
                       {QStringLiteral("plain"), QStringLiteral("with title"), QStringLiteral("balloon")},
                       QColor(0xE9, 0xE9, 0xE9), QColor(0x33, 0x33, 0x33));
    const std::uint32_t flags = TTF_IDISHWND | TTF_SUBCLASS;
    // TTS_NOPREFIX asks for ampersands to be kept and not taken as shortcut marks; the middle text
    // has a double and a single one to show the effect. The balloon alone adds TTF_CENTERTIP.
    sheet.addRow(
        QStringLiteral("Zembra to Dropbox"),
        {renderTip(TTS_ALWAYSTIP | TTS_NOPREFIX, 0, {}, QStringLiteral("Zembra to Dropbox"), flags),
         renderTip(TTS_ALWAYSTIP | TTS_NOPREFIX, TTI_INFO, QStringLiteral("Zembra"),
                   QStringLiteral("Save && Share & more"), flags),
         renderTip(TTS_ALWAYSTIP | TTS_NOPREFIX | TTS_BALLOON, TTI_WARNING, QStringLiteral("Careful"),
                   QStringLiteral("Zembra to Google Drive"), flags | TTF_CENTERTIP)});
    sheet.save(QStringLiteral("%1/tooltip.png").arg(folder));
}

// Stands last in the file because objects of one file are constructed in order: LookNames and
// Skins are ready by the time the function is registered.
const LookRegistrar registrar("qvButton", [](const QString& folder) {
    renderSkins(folder);
    renderTabs(folder);
    renderTooltips(folder);
});

} // namespace
