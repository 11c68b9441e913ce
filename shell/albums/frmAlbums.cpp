#include "shell/albums/frmAlbums.h"

#include "button/qvButton.h"
#include "connectors/dropbox/clsDropbox.h"
#include "connectors/facebook/clsFacebook.h"
#include "connectors/google/clsGoogle.h"
#include "connectors/skydrive/clsSkydrive.h"
#include "foundation/ProgramState.h"
#include "foundation/modApiDeclaration.h"
#include "foundation/windows/DragForm.h"
#include "foundation/windows/ModalGuard.h"
#include "foundation/windows/frmInternetConnection.h"
#include "foundation/windows/frmSck.h"
#include "platform/core/RuntimeError.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalShow.h"
#include "platform/ui/Twips.h"
#include "platform/ui/ctFrame.h"
#include "platform/ui/ctRadio.h"
#include "shell/albums/AlbumLists.h"
#include "shell/unicode/ctlUnicodeCombo.h"
#include "shell/unicode/ctlUnicodeTextBox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QMouseEvent>

namespace {
using platform::ui::MoveTwips;

// Sizes are in twips, 1440 to the inch. At 96 dots per inch a pixel is 15 twips, so the 5400 by
// 4260 form takes 360 by 284 pixels.
constexpr int FormWidth = 5400;
constexpr int FormHeight = 4260;
constexpr int TitleHeight = 420;
// The vertical space LayoutForDropbox leaves between controls. The design layout in the
// constructor uses fixed positions instead.
constexpr int Gap = 165;
constexpr int ControlWidth = 4500;
constexpr int ButtonsHeight = 690;

const QString MessageTitle = QStringLiteral("Zembra");
const QString EmptyNameMessage = QStringLiteral("Please enter an Album Name.");
// The design texts are set at construction. They stay in place wherever Form_Load has no
// replacement for the service, which includes an unknown code.
const QString DesignTitle = QStringLiteral("Facebook Albums");
const QString DesignExplanation = QStringLiteral(
    "Besides zembraing Photos to the default Zembra Album, you can Zembra Photos to existing, or "
    "new Albums on Facebook.");
const QString DesignExisting = QStringLiteral("Select Album");
const QString DesignNew = QStringLiteral("Create New Album");
// These placeholders also mark an untouched name box: NewEntryResult refuses a name equal to the
// current one. A new wording must therefore reach both the box and the comparison through
// NamePlaceholder().
const QString AlbumPlaceholder = QStringLiteral("Enter Album Name");
const QString FolderPlaceholder = QStringLiteral("Enter a Folder Name");

// loadAs_ is a raw byte and can hold a value outside the enum. The code is unsigned, so the upper
// bound is enough: 3 passes and 4 does not. A service added after GoogleDrive needs this bound
// moved.
bool isService(std::uint8_t code) {
    return code <= static_cast<std::uint8_t>(AlbumsService::GoogleDrive);
}

// The busy window is up from the start of the load to its end, however the
// load ends.
class BusyWindow {
public:
    BusyWindow() {
        frmSck& busy = frmSck::Get();
        busy.SetMessage(QStringLiteral("Busy"));
        platform::ui::ShowModeless(&busy);
    }
    ~BusyWindow() { frmSck::Unload(); }
    // A copy would run the destructor a second time and unload the shared busy window while the
    // load is still going on.
    BusyWindow(const BusyWindow&) = delete;
    BusyWindow& operator=(const BusyWindow&) = delete;
};

} // namespace

