#include "shell/tray/frmLoad.h"

#include "foundation/ProbeInternet.h"
#include "foundation/ProgramExit.h"
#include "foundation/ProgramState.h"
#include "foundation/ServicesConfig.h"
#include "foundation/TrayHost.h"
#include "foundation/image/cGDIpToken.h"
#include "foundation/windows/ProgramIcon.h"
#include "platform/core/RuntimeError.h"
#include "platform/shell/ShellOpen.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ProgramEnd.h"
#include "platform/ui/ctDropMenu.h"
#include "platform/ui/ctImage.h"
#include "platform/ui/ctTray.h"
#include "shell/clsTray.h"
#include "shell/main_window/frmUploadTo.h"
#include "shell/tray/frmCallOut.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>

namespace {

const QString kTitle = QStringLiteral("Zembra");
// The item captions double as keys: BuildMenu adds them and mnuSystrayMenu_ItemClick compares
// against them, leading blank included, so both must use these constants.
const QString kShow = QStringLiteral(" Show");
const QString kHowItWorks = QStringLiteral(" How It Works");
const QString kExit = QStringLiteral(" Exit Zembra");

// The menu's picture list: the items use pictures 1 (a window), 10 (a
// question mark) and 6 (the power sign); the places between stay empty.
constexpr int PictureSide = 16;
constexpr int PictureShow = 1;
constexpr int PictureExit = 6;
constexpr int PictureHowItWorks = 10;

QPixmap drawPicture(int index) {
    QPixmap picture(PictureSide, PictureSide);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor red(0xC1, 0x06, 0x06);
    const QColor grey(0x5B, 0x5B, 0x5B);
    switch (index) {
    case PictureShow:
        p.setPen(QPen(grey, 1.2));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.fillRect(QRectF(2, 3, 12, 3), red);
        break;
    case PictureHowItWorks: {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2A, 0x6E, 0xBB));
        p.drawEllipse(QRectF(1, 1, 14, 14));
        QFont font = p.font();
        font.setBold(true);
        font.setPixelSize(11);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(1, 1, 14, 14), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case PictureExit: {
        p.setPen(QPen(red, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree, counter-clockwise from three o'clock: the arc
        // starts at 120 and spans 300 degrees to 420, that is 60. The gap from 60 to 120 lies at
        // the top, where the upright stroke goes.
        p.drawArc(QRectF(2.5, 3, 11, 11), 120 * 16, 300 * 16);
        p.drawLine(QPointF(8, 1.5), QPointF(8, 7.5));
        break;
    }
    default:
        break;
    }
    return picture;
}

void showMainWindow() {
    frmUploadTo::Show();
}

} // namespace

namespace modMain {

void StyleSystrayMenu(platform::ui::ctDropMenu& menu) {
    menu.setBackColor(QColor(0xFF, 0xFF, 0xFF));
    menu.setPictureColumnColor(QColor(0xF6, 0xF6, 0xF6));
    menu.setSelectedBackColor(QColor(0xE9, 0xEE, 0xEE));
    menu.setSelectedBorderColor(QColor(0xC5, 0xC5, 0xC5));
    menu.setBorderColor(QColor(0x71, 0x71, 0x71));
    menu.setForeColor(QColor(0x5B, 0x5B, 0x5B));
}

} // namespace modMain

frmLoad::frmLoad()
    : ctTray1_(new platform::ui::ctTray(this)), pictures_(new platform::ui::ctImage(this)),
      mnuSystrayMenu_(new platform::ui::ctDropMenu(nullptr)), Timer1_(new QTimer(this)) {
    setObjectName(QStringLiteral("frmLoad"));
    setWindowTitle(kTitle);
    setWindowIcon(ProgramIcon::Icon());
    mnuSystrayMenu_->setObjectName(QStringLiteral("mnuSystrayMenu"));
    // Adds ten pictures so that each lands at the place of its number; without the transparent
    // ones, pictures 6 and 10 would end up second and third.
    for (int i = 1; i <= PictureHowItWorks; ++i) {
        pictures_->Add(drawPicture(i));
    }
    mnuSystrayMenu_->setPictures(pictures_);

    ctTray1_->setIcon(ProgramIcon::Icon());
    ctTray1_->setToolTipText(QStringLiteral("Double-Click to activate/de-activate Zembra"));
    connect(ctTray1_, &platform::ui::ctTray::IconClick, this, &frmLoad::ctTray1_IconClick);
    connect(ctTray1_, &platform::ui::ctTray::IconDblClick, this, &frmLoad::ctTray1_IconDblClick);
    connect(mnuSystrayMenu_, &platform::ui::ctDropMenu::ItemClick, this, &frmLoad::mnuSystrayMenu_ItemClick);

    // Disabled until the start routine enables it.
    Timer1_->setInterval(5000);
    connect(Timer1_, &QTimer::timeout, this, &frmLoad::Timer1_Timer);

    TrayHost::setCommonDialog(&cmdlg_);
}

frmLoad::~frmLoad() {
    (void)ProgramExit::setExitHook({});
    TrayHost::setCommonDialog(nullptr);
    ctTray1_->RemoveIcon();
    delete mnuSystrayMenu_;
}

frmLoad& frmLoad::Load() {
    const bool fresh = !IsLoaded();
    frmLoad& host = Get();
    if (fresh) {
        // The program's exit, wherever code below the shell asks for it, takes
        // the tray menu's exit steps.
        (void)ProgramExit::setExitHook(&frmLoad::ExitProgram);
        host.ctTray1_->SetIcon();
        showMainWindow();
    }
    return host;
}

void frmLoad::Start() {
    Load().Timer1_->start();
}

void frmLoad::ctTray1_IconClick(std::int16_t nButton) {
    iconPressed(nButton, false);
}

void frmLoad::ctTray1_IconDblClick(std::int16_t nButton) {
    iconPressed(nButton, true);
}

void frmLoad::iconPressed(std::int16_t nButton, bool doubleClick) {
    if (ProgramState.blnCalloutShown) {
        return;
    }
    if (ProgramState.blnModalOpen) {
        // Set before the wait starts: while the call-out is open, further clicks on the icon stop
        // at the test above instead of opening another one. ShowCallOut clears it.
        ProgramState.blnCalloutShown = true;
        frmCallOut::ShowCallOut(
            QStringLiteral("Active"),
            QStringLiteral("To access options from the Sys Tray, please close the active form first."));
        return;
    }
    // A single click opens the menu for button value 2 and does nothing for other values; a double
    // click toggles the main window whichever button it was.
    if (!doubleClick) {
        if (nButton == 2) {
            BuildMenu();
            mnuSystrayMenu_->PopUp();
        }
        return;
    }
    // IsLoaded is tested first, so that a mere look at the visibility does not create the main
    // window through Get().
    if (frmUploadTo::IsLoaded() && frmUploadTo::Get().isVisible()) {
        frmUploadTo::Get().hide();
    } else {
        showMainWindow();
    }
}

void frmLoad::BuildMenu() {
    // Without clearing, the second pop-up would hold six items instead of three.
    mnuSystrayMenu_->Clear();
    modMain::StyleSystrayMenu(*mnuSystrayMenu_);
    mnuSystrayMenu_->SetFont(QStringLiteral("Calibri"), 10);
    mnuSystrayMenu_->AddItem(kShow, PictureShow);
    mnuSystrayMenu_->AddItem(kHowItWorks, PictureHowItWorks);
    mnuSystrayMenu_->AddItem(kExit, PictureExit);
}

void frmLoad::mnuSystrayMenu_ItemClick(int index) {
    try {
        const QString caption = mnuSystrayMenu_->ItemCaption(index);
        if (caption == kHowItWorks) {
            // The maker's page when it is set, else the program's own.
            QString page = ServicesConfig::value(QStringLiteral("Maker"), QStringLiteral("HowItWorksPage"));
            if (page.isEmpty()) {
                page = ProgramState.strResourcesPath + QStringLiteral("howitworks.html");
            }
            (void)platform::shell::ShellOpen(page);
        } else if (caption == kShow) {
            showMainWindow();
        } else if (caption == kExit) {
            ProgramState.blnCalloutShown = true;
            const int answer = platform::ui::MsgBox(
                QStringLiteral("Are you sure? Why not continue Zembraing your Photos?"),
                platform::ui::MsgBoxStyle::YesNo | platform::ui::MsgBoxStyle::Question, kTitle);
            if (answer == platform::ui::MsgBoxResult::Yes) {
                ExitProgram();
                return;
            }
            ProgramState.blnCalloutShown = false;
        }
    } catch (const platform::RuntimeError& e) {
        ProgramState.blnCalloutShown = false;
        platform::ui::MsgBox(
            QStringLiteral("Error %1 (%2) in procedure mnuSystrayMenu_ItemClick of Form frmLoad")
                .arg(e.number())
                .arg(e.description()),
            platform::ui::MsgBoxStyle::OKOnly, kTitle);
    }
}

void frmLoad::ExitProgram() {
    // The photo set is emptied and released ahead of the GDI+ token, since GDI+ objects have to be
    // gone before GDI+ itself is shut down.
    if (ProgramState.objTray) {
        ProgramState.objTray->RemoveAll();
    }
    ProgramState.objTray.reset();
    ProgramState.objGdipToken.reset();
    frmUploadTo::Unload();
    // Get() on an unloaded host would create a new one in the middle of the exit.
    if (IsLoaded()) {
        frmLoad& host = Get();
        host.Timer1_->stop();
        host.ctTray1_->RemoveIcon();
        TrayHost::setCommonDialog(nullptr);
    }
    Unload();
    platform::ui::End(0);
}

void frmLoad::Timer1_Timer() {
    CheckInternetConnection();
    QCoreApplication::processEvents();
}

void frmLoad::CheckInternetConnection() {
    // Held off so that a slow probe cannot be overtaken by the next timeout. The interval counts
    // from the end of the probe: one that takes 3 s puts the timeouts 8 s apart. The restart below
    // also sets the timer going when it was not running before the call.
    Timer1_->stop();
    Timer1_->setInterval(5000);
    modMain::ProbeInternet();
    Timer1_->start();
}
