#include "shell/print/frmPrinter.h"

#include "button/qvButton.h"
#include "connectors/print/frmLifePics.h"
#include "foundation/ProgramState.h"
#include "foundation/ServicesConfig.h"
#include "foundation/modApiDeclaration.h"
#include "foundation/modMessages.h"
#include "foundation/windows/DragForm.h"
#include "foundation/windows/ModalGuard.h"
#include "platform/ui/ModalShow.h"
#include "platform/ui/Twips.h"
#include "platform/ui/ctRadio.h"
#include "platform/wia/PhotoPrinting.h"
#include "shell/clsTray.h"

#include <QDir>
#include <QFrame>
#include <QMouseEvent>

namespace {
using platform::ui::MoveTwips;

constexpr int FormWidth = 5400;
constexpr int FormHeight = 3300;
constexpr int TitleHeight = 420;

QLabel* makeText(QWidget* parent, const QString& name, const QString& text, double points = 10) {
    QLabel* label = platform::ui::MakeMessageLabel(parent, text);
    label->setObjectName(name);
    label->setFont(platform::ui::DialogFont(points));
    return label;
}
} // namespace

frmPrinter::frmPrinter()
    : fraDropbox1_(new QFrame(this)),
      label2_(new platform::ui::TitleStrip(QStringLiteral("Print"), fraDropbox1_)),
      rdoNew_(new platform::ui::ctRadio(QStringLiteral("Online Photo Printing Services"), this)),
      rdoExisiting_(new platform::ui::ctRadio(QStringLiteral("Local Printer"), this)),
      cmdOK_(MakeDialogButton(this, QStringLiteral("Print..."))),
      cmdExit_(MakeDialogButton(this, QStringLiteral("Cancel"))) {
    setObjectName(QStringLiteral("frmPrinter"));
    setWindowTitle(QStringLiteral("Zembra"));
    fraDropbox1_->setObjectName(QStringLiteral("fraDropbox1"));
    label2_->setObjectName(QStringLiteral("Label2"));
    rdoNew_->setObjectName(QStringLiteral("rdoNew"));
    rdoExisiting_->setObjectName(QStringLiteral("rdoExisiting"));
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    cmdExit_->setObjectName(QStringLiteral("cmdExit"));
    // A child widget paints its palette's Window colour only with automatic background filling on.
    fraDropbox1_->setAutoFillBackground(true);
    QPalette strip = fraDropbox1_->palette();
    strip.setColor(QPalette::Window, platform::ui::DialogColors::TitleStrip);
    fraDropbox1_->setPalette(strip);
    for (platform::ui::ctRadio* option : {rdoNew_, rdoExisiting_}) {
        option->setFont(platform::ui::DialogFont(10, true));
    }

    const int frame = platform::ui::PixelsToTwipsX(platform::ui::DialogFrameWidth);
    platform::ui::ResizeTwips(this, FormWidth, FormHeight);
    // The strip is inset by the frame width on both sides; the title inside it uses the strip's
    // own coordinates, hence 0, 0.
    MoveTwips(fraDropbox1_, frame, frame, FormWidth - 2 * frame, TitleHeight);
    MoveTwips(label2_, 0, 0, FormWidth - 2 * frame, TitleHeight);
    MoveTwips(
        makeText(this, QStringLiteral("Label1"),
                 QStringLiteral("Zembra offers you options to order Prints online, or print using your Local "
                                "Printer.")),
        300, 600, FormWidth - 600, 600);
    // Each option is 330 high with its smaller note directly below, indented by 300: 1290 and
    // 1620, then 2010 and 2340.
    MoveTwips(rdoNew_, 300, 1290, FormWidth - 600, 330);
    // The service name comes from configuration, with LifePics as the fallback.
    const QString service = ServicesConfig::value(QStringLiteral("PrintService"),
                                                  QStringLiteral("DisplayName"), QStringLiteral("LifePics"));
    MoveTwips(makeText(this, QStringLiteral("Label3"), QStringLiteral("Prints delivered by ") + service, 9),
              600, 1620, FormWidth - 900, 300);
    MoveTwips(rdoExisiting_, 300, 2010, FormWidth - 600, 330);
    MoveTwips(makeText(this, QStringLiteral("lblDBHC"), QStringLiteral("Local Printer"), 9), 600, 2340,
              FormWidth - 900, 300);
    // Cancel starts at 3900 and Print at 2550; Print ends at 3750, leaving 150 between them and
    // 300 at the right edge.
    MoveTwips(cmdExit_, FormWidth - 300 - 1200, FormHeight - 690, 1200, 420);
    MoveTwips(cmdOK_, FormWidth - 300 - 2550, FormHeight - 690, 1200, 420);
    // The online order is the first choice offered.
    rdoNew_->setValue(true);

    connect(label2_, &platform::ui::TitleStrip::pressed, this, [this] { modGeneric::DragForm(this); });
    // The title covers the whole strip, so presses normally arrive through its signal; the filter
    // handles those that reach the frame itself.
    fraDropbox1_->installEventFilter(this);
    OnDialogButtonClick(cmdOK_, this, [this] { cmdOK_Click(); });
    OnDialogButtonClick(cmdExit_, this, [this] { done(Rejected); });
    modApiDeclaration::CenterFormInWorkArea(this);

    // The order window hands control back here: shown again when the user
    // closes it, unloaded with it when an order has run.
    connectors::printChooser() = {[this] {
                                      // Once unloaded, the chooser must not be shown again.
                                      if (!unloaded_) {
                                          platform::ui::ShowModeless(this);
                                      }
                                  },
                                  [this] { done(Accepted); }};
}

