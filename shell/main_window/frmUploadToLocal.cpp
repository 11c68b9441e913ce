// The main window's local destinations: the print, Zip and Skype buttons.
#include "button/qvButton.h"
#include "connectors/clients/frmSkypePath.h"
#include "connectors/clients/modMain.h"
#include "foundation/ProgramState.h"
#include "foundation/modBrowseDialog.h"
#include "foundation/modMessages.h"
#include "foundation/windows/ModalGuard.h"
#include "foundation/windows/frmInternetConnection.h"
#include "foundation/windows/frmMsgAutoClose.h"
#include "platform/core/RuntimeError.h"
#include "platform/shell/ShellOpen.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalShow.h"
#include "platform/ui/ctMeter.h"
#include "platform/zip/ZipArchive.h"
#include "shell/clsTray.h"
#include "shell/main_window/frmUploadTo.h"
#include "shell/modMain.h"
#include "shell/print/frmPrinter.h"
#include "shell/unicode/ctlUMultilineTxtBox.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <cmath>

namespace {

// The archive folder on the desktop: "Zembra", for Skype its "Skype"
// subfolder; each level created when missing. Error 76 when it cannot be.
QString ArchiveFolder(bool skype) {
    // An empty desktop path ends in error 76 here; otherwise the folder would become "/Zembra" at
    // the root of the drive.
    const QString desktop = modBrowseDialog::GetShellFolderPath(0, 0);
    if (desktop.isEmpty()) {
        throw platform::RuntimeError(76, QStringLiteral("Path not found"));
    }
    QString folder = desktop + QStringLiteral("/Zembra");
    if (skype) {
        folder += QStringLiteral("/Skype");
    }
    // mkpath creates every missing level in one call and also returns true when the folder already
    // exists, so later archives pass through here unchanged.
    if (!QDir().mkpath(folder)) {
        throw platform::RuntimeError(76, QStringLiteral("Path not found"));
    }
    return folder;
}

// "Zembra -" and the local time as ddMMMyyyy-HHmmss, the month abbreviated in
// the system's language.
QString ArchiveName(const QString& folder) {
    // The pattern holds no colon between hours, minutes and seconds because Windows does not allow
    // one in a file name. On an English system 5 March 2024, 14:07:09 gives "05Mar2024-140709".
    const QString stamp =
        QLocale::system().toString(QDateTime::currentDateTime(), QStringLiteral("ddMMMyyyy-HHmmss"));
    return folder + QStringLiteral("/Zembra -") + stamp + QStringLiteral(".zip");
}

// What a writer result other than success means to the user.
QString ZipFailureText(std::int32_t result) {
    using namespace platform::zip::ZipResult;
    // Both callers deal with Success and FilesSkipped before they ask for a text, so neither has a
    // case here. Any code without a case gets the same words as a failed write.
    switch (result) {
    case NoArchiveName:
        return QStringLiteral("No archive name");
    case ArchiveNotCreated:
        return QStringLiteral("The archive could not be created");
    case NothingToZip:
        return QStringLiteral("No photo could be read");
    case WriteFailed:
        return QStringLiteral("The archive could not be written");
    default:
        return QStringLiteral("The archive could not be written");
    }
}

} // namespace

// Hands the one text in the remarks box to every photo in the tray. Each destination button calls
// it before its own work, so that the photos carry the text as it stands at the click. Without a
// tray it does nothing.
void frmUploadTo::ApplyDescriptionToAll() {
    if (ProgramState.objTray == nullptr) {
        return;
    }
    for (std::int32_t i = 0; i < ProgramState.objTray->Count(); ++i) {
        ProgramState.objTray->setPhotoInfo(i, clsTray::PhotoRemarks, WBRemarks_->Text());
    }
}

void frmUploadTo::btnPrinter_Click() {
    // The null test has to stand first, since the count is asked of the tray itself.
    if (ProgramState.objTray == nullptr || ProgramState.objTray->Count() == 0) {
        (void)modMessages::funcMessageDisplay(65, 64, QStringLiteral("Zembra"));
        return;
    }
    ApplyDescriptionToAll();
    btnPrinter_->CheckStatus();
    setEnabled(false);
    // The chooser gives the window back when it unloads, however it closes.
    frmPrinter& chooser = frmPrinter::Get();
    // The chooser must know this window before it is shown, because it is the one that enables the
    // window again.
    chooser.setMainWindow(this);
    modMain::ShowModal(&chooser);
}

