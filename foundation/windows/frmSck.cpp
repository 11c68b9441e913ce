/*
 * One window serves as a timed splash or as a busy notice, and the mode text decides its look,
 * whether its timer starts and whether it can be rejected. SetMessage resizes the window, and the
 * resize event refits the picture and the waiting label. Showing it in splash mode starts the
 * timer, whose timeout goes through done to close and unload the form. The mode has to be set
 * before the show, since showEvent tests it there.
 */
#include "foundation/windows/frmSck.h"

#include "foundation/ProgramState.h"
#include "foundation/ProgramVersion.h"
#include "platform/ui/ModalShow.h"
#include "platform/ui/TopMost.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WorkArea.h"

#include <QPixmap>

namespace {
using platform::ui::MoveTwips;

constexpr int SplashWidth = 12000;
constexpr int SplashHeight = 7380;
constexpr int NoticeWidth = 8595;
constexpr int NoticeTop = 6225;
constexpr int BusyWidth = 2520;
constexpr int BusyHeight = 885;
constexpr int SplashMilliseconds = 3000;

const QString SplashMode = QStringLiteral("Splash");
const QString BusyMode = QStringLiteral("Busy");
} // namespace

frmSck::frmSck()
    : picture_(new QLabel(this)), lblNotice_(new QLabel(this)),
      lblWait_(new QLabel(QStringLiteral("Please wait..."), this)), timer_(new QTimer(this)) {
    setObjectName(QStringLiteral("frmSck"));
    setWindowTitle(QStringLiteral("Zembra"));
    picture_->setScaledContents(true);
    lblNotice_->setFont(platform::ui::DialogFont(8));
    lblNotice_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblNotice_->setText(LegalNotice());
    lblNotice_->hide();
    lblWait_->setFont(platform::ui::DialogFont(10, true));
    QPalette waitPalette = lblWait_->palette();
    waitPalette.setColor(QPalette::WindowText, Qt::white);
    lblWait_->setPalette(waitPalette);
    // Sized after the font is set, because placeWaitLabel centres the label by its current size.
    lblWait_->adjustSize();
    lblWait_->hide();
    timer_->setSingleShot(true);
    timer_->setInterval(SplashMilliseconds);
    connect(timer_, &QTimer::timeout, this, [this] { done(Accepted); });
    platform::ui::ResizeTwips(this, BusyWidth, BusyHeight);
    // The end of loading: the window stays above every other window.
    SetTopMostWindow();
}

// A text other than the two modes is stored, but leaves the picture, labels and size as they were.
void frmSck::SetMessage(const QString& mode) {
    mode_ = mode;
    if (mode_ == SplashMode) {
        const int skin = ProgramState.lngSkin;
        picture_->setPixmap(QPixmap::fromImage(SplashPicture(skin)));
        QPalette pal = lblNotice_->palette();
        pal.setColor(QPalette::WindowText, skin == 0 ? platform::ui::DialogColors::Text : QColor(Qt::white));
        lblNotice_->setPalette(pal);
        lblNotice_->show();
        lblWait_->hide();
        platform::ui::ResizeTwips(this, SplashWidth, SplashHeight);
        const int noticeHeight = SplashHeight - NoticeTop;
        // The left edge is 12000 / 2 + 1500 = 7500, and the height of 7380 - 6225 = 1155 reaches
        // the window's bottom.
        MoveTwips(lblNotice_, SplashWidth / 2 + 1500, NoticeTop, NoticeWidth, noticeHeight);
    } else if (mode_ == BusyMode) {
        picture_->setPixmap(QPixmap::fromImage(BusyPicture()));
        lblNotice_->hide();
        lblWait_->show();
        platform::ui::ResizeTwips(this, BusyWidth, BusyHeight);
    }
    picture_->lower();
    // Centring comes last because it depends on the size just chosen.
    platform::ui::CentreOnScreen(this);
}

void frmSck::SetTopMostWindow() {
    platform::ui::SetWindowTopMost(this);
}

void frmSck::placeWaitLabel() {
    lblWait_->move((width() - lblWait_->width()) / 2, (height() - lblWait_->height()) / 2);
}

void frmSck::resizeEvent(QResizeEvent* event) {
    picture_->setGeometry(0, 0, width(), height());
    placeWaitLabel();
    StyledDialog::resizeEvent(event);
}

void frmSck::showEvent(QShowEvent* event) {
    StyledDialog::showEvent(event);
    // A further show event while the timer runs does not restart the 3000 ms.
    if (mode_ == SplashMode && !timer_->isActive()) {
        timer_->start();
    }
}

void frmSck::reject() {
    if (mode_ != BusyMode) {
        StyledDialog::reject();
    }
}

void frmSck::done(int result) {
    // Stopped first, so that a splash closed early gets no later timeout calling done again.
    timer_->stop();
    StyledDialog::done(result);
    Unload(this);
}

void frmSck::ShowStartSplash(bool anotherCopyRunning) {
    frmSck& window = Get();
    // Both conditions are needed: a command line alone, or another running copy alone, still gives
    // the splash.
    if (!ProgramState.strCommandLine.isEmpty() && anotherCopyRunning) {
        window.SetMessage(BusyMode);
        return;
    }
    window.SetMessage(SplashMode);
    // The form is unloaded by done before this returns, so the reference is not used afterwards.
    platform::ui::ShowModal(&window);
}

QString frmSck::LegalNotice() {
    // Each arg fills the lowest marker left: major 3 and minor 2 would give "Zembra 3.2".
    return QStringLiteral("Zembra %1.%2\n© Korvanti. All rights reserved.\n"
                          "Service names and logos belong to their owners.\n"
                          "Use is subject to the licence terms.")
        .arg(ProgramMajorVersion())
        .arg(ProgramMinorVersion());
}
