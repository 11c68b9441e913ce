#pragma once

#include "foundation/windows/SkinPalette.h"
#include "platform/ui/DialogStyle.h"
#include "platform/ui/FormInstance.h"

#include <QImage>
#include <QTimer>

// The splash window at start-up ("Splash": the current skin's picture with
// the legal notice, closing itself after 3000 ms) and the small busy window
// during a service operation ("Busy": "Please wait..." on a red strip, up
// until its owner unloads it). The mode is set with SetMessage; unloading the
// window forgets it.
class frmSck final : public platform::ui::StyledDialog, public platform::ui::FormInstance<frmSck> {
    Q_OBJECT
public:
    frmSck();

    // The mode: "Splash" or "Busy". Lays the window out for it.
    void SetMessage(const QString& mode);
    [[nodiscard]] const QString& Mode() const { return mode_; }

    void SetTopMostWindow();

    // The start routine's splash: with a non-empty command line while
    // another copy runs, only set the mode "Busy" (nothing shows); otherwise
    // show the splash modally, without the modal guard, and return when it
    // has closed itself.
    static void ShowStartSplash(bool anotherCopyRunning);

    // The picture stores: the busy strip and the six splash pictures in skin
    // order (skin 0 first), drawn once on first use.
    [[nodiscard]] static const QImage& BusyPicture();
    [[nodiscard]] static const QImage& SplashPicture(int skin);
    static constexpr int SkinCount = SkinPalette::SkinCount;

    // The four-line legal notice of the splash.
    [[nodiscard]] static QString LegalNotice();

    [[nodiscard]] QLabel* picture() const { return picture_; }
    [[nodiscard]] QLabel* lblNotice() const { return lblNotice_; }
    [[nodiscard]] QLabel* lblWait() const { return lblWait_; }
    [[nodiscard]] QTimer* tmrSplash() const { return timer_; }

    void done(int result) override;
    // The busy window stays until its owner unloads it: Esc and the window
    // manager's close leave it up. The splash may be closed early.
    void reject() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void placeWaitLabel();

    QString mode_;
    QLabel* picture_;
    QLabel* lblNotice_;
    QLabel* lblWait_;
    QTimer* timer_;
};
