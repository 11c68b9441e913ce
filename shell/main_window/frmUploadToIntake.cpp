// The photo intake of the main window: the drop zone and its four looks, the
// drop of a file list, Browse, Clear and the description's clear label.
//
// A drop arrives as a text/uri-list. Its local files and folders are taken;
// every other item (a web address, a remote share, a comment line) is counted
// like a file but never offered to the photo set. The intake runs after the
// drop has returned, so the file manager's drag is not held while photos are
// checked.
#include "button/qvButton.h"
#include "foundation/ProgramState.h"
#include "foundation/TrayHost.h"
#include "foundation/modErrorHandler.h"
#include "foundation/modMessages.h"
#include "foundation/windows/ModalGuard.h"
#include "foundation/windows/frmMsgBox.h"
#include "platform/core/RuntimeError.h"
#include "platform/shell/SpecialFolders.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalShow.h"
#include "platform/ui/Twips.h"
#include "platform/ui/ctImage.h"
#include "shell/clsTray.h"
#include "shell/main_window/CrossLabel.h"
#include "shell/main_window/frmUploadTo.h"
#include "shell/main_window/frmUploadToLayout.h"
#include "shell/unicode/ctlUMultilineTxtBox.h"
#include "shell/walk/frmFilesCount.h"
#include "shell/walk/modSendFiles.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <functional>

namespace {

// Checked against the whole selection: 100 files pass, 101 are refused together and none is taken.
// The message in btnAddImages_Click spells the number out, so the two must change together.
constexpr int MaxBrowsePhotos = 100;
constexpr std::int16_t MessageNoPhotos = 385;

// Runs the events pending now. Any of them may close the count window, release the photo set or
// destroy the main window, so the intake loops test their guarded pointer and objTray again before
// using either.
void yieldOnce() {
    QCoreApplication::processEvents();
}

// Items larger than this list are not read further: a drop is a person's
// gesture, and a list of a million lines is no one's.
constexpr qsizetype MaxDroppedItems = 100000;

// Hands the drop zone's events to the window.
class DropZoneFilter final : public QObject {
public:
    DropZoneFilter(QObject* parent, std::function<bool(QEvent*)> handler)
        : QObject(parent), handler_(std::move(handler)) {}

protected:
    // Only drag events reach the window: others also come while the window
    // is being destroyed, when it must not be called any more.
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::DragLeave:
        case QEvent::Drop:
            // The handler's answer becomes the filter's: true ends the event here, so the label
            // never sees it.
            return handler_(event);
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    std::function<bool(QEvent*)> handler_;
};

} // namespace

std::optional<QStringList> frmUploadTo::DroppedItems(const QMimeData& data) {
    if (!data.hasFormat(QStringLiteral("text/uri-list"))) {
        return std::nullopt;
    }
    QStringList items;
    for (const QByteArray& rawLine : data.data(QStringLiteral("text/uri-list")).split('\n')) {
        QByteArray line = rawLine;
        // Lines of a uri-list end in CR LF. The split takes the LF only, and a CR left behind
        // would become part of the file name.
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        // The line end after the last item leaves an empty piece, which would otherwise count as
        // an item and make a single drop look like two.
        if (line.isEmpty()) {
            continue;
        }
        if (items.size() >= MaxDroppedItems) {
            break;
        }
        const QUrl url = QUrl::fromEncoded(line);
        // A file address that names a host is a share on another machine, so it goes the way of
        // the web addresses.
        if (!line.startsWith('#') && url.isLocalFile() && url.host().isEmpty()) {
            QString path = url.toLocalFile();
            // A folder may arrive with a slash at its end. It is cut so that AddDroppedFiles can
            // add exactly one and the last section of the path is a name; the size test keeps "/"
            // itself from becoming empty.
            while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) {
                path.chop(1);
            }
            items << path;
        } else {
            // Not a local item: kept as its text, counted but never opened.
            items << QString::fromUtf8(line);
        }
    }
    return items;
}

