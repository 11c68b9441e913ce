#include "connectors/clients/frmSkypePath.h"

#include "button/qvButton.h"
#include "connectors/SettingsDocument.h"
#include "foundation/ProgramState.h"
#include "foundation/TrayHost.h"
#include "foundation/modBrowseDialog.h"
#include "foundation/windows/DragForm.h"
#include "platform/core/RuntimeError.h"
#include "platform/shell/SpecialFolders.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WorkArea.h"
#include "platform/ui/ctFrame.h"

#include <QFileInfo>
#include <QMouseEvent>

namespace connectors {
namespace {
using platform::ui::MoveTwips;

constexpr int FormWidth = 5400;
constexpr int FormHeight = 2400;
constexpr int TitleHeight = 420;

// Hide the read-only box, keep the current folder, the file must exist,
// explorer style, do not follow links, long names.
constexpr std::int32_t SkypeDialogFlags = 0x38100C;

// A program here carries no ".exe": the dialog offers every file, and only
// one this user may run is taken.
const QString SkypeFilter = QStringLiteral("Program File (*)|*");
} // namespace

// ctFrame1_ must be initialised before lblCaption_, which takes it as parent; that order comes
// from the member declarations in the class.
frmSkypePath::frmSkypePath()
    : ctFrame1_(new platform::ui::ctFrame(this)),
      lblCaption_(new platform::ui::TitleStrip(QStringLiteral("Skype"), ctFrame1_)),
      lblMessage_(platform::ui::MakeMessageLabel(
          this,
          QStringLiteral("It seems that either Skype is not installed on your computer, or Zembra is unable "
                         "to locate Skype. Click Skype to locate it, and complete your activity."))),
      cmdOK_(MakeDialogButton(this, QStringLiteral("Skype"))) {
    setObjectName(QStringLiteral("frmSkypePath"));
    setWindowTitle(QStringLiteral("Zembra"));
    ctFrame1_->setObjectName(QStringLiteral("ctFrame1"));
    lblCaption_->setObjectName(QStringLiteral("lblCaption"));
    lblMessage_->setObjectName(QStringLiteral("lblMessage"));
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    platform::ui::ResizeTwips(this, FormWidth, FormHeight);
    const int frame = platform::ui::PixelsToTwipsX(platform::ui::DialogFrameWidth);
    MoveTwips(ctFrame1_, frame, frame, FormWidth - 2 * frame, TitleHeight);
    // Coordinates are relative to the parent ctFrame1_, so 0, 0 with the same size makes the
    // caption fill the frame.
    MoveTwips(lblCaption_, 0, 0, FormWidth - 2 * frame, TitleHeight);
    MoveTwips(lblMessage_, 300, 630, FormWidth - 600, 1020);
    // Centred: (5400 - 1200) / 2 = 2100 twips on each side. The message ends at 630 + 1020 = 1650,
    // leaving 120 above the button.
    MoveTwips(cmdOK_, (FormWidth - 1200) / 2, 1770, 1200, 420);
    cmdOK_->setDefault(true);
    ctFrame1_->installEventFilter(this);
    connect(lblCaption_, &platform::ui::TitleStrip::pressed, this, [this] { modGeneric::DragForm(this); });
    OnDialogButtonClick(cmdOK_, this, [this] { cmdOK_Click(); });
    platform::ui::CentreOnScreen(this);
}

bool frmSkypePath::eventFilter(QObject* watched, QEvent* event) {
    // Handles left presses that reach the frame itself; presses on the caption arrive through its
    // pressed signal instead. Returning true ends the event's handling here.
    if (watched == ctFrame1_ && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        modGeneric::DragForm(this);
        return true;
    }
    return StyledDialog::eventFilter(watched, event);
}

void frmSkypePath::cmdOK_Click() {
    try {
        platform::ui::CommonDialog& cmdlg = TrayHost::cmdlg();
        cmdlg.DialogTitle = QStringLiteral("Locate Skype");
        cmdlg.CancelError = true;
        cmdlg.InitDir = modBrowseDialog::GetShellFolderPath(platform::shell::csidl::ProgramFiles) +
                        QStringLiteral("/Skype/Phone");
        cmdlg.FileName.clear();
        cmdlg.Flags = SkypeDialogFlags;
        cmdlg.Filter = SkypeFilter;
        cmdlg.FilterIndex = 1;
        // The flag is set only while the picker is up. An exception from ShowOpen skips the reset
        // below, so the catch block clears it as well.
        ProgramState.blnModalOpen = true;
        cmdlg.ShowOpen();
        ProgramState.blnModalOpen = false;
        const QString chosen = cmdlg.FileName;
        const QFileInfo program(chosen);
        // A folder fails isFile() and a file without execute permission fails isExecutable(). The
        // throw lands in the catch below, so a bad pick ends like a cancelled one.
        if (chosen.isEmpty() || !program.isFile() || !program.isExecutable()) {
            throw platform::RuntimeError(platform::errors::FileNotFound, QStringLiteral("File not found"));
        }
        const SettingsDocument::WriteResult written = SettingsDocument::write(
            ProgramState.strSettingsFile, {{SettingsDocument::Path::SkypePath, chosen}});
        // The running program takes the new path only once the settings document holds it, so the
        // two don't diverge when the write does not succeed.
        if (written == SettingsDocument::WriteResult::Written) {
            ProgramState.strSkypePath = chosen;
        }
    } catch (const platform::RuntimeError&) {
        ProgramState.strSkypePath.clear();
        ProgramState.blnModalOpen = false;
    }
    // Accepted is returned after a failure too. Keep this call last, because done() also unloads
    // the window.
    done(Accepted);
}

void frmSkypePath::reject() {
    ProgramState.strSkypePath.clear();
    done(Rejected);
}

void frmSkypePath::done(int result) {
    StyledDialog::done(result);
    Unload(this);
}

} // namespace connectors
