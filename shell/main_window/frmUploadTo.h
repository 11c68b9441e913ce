#pragma once

#include "platform/ui/FormInstance.h"

#include <QPixmap>
#include <QString>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class CrossLabel;
class QLabel;
class QMimeData;
class QUrl;
class ctlUMultilineTxtBox;
class qvButton;
namespace connectors {
class clsDropbox;
class clsFacebook;
class clsSkydrive;
} // namespace connectors
namespace platform::com {
class RemoteObject;
}
namespace platform::web {
class WebBrowser;
}
namespace platform::ui {
class ctCombo;
class ctImage;
class ctMeter;
} // namespace platform::ui

// The program's one working window: a borderless window of 9375 x 6930 twips
// with the drop zone, the description, the upload size, one button per
// destination, the progress panel and the advertisement panel, in one of six
// colour skins. The tray host loads it, shows and hides it; it is unloaded
// when the program ends, or by a close of the system (the program then stays
// in the tray and the next show loads it anew).
//
// Its members are defined by concern, one file each in this folder:
//   frmUploadTo.cpp              the controls' construction and the load
//   frmUploadToFrame.cpp         dragging, hover colours, hiding, Exit, the maker's link, system closes
//   frmUploadToSkin.cpp          the skin's colours and the buttons' tooltips
//   frmUploadToPictures.cpp      the artwork: skins, destination pictures, drop zone, icon
//   frmUploadToSizeList.cpp      the upload-size list and the important note
//   frmUploadToIntake.cpp        the drop zone, drops, Browse, Clear and the description's clear
//   frmUploadToAds.cpp           the advertisement request and the choice of page
//   frmUploadToAdsPanel.cpp      the advertisement panel's browser
//   frmUploadToProgress.cpp      the progress panel
//   frmUploadToDestinations.cpp  the online destinations and the hand-off to the upload server
//   frmUploadToChooser.cpp       the destination chooser as the online destinations open it
//   frmUploadToSyncCopy.cpp      the copy into a desktop client's sync folder (with SyncCopy.cpp)
//   frmUploadToLocal.cpp         the print, Zip and Skype buttons
//   frmUploadToSettings.cpp      the settings button
//   frmUploadToUnload.cpp        the unload: connectors and upload objects released, the server closed
class frmUploadTo final : public QWidget, public platform::ui::FormInstance<frmUploadTo> {
    Q_OBJECT
    // The destination chooser's hand-back, written by name (empty: cancelled).
    Q_PROPERTY(QString FBUploadAlbumID READ FBUploadAlbumID WRITE setFBUploadAlbumID)
public:
    using UploadObject = std::shared_ptr<platform::com::RemoteObject>;

    frmUploadTo();
    ~frmUploadTo() override;

    // The live window, loaded: on first use it is created and its load steps
    // run. A call while they run (a tray click during the wait for the
    // advertisement page) gets the same window, still loading.
    static frmUploadTo& Load();
    [[nodiscard]] bool isLoading() const { return loading_; }

    // Loads the window when needed and shows it. The window is never shown
    // half built: a show asked for while its load runs comes at the load's end.
    static void Show();

    // Unloads the live window, if any, after its unload steps: the upload
    // server is told to close (its queued jobs still run). While the
    // window's load runs (it yields to the event loop), an unload, like a
    // close by the system, is held until the load has ended.
    static void Unload();

    // Applies ProgramState.lngSkin: background, label colours, the "X"
    // labels' colour and the push buttons' colours.
    void ApplySkin();
    // The destination and settings buttons' tooltips.
    void AddToolTips();
    // True: only the progress panel shows, the window shrinks to it; False:
    // the whole window. Either way the window is centred in the work area.
    void ShowProgress(bool show);

    // Writes the description box's text into every photo of the set (its
    // "Remarks"), read anew for each photo.
    void ApplyDescriptionToAll();

    // The photo intake (frmUploadToIntake.cpp). The dropped items of a
    // text/uri-list: local files and folders as paths, every other line as
    // its text; no value when the data holds no file list.
    [[nodiscard]] static std::optional<QStringList> DroppedItems(const QMimeData& data);
    // Adds a drop's items to the photo set with the progress window.
    void AddDroppedFiles(const std::optional<QStringList>& items);
    // The drop zone's look for a drag state: 0 enter, 1 leave, 2 over.
    void ShowDropZoneState(int state);
    void btnAddImages_Click();
    void cmdClear_Click();
    void lblClearDesc_Click();

    // The print button: the print chooser over the whole photo set.
    void btnPrinter_Click();
    // The Zip and Skype buttons: the photo set packed into a dated archive
    // on the desktop, its folder then opened or the archive handed to Skype.
    void btnZip_Click();
    void btnSkype_Click();
    // The online destinations (frmUploadToDestinations.cpp): the photo set
    // copied into the desktop client's sync folder, or handed as one job to
    // the upload server, after the link and the destination choice.
    void btnDropbox_Click();
    void btnGoogle_Click();
    void btnSkyDrive_Click();
    void btnFacebook_Click();
    void btnFlickr_Click();
    // The Facebook connector's PhotoUploaded: the meter moves on by one.
    void mobjClsFacebook_PhotoUploaded();