// Works on the form DroppedItems gives its items: a local one is an absolute path, while a web
// address or a comment line starts with something else. An empty text counts as remote too.
bool frmUploadTo::isRemoteItem(const QString& item) {
    return !item.startsWith(QLatin1Char('/'));
}

// To be run once per window: a second run would add a second filter and connect each click twice,
// so that one press would open two dialogs.
void frmUploadTo::setUpIntake() {
    picDropZone_->setAcceptDrops(true);
    picDropZone_->installEventFilter(
        new DropZoneFilter(this, [this](QEvent* event) { return picDropZone_Event(event); }));
    connect(btnAddImages_, &qvButton::Click, this, &frmUploadTo::btnAddImages_Click);
    connect(cmdClear_, &qvButton::Click, this, &frmUploadTo::cmdClear_Click);
    connect(lblClearDesc_, &CrossLabel::Click, this, &frmUploadTo::lblClearDesc_Click);
}

bool frmUploadTo::picDropZone_Event(QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // The enter event derives from the move event in Qt, so one cast serves both cases.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (!drag->mimeData()->hasFormat(QStringLiteral("text/uri-list"))) {
            drag->setDropAction(Qt::IgnoreAction);
            drag->ignore();
            return true;
        }
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        ShowDropZoneState(2);
        return true;
    }
    case QEvent::DragLeave:
        ShowDropZoneState(1);
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // The data belongs to the drag and may be gone after this event, so the list is read now
        // and moved into the queued call. As the window is that call's context, Qt drops the call
        // if the window is destroyed first.
        std::optional<QStringList> items = DroppedItems(*drop->mimeData());
        // Copy is reported whatever the source proposed: after a move the source could delete its
        // files.
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // The intake runs once the drop has returned to the file manager.
        QMetaObject::invokeMethod(
            this, [this, items = std::move(items)] { AddDroppedFiles(items); }, Qt::QueuedConnection);
        return true;
    }
    default:
        return false;
    }
}

// Pictures 1 and 2 belong to an empty set, at rest and under a drag; 4 and 3 are the same two
// looks for a set with photos. The count label moves along with the picture, so the two should be
// changed through here.
void frmUploadTo::showDropZonePicture(int item) {
    picDropZone_->setPixmap(ctImage1_->Item(item));
    // The pictures of a set with photos leave their middle band free for
    // the count; those of an empty set fill it with the tray and the words.
    const bool holdsPhotos = item == 3 || item == 4;
    const frmUploadToLayout::Box& room =
        holdsPhotos ? frmUploadToLayout::FileCount : frmUploadToLayout::FileCountBeside;
    platform::ui::MoveTwips(lblFileCount_, room.left, room.top, room.width, room.height);
}

// Chooses the look from the set as it stands now. The number in the label is not refreshed here;
// it stays as the last intake wrote it.
void frmUploadTo::showIdleDropZone() {
    const bool havePhotos = ProgramState.objTray != nullptr && ProgramState.objTray->Count() > 0;
    showDropZonePicture(havePhotos ? 4 : 1);
    lblFileCount_->setVisible(havePhotos);
}

// The states are not picture numbers: 1 is at rest, 2 is a drag above the zone, and other values
// change nothing. State 2 shows picture 3 when the set holds five photos, and picture 2 when it
// holds none.
void frmUploadTo::ShowDropZoneState(int state) {
    const bool havePhotos = ProgramState.objTray != nullptr && ProgramState.objTray->Count() > 0;
    if (state == 2) {
        showDropZonePicture(havePhotos ? 3 : 2);
        lblFileCount_->setVisible(havePhotos);
    } else if (state == 1) {
        showIdleDropZone();
    }
}

