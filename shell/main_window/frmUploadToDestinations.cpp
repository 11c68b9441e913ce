// The main window's online destinations: Dropbox, Google Drive, SkyDrive,
// Facebook and Flickr. One skeleton runs every button, driven by the
// button's row: the photo set checked, the install advice, the description
// written into every photo, the connection, the link, the destination
// chooser, the progress panel, then the copy into the desktop client's sync
// folder or the hand-off of one job to the upload server.
#include "button/qvButton.h"
#include "connectors/clients/modMain.h"
#include "connectors/dropbox/clsDropbox.h"
#include "connectors/facebook/clsFacebook.h"
#include "connectors/flickr/clsFlickr.h"
#include "connectors/google/clsGoogle.h"
#include "connectors/skydrive/clsSkydrive.h"
#include "foundation/ProgramState.h"
#include "foundation/ServicesConfig.h"
#include "foundation/modMessages.h"
#include "foundation/windows/ModalGuard.h"
#include "foundation/windows/frmInternetConnection.h"
#include "foundation/windows/frmMsgAutoClose.h"
#include "platform/com/LocalServer.h"
#include "platform/core/RuntimeError.h"
#include "platform/shell/ShellOpen.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalShow.h"
#include "platform/ui/ctMeter.h"
#include "shell/clsTray.h"
#include "shell/main_window/frmUploadTo.h"
#include "shell/notices/frmPluginsPrompt.h"
#include "shell/notices/frmShowUploadPrompt.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <optional>

namespace {

const QString kTitle = QStringLiteral("Zembra");

// What a job carries besides the link's tokens, taken from the photo set
// before the handler first yields.
struct Job {
    QStringList paths;
    QStringList remarks;
    std::int32_t uploadSize = 0;
    QString album;