// Writes all photos of the tray into one archive and returns the writer's result, with the path
// the writer reports in written. The writer pulls its input through the callbacks set here, so
// they and the properties must be in place before Zip(). The tray must exist: both callers check
// that first. They must also have set the meter's range, which both progress paths rely on.
std::int32_t frmUploadTo::WriteArchive(const QString& archive, bool diskFiles, QString& written) {
    platform::zip::ZipArchive zip;
    using namespace platform::zip::ZipProperty;
    zip.SetProperty(Comment, QString());
    zip.SetProperty(ZipFilename, archive);
    zip.SetProperty(CreateNew, true);
    zip.SetProperty(CompressionMethod, 0);
    // Photos from different folders can share a file name, and memory files are announced below by
    // file name alone. Two photos called IMG_1.jpg would otherwise ask for the same entry.
    zip.SetProperty(UniqueEntryNames, true);
    zip.SetProperty(CompressionLevel, 6);
    zip.SetProperty(MemoryFilesWithDiskFiles, false);
    const std::int32_t count = ProgramState.objTray->Count();
    // Each photo enters once: as a disk file when no upload size is set,
    // otherwise as a scaled memory file (the writer asks for memory files
    // only when no disk file was added).
    if (diskFiles) {
        for (std::int32_t i = 0; i < count; ++i) {
            zip.AddFile(ProgramState.objTray->PhotoInfo(i, clsTray::PhotoFilePath));
        }
        // The writer reports a fraction, which is scaled to whatever range the caller gave the
        // meter: 0.5 of a range of 7 is 3.5 and rounds to 4. Handling events here lets the window
        // repaint while the archive is written.
        zip.Progress = [this](double done) {
            pbrProgress_->setValue(static_cast<std::int32_t>(std::lround(done * pbrProgress_->Max())));
            QCoreApplication::processEvents();
        };
    }
    std::int32_t lngNextMemoryFile = 0;
    zip.QueryMemoryFile = [&lngNextMemoryFile, count](std::int32_t& userTag, QString& fileName,
                                                      bool& fileProvided) {
        // With three photos the calls hand out 0, 1 and 2, and the fourth reports that nothing is
        // left.
        if (lngNextMemoryFile <= count - 1) {
            // The tag carries the tray index over to ZippingMemoryFile, which finds its photo by
            // it.
            userTag = lngNextMemoryFile;
            fileName = QFileInfo(ProgramState.objTray->PhotoInfo(lngNextMemoryFile, clsTray::PhotoFilePath))
                           .fileName();
            ++lngNextMemoryFile;
            fileProvided = true;
        } else {
            fileProvided = false;
        }
    };
    zip.ZippingMemoryFile = [this](std::int32_t userTag, const QString&, QByteArray& data, bool& endOfData) {
        // The scaled content is made only when the writer asks for this photo, so the scaled
        // photos need not all be prepared beforehand. It is delivered whole, hence the end of data
        // at once.
        data =
            modMain::GetResizedFileContent(ProgramState.objTray->PhotoInfo(userTag, clsTray::PhotoFilePath));
        endOfData = true;
        // The tag counts from 0, so one is added: the last of seven photos sets the meter to 7,
        // the maximum both callers choose for scaled photos.
        pbrProgress_->setValue(userTag + 1);
        QCoreApplication::processEvents();
    };
    std::int32_t result = zip.Zip();
    written = zip.WrittenArchive();
    if (result == platform::zip::ZipResult::FilesSkipped && written.isEmpty()) {
        // Every photo was left out: there is no archive to open or send.
        result = platform::zip::ZipResult::NothingToZip;
    }
    // This message names the skipped photos even when none was left to zip; the caller's error box
    // then follows it.
    if (!zip.SkippedFiles().isEmpty()) {
        QStringList names;
        for (const QString& path : zip.SkippedFiles()) {
            names.append(QDir::toNativeSeparators(path));
        }
        (void)modMessages::funcMessageDisplay(
            999, 48, QStringLiteral("Zembra"),
            QStringLiteral("These photos could not be read and were left out of the archive:\n") +
                names.join(QLatin1Char('\n')));
    }
    return result;
}

