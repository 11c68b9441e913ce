// The photo intake: the main window's drop zone in its four looks (idle and
// dragged over, with an empty set and with photos) and with a count after a
// Browse, the scan progress window and the important note.
#include "Looks.h"
#include "foundation/ProgramState.h"
#include "foundation/image/cGDIpToken.h"
#include "platform/web/WebBrowser.h"
#include "shell/clsTray.h"
#include "shell/main_window/frmUploadTo.h"
#include "shell/unicode/ctlUMultilineTxtBox.h"
#include "shell/walk/frmFilesCount.h"
#include "shell/walk/frmNote.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>

namespace {

// Renders the photo intake into PNG files under the given folder. It swaps test values into the
// global ProgramState, drives the main window through its states, then shows the progress window
// and the note, and puts the saved record back last. The order of the states matters: the looks
// with an empty set come first, because the photos are added inside the loop and stay for the
// later looks. The registrar at the end hands the function to the look renderer.
void renderIntake(const QString& folder) {
    QDir().mkpath(folder);
    const QString dir = folder + QLatin1Char('/');
    const ProgramStateRecord before = ProgramState;
    ProgramState.strResourcesPath = QStringLiteral(ZEMBRA_SOURCE_DIR "/install/Resources/");
    ProgramState.lngUploadSize = 1024;
    ProgramState.intMaxPhotos = 100;
    ProgramState.objGdipToken = std::make_shared<cGDIpToken>();
    ProgramState.objTray = std::make_shared<clsTray>();
    QTemporaryDir photos;
    ProgramState.strDataPath = photos.path() + QStringLiteral("/");

    frmUploadTo& window = frmUploadTo::Load();
    window.show();
    looks::waitForPaint(window.WBRemarks()->WBTextBox());
    looks::waitForPaint(window.wbAds());
    const struct {
        bool photos;
        int state;
        const char* name;
    } states[] = {{false, 1, "1_idle_empty"},
                  {false, 2, "2_dragged_empty"},
                  {true, 2, "3_dragged_photos"},
                  {true, 1, "4_idle_photos"}};
    for (const auto& s : states) {
        // The twelve photos are added at the first state that wants them; the next one finds a
        // count above zero and reuses them.
        if (s.photos && ProgramState.objTray->Count() == 0) {
            for (int i = 0; i < 12; ++i) {
                QImage image(40, 30, QImage::Format_RGB32);
                // The colours stay in range to the last photo: i = 11 gives red 220 and blue 90.
                image.fill(QColor(20 * i, 120, 200 - 10 * i));
                const QString path = photos.path() + QStringLiteral("/p%1.jpg").arg(i);
                image.save(path, "JPEG");
                (void)ProgramState.objTray->AddPhoto(path);
            }
            window.lblFileCount()->setText(QString::number(ProgramState.objTray->Count()));
            // A fixed text keeps the picture independent of the real sizes of the encoded files.
            window.lblTotalSize()->setText(QStringLiteral("Total Size: 9.41 KB"));
            window.lblTotalSize()->show();
        }
        window.ShowDropZoneState(s.state);
        looks::grabWindow(&window).save(dir +
                                        QStringLiteral("intake_dropzone_%1.png").arg(QLatin1String(s.name)));
    }
    // Browse keeps the picture: photos browsed into an empty set show their
    // count over the empty set's picture.
    const std::int32_t count = ProgramState.objTray->Count();
    window.ShowDropZoneState(1);
    // The count was read before this, since emptying the tray would lose it; the second call then
    // draws the state for an empty set.
    ProgramState.objTray->RemoveAll();
    window.ShowDropZoneState(1);
    window.lblFileCount()->setText(QString::number(count));
    window.lblFileCount()->show();
    looks::grabWindow(&window).save(dir + QStringLiteral("intake_dropzone_5_browsed_empty_picture.png"));
    // Three digits show how the widest count allowed by intMaxPhotos fits.
    window.lblFileCount()->setText(QStringLiteral("100"));
    looks::grabWindow(&window).save(dir + QStringLiteral("intake_dropzone_6_browsed_hundred.png"));

    frmFilesCount& progress = frmFilesCount::ShowFor(&window);
    window.setEnabled(false);
    for (int i = 0; i < 37; ++i) {
        progress.setIntFileCount(static_cast<std::int16_t>(i + 1));
    }
    progress.setStrFileName(QStringLiteral("IMG_20240611_184455_HDR.JPG"));
    looks::grabWindow(&progress).save(dir + QStringLiteral("intake_files_count.png"));
    frmFilesCount::CloseIfOpen();
    window.setEnabled(true);

    frmNote& note = frmNote::Get();
    note.show();
    looks::grabWindow(&note).save(dir + QStringLiteral("intake_important_note.png"));
    frmNote::Unload();

    frmUploadTo::Unload();
    // Runs deletions that were posted for later while the test's ProgramState is still in place.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ProgramState = before;
}

// Constructed during static initialisation, so the group is registered before main runs.
const LookRegistrar registrar("photo intake", renderIntake);

} // namespace