// The initialisers run in the order the header declares the members, so each frame must be
// declared before the controls built inside it: fraDropbox1_ before lblTitle_, fraDBHC_ before
// lblDBHC_, ctFrame3_ before the line and the buttons. The raw pointers own nothing, as Qt deletes
// the child widgets with their parents.
frmAlbums::frmAlbums()
    : fraDropbox1_(new QFrame(this)), lblTitle_(new platform::ui::TitleStrip(DesignTitle, fraDropbox1_)),
      fraDBHC_(new platform::ui::ctFrame(this)),
      lblDBHC_(platform::ui::MakeMessageLabel(fraDBHC_, DesignExplanation)),
      ctFrame2_(new platform::ui::ctFrame(this)), ctFrame3_(new platform::ui::ctFrame(this)),
      rdoExisiting_(new platform::ui::ctRadio(DesignExisting, this)), uccboAlbum_(new ctlUnicodeCombo(this)),
      rdoNew_(new platform::ui::ctRadio(DesignNew, this)), uctxtAlbum_(new ctlUnicodeTextBox(this)),
      Line3_(new QFrame(ctFrame3_)), btnOK_(MakeDialogButton(ctFrame3_, QStringLiteral("OK"))),
      btnCancel_(MakeDialogButton(ctFrame3_, QStringLiteral("Cancel"))) {
    setObjectName(QStringLiteral("frmAlbums"));
    setWindowTitle(DesignTitle);
    fraDropbox1_->setObjectName(QStringLiteral("fraDropbox1"));
    lblTitle_->setObjectName(QStringLiteral("lblTitle"));
    fraDBHC_->setObjectName(QStringLiteral("fraDBHC"));
    lblDBHC_->setObjectName(QStringLiteral("lblDBHC"));
    lblDBHC_->setFont(platform::ui::DialogFont(10));
    ctFrame2_->setObjectName(QStringLiteral("ctFrame2"));
    ctFrame3_->setObjectName(QStringLiteral("ctFrame3"));
    rdoExisiting_->setObjectName(QStringLiteral("rdoExisiting"));
    uccboAlbum_->setObjectName(QStringLiteral("uccboAlbum"));
    rdoNew_->setObjectName(QStringLiteral("rdoNew"));
    uctxtAlbum_->setObjectName(QStringLiteral("uctxtAlbum"));
    Line3_->setObjectName(QStringLiteral("Line3"));
    btnOK_->setObjectName(QStringLiteral("btnOK"));
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    // A plain child widget does not paint its own background unless this is on, so without it the
    // strip colour set below would not show.
    fraDropbox1_->setAutoFillBackground(true);
    QPalette strip = fraDropbox1_->palette();
    strip.setColor(QPalette::Window, platform::ui::DialogColors::TitleStrip);
    fraDropbox1_->setPalette(strip);
    Line3_->setFrameShape(QFrame::HLine);
    Line3_->setFrameShadow(QFrame::Plain);
    // A plain frame line is drawn in the WindowText colour, so that role gives the separator its
    // grey.
    QPalette line = Line3_->palette();
    line.setColor(QPalette::WindowText, QColor(0xD0, 0xD0, 0xD0));
    Line3_->setPalette(line);
    for (platform::ui::ctRadio* option : {rdoExisiting_, rdoNew_}) {
        option->setFont(platform::ui::DialogFont(10, true));
    }
    // Frames lie behind the controls they hold.
    ctFrame2_->lower();
    fraDBHC_->lower();

    // The design layout.
    const int frame = platform::ui::PixelsToTwipsX(platform::ui::DialogFrameWidth);
    // Centres the control column: (5400 - 4500) / 2 = 450 twips on each side.
    const int left = (FormWidth - ControlWidth) / 2;
    platform::ui::ResizeTwips(this, FormWidth, FormHeight);
    // Positions are relative to the parent widget. The label starts at 0, 0 because it sits inside
    // the strip, while the radio buttons and boxes are children of the form and take form
    // coordinates even where they appear inside ctFrame2_.
    MoveTwips(fraDropbox1_, frame, frame, FormWidth - 2 * frame, TitleHeight);
    MoveTwips(lblTitle_, 0, 0, FormWidth - 2 * frame, TitleHeight);
    MoveTwips(fraDBHC_, left, 555, ControlWidth, 810);
    MoveTwips(lblDBHC_, 0, 0, ControlWidth, 810);
    MoveTwips(ctFrame2_, frame, 1440, FormWidth - 2 * frame, 2100);
    MoveTwips(rdoExisiting_, left, 1530, ControlWidth, 330);
    MoveTwips(uccboAlbum_, left, 1905, ControlWidth, 390);
    MoveTwips(rdoNew_, left, 2460, ControlWidth, 330);
    MoveTwips(uctxtAlbum_, left, 2835, ControlWidth, 390);
    MoveTwips(ctFrame3_, frame, 3540, FormWidth - 2 * frame, ButtonsHeight);
    MoveTwips(Line3_, left, 0, ControlWidth, 15);
    // Both buttons are placed back from the right edge of the column. Cancel runs from 3750 to
    // 4950 and OK from 2400 to 3600, which leaves 150 twips between them.
    MoveTwips(btnCancel_, left + ControlWidth - 1200, 150, 1200, 420);
    MoveTwips(btnOK_, left + ControlWidth - 2550, 150, 1200, 420);
    // An existing entry is the starting choice. FillList switches to the new entry when it finds
    // nothing to list.
    rdoExisiting_->setValue(true);

    // The title label reports presses through its own signal, while presses that reach the strip
    // around it arrive through eventFilter. Both start the same drag.
    connect(lblTitle_, &platform::ui::TitleStrip::pressed, this, [this] { modGeneric::DragForm(this); });
    fraDropbox1_->installEventFilter(this);
    OnDialogButtonClick(btnOK_, this, [this] { btnOK_Click(); });
    OnDialogButtonClick(btnCancel_, this, [this] { btnCancel_Click(); });
    // Choosing the new entry moves the focus to the name box so the user can type at once.
    // focusChanged then sets the same option again, which leaves the choice as it is.
    connect(rdoNew_, &platform::ui::ctRadio::Click, this, [this] {
        if (rdoNew_->Value()) {
            uctxtAlbum_->SetSuperfocus();
        }
    });
    // The signal covers the whole application, so the handler also runs for focus moves in other
    // windows and must check which widget it got. The connection is kept so that the destructor
    // can cut it.
    focusConnection_ = connect(qApp, &QApplication::focusChanged, this,
                               [this](QWidget*, QWidget* now) { focusChanged(now); });
}