// A total of zero leaves the label as it is, so whoever resets the total must hide the label too,
// as cmdClear_Click does.
void frmUploadTo::showTotalSize() {
    if (ProgramState.dblTotalSize > 0) {
        lblTotalSize_->setText(QStringLiteral("Total Size: ") +
                               modErrorHandler::FormatBytes(ProgramState.dblTotalSize));
        lblTotalSize_->show();
    }
}

void frmUploadTo::offerFile(const QString& path, const QString& remarks) {
    // The local copy keeps the set alive during AddPhoto, even if ProgramState lets go of it
    // meanwhile.
    const std::shared_ptr<clsTray> tray = ProgramState.objTray;
    if (!tray || isRemoteItem(path)) {
        return;
    }
    // A path that cannot travel in the upload job's tab-joined list is
    // refused like a file of the wrong type; only regular files are read.
    if (modSendFiles::IsUnsafePath(path)) {
        return;
    }
    (void)tray->AddPhoto(path, {}, remarks);
    // The size comes from the disk and does not depend on AddPhoto's answer. A missing file or a
    // folder adds nothing.
    const QFileInfo info(path);
    if (info.isFile()) {
        ProgramState.dblTotalSize += static_cast<double>(info.size());
    }
}

// Takes the items one by one with the window disabled and yields between files, so that the count
// window can repaint and a cancel can arrive. Folders go to AddFolderFiles, other local files to
// offerFile. At the end the zone, the count and the total are brought in line with the set.
void frmUploadTo::AddDroppedFiles(const std::optional<QStringList>& items) {
    QPointer<frmUploadTo> self(this);
    ProgramState.blnAddingFiles = false;
    ProgramState.blnCancelAdding = false;
    setEnabled(false);
    try {
        if (!items || items->isEmpty()) {
            showIdleDropZone();
        } else {
            ProgramState.blnAddingFiles = true;
            frmFilesCount::ShowFor(this);
            yieldOnce();
            // Both sides are compared in upper case, so the case of the path does not matter. When
            // the folder is unknown the text stays empty and the test below is skipped, since
            // every path contains the empty text.
            const QString cache = platform::shell::SHGetFolderPath(platform::shell::csidl::InternetCache)
                                      .value_or(QString())
                                      .toUpper();
            // Only a drop of one item can set wrongType. In a larger drop, files with other
            // extensions are passed to the set without a word.
            const bool single = items->size() == 1;
            bool wrongType = false;
            // Read from the text box when the first file is offered and then reused, so each file
            // offered by this drop carries the same description.
            std::optional<QString> remarks;
            for (const QString& item : *items) {
                if (!self || !ProgramState.objTray) {
                    break; // the tray's exit released the set meanwhile
                }
                const bool remote = isRemoteItem(item);
                const QFileInfo info(item);
                if (!remote && info.isDir()) {
                    modSendFiles::AddFolderFiles(item + QLatin1Char('/'));
                } else if (!cache.isEmpty() && !remote && item.toUpper().contains(cache)) {
                    wrongType = wrongType || single;
                } else {
                    if (single &&
                        (!modSendFiles::IsPhotoExtension(item) || modSendFiles::IsUnsafePath(item))) {
                        wrongType = true;
                    }
                    if (!wrongType) {
                        // The count window may have been closed during a yield, so it is looked up
                        // again for each file and never held across one.
                        if (frmFilesCount::IsLoaded()) {
                            frmFilesCount& form = frmFilesCount::Get();
                            form.setIntFileCount(static_cast<std::int16_t>(form.intFileCount() + 1));
                            form.setStrFileName(item.section(QLatin1Char('/'), -1));
                        }
                        yieldOnce();
                        yieldOnce();
                        if (!self || !ProgramState.objTray) {
                            break;
                        }
                        // A full set ends the whole drop: with a limit of 50 and 49 photos held,
                        // one more is accepted and the next file stops the loop.
                        if (ProgramState.objTray->Count() >= ProgramState.intMaxPhotos) {
                            break;
                        }
                        if (!remarks) {
                            remarks = WBRemarks_->Text();
                        }
                        offerFile(item, *remarks);
                    }
                }
                // Looked at after the item is handled, so a cancel keeps what was added so far and
                // only stops the rest.
                if (ProgramState.blnCancelAdding) {
                    ProgramState.blnCancelAdding = false;
                    yieldOnce();
                    break;
                }
            }
            // These flags belong to the program and not to the window, so they are cleared before
            // the test whether the window still exists.
            ProgramState.blnAddingFiles = false;
            ProgramState.blnCancelAdding = false;
            frmFilesCount::CloseIfOpen();
            if (!self) {
                return;
            }
            const bool havePhotos = ProgramState.objTray != nullptr && ProgramState.objTray->Count() > 0;
            if (havePhotos) {
                showDropZonePicture(4);
                lblFileCount_->setText(QString::number(ProgramState.objTray->Count()));
                lblFileCount_->show();
                // Photos from earlier drops are still there, so the message speaks only of the
                // single item just refused.
                if (wrongType) {
                    (void)modMessages::funcMessageDisplay(MessageNoPhotos,
                                                          platform::ui::MsgBoxStyle::Information);
                }
            } else {
                lblFileCount_->hide();
                showDropZonePicture(1);
                (void)modMessages::funcMessageDisplay(MessageNoPhotos,
                                                      platform::ui::MsgBoxStyle::Information);
                // This path returns before the common end, so it must enable the window itself.
                setEnabled(true);
                return;
            }
        }
        showTotalSize();
    } catch (const std::exception&) {
        // An error while adding: no message; the window comes back as the set stands.
        ProgramState.blnAddingFiles = false;
        ProgramState.blnCancelAdding = false;
        frmFilesCount::CloseIfOpen();
        if (!self) {
            return;
        }
        showIdleDropZone();
    }
    if (self) {
        setEnabled(true);
    }
}

