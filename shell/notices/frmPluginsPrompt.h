#pragma once

#include "foundation/windows/DialogButton.h"
#include "platform/ui/DialogStyle.h"
#include "platform/ui/FormInstance.h"

class DownloadLink;
namespace platform::ui {
class ctCheck;
}

// The install advice: which of the three desktop sync clients were found
// (their sync folders in the program state), with a download link for each
// missing one whose download page is configured (Data/Services.ini
// [SkyDrive] DownloadPage, [Google] DriveDownloadPage, [Dropbox]
// DownloadPage; an empty one hides the link). Shown modally without the
// guard; OK closes it, and a ticked "Don't show this message again" switches
// the advice off for this run and in the settings document.
class frmPluginsPrompt final : public platform::ui::StyledDialog,
                               public platform::ui::FormInstance<frmPluginsPrompt> {
    Q_OBJECT
public:
    frmPluginsPrompt();

    // Fills the rows from the sync folders; runs once, as the window is made.
    void Form_Load();

    // The configured download page of each client (empty when none).
    [[nodiscard]] static QString SkyDriveDownloadPage();
    [[nodiscard]] static QString GoogleDriveDownloadPage();
    [[nodiscard]] static QString DropboxDownloadPage();

    [[nodiscard]] platform::ui::TitleStrip* lblCaption() const { return lblCaption_; }
    [[nodiscard]] QLabel* lblMessage() const { return lblMessage_; }
    [[nodiscard]] QLabel* lblSkydrive() const { return lblSkydrive_; }
    [[nodiscard]] QLabel* lblgdrive() const { return lblgdrive_; }
    [[nodiscard]] QLabel* lbldropbox() const { return lbldropbox_; }
    [[nodiscard]] DownloadLink* lblskydrivedownload() const { return lblskydrivedownload_; }
    [[nodiscard]] DownloadLink* lblgdrivedownload() const { return lblgdrivedownload_; }
    [[nodiscard]] DownloadLink* lbldropboxdownload() const { return lbldropboxdownload_; }
    [[nodiscard]] platform::ui::ctCheck* chkDoNotShowMeAgain() const { return chkDoNotShowMeAgain_; }
    [[nodiscard]] DialogButton* cmdOK() const { return cmdOK_; }
    [[nodiscard]] bool RightButtonDown() const { return RightButtonDown_; }

    void cmdOK_Click();
    // Esc and the window manager's close end the notice as OK does, so it is
    // unloaded and the next show starts afresh.
    void reject() override;

private:
    void link_MouseDown(Qt::MouseButton button);
    void link_Click(const QString& page);
    // Places a row's link just after its label's text.
    void placeLink(QLabel* label, DownloadLink* link);

    platform::ui::TitleStrip* lblCaption_;
    QLabel* lblMessage_;
    QLabel* lblSkydrive_;
    QLabel* lblgdrive_;
    QLabel* lbldropbox_;
    DownloadLink* lblskydrivedownload_;
    DownloadLink* lblgdrivedownload_;
    DownloadLink* lbldropboxdownload_;
    platform::ui::ctCheck* chkDoNotShowMeAgain_;
    DialogButton* cmdOK_;
    bool RightButtonDown_ = false;
};