frmAlbums::~frmAlbums() {
    // The children go before QObject's own clean-up would cut this link, and
    // their going moves the focus: the handler must not run on a half-gone window.
    disconnect(focusConnection_);
}

// Dropbox alone speaks of a folder here; the other codes, unknown ones included, get the album
// wording.
QString frmAlbums::NamePlaceholder() const {
    return loadAs_ == static_cast<std::uint8_t>(AlbumsService::Dropbox) ? FolderPlaceholder
                                                                        : AlbumPlaceholder;
}

void frmAlbums::setVisible(bool visible) {
    // The load runs as the window is first shown, once the caller has set
    // the service and the calling window.
    if (visible && !loaded_ && !loading_ && !unloaded_) {
        // Form_Load processes events, so another show request can arrive while it runs. This flag
        // keeps such a request from starting a second load, and loaded_ does the same for later
        // shows.
        loading_ = true;
        Form_Load();
        loading_ = false;
        loaded_ = true;
    }
    // The base class shows the window after the load, so it appears already filled, sized and
    // centred. Hiding comes straight here.
    StyledDialog::setVisible(visible);
}

void frmAlbums::Form_Load() {
    listingFailure_.clear();
    LoadWhileBusy();
    // A failed listing is reported as a failed creation is, once the busy
    // window has gone; the chooser opens all the same with what it could
    // list (Facebook's default album), and the user may cancel or go on.
    if (!listingFailure_.isEmpty()) {
        platform::ui::MsgBox(listingFailure_, platform::ui::MsgBoxStyle::Exclamation, MessageTitle);
    }
}

void frmAlbums::LoadWhileBusy() {
    const BusyWindow busy;
    uctxtAlbum_->setAutoDisplayText(NamePlaceholder());
    uctxtAlbum_->UserControlInitialize();
    uccboAlbum_->UserControlInitialize();
    QCoreApplication::processEvents();

    switch (loadAs_) {
    case static_cast<std::uint8_t>(AlbumsService::Facebook):
        lblTitle_->setText(QStringLiteral("Facebook Albums "));
        break;
    case static_cast<std::uint8_t>(AlbumsService::Dropbox):
        lblTitle_->setText(QStringLiteral("Dropbox Folders"));
        lblDBHC_->setText(QStringLiteral("You can Zembra Photos to existing or new Folders on Dropbox."));
        rdoExisiting_->setCaption(QStringLiteral("Select Folder"));
        rdoNew_->setCaption(QStringLiteral("Create New Folder"));
        LayoutForDropbox();
        break;
    case static_cast<std::uint8_t>(AlbumsService::SkyDrive):
        lblTitle_->setText(QStringLiteral("SkyDrive Albums"));
        lblDBHC_->setText(QStringLiteral("You can Zembra Photos to existing or new Folders on SkyDrive."));
        break;
    case static_cast<std::uint8_t>(AlbumsService::GoogleDrive):
        lblTitle_->setText(QStringLiteral("Google Drive Albums"));
        lblDBHC_->setText(
            QStringLiteral("You can Zembra Photos to existing or new Folders on Google Drive."));
        break;
    default:
        break;
    }
    FillList();
    modApiDeclaration::CenterFormInWorkArea(this);
    setWindowTitle(lblTitle_->text());
    uctxtAlbum_->setText(NamePlaceholder());
}

