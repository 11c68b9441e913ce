// The main window's artwork: the six skin backgrounds, the destination
// pictures and the gear on every skin's button face, the drop zone's four
// pictures and the program's icon at its sizes.
#include "Looks.h"
#include "foundation/ProgramState.h"
#include "foundation/windows/ProgramIcon.h"
#include "foundation/windows/SkinPalette.h"
#include "platform/ui/ctMeter.h"
#include "platform/web/WebBrowser.h"
#include "shell/main_window/frmUploadTo.h"
#include "shell/main_window/frmUploadToPictures.h"
#include "shell/unicode/ctlUMultilineTxtBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>

namespace {

namespace pictures = frmUploadToPictures;

// A picture laid on a square of the given colour, at its device size.
QImage onFace(const QImage& picture, const QColor& face, int margin = 8) {
    // The margin is added on both sides: with the default of 8, a picture 64 pixels wide gives a
    // cell 80 wide.
    QImage cell(picture.width() + 2 * margin, picture.height() + 2 * margin, QImage::Format_ARGB32);
    cell.fill(face);
    QPainter p(&cell);
    QImage plain = picture;
    // With a ratio of 2 the painter would draw the picture at half its pixel size. Setting 1 on
    // the copy draws it pixel for pixel and leaves the caller's picture as it was.
    plain.setDevicePixelRatio(1);
    p.drawImage(margin, margin, plain);
    return cell;
}

// Opens no window: the pictures are fetched directly and laid out on sheets, apart from the
// backgrounds, which are saved as single files.
void renderArtwork(const QString& folder) {
    QDir().mkpath(folder);
    const QString dir = folder + QLatin1Char('/');
    for (int skin = 0; skin < pictures::BackgroundCount; ++skin) {
        pictures::SkinBackground(skin).save(dir +
                                            QStringLiteral("mainwindow_background_skin%1.png").arg(skin));
    }

    QStringList columns;
    // The headings run through the skins in the same order as the cell loops below; a change to
    // one order has to be made in the others too.
    for (int skin = 0; skin < SkinPalette::SkinCount; ++skin) {
        columns << SkinPalette::ForSkin(skin).name;
    }
    looks::Sheet destinations(QStringLiteral("Destination pictures on each skin's button face (2x)"), columns,
                              QColor(0xEE, 0xEE, 0xEE), QColor(0x33, 0x33, 0x33));
    // Indexed by destination number in the loop below, so the order must follow the Destination
    // values, and there must be at least DestinationCount names.
    const QStringList names{QStringLiteral("Facebook"), QStringLiteral("Flickr"),
                            QStringLiteral("Skype"),    QStringLiteral("Printer"),
                            QStringLiteral("SkyDrive"), QStringLiteral("Google Drive"),
                            QStringLiteral("Dropbox"),  QStringLiteral("Zip")};
    for (int d = 0; d < pictures::DestinationCount; ++d) {
        QList<QImage> cells;
        for (int skin = 0; skin < SkinPalette::SkinCount; ++skin) {
            cells << onFace(pictures::DestinationPicture(pictures::Destination(d)),
                            SkinPalette::ForSkin(skin).buttonFill);
        }
        destinations.addRow(names[d], cells);
    }
    QList<QImage> gears;
    for (int skin = 0; skin < SkinPalette::SkinCount; ++skin) {
        // The gear is laid on buttonFillTo, whereas the destination pictures above are laid on
        // buttonFill.
        gears << onFace(pictures::SettingsPicture(), SkinPalette::ForSkin(skin).buttonFillTo);
    }
    destinations.addRow(QStringLiteral("Settings"), gears);
    destinations.save(dir + QStringLiteral("mainwindow_destination_pictures.png"));

    looks::Sheet zones(QStringLiteral("Drop zone pictures (2x)"),
                       {QStringLiteral("1 idle, empty"), QStringLiteral("2 dragged, empty"),
                        QStringLiteral("3 dragged, photos"), QStringLiteral("4 idle, photos")},
                       QColor(0x55, 0x55, 0x55), Qt::white);
    QList<QImage> zoneCells;
    // Drop zone pictures are numbered from 1, not 0. The sheet has four headings, so a fifth
    // picture would need a fifth heading to be drawn.
    for (int item = 1; item <= pictures::DropZoneCount; ++item) {
        // No margin, and a face in the sheet's own background colour, so see-through parts of the
        // picture blend into the sheet.
        zoneCells << onFace(pictures::DropZonePicture(item), QColor(0x55, 0x55, 0x55), 0);
    }
    zones.addRow(QStringLiteral("Drop zone"), zoneCells);
    zones.save(dir + QStringLiteral("mainwindow_dropzone_pictures.png"));

    looks::Sheet icon(QStringLiteral("Program icon"),
                      {QStringLiteral("16"), QStringLiteral("24"), QStringLiteral("32"), QStringLiteral("48"),
                       QStringLiteral("128")},
                      QColor(0xEE, 0xEE, 0xEE), QColor(0x33, 0x33, 0x33));
    QList<QImage> light;
    QList<QImage> dark;
    // The sizes must stay in step with the headings above, which are separate texts. With a margin
    // of 4, the 16 pixel icon sits in a cell 24 pixels square.
    for (const int side : {16, 24, 32, 48, 128}) {
        // The same icon goes on a light and on a dark face, so that its edges can be judged
        // against both.
        light << onFace(ProgramIcon::Picture(side), QColor(0xEE, 0xEE, 0xEE), 4);
        dark << onFace(ProgramIcon::Picture(side), QColor(0x2A, 0x2A, 0x2A), 4);
    }
    icon.addRow(QStringLiteral("light panel"), light);
    icon.addRow(QStringLiteral("dark panel"), dark);
    icon.save(dir + QStringLiteral("mainwindow_program_icon.png"));
}

// The window in each skin, whole and with the progress panel on.
void renderWindow(const QString& folder) {
    QDir().mkpath(folder);
    const QString dir = folder + QLatin1Char('/');
    // The loop changes the resource path, the skin and the upload size; this copy puts all of them
    // back at the end.
    const ProgramStateRecord before = ProgramState;
    ProgramState.strResourcesPath = QStringLiteral(ZEMBRA_SOURCE_DIR "/install/Resources/");
    for (int skin = 0; skin < SkinPalette::SkinCount; ++skin) {
        // Set before Load, so the window is loaded with the skin already chosen. Each skin gets a
        // newly loaded window instead of a change of skin on an open one.
        ProgramState.lngSkin = skin;
        ProgramState.lngUploadSize = 1024;
        frmUploadTo& window = frmUploadTo::Load();
        window.show();
        // Both pages must have painted before the first picture, or their areas could come out
        // blank.
        looks::waitForPaint(window.WBRemarks()->WBTextBox());
        looks::waitForPaint(window.wbAds());
        looks::grabWindow(&window).save(dir + QStringLiteral("mainwindow_skin%1.png").arg(skin));
        window.ShowProgress(true);
        window.lblUpdateCaption()->setText(QStringLiteral("Zembraing to Dropbox"));
        window.lblPbrCaption()->setText(QStringLiteral("Copying photo 3 of 8..."));
        // The maximum is set before the value, so that 3 lies inside the range when it arrives.
        // The numbers agree with the caption's "photo 3 of 8".
        window.pbrProgress()->setMax(8);
        window.pbrProgress()->setValue(3);
        looks::grabWindow(&window).save(dir + QStringLiteral("mainwindow_progress_skin%1.png").arg(skin));
        window.ShowProgress(false);
        frmUploadTo::Unload();
        // Finishes any posted deletion of this skin's window before the next turn changes the skin
        // and loads another.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ProgramState = before;
}

// Registrars within one file are constructed in the order written, so the artwork is rendered
// before the window.
const LookRegistrar registrar("main window artwork", renderArtwork);
const LookRegistrar windowRegistrar("main window", renderWindow);

} // namespace