    [[nodiscard]] QString FBUploadAlbumID() const { return FBUploadAlbumID_; }
    void setFBUploadAlbumID(const QString& value) { FBUploadAlbumID_ = value; }
    // The Dropbox connector of the last Dropbox press, and the SkyDrive one
    // while its handler runs or after a refused link; null otherwise.
    [[nodiscard]] connectors::clsDropbox* dropboxConnector() const { return objDropbox_.get(); }
    [[nodiscard]] connectors::clsSkydrive* skydriveConnector() const { return objSkydrive_.get(); }

    // Opens the settings window modally (unless another modal window is
    // open), then re-selects the size list from the stored size.
    void btnSettings_Click();

    // The Facebook connector made at load and kept for the window's life, so
    // that a link made on one press serves every later one; null before the
    // load and after the unload.
    [[nodiscard]] connectors::clsFacebook* facebookConnector() const { return mobjClsFacebook_.get(); }

    // The whole time the advertisement request may take at load: at most
    // 5 s (tests shorten it; zero or less gives the 5 s back).
    static void setAdvertisementTotal(std::chrono::milliseconds total);

    // The advertisement panel's address chosen at load.
    [[nodiscard]] const QString& adsAddress() const { return adsAddress_; }

    // Controls.
    [[nodiscard]] QLabel* picDropZone() const { return picDropZone_; }
    [[nodiscard]] QLabel* lblFileCount() const { return lblFileCount_; }
    [[nodiscard]] QLabel* lblTotalSize() const { return lblTotalSize_; }
    [[nodiscard]] qvButton* btnAddImages() const { return btnAddImages_; }
    [[nodiscard]] qvButton* cmdClear() const { return cmdClear_; }
    [[nodiscard]] ctlUMultilineTxtBox* WBRemarks() const { return WBRemarks_; }
    [[nodiscard]] CrossLabel* lblClearDesc() const { return lblClearDesc_; }
    [[nodiscard]] qvButton* btnFacebook() const { return btnFacebook_; }
    [[nodiscard]] qvButton* btnFlickr() const { return btnFlickr_; }
    [[nodiscard]] qvButton* btnSkype() const { return btnSkype_; }
    [[nodiscard]] qvButton* btnPrinter() const { return btnPrinter_; }
    [[nodiscard]] qvButton* btnSkyDrive() const { return btnSkyDrive_; }
    [[nodiscard]] qvButton* btnGoogle() const { return btnGoogle_; }
    [[nodiscard]] qvButton* btnDropbox() const { return btnDropbox_; }
    [[nodiscard]] qvButton* btnZip() const { return btnZip_; }
    [[nodiscard]] qvButton* btnSettings() const { return btnSettings_; }
    [[nodiscard]] platform::ui::ctCombo* cboUploadSize() const { return cboUploadSize_; }
    [[nodiscard]] QLabel* lblImgSize() const { return lblImgSize_; }
    [[nodiscard]] QLabel* lblDesc() const { return lblDesc_; }
    [[nodiscard]] QLabel* lblHC() const { return lblHC_; }
    [[nodiscard]] QLabel* lblHCBottom() const { return lblHCBottom_; }
    [[nodiscard]] QLabel* lblLimitation() const { return lblLimitation_; }
    [[nodiscard]] CrossLabel* btnClose() const { return btnClose_; }
    [[nodiscard]] qvButton* cmdCancel() const { return cmdCancel_; }
    [[nodiscard]] platform::web::WebBrowser* wbAds() const { return wbAds_; }
    [[nodiscard]] QWidget* fraProgress() const { return fraProgress_; }
    [[nodiscard]] QLabel* lblUpdateCaption() const { return lblUpdateCaption_; }
    [[nodiscard]] QLabel* lblPbrCaption() const { return lblPbrCaption_; }
    [[nodiscard]] platform::ui::ctMeter* pbrProgress() const { return pbrProgress_; }
    [[nodiscard]] qvButton* btnProgressCancel() const { return btnProgressCancel_; }
    [[nodiscard]] platform::ui::ctImage* ctImgBk() const { return ctImgBk_; }
    [[nodiscard]] platform::ui::ctImage* ctImage1() const { return ctImage1_; }