// Stacks the controls under the explanation, each placed from the actual position and height of
// the one before, so the order of the moves matters. With the design sizes and no pixel rounding
// the tops become 1530, 2025, 2580 and 3075. ctFrame2_ then grows from 2100 to 2190, the button
// frame moves to 3630 and the form height becomes 3630 + 690 + 75 = 4395.
void frmAlbums::LayoutForDropbox() {
    const int bottomOfText = platform::ui::TopTwips(fraDBHC_) + platform::ui::HeightTwips(fraDBHC_);
    const auto below = [](QWidget* w) {
        return platform::ui::TopTwips(w) + platform::ui::HeightTwips(w) + Gap;
    };
    MoveTwips(rdoExisiting_, platform::ui::LeftTwips(rdoExisiting_), bottomOfText + Gap);
    MoveTwips(uccboAlbum_, platform::ui::LeftTwips(uccboAlbum_), below(rdoExisiting_));
    MoveTwips(rdoNew_, platform::ui::LeftTwips(rdoNew_), below(uccboAlbum_));
    MoveTwips(uctxtAlbum_, platform::ui::LeftTwips(uctxtAlbum_), below(rdoNew_));
    const int frameTop = platform::ui::TopTwips(ctFrame2_);
    MoveTwips(ctFrame2_, platform::ui::LeftTwips(ctFrame2_), frameTop, platform::ui::WidthTwips(ctFrame2_),
              below(uctxtAlbum_) - frameTop);
    const int buttonsTop = frameTop + platform::ui::HeightTwips(ctFrame2_);
    MoveTwips(ctFrame3_, platform::ui::LeftTwips(ctFrame3_), buttonsTop);
    platform::ui::ResizeTwips(this, platform::ui::WidthTwips(this),
                              buttonsTop + platform::ui::HeightTwips(ctFrame3_) + 75);
}

// Empty text means there is no local folder to work with, and the connector is used instead.
// Facebook and unknown codes always end there. FillList, NewEntryResult and btnOK_Click all base
// their choice on this answer, so they must read it the same way.
QString frmAlbums::SyncFolder() const {
    switch (loadAs_) {
    case static_cast<std::uint8_t>(AlbumsService::Dropbox):
        return ProgramState.strDropboxFolder;
    case static_cast<std::uint8_t>(AlbumsService::SkyDrive):
        return ProgramState.strSkyDriveFolder;
    case static_cast<std::uint8_t>(AlbumsService::GoogleDrive):
        return ProgramState.strGoogleDriveFolder;
    default:
        return {};
    }
}

void frmAlbums::FillList() {
    const QString folder = SyncFolder();
    const bool fromService =
        loadAs_ == static_cast<std::uint8_t>(AlbumsService::Facebook) || folder.isEmpty();
    AlbumLists::Entries entries;
    bool read = true;
    if (!fromService) {
        entries = AlbumLists::SyncFolders(
            folder, loadAs_ == static_cast<std::uint8_t>(AlbumsService::Dropbox), &read);
        if (!read) {
            listingFailure_ = QStringLiteral("Zembra could not read the folders in \"") +
                              QDir::toNativeSeparators(folder) + QStringLiteral("\".");
        }
    } else {
        // A listing that fails, or a reply that cannot be read, leaves the
        // list without the service's entries and is reported once the load
        // is done: an empty list alone would have the user create an album
        // or folder that may well exist already.
        QString reply;
        try {
            reply = ServiceListing();
        } catch (const platform::RuntimeError&) {
            read = false;
        } catch (const std::exception&) {
            read = false;
        }
        bool replyRead = false;
        switch (loadAs_) {
        case static_cast<std::uint8_t>(AlbumsService::Facebook):
            entries = AlbumLists::FacebookAlbums(reply, &replyRead);
            break;
        case static_cast<std::uint8_t>(AlbumsService::Dropbox):
            entries = AlbumLists::DropboxFolders(reply, &replyRead);
            break;
        case static_cast<std::uint8_t>(AlbumsService::SkyDrive):
            entries = AlbumLists::SkyDriveFolders(reply, &replyRead);
            break;
        case static_cast<std::uint8_t>(AlbumsService::GoogleDrive):
            entries = AlbumLists::GoogleDriveFolders(reply, &replyRead);
            break;
        default:
            return;
        }
        if (!read || !replyRead) {
            listingFailure_ = QStringLiteral("Zembra could not read your ") + lblTitle_->text().trimmed() +
                              QStringLiteral(". Please check your connection and try again.");
        }
    }
    if (fromService) {
        uccboAlbum_->ClearList();
    }
    for (const AlbumLists::Entry& entry : entries) {
        const std::int32_t index = uccboAlbum_->AddItem(entry.text);
        uccboAlbum_->setListCargo(index, entry.cargo);
    }
    if (loadAs_ == static_cast<std::uint8_t>(AlbumsService::Facebook)) {
        uccboAlbum_->Sort();
        uccboAlbum_->setListIndex(0);
        return;
    }
    if (uccboAlbum_->ListCount() == 0) {
        rdoExisiting_->setEnabled(false);
        uccboAlbum_->SetEnabled(false);
        rdoNew_->setValue(true);
    } else {
        uccboAlbum_->Sort();
        uccboAlbum_->setListIndex(0);
    }
}

