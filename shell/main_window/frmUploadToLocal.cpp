// The main window's local destinations: the print button.
#include "button/qvButton.h"
#include "foundation/ProgramState.h"
#include "foundation/modMessages.h"
#include "foundation/windows/ModalGuard.h"
#include "shell/clsTray.h"
#include "shell/main_window/frmUploadTo.h"
#include "shell/print/frmPrinter.h"
#include "shell/unicode/ctlUMultilineTxtBox.h"

void frmUploadTo::ApplyDescriptionToAll() {
    if (ProgramState.objTray == nullptr) {
        return;
    }
    for (std::int32_t i = 0; i < ProgramState.objTray->Count(); ++i) {
        ProgramState.objTray->setPhotoInfo(i, clsTray::PhotoRemarks, WBRemarks_->Text());
    }
}

void frmUploadTo::btnPrinter_Click() {
    if (ProgramState.objTray == nullptr || ProgramState.objTray->Count() == 0) {
        (void)modMessages::funcMessageDisplay(65, 64, QStringLiteral("Zembra"));
        return;
    }
    ApplyDescriptionToAll();
    btnPrinter_->CheckStatus();
    setEnabled(false);
    // The chooser gives the window back when it unloads, however it closes.
    frmPrinter& chooser = frmPrinter::Get();
    chooser.setMainWindow(this);
    modMain::ShowModal(&chooser);
}