void frmUploadTo::btnZip_Click() {
    if (ProgramState.objTray == nullptr || ProgramState.objTray->Count() == 0) {
        (void)modMessages::funcMessageDisplay(65, 64, QStringLiteral("Zembra"));
        return;
    }
    ApplyDescriptionToAll();
    setEnabled(false);
    btnZip_->CheckStatus();
    try {
        const QString folder = ArchiveFolder(false);
        const QString archive = ArchiveName(folder);
        // Qt disables the children of a disabled window too, so the window is enabled again before
        // its progress panel appears.
        setEnabled(true);
        pbrProgress_->setMin(0);
        pbrProgress_->setValue(0);
        // One step for each photo suits the scaled files, which count photos; disk files report a
        // fraction that is scaled to the same range.
        pbrProgress_->setMax(ProgramState.objTray->Count());
        ShowProgress(true);
        lblPbrCaption_->setText(QStringLiteral("Please wait..."));
        QCoreApplication::processEvents();
        lblUpdateCaption_->setText(QStringLiteral("Zip"));
        QString written;
        const std::int32_t result = WriteArchive(archive, ProgramState.lngUploadSize == 0, written);
        // Skipped photos still count as done, since WriteArchive has already named them and an
        // archive exists. Any other result goes through the error box below.
        if (result != platform::zip::ZipResult::Success && result != platform::zip::ZipResult::FilesSkipped) {
            throw platform::RuntimeError(result, ZipFailureText(result));
        }
        (void)platform::shell::ShellOpen(folder);
        frmMsgAutoClose::ShowDone();
    } catch (const platform::RuntimeError& e) {
        // ArchiveFolder can throw while the window is still disabled, so it is enabled here as
        // well.
        setEnabled(true);
        platform::ui::MsgBox(QStringLiteral("Error %1 (%2) in procedure btnZip_Click of Form frmUploadTo")
                                 .arg(e.number())
                                 .arg(e.description()),
                             platform::ui::MsgBoxStyle::OKOnly, QStringLiteral("Zembra"));
    }
    ShowProgress(false);
}

void frmUploadTo::btnSkype_Click() {
    if (ProgramState.objTray == nullptr || ProgramState.objTray->Count() == 0) {
        (void)modMessages::funcMessageDisplay(65, 64, QStringLiteral("Zembra"));
        return;
    }
    ApplyDescriptionToAll();
    setEnabled(false);
    btnSkype_->CheckStatus();
    // The dialog appears only when no path was found. Whether it brought one is judged by
    // strSkypePath below, where a path of blanks counts as none.
    if (!connectors::modMain::GetSkypePath()) {
        (void)platform::ui::ShowModal(&connectors::frmSkypePath::Get());
    }
    if (ProgramState.strSkypePath.trimmed().isEmpty()) {
        setEnabled(true);
        return;
    }
    if (!ProgramState.blnInternetOK) {
        // This way out and the one above leave before the try block, so each has to enable the
        // window itself.
        modMain::ShowModal(&frmInternetConnection::Get());
        setEnabled(true);
        return;
    }
    try {
        const QString archive = ArchiveName(ArchiveFolder(true));
        setEnabled(true);
        pbrProgress_->setMin(0);
        pbrProgress_->setValue(0);
        pbrProgress_->setMax(100);
        ShowProgress(true);
        lblUpdateCaption_->setText(QStringLiteral("Progress..."));
        lblPbrCaption_->setText(QStringLiteral("Please wait..."));
        const bool diskFiles = ProgramState.lngUploadSize == 0;
        if (!diskFiles) {
            // Scaled photos move the meter by one each, so the range of 100 gives way to their
            // number. Disk files keep 100.
            pbrProgress_->setMax(ProgramState.objTray->Count());
        }
        QString written;
        const std::int32_t result = WriteArchive(archive, diskFiles, written);
        if (result == platform::zip::ZipResult::Success || result == platform::zip::ZipResult::FilesSkipped) {
            // The archive goes as its own argument, so blanks and quotes in
            // its path never split or end it.
            if (!platform::shell::StartProgram(
                    ProgramState.strSkypePath,
                    {QStringLiteral("/sendto:"), QDir::toNativeSeparators(written)})) {
                throw platform::RuntimeError(53, QStringLiteral("Skype could not be started"));
            }
        } else {
            throw platform::RuntimeError(result, ZipFailureText(result));
        }
        // The closing notice is held back while blnModalOpen is set; the archive has been handed
        // over either way.
        if (!ProgramState.blnModalOpen) {
            frmMsgAutoClose::ShowDone();
        }
    } catch (const platform::RuntimeError& e) {
        setEnabled(true);
        platform::ui::MsgBox(QStringLiteral("Error %1 (%2) in procedure btnSkype_Click of Form frmUploadTo")
                                 .arg(e.number())
                                 .arg(e.description()),
                             platform::ui::MsgBoxStyle::OKOnly, QStringLiteral("Zembra"));
    }
    ShowProgress(false);
}