// Makes a new connector for the service and asks it for the list. The connector is stored before
// the call, so it remains for NewEntryResult even when the listing throws.
QString frmAlbums::ServiceListing() {
    switch (loadAs_) {
    case static_cast<std::uint8_t>(AlbumsService::Facebook):
        clsFacebook_ = std::make_unique<connectors::clsFacebook>();
        return clsFacebook_->FillFBAlbumList();
    case static_cast<std::uint8_t>(AlbumsService::Dropbox):
        clsDropbox_ = std::make_unique<connectors::clsDropbox>();
        return clsDropbox_->GetDBFolderList();
    case static_cast<std::uint8_t>(AlbumsService::SkyDrive):
        clsSkydrive_ = std::make_unique<connectors::clsSkydrive>();
        clsSkydrive_->RefeshToken();
        return clsSkydrive_->GetFolderList();
    case static_cast<std::uint8_t>(AlbumsService::GoogleDrive):
        clsGoogle_ = std::make_unique<connectors::clsGoogle>();
        return clsGoogle_->GetFolderList();
    default:
        return {};
    }
}

bool frmAlbums::NewEntryResult(QString& result) {
    const QString name = uctxtAlbum_->Text();
    const bool facebook = loadAs_ == static_cast<std::uint8_t>(AlbumsService::Facebook);
    QString refusal;
    // Blanks around the placeholder do not make it a name.
    if (name.trimmed().isEmpty() || name.trimmed() == NamePlaceholder()) {
        refusal = EmptyNameMessage;
    } else {
        refusal = AlbumLists::RefusedName(name, !facebook);
    }
    if (!refusal.isEmpty()) {
        platform::ui::MsgBox(refusal, platform::ui::MsgBoxStyle::Information, MessageTitle);
        uctxtAlbum_->SetSuperfocus();
        return false;
    }
    if (!facebook && !SyncFolder().isEmpty()) {
        result = name;
        return true;
    }
    bool created = false;
    try {
        switch (loadAs_) {
        case static_cast<std::uint8_t>(AlbumsService::Facebook):
            if (!clsFacebook_) {
                clsFacebook_ = std::make_unique<connectors::clsFacebook>();
            }
            result = clsFacebook_->CreateAlbum(name);
            created = !result.isEmpty();
            break;
        case static_cast<std::uint8_t>(AlbumsService::Dropbox):
            if (!clsDropbox_) {
                clsDropbox_ = std::make_unique<connectors::clsDropbox>();
            }
            // Dropbox refuses to create a folder that exists (names compared
            // without letter case): a listed folder is taken as it is.
            created = ListedFolder(name) || clsDropbox_->CreateFolder(name);
            result = name;
            break;
        case static_cast<std::uint8_t>(AlbumsService::SkyDrive):
            if (!clsSkydrive_) {
                clsSkydrive_ = std::make_unique<connectors::clsSkydrive>();
            }
            result = clsSkydrive_->CreateAlbum(name);
            created = !result.isEmpty();
            break;
        case static_cast<std::uint8_t>(AlbumsService::GoogleDrive):
            if (!clsGoogle_) {
                clsGoogle_ = std::make_unique<connectors::clsGoogle>();
            }
            result = clsGoogle_->CreateAlbum(name, QString());
            created = !result.isEmpty();
            break;
        default:
            return true;
        }
    } catch (const platform::RuntimeError&) {
        created = false;
    } catch (const std::exception&) {
        created = false;
    }
    if (!created) {
        platform::ui::MsgBox(QStringLiteral("Zembra could not create \"") + name +
                                 QStringLiteral("\". Please check your connection and try again."),
                             platform::ui::MsgBoxStyle::Exclamation, MessageTitle);
        result.clear();
        return false;
    }
    return true;
}