frmPrinter::~frmPrinter() {
    // Both callbacks hold this window's pointer, so they must not outlive it.
    connectors::printChooser() = {};
}

QStringList frmPrinter::PhotoFiles() {
    QStringList files;
    // No tray gives an empty list, which both printing paths then receive.
    if (ProgramState.objTray == nullptr) {
        return files;
    }
    for (std::int32_t i = 0; i < ProgramState.objTray->Count(); ++i) {
        files << ProgramState.objTray->PhotoInfo(i, clsTray::PhotoFilePath);
    }
    return files;
}

void frmPrinter::cmdOK_Click() {
    cmdOK_->CheckStatus();
    if (rdoNew_->Value()) {
        // Collected at the press, so the order gets the tray's contents as they are now; assigning
        // Addfiles replaces an earlier list.
        const QStringList files = PhotoFiles();
        hide();
        auto& order = connectors::frmLifePics::Get();
        order.Addfiles = files;
        modMain::ShowModal(&order);
    } else {
        // The chooser stays open after the wizard, since nothing on this path calls done().
        PrintLocally();
    }
}

void frmPrinter::PrintLocally() {
    platform::wia::Vector items;
    for (const QString& file : PhotoFiles()) {
        items.Add(file);
    }
    platform::wia::CommonDialog dialog;
    QStringList leftOut;
    (void)dialog.ShowPhotoPrintingWizard(items, &leftOut);
    // A photo gone or changed since it joined the set prints no page: the
    // user is told which.
    if (!leftOut.isEmpty()) {
        QStringList names;
        for (const QString& path : leftOut) {
            names.append(QDir::toNativeSeparators(path));
        }
        (void)modMessages::funcMessageDisplay(
            999, 48, QStringLiteral("Zembra"),
            QStringLiteral("These photos could not be read and were left out of the print:\n") +
                names.join(QLatin1Char('\n')));
    }
}

// Every way the chooser closes (Cancel, Esc, the window manager, the end of
// an order) unloads it and gives the main window back.
void frmPrinter::done(int result) {
    StyledDialog::done(result);
    Form_Unload();
}

void frmPrinter::Form_Unload() {
    // A second close finds the flag set, so the main window and Unload are handled once.
    if (unloaded_) {
        return;
    }
    unloaded_ = true;
    connectors::printChooser() = {};
    // The QPointer is null when no window was set or that window has been destroyed.
    if (mainWindow_) {
        mainWindow_->setEnabled(true);
    }
    Unload(this);
}

bool frmPrinter::eventFilter(QObject* watched, QEvent* event) {
    // Only a left press starts a drag; it is consumed here, and other events go to the base class.
    if (watched == fraDropbox1_ && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        modGeneric::DragForm(this);
        return true;
    }
    return StyledDialog::eventFilter(watched, event);
}
