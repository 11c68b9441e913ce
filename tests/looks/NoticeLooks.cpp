// The install advice for each combination of installed desktop clients, and
// the after-upload notice.
#include "Looks.h"
#include "foundation/ProgramState.h"
#include "shell/notices/frmPluginsPrompt.h"
#include "shell/notices/frmShowUploadPrompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Returns the picture by value, so it outlives the form. Flushing the deletion before returning
// lets the next call for the same form type start afresh.
template <typename Form> QImage grabAndUnload() {
    const QImage image = looks::grabWindow(&Form::Get());
    Form::Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return image;
}

void renderNotices(const QString& folder) {
    QDir().mkpath(folder);
    const QString dir = folder + QLatin1Char('/');
    // The download pages come from the program folder's configuration: a
    // folder of this run's own, which every link has a page in.
    QTemporaryDir data;
    // Kept so that the variable can be put back at the end; it has to point to the temporary
    // folder before the first form is created.
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    // Opening a file for writing does not create its folders, so the path is made first.
    QDir().mkpath(data.path() + QStringLiteral("/Korvanti/Zembra/Data"));
    QFile ini(data.path() + QStringLiteral("/Korvanti/Zembra/Data/Services.ini"));
    if (ini.open(QIODevice::WriteOnly)) {
        ini.write("[SkyDrive]\nDownloadPage=https://sky.example/\n[Google]\nDriveDownloadPage=https://"
                  "drive.example/\n"
                  "[Dropbox]\nDownloadPage=https://box.example/\n");
        // Closing writes out what is buffered, so the whole configuration is on disk before a form
        // reads it.
        ini.close();
    }
    const ProgramStateRecord saved = ProgramState;
    looks::Sheet sheet(QStringLiteral("Install advice: installed clients"), {QStringLiteral("advice")},
                       QColor(0xE8, 0xE8, 0xE8), Qt::black);
    // The three low bits of the mask stand for the three clients, which gives all eight
    // combinations. Mask 5 sets bits 0 and 2, so the name becomes "skydrive_dropbox"; mask 0 gives
    // "none".
    for (int mask = 0; mask < 8; ++mask) {
        const bool sky = (mask & 1) != 0, drive = (mask & 2) != 0, box = (mask & 4) != 0;
        ProgramState.strSkyDriveFolder = sky ? QStringLiteral("/home/u/SkyDrive/") : QString();
        ProgramState.strGoogleDriveFolder = drive ? QStringLiteral("/home/u/Google Drive/") : QString();
        ProgramState.strDropboxFolder = box ? QStringLiteral("/home/u/Dropbox/Apps/Zembra/") : QString();
        QStringList installed;
        if (sky) {
            installed << QStringLiteral("skydrive");
        }
        if (drive) {
            installed << QStringLiteral("gdrive");
        }
        if (box) {
            installed << QStringLiteral("dropbox");
        }
        const QString name = installed.isEmpty() ? QStringLiteral("none") : installed.join(QLatin1Char('_'));
        // A new form for each mask, created after the folders are set, so that it starts from this
        // combination.
        const QImage image = grabAndUnload<frmPluginsPrompt>();
        image.save(dir + QStringLiteral("dialog_plugins_prompt_") + name + QStringLiteral(".png"));
        sheet.addRow(name, {image});
    }
    sheet.save(dir + QStringLiteral("sheet_plugins_prompt.png"));
    // Taken after the loop, so the state is still that of mask 7, with all three folders set.
    grabAndUnload<frmShowUploadPrompt>().save(dir + QStringLiteral("dialog_show_upload_prompt.png"));
    ProgramState = saved;
    // A null value means the variable did not exist before, which differs from existing but being
    // empty, so it is removed again and not set to nothing.
    if (oldData.isNull()) {
        qunsetenv("XDG_DATA_HOME");
    } else {
        qputenv("XDG_DATA_HOME", oldData);
    }
}

const LookRegistrar registrar("notices", renderNotices);

} // namespace
