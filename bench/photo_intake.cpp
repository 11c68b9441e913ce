// photo_intake_100: a drop of 100 photos of 6000 x 4000 (JPEG) on the main
// window's drop zone, as the desktop delivers it (drag enter, drag move,
// drop of a text/uri-list, then the queued intake with its progress window)
// until the intake has finished, against clsTray::AddPhoto of the same files
// called directly on an empty set. Both sides do the same image checks and
// fingerprints; the ratio is the window's own share. Alternating rounds
// (bench/Rounds.h), each side starting from an empty photo set.
#include "bench/Photos.h"
#include "bench/Rounds.h"
#include "foundation/ProgramState.h"
#include "foundation/image/cGDIpToken.h"
#include "shell/clsTray.h"
#include "shell/main_window/frmUploadTo.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int Photos = 100;
constexpr int Rounds = 5;

// One photo under 100 names, each with its own bytes after the end marker
// (inside the fingerprint's sample), so the set takes every one of them.
QStringList makePhotos(const QString& folder) {
    return bench::makePhotos(folder, Photos, QStringLiteral(".JPG"), 6000, 4000, 7, "tail");
}

// The drop of the list on the zone, then the intake queued behind it.
void drop(frmUploadTo& window, const QByteArray& uriList) {
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"), uriList);
    QWidget* zone = window.picDropZone();
    const QPoint at = zone->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(zone, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(zone, &move);
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(zone, &dropped);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The offscreen platform says so whenever the progress window comes to the
// front; the bench's output stays its figures.
QtMessageHandler previousHandler = nullptr;

void quietRaise(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message != QLatin1String("This plugin does not support raise()") && previousHandler) {
        previousHandler(type, context, message);
    }
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")).toUtf8());
    // No settings of the user's: a program data folder of its own.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    previousHandler = qInstallMessageHandler(quietRaise);
    QApplication app(argc, argv);
    const QString work =
        qEnvironmentVariable("BENCH_WORK", QDir::tempPath()) + QStringLiteral("/photo_intake");
    const QStringList paths = makePhotos(work);
    QByteArray uriList;
    for (const QString& p : paths) {
        uriList += QUrl::fromLocalFile(p).toEncoded() + "\r\n";
    }

    ProgramState.strResourcesPath = QStringLiteral(ZEMBRA_SOURCE_DIR "/install/Resources/");
    ProgramState.strDataPath = home.path() + QLatin1Char('/');
    ProgramState.objGdipToken = std::make_shared<cGDIpToken>();
    ProgramState.objTray = std::make_shared<clsTray>();
    ProgramState.intMaxPhotos = Photos;
    frmUploadTo& window = frmUploadTo::Load();
    window.show();
    QCoreApplication::processEvents();

    const auto emptySet = [] {
        ProgramState.objTray = std::make_shared<clsTray>();
        ProgramState.dblTotalSize = 0;
    };
    const auto check = [](const char* side) {
        if (ProgramState.objTray->Count() != Photos) {
            std::fprintf(stderr, "%s: only %d photos added\n", side, ProgramState.objTray->Count());
            std::exit(1);
        }
    };
    const bench::Comparison c = bench::compare(
        Rounds,
        [&] {
            drop(window, uriList);
            check("drop");
        },
        [&] {
            for (const QString& p : paths) {
                (void)ProgramState.objTray->AddPhoto(p, {}, {});
            }
            check("AddPhoto");
        },
        emptySet);
    bench::print("photo_intake_100", "add_photo", c);
    frmUploadTo::Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ProgramState.objTray.reset();
    return 0;
}