void frmUploadTo::btnAddImages_Click() {
    btnAddImages_->CheckStatus();
    platform::ui::CommonDialog& dialog = TrayHost::cmdlg();
    dialog.FileName.clear();
    dialog.InitDir =
        platform::shell::SHGetFolderPath(platform::shell::csidl::DesktopDirectory).value_or(QString());
    // With this set, cancelling the dialog raises a RuntimeError; the catch below then leaves
    // quietly with the photo set untouched.
    dialog.CancelError = true;
    // The dialog's patterns match whatever the case, so a camera's ".JPG" shows.
    dialog.Filter = QStringLiteral("Image Files (*.jpg;*.jpeg;*.gif;*.png)|*.jpg;*.jpeg;*.gif;*.png");
    dialog.FilterIndex = 1;
    dialog.DialogTitle = QStringLiteral("Select Photos");
    dialog.MaxFileSize = 32767;
    dialog.Flags = 0x381204;
    // Raised only while the dialog is open; both the cancel path and the normal path must lower
    // it.
    ProgramState.blnModalOpen = true;
    try {
        dialog.ShowOpen();
    } catch (const platform::RuntimeError&) {
        ProgramState.blnModalOpen = false;
        return;
    }
    ProgramState.blnModalOpen = false;

    // One chosen file comes back as a full path. Several come as the folder followed by the bare
    // names, parted by null characters: "/pics", "a.jpg", "b.jpg" become "/pics/a.jpg" and
    // "/pics/b.jpg".
    const QStringList pieces = dialog.FileName.split(QChar(u'\0'), Qt::SkipEmptyParts);
    if (pieces.isEmpty()) {
        return;
    }
    QStringList files;
    QStringList shown;
    if (pieces.size() == 1) {
        files << pieces.front();
        shown << pieces.front().section(QLatin1Char('/'), -1);
    } else {
        QString folder = pieces.front();
        // The root folder already ends in a slash and must not get a second one.
        if (!folder.endsWith(QLatin1Char('/'))) {
            folder += QLatin1Char('/');
        }
        for (qsizetype i = 1; i < pieces.size(); ++i) {
            files << folder + pieces[i];
            shown << pieces[i];
        }
    }
    if (files.size() > MaxBrowsePhotos) {
        platform::ui::MsgBox(QStringLiteral("You cannot zembra more than 100 photos at a time."),
                             platform::ui::MsgBoxStyle::Information, QStringLiteral("Zembra"));
        return;
    }

    QPointer<frmUploadTo> self(this);
    ProgramState.blnAddingFiles = false;
    ProgramState.blnCancelAdding = false;
    setEnabled(false);
    frmFilesCount::ShowFor(this);
    yieldOnce();
    std::optional<QString> remarks;
    try {
        for (qsizetype i = 0; i < files.size(); ++i) {
            if (frmFilesCount::IsLoaded()) {
                frmFilesCount& form = frmFilesCount::Get();
                form.setIntFileCount(static_cast<std::int16_t>(form.intFileCount() + 1));
                // The lists shown and files are filled in step, so one index serves both.
                form.setStrFileName(shown[i]);
            }
            yieldOnce();
            yieldOnce();
            if (!self || !ProgramState.objTray) {
                break;
            }
            // Every chosen file is offered, whatever its name: the set
            // refuses what is not a photo, and its size is counted all the same.
            if (ProgramState.objTray->Count() < ProgramState.intMaxPhotos) {
                if (!remarks) {
                    remarks = WBRemarks_->Text();
                }
                // Once the set is full, files are no longer offered but the loop goes on counting
                // them; a drop stops at that point instead.
                offerFile(files[i], *remarks);
            }
            if (ProgramState.blnCancelAdding) {
                ProgramState.blnCancelAdding = false;
                yieldOnce();
                break;
            }
        }
        if (self && ProgramState.objTray) {
            lblFileCount_->setText(QString::number(ProgramState.objTray->Count()));
            lblFileCount_->show();
            showTotalSize();
        }
    } catch (const platform::RuntimeError& error) {
        platform::ui::MsgBox(QStringLiteral("%1, %2").arg(error.number()).arg(error.description()),
                             platform::ui::MsgBoxStyle::OKOnly, QStringLiteral("Zembra"));
        ProgramState.blnModalOpen = false;
    }
    ProgramState.blnCancelAdding = false;
    frmFilesCount::CloseIfOpen();
    if (self) {
        setEnabled(true);
    }
}