bool frmAlbums::ListedFolder(const QString& name) {
    for (std::int32_t i = 0; i < uccboAlbum_->ListCount(); ++i) {
        if (uccboAlbum_->ListText(i).compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

void frmAlbums::btnOK_Click() {
    // Without a connection the notice is shown and the chooser stays open with its choices intact.
    if (!ProgramState.blnInternetOK) {
        modMain::ShowModal(&frmInternetConnection::Get());
        return;
    }
    // done() writes empty text while written_ is false, so the flag is set here although nothing
    // was written. The caller's property keeps the value it had.
    if (!isService(loadAs_)) {
        // Nothing is handed back for an unknown service.
        written_ = true;
        done(Accepted);
        return;
    }
    QString result;
    if (rdoNew_->Value()) {
        if (!NewEntryResult(result)) {
            return;
        }
    } else {
        const std::int32_t index = uccboAlbum_->ListIndex();
        // Decides what identifies a listed entry. Dropbox with a sync folder hands back the
        // folder's text; Dropbox without one hands back the cargo taken from the service's reply.
        // Facebook always uses the cargo.
        const bool clientPresent =
            loadAs_ != static_cast<std::uint8_t>(AlbumsService::Facebook) && !SyncFolder().isEmpty();
        result = clientPresent ? uccboAlbum_->ListText(index) : uccboAlbum_->ListCargo(index);
    }
    // The result must be written before done(), which would otherwise write empty text and then
    // drop the calling window.
    WriteResult(result);
    done(Accepted);
}

void frmAlbums::btnCancel_Click() {
    WriteResult(QString());
    done(Rejected);
}

// The flag is set even when there is no window to write to. parentWindow_ is a QPointer and turns
// null if the calling window is destroyed first, so the write is then skipped.
void frmAlbums::WriteResult(const QString& result) {
    written_ = true;
    if (parentWindow_) {
        parentWindow_->setProperty(ResultProperty, result);
    }
}

// Every close but OK (Cancel, Esc, the window manager's close) hands back
// empty text: the caller's preset would otherwise stand as a choice.
void frmAlbums::done(int result) {
    if (!written_) {
        WriteResult(QString());
    }
    // The base class finishes the close first, so code reacting to it can still read
    // ParentWindow(). Form_Unload clears that afterwards.
    StyledDialog::done(result);
    Form_Unload();
}

void frmAlbums::Form_Unload() {
    if (unloaded_) {
        return;
    }
    // Set before the clean-up so that a nested call returns at once. It also keeps setVisible from
    // loading a closed form again.
    unloaded_ = true;
    parentWindow_.clear();
    clsFacebook_.reset();
    clsDropbox_.reset();
    clsSkydrive_.reset();
    clsGoogle_.reset();
    // Unload comes last, and no member is used after it.
    Unload(this);
}

void frmAlbums::focusChanged(QWidget* now) {
    // Qt passes null when no widget has the focus, for example when the user switches to another
    // application. The choice then stays as it is.
    if (now == nullptr) {
        return;
    }
    // The focus may sit on an inner widget of the box, so descendants count too. isAncestorOf is
    // false for the widget itself, hence the separate comparison. The combo branch also requires
    // an enabled option, so an empty list cannot be chosen by focus.
    if (now == uctxtAlbum_ || uctxtAlbum_->isAncestorOf(now)) {
        rdoNew_->setValue(true);
    } else if ((now == uccboAlbum_ || uccboAlbum_->isAncestorOf(now)) && rdoExisiting_->isEnabled()) {
        rdoExisiting_->setValue(true);
    }
}

bool frmAlbums::eventFilter(QObject* watched, QEvent* event) {
    if (watched == fraDropbox1_ && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        modGeneric::DragForm(this);
        // Returning true ends the handling of this press. Everything else goes on to the base
        // class.
        return true;
    }
    return StyledDialog::eventFilter(watched, event);
}
