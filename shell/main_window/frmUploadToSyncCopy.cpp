// The main window's copy into a desktop client's sync folder: each photo
// under a name no entry of the folder has, never over anything, and only
// into the real folder just below the sync folder that was opened and
// checked, through its handle.
#include "foundation/modMain.h"
#include "foundation/modMessages.h"
#include "platform/shell/FolderHandle.h"
#include "platform/ui/ctMeter.h"
#include "shell/main_window/SyncCopy.h"
#include "shell/main_window/frmUploadTo.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>

std::int32_t frmUploadTo::CopyToSyncFolder(const QString& syncFolder, const QString& folderName,
                                           const QStringList& paths, QString& destination) {
    const QPointer<frmUploadTo> self(this);
    const auto gone = [this, &self] { return self.isNull() || unloaded_; };
    std::int32_t total = 0;
    for (const QString& path : paths) {
        if (!path.isEmpty()) {
            ++total;
        }
    }
    const platform::shell::FolderHandle folder =
        SyncCopy::OpenDestination(syncFolder, folderName, destination);
    std::int32_t failed = 0;
    std::int32_t worked = 0;
    if (!folder.isOpen()) {
        failed = total;
    } else {
        for (const QString& path : paths) {
            if (path.isEmpty()) {
                continue;
            }
            const QString fileName = ::modMain::JustFileName(path);
            lblPbrCaption_->setText(QStringLiteral("Copying ") + fileName);
            bool copied = false;
            // Every photo goes into the folder that was opened and checked,
            // through its handle; once that folder no longer stands at its
            // place below the sync folder (renamed, or swapped for a link),
            // the photos left are not copied. A name taken between the
            // search and the copy sends the search on.
            for (int attempt = 0; attempt < 16 && !copied && folder.inPlace(); ++attempt) {
                const QString name =
                    SyncCopy::FreeName(folder, fileName, [] { QCoreApplication::processEvents(); });
                if (gone()) {
                    return failed;
                }
                if (name.isEmpty() || !folder.inPlace()) {
                    break;
                }
                const platform::shell::NoReplaceCopy result = folder.copyFileNoReplace(path, name);
                if (result == platform::shell::NoReplaceCopy::Failed) {
                    break;
                }
                copied = result == platform::shell::NoReplaceCopy::Copied;
            }
            if (!copied) {
                ++failed;
            }
            QCoreApplication::processEvents();
            if (gone()) {
                return failed;
            }
            pbrProgress_->setValue(pbrProgress_->Value() + 1);
            SyncCopy::photoWorked(++worked);
            QCoreApplication::processEvents();
            if (gone()) {
                return failed;
            }
        }
    }
    if (failed > 0) {
        const QString where = QDir::toNativeSeparators(
            destination.isEmpty() ? QDir(syncFolder).filePath(folderName) : destination);
        (void)modMessages::funcMessageDisplay(
            999, 48, QStringLiteral("Zembra"),
            QStringLiteral("%1 of %2 photos could not be copied to %3.").arg(failed).arg(total).arg(where));
    }
    return failed;
}
