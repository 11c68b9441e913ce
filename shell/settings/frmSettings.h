#pragma once

#include "platform/ui/DialogStyle.h"
#include "platform/ui/FormInstance.h"

#include <QList>
#include <array>
#include <functional>

class QFrame;
class QLabel;
class qvButton;
namespace platform::ui {
class ctCombo;
}

// The settings window: a column of four tab buttons (skin, upload size,
// re-authorization, about) and one page beside them. "OK" stores the chosen
// skin and upload size in the program state and the settings document and
// re-skins the main window; "Cancel", Esc, the close label and the window
// manager's close leave everything as it was. Every close unloads the window,
// so the next opening fills its lists afresh.
class frmSettings final : public platform::ui::StyledDialog, public platform::ui::FormInstance<frmSettings> {
    Q_OBJECT
public:
    frmSettings();
    ~frmSettings() override;

    // Re-skins the main window after "OK" (the main window sets it).
    void setApplySkin(std::function<void()> apply) { applySkin_ = std::move(apply); }
    // Runs after every Facebook re-authorization, linked or not, so that a
    // Facebook connector kept elsewhere (the main window's) reads the token
    // now stored instead of the one it loaded at its creation.
    void setFacebookRelinked(std::function<void()> relinked) { facebookRelinked_ = std::move(relinked); }

    // The important note on the slow original-size choice, shown modally
    // (the photo intake's note window); tests record it instead.
    static std::function<void()>& importantNote();

    [[nodiscard]] qvButton* btnMode(int index) const;
    [[nodiscard]] qvButton* btnAction() const { return btnAction_; }
    [[nodiscard]] qvButton* cmdCancel() const { return cmdCancel_; }
    [[nodiscard]] platform::ui::CloseLabel* btnClose() const { return btnClose_; }
    [[nodiscard]] platform::ui::ctCombo* cboUploadSize() const { return cboUploadSize_; }
    [[nodiscard]] platform::ui::ctCombo* cboSkin() const { return cboSkin_; }
    [[nodiscard]] QFrame* fraSkin() const { return fraSkin_; }
    [[nodiscard]] QFrame* fraUploadSettings() const { return fraUploadSettings_; }
    [[nodiscard]] QFrame* fraAuth() const { return fraAuth_; }
    [[nodiscard]] QFrame* fraAbout() const { return fraAbout_; }
    [[nodiscard]] QLabel* lblVersion() const { return lblVersion_; }
    [[nodiscard]] QLabel* Label4() const { return label4_; }
    // The re-authorization buttons by their design indexes: 0 Facebook,
    // 1 Flickr, 2 SkyDrive, 3 Google Drive, 4 Dropbox; null for any other.
    [[nodiscard]] qvButton* btnRevoke(int index) const;

    void btnMode_Click(int index);
    // Blanks the service's stored link, runs a new connector's interactive
    // link and tells the user when it failed; the window stays open.
    void btnRevoke_Click(int index);
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QFrame* makePage(const QString& name, const QString& heading);
    void Form_Load();
    void FillControls();
    void cboUploadSize_Change(int index);
    void btnAction_Click();
    void Label4_Click();
    void Form_Unload();

    std::function<void()> applySkin_;
    std::function<void()> facebookRelinked_;
    QFrame* fraTitleBar_;
    platform::ui::TitleStrip* lblCaption_;
    platform::ui::CloseLabel* btnClose_;
    QList<qvButton*> leftMenu_;
    std::array<qvButton*, 6> btnMode_{};
    QFrame* fraSkin_ = nullptr;
    QFrame* fraUploadSettings_ = nullptr;
    QFrame* fraAuth_ = nullptr;
    QFrame* fraAbout_ = nullptr;
    platform::ui::ctCombo* cboSkin_ = nullptr;
    platform::ui::ctCombo* cboUploadSize_ = nullptr;
    QLabel* lblVersion_ = nullptr;
    QLabel* label4_ = nullptr;
    std::array<qvButton*, 5> btnRevoke_{};
    qvButton* btnAction_ = nullptr;
    qvButton* cmdCancel_ = nullptr;
    bool IsLoading = false;
    bool loaded_ = false;
    bool unloaded_ = false;
};