void frmUploadTo::cmdClear_Click() {
    cmdClear_->CheckStatus();
    frmMsgBox& box = frmMsgBox::Get();
    box.SetMessage(QStringLiteral("Are you sure?"));
    box.ShowYes(true);
    box.ShowNo(true);
    box.ShowCancel(false);
    modMain::ShowModal(&box);
    // Code 0 is the answer that goes ahead; any other leaves the set and the labels alone.
    if (frmMsgBox::ReturnCode() != 0) {
        return;
    }
    if (ProgramState.objTray) {
        ProgramState.objTray->RemoveAll();
    }
    lblFileCount_->hide();
    // Later intakes add to this figure, so without the reset the next total would still include
    // the cleared photos.
    ProgramState.dblTotalSize = 0;
    lblTotalSize_->hide();
}

void frmUploadTo::lblClearDesc_Click() {
    if (rightButton_) {
        return;
    }
    frmMsgBox& box = frmMsgBox::Get();
    box.SetMessage(QStringLiteral("Are you sure?"));
    box.ShowYes(true);
    box.ShowNo(true);
    box.ShowCancel(false);
    (void)platform::ui::ShowModal(&box);
    if (frmMsgBox::ReturnCode() == 0) {
        // Only the text box is emptied here; the photos already in the set are not touched.
        WBRemarks_->setText(QString());
    }
}