    // Full paths joined by a tab, in the set's order.
    [[nodiscard]] QString fileList() const { return paths.join(QLatin1Char('\t')); }
    // One entry per photo: a blank and its description, joined by "#", tab, "#".
    [[nodiscard]] QString descriptionList() const {
        QStringList entries;
        entries.reserve(remarks.size());
        for (const QString& r : remarks) {
            entries.append(QLatin1Char(' ') + r);
        }
        return entries.join(QStringLiteral("#\t#"));
    }
};

// Lets pending events run for about 10 ms, so that the meter is seen to move.
void pauseAndYield() {
    QEventLoop loop;
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

// One online service's part in the skeleton.
struct frmUploadTo::CloudDestination {
    enum class Opening {
        DriveClient,  // advice, description, disable, status
        DisableFirst, // disable, description, yield, status
        StatusFirst,  // description, status, disable
    };
    QString procedure;          // the handler's name, in failure reports
    qvButton* button = nullptr; // its CheckStatus runs
    Opening opening = Opening::DriveClient;
    QString ProgramStateRecord::*syncFolder = nullptr; // the desktop client's, if any
    QString (*findFolder)() = nullptr;
    int chooserCode = -1;      // frmAlbums.LoadAs; -1: no choice
    QString initialAlbum;      // FBUploadAlbumID before the chooser
    bool pleaseWait = true;    // "Please wait..." under the meter
    bool meterPlusOne = false; // the meter's maximum is one more than the photos
    QString progId;
    QString jobName;
    QString siteSection;
    QString siteKey;
    // The link: the job's leading arguments (the tokens), or no value when
    // the account is not linked.
    std::function<std::optional<QVariantList>()> link;
    // The job's argument list after its name.
    std::function<QVariantList(const QVariantList& tokens, const Job& job)> arguments;
    // Runs when the handler reaches its end after a copy or hand-off.
    std::function<void()> finished;
};

void frmUploadTo::connectCloudDestinations() {
    connect(btnDropbox_, &qvButton::Click, this, &frmUploadTo::btnDropbox_Click);
    connect(btnGoogle_, &qvButton::Click, this, &frmUploadTo::btnGoogle_Click);
    connect(btnSkyDrive_, &qvButton::Click, this, &frmUploadTo::btnSkyDrive_Click);
    connect(btnFacebook_, &qvButton::Click, this, &frmUploadTo::btnFacebook_Click);
    connect(btnFlickr_, &qvButton::Click, this, &frmUploadTo::btnFlickr_Click);
}

void frmUploadTo::mobjClsFacebook_PhotoUploaded() {
    pbrProgress_->setValue(pbrProgress_->Value() + 1);
}

void frmUploadTo::btnDropbox_Click() {
    CloudDestination row;
    row.procedure = QStringLiteral("btnDropbox_Click");
    row.button = btnDropbox_;
    row.syncFolder = &ProgramStateRecord::strDropboxFolder;
    row.findFolder = &connectors::modMain::GetDropboxFolder;
    row.chooserCode = 1;
    row.progId = QStringLiteral("ZembraCom.clsDropbox");
    row.jobName = QStringLiteral("UploadToDropBox");
    row.siteSection = QStringLiteral("Dropbox");
    row.siteKey = QStringLiteral("WebSite");
    row.link = [this]() -> std::optional<QVariantList> {
        // A new connector replaces the one of the last press.
        objDropbox_ = std::make_unique<connectors::clsDropbox>();
        const QPointer<frmUploadTo> self(this);
        bool linked = objDropbox_->IsAuthoriseUserExist();
        if (!linked && objDropbox_->CreateAccount() != 0 && !self.isNull() && !unloaded_) {
            linked = objDropbox_->IsAuthoriseUserExist();
        }
        if (!linked || self.isNull() || unloaded_) {
            return std::nullopt;
        }
        return QVariantList{objDropbox_->AccessToken(), objDropbox_->AccessTokenSecret()};
    };
    row.arguments = [](const QVariantList& tokens, const Job& job) {
        return QVariantList{tokens.value(0), tokens.value(1), job.fileList(), job.uploadSize, job.album};
    };
    runCloudDestination(row);
}

void frmUploadTo::btnGoogle_Click() {
    // The connector lives for this press only.
    std::unique_ptr<connectors::clsGoogle> google;
    CloudDestination row;
    row.procedure = QStringLiteral("btnGoogle_Click");
    row.button = btnGoogle_;
    row.syncFolder = &ProgramStateRecord::strGoogleDriveFolder;
    row.findFolder = &connectors::modMain::GetGoogleDriveFolder;
    row.chooserCode = 3;
    row.pleaseWait = false;
    row.progId = QStringLiteral("ZembraCom.clsGoogle");
    row.jobName = QStringLiteral("UploadToGoogle");
    row.siteSection = QStringLiteral("Google");
    row.siteKey = QStringLiteral("DriveWebSite");
    row.link = [this, &google]() -> std::optional<QVariantList> {
        google = std::make_unique<connectors::clsGoogle>();
        const QPointer<frmUploadTo> self(this);
        bool linked = google->IsAuthoriseUserExist();
        if (!linked && google->CreateAccount() && !self.isNull() && !unloaded_) {
            linked = google->IsAuthoriseUserExist();
        }
        if (!linked || self.isNull() || unloaded_) {
            return std::nullopt;
        }
        return QVariantList{google->AccessToken()};
    };
    row.arguments = [](const QVariantList& tokens, const Job& job) {
        return QVariantList{tokens.value(0), job.fileList(), job.uploadSize, job.album};
    };
    row.finished = [&google] { google.reset(); };
    runCloudDestination(row);
}

void frmUploadTo::btnSkyDrive_Click() {
    CloudDestination row;
    row.procedure = QStringLiteral("btnSkyDrive_Click");
    row.button = btnSkyDrive_;
    row.syncFolder = &ProgramStateRecord::strSkyDriveFolder;
    row.findFolder = &connectors::modMain::GetSkyDriveFolder;
    row.chooserCode = 2;
    row.progId = QStringLiteral("ZembraCom.clsSkydrive");
    row.jobName = QStringLiteral("UploadToSkydrive");
    row.siteSection = QStringLiteral("SkyDrive");
    row.siteKey = QStringLiteral("WebSite");
    row.link = [this]() -> std::optional<QVariantList> {
        objSkydrive_ = std::make_unique<connectors::clsSkydrive>();
        const QPointer<frmUploadTo> self(this);
        bool linked = objSkydrive_->IsAuthoriseUserExist();
        if (!linked && objSkydrive_->CreateAccount() != 0 && !self.isNull() && !unloaded_) {
            linked = objSkydrive_->IsAuthoriseUserExist();
        }
        if (!linked || self.isNull() || unloaded_) {
            return std::nullopt;
        }
        return QVariantList{objSkydrive_->AccessToken()};
    };
    row.arguments = [](const QVariantList& tokens, const Job& job) {
        return QVariantList{tokens.value(0), job.fileList(), job.uploadSize, job.album};
    };
    row.finished = [this] { objSkydrive_.reset(); };
    runCloudDestination(row);
}

void frmUploadTo::btnFacebook_Click() {
    CloudDestination row;
    row.procedure = QStringLiteral("btnFacebook_Click");
    row.button = btnFacebook_;
    row.opening = CloudDestination::Opening::DisableFirst;
    row.chooserCode = 0;
    row.initialAlbum = QStringLiteral("me");
    row.progId = QStringLiteral("ZembraCom.clsFacebook");
    row.jobName = QStringLiteral("UploadToFacebook");
    row.siteSection = QStringLiteral("Facebook");
    row.siteKey = QStringLiteral("WebSite");
    row.link = [this]() -> std::optional<QVariantList> {
        connectors::clsFacebook* facebook = mobjClsFacebook_.get();
        if (facebook == nullptr) {
            return std::nullopt;
        }
        const QPointer<frmUploadTo> self(this);
        bool linked = facebook->IsAuthoriseUserExist();
        if (!linked) {
            // The old token and user go before the new login, so a refused
            // login leaves the account unlinked.
            facebook->DeleteFacebookUser();
            if (facebook->CreateFacebookAccount() != 0 && !self.isNull() && !unloaded_ &&
                mobjClsFacebook_.get() == facebook) {
                linked = facebook->IsAuthoriseUserExist();
            }
        }
        if (!linked || self.isNull() || unloaded_ || mobjClsFacebook_.get() != facebook) {
            return std::nullopt;
        }
        return QVariantList{facebook->AccessToken()};
    };
    row.arguments = [](const QVariantList& tokens, const Job& job) {
        return QVariantList{tokens.value(0),
                            job.fileList(),
                            job.descriptionList(),
                            job.uploadSize,
                            QStringLiteral("ALL_FRIENDS"),
                            job.album};
    };
    runCloudDestination(row);
}

void frmUploadTo::btnFlickr_Click() {
    std::unique_ptr<connectors::clsFlickr> flickr;
    CloudDestination row;
    row.procedure = QStringLiteral("btnFlickr_Click");
    row.button = btnFlickr_;
    row.opening = CloudDestination::Opening::StatusFirst;
    row.meterPlusOne = true;
    row.progId = QStringLiteral("ZembraCom.clsFlickr");
    row.jobName = QStringLiteral("UploadToFlickr");
    row.siteSection = QStringLiteral("Flickr");
    row.siteKey = QStringLiteral("WebSite");
    row.link = [this, &flickr]() -> std::optional<QVariantList> {
        flickr = std::make_unique<connectors::clsFlickr>();
        const QPointer<frmUploadTo> self(this);
        QString token = flickr->GetFlickrUserAuthCode();
        if (!flickr->CheckFlickrUser(token)) {
            // The stored token was refused: only a new authorization gives
            // one to use; when it fails, the refused token is not sent.
            token = flickr->CreateFlickrAccount() ? flickr->GetFlickrUserAuthCode() : QString();
        }
        QCoreApplication::processEvents();
        if (self.isNull() || unloaded_) {
            return std::nullopt;
        }
        setEnabled(true);
        if (token.isEmpty()) {
            return std::nullopt;
        }
        return QVariantList{token};
    };
    row.arguments = [](const QVariantList& tokens, const Job& job) {
        return QVariantList{tokens.value(0), job.fileList(), job.descriptionList(),
                            QString(),       QString(),      job.uploadSize};
    };
    row.finished = [&flickr] { flickr.reset(); };
    runCloudDestination(row);
}

void frmUploadTo::runCloudDestination(const CloudDestination& row) {
    const QPointer<frmUploadTo> self(this);
    // The tray's exit may unload the window during any yield or modal window.
    const auto gone = [this, &self] { return self.isNull() || unloaded_; };
    const auto yield = [&gone] {
        QCoreApplication::processEvents();
        return !gone();
    };

    // 1. An empty photo set.
    if (ProgramState.objTray == nullptr || ProgramState.objTray->Count() == 0) {
        (void)modMessages::funcMessageDisplay(65, 64, kTitle);
        return;
    }
    // 2. The install advice, while it is on and the service's client is missing.
    if (row.opening == CloudDestination::Opening::DriveClient && ProgramState.blnStartupPrompt) {
        ProgramState.strGoogleDriveFolder = connectors::modMain::GetGoogleDriveFolder();
        ProgramState.strSkyDriveFolder = connectors::modMain::GetSkyDriveFolder();
        ProgramState.strDropboxFolder = connectors::modMain::GetDropboxFolder();
        if ((ProgramState.*row.syncFolder).trimmed().isEmpty()) {
            (void)platform::ui::ShowModal(&frmPluginsPrompt::Get());
            if (gone()) {
                return;
            }
        }
    }
    // 3. to 5. The description into every photo, the window disabled, the
    // button's status; the job's photos are taken now, before any yield.
    Job job;
    const auto describe = [this, &job] {
        ApplyDescriptionToAll();
        const std::shared_ptr<clsTray> tray = ProgramState.objTray;
        const std::int32_t count = tray ? tray->Count() : 0;
        for (std::int32_t i = 0; i < count; ++i) {
            job.paths.append(tray->PhotoInfo(i, clsTray::PhotoFilePath));
            job.remarks.append(tray->PhotoInfo(i, clsTray::PhotoRemarks));
        }
        job.uploadSize = ProgramState.lngUploadSize;
    };
    switch (row.opening) {
    case CloudDestination::Opening::DriveClient:
        describe();
        setEnabled(false);
        row.button->CheckStatus();
        break;
    case CloudDestination::Opening::DisableFirst:
        setEnabled(false);
        describe();
        if (!yield()) {
            return;
        }
        row.button->CheckStatus();
        break;
    case CloudDestination::Opening::StatusFirst:
        describe();
        row.button->CheckStatus();
        setEnabled(false);
        break;
    }
    if (gone()) {
        return;
    }
    // 6. The connection.
    if (!ProgramState.blnInternetOK) {
        modMain::ShowModal(&frmInternetConnection::Get());
        if (!gone()) {
            setEnabled(true);
        }
        return;
    }
    try {
        // 7. The link.
        const std::optional<QVariantList> tokens = row.link();
        if (gone()) {
            return;
        }
        if (!tokens) {
            (void)modMessages::funcMessageDisplay(573, 64, kTitle);
            if (!gone()) {
                setEnabled(true);
            }
            return;
        }
        // 8. The client's folder, looked for again.
        if (row.syncFolder != nullptr) {
            ProgramState.*row.syncFolder = row.findFolder();
        }
        // 9. and 10. The destination.
        if (row.chooserCode >= 0) {
            FBUploadAlbumID_ = row.initialAlbum;
            showDestinationChooser(static_cast<std::uint8_t>(row.chooserCode));
            if (gone()) {
                return;
            }
            setEnabled(true);
            if (FBUploadAlbumID_.isEmpty()) {
                return;
            }
        }
        job.album = FBUploadAlbumID_;
        // 11. The progress panel.
        const std::int32_t photos = static_cast<std::int32_t>(job.paths.size());
        pbrProgress_->setMin(0);
        pbrProgress_->setValue(0);
        pbrProgress_->setMax(row.meterPlusOne ? photos + 1 : photos);
        ShowProgress(true);
        lblUpdateCaption_->setText(QStringLiteral("Progress..."));
        if (row.pleaseWait) {
            lblPbrCaption_->setText(QStringLiteral("Please wait..."));
        }
        const QString syncFolder = row.syncFolder != nullptr ? ProgramState.*row.syncFolder : QString();
        if (!syncFolder.isEmpty()) {
            // 12. The copy into the sync folder, then "Done!" and the folder.
            QString destination;
            const std::int32_t failed = CopyToSyncFolder(syncFolder, job.album, job.paths, destination);
            if (gone()) {
                return;
            }
            if (failed == 0) {
                frmMsgAutoClose::ShowDone();
                if (gone()) {
                    return;
                }
                (void)platform::shell::ShellOpen(destination);
            }
        } else {
            // 13. The hand-off to the upload server.
            for (qsizetype i = 0; i < job.paths.size(); ++i) {
                pbrProgress_->setValue(pbrProgress_->Value() + 1);
                pauseAndYield();
                if (gone()) {
                    return;
                }
            }
            // The object serves this hand-off only: the server runs a job it
            // was handed whether or not the object is still held, so it is
            // released at once and a long session keeps none.
            const UploadObject server = platform::com::CreateRemoteObject(row.progId);
            if (gone()) {
                return;
            }
            server->callClassFunction(row.jobName, row.arguments(*tokens, job));
            server->Release();
            const bool panelFirst = row.opening != CloudDestination::Opening::DriveClient;
            if (panelFirst) {
                if (!yield()) {
                    return;
                }
                ShowProgress(false);
            }
            if (ProgramState.blnUploadPrompt) {
                (void)platform::ui::ShowModal(&frmShowUploadPrompt::Get());
            } else {
                frmMsgAutoClose::ShowDone();
            }
            if (gone()) {
                return;
            }
            const QString site = ServicesConfig::value(row.siteSection, row.siteKey);
            if (!site.trimmed().isEmpty()) {
                (void)platform::shell::ShellOpen(site.trimmed());
            }
        }
        // 14.
        ShowProgress(false);
        if (row.finished) {
            row.finished();
        }
    } catch (const platform::RuntimeError& e) {
        // A server that cannot be started or reached, or any other failure
        // on the way: reported here, and the window is given back.
        if (gone()) {
            return;
        }
        ShowProgress(false);
        setEnabled(true);
        platform::ui::MsgBox(QStringLiteral("Error %1 (%2) in procedure %3 of Form frmUploadTo")
                                 .arg(e.number())
                                 .arg(e.description(), row.procedure),
                             platform::ui::MsgBoxStyle::OKOnly, kTitle);
    }
}