    // The six labels whose colour follows the skin.
    [[nodiscard]] std::vector<QLabel*> skinLabels() const;
    // The background picture now shown.
    [[nodiscard]] const QPixmap& background() const { return background_; }
    // True when the last press on btnClose or lblClearDesc was the right button.
    [[nodiscard]] bool rightButtonPressed() const { return rightButton_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Writes the photo set into the archive (disk files or scaled memory
    // files), moving the meter; gives the writer's result and the name written.
    std::int32_t WriteArchive(const QString& archive, bool diskFiles, QString& written);
    // The online destinations' shared steps, driven by one row per service.
    struct CloudDestination;
    void runCloudDestination(const CloudDestination& row);
    [[nodiscard]] bool windowGone() const { return unloaded_; }
    void connectCloudDestinations();
    // The sync-folder copy: the photos copied into the chosen folder below
    // the sync folder; the number that could not be copied.
    std::int32_t CopyToSyncFolder(const QString& syncFolder, const QString& folderName,
                                  const QStringList& paths, QString& destination);
    // Shows the destination chooser for a service code and gives the choice.
    void showDestinationChooser(std::uint8_t loadAs);

    // Construction of the controls (frmUploadTo.cpp, frmUploadToProgress.cpp).
    void createControls();
    void createProgressPanel();
    void placeLimitationLink();
    // The load steps, in order.
    void Form_Load();
    // The work of the window's first paint that can come early: the drop
    // zone's idle picture, the skin's background and the labels' glyphs,
    // drawn while the load waits for its pages.
    void drawFirstPictures();
    // The background item of ProgramState.lngSkin.
    [[nodiscard]] int backgroundItem() const;
    // The unload steps; they run once.
    void Form_Unload();

    // Handlers.
    void btnClose_MouseDown(Qt::MouseButton button);
    void btnClose_Click();
    void cmdCancel_Click();
    void lblLimitation_Click();
    void cboUploadSize_Change(int index);

    // The size list (frmUploadToSizeList.cpp).
    void fillUploadSizes();
    void selectUploadSize();
    void showImportantNote();

    // The advertisement request: the page's address, or the local page.
    [[nodiscard]] QString chooseAdvertisementAddress() const;
    // The advertisement panel (frmUploadToAdsPanel.cpp).
    void createAdvertisementPanel();
    void navigateAdvertisement();
    bool waitForAdvertisement();
    void styleAdvertisement();
    // True cancels the navigation: every address but the chosen one.
    [[nodiscard]] bool wbAds_BeforeNavigate(const QUrl& url) const;
    // True swallows the key.
    [[nodiscard]] static bool odocAds_KeyDown(int keyCode, bool ctrl);

    void restCrossColours();

    // The photo intake (frmUploadToIntake.cpp).
    void setUpIntake();
    bool picDropZone_Event(QEvent* event);
    void showIdleDropZone();
    // Shows drop-zone picture 1 to 4 and gives the count the room that
    // picture leaves it.
    void showDropZonePicture(int item);
    void showTotalSize();
    // Offers one file to the photo set with the description, which an intake
    // reads once, at its first offer: the window is disabled while the intake
    // runs, and every reading is a round trip to the box's page.
    void offerFile(const QString& path, const QString& remarks);
    [[nodiscard]] static bool isRemoteItem(const QString& item);

    QLabel* picDropZone_ = nullptr;
    QLabel* lblFileCount_ = nullptr;
    QLabel* lblTotalSize_ = nullptr;
    qvButton* btnAddImages_ = nullptr;
    qvButton* cmdClear_ = nullptr;
    ctlUMultilineTxtBox* WBRemarks_ = nullptr;
    CrossLabel* lblClearDesc_ = nullptr;
    qvButton* btnFacebook_ = nullptr;
    qvButton* btnFlickr_ = nullptr;
    qvButton* btnSkype_ = nullptr;
    qvButton* btnPrinter_ = nullptr;
    qvButton* btnSkyDrive_ = nullptr;
    qvButton* btnGoogle_ = nullptr;
    qvButton* btnDropbox_ = nullptr;
    qvButton* btnZip_ = nullptr;
    qvButton* btnSettings_ = nullptr;
    platform::ui::ctCombo* cboUploadSize_ = nullptr;
    QLabel* lblImgSize_ = nullptr;
    QLabel* lblDesc_ = nullptr;
    QLabel* lblHC_ = nullptr;
    QLabel* lblHCBottom_ = nullptr;
    QLabel* lblLimitation_ = nullptr;
    CrossLabel* btnClose_ = nullptr;
    qvButton* cmdCancel_ = nullptr;
    platform::web::WebBrowser* wbAds_ = nullptr;
    QWidget* fraProgress_ = nullptr;
    QLabel* lblUpdateCaption_ = nullptr;
    QLabel* lblPbrCaption_ = nullptr;
    platform::ui::ctMeter* pbrProgress_ = nullptr;
    qvButton* btnProgressCancel_ = nullptr;
    platform::ui::ctImage* ctImgBk_ = nullptr;
    platform::ui::ctImage* ctImage1_ = nullptr;

    std::unique_ptr<connectors::clsFacebook> mobjClsFacebook_;
    std::unique_ptr<connectors::clsDropbox> objDropbox_;
    std::unique_ptr<connectors::clsSkydrive> objSkydrive_;
    QString FBUploadAlbumID_;
    QPixmap background_;
    QString adsAddress_;
    bool adsComplete_ = false;
    bool rightButton_ = false;
    bool loading_ = false;
    bool loaded_ = false;
    // Asked for while the load ran; carried out at its end (an unload wins).
    bool showAfterLoad_ = false;
    bool unloadAfterLoad_ = false;
    bool unloaded_ = false;
};
