#pragma once

#include "foundation/windows/DialogButton.h"
#include "platform/ui/DialogStyle.h"
#include "platform/ui/FormInstance.h"

#include <QPointer>
#include <QString>
#include <cstdint>
#include <memory>

class QFrame;
class QLabel;
class ctlUnicodeCombo;
class ctlUnicodeTextBox;

namespace connectors {
class clsDropbox;
class clsFacebook;
class clsGoogle;
class clsSkydrive;
} // namespace connectors

namespace platform::ui {
class ctFrame;
class ctRadio;
} // namespace platform::ui

// The services whose albums or folders the chooser lists, by their LoadAs code.
enum class AlbumsService : std::uint8_t { Facebook = 0, Dropbox = 1, SkyDrive = 2, GoogleDrive = 3 };

// The destination chooser: the user picks the album or folder that an upload
// to Facebook, Dropbox, SkyDrive or Google Drive goes to, or names a new one.
// The lists come from the service's connector or, when the service's desktop
// client keeps a sync folder, from that folder. The choice is handed back in
// the calling window's text property FBUploadAlbumID: the album or folder on
// OK, empty text on every other close.
class frmAlbums final : public platform::ui::StyledDialog, public platform::ui::FormInstance<frmAlbums> {
    Q_OBJECT
public:
    // The property of the calling window that receives the choice.
    static inline const char* const ResultProperty = "FBUploadAlbumID";

    frmAlbums();
    ~frmAlbums() override;

    // The service: 0 Facebook, 1 Dropbox, 2 SkyDrive, 3 Google Drive. Other
    // values leave the design texts and an empty list.
    [[nodiscard]] std::uint8_t LoadAs() const { return loadAs_; }
    void setLoadAs(std::uint8_t value) { loadAs_ = value; }
    void setLoadAs(AlbumsService service) { loadAs_ = static_cast<std::uint8_t>(service); }

    // The calling window, whose FBUploadAlbumID receives the choice.
    [[nodiscard]] QObject* ParentWindow() const { return parentWindow_.data(); }
    void setParentWindow(QObject* window) { parentWindow_ = window; }

    [[nodiscard]] QFrame* fraDropbox1() const { return fraDropbox1_; }
    [[nodiscard]] platform::ui::TitleStrip* lblTitle() const { return lblTitle_; }
    [[nodiscard]] platform::ui::ctFrame* fraDBHC() const { return fraDBHC_; }
    [[nodiscard]] QLabel* lblDBHC() const { return lblDBHC_; }
    [[nodiscard]] platform::ui::ctRadio* rdoExisiting() const { return rdoExisiting_; }
    [[nodiscard]] ctlUnicodeCombo* uccboAlbum() const { return uccboAlbum_; }
    [[nodiscard]] platform::ui::ctRadio* rdoNew() const { return rdoNew_; }
    [[nodiscard]] ctlUnicodeTextBox* uctxtAlbum() const { return uctxtAlbum_; }
    [[nodiscard]] platform::ui::ctFrame* ctFrame2() const { return ctFrame2_; }
    [[nodiscard]] platform::ui::ctFrame* ctFrame3() const { return ctFrame3_; }
    [[nodiscard]] DialogButton* btnOK() const { return btnOK_; }
    [[nodiscard]] DialogButton* btnCancel() const { return btnCancel_; }

    // The name box's placeholder for the current service.
    [[nodiscard]] QString NamePlaceholder() const;
    // True once the load (texts, layout, list) has run.
    [[nodiscard]] bool Loaded() const { return loaded_; }

    void btnOK_Click();
    void btnCancel_Click();

    void setVisible(bool visible) override;
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    // The load's steps while the busy window is up.
    void LoadWhileBusy();
    void LayoutForDropbox();
    void FillList();
    // The service's listing reply; failures reach the caller.
    [[nodiscard]] QString ServiceListing();
    [[nodiscard]] QString SyncFolder() const;
    // The new album's or folder's result; false when the window stays open.
    bool NewEntryResult(QString& result);
    // True when the list holds an entry of this name, letter case aside.
    [[nodiscard]] bool ListedFolder(const QString& name);
    void WriteResult(const QString& result);
    void Form_Unload();
    void focusChanged(QWidget* now);

    std::uint8_t loadAs_ = 0;
    QPointer<QObject> parentWindow_;
    bool loaded_ = false;
    bool loading_ = false;
    bool written_ = false;
    bool unloaded_ = false;
    // Why the list could not be filled, as the report shows it; empty when it was.
    QString listingFailure_;
    QMetaObject::Connection focusConnection_;

    std::unique_ptr<connectors::clsFacebook> clsFacebook_;
    std::unique_ptr<connectors::clsDropbox> clsDropbox_;
    std::unique_ptr<connectors::clsSkydrive> clsSkydrive_;
    std::unique_ptr<connectors::clsGoogle> clsGoogle_;

    QFrame* fraDropbox1_;
    platform::ui::TitleStrip* lblTitle_;
    platform::ui::ctFrame* fraDBHC_;
    QLabel* lblDBHC_;
    platform::ui::ctFrame* ctFrame2_;
    platform::ui::ctFrame* ctFrame3_;
    platform::ui::ctRadio* rdoExisiting_;
    ctlUnicodeCombo* uccboAlbum_;
    platform::ui::ctRadio* rdoNew_;
    ctlUnicodeTextBox* uctxtAlbum_;
    QFrame* Line3_;
    DialogButton* btnOK_;
    DialogButton* btnCancel_;
};
