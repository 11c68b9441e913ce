// The main window's settings button.
#include "button/qvButton.h"
#include "foundation/ProgramState.h"
#include "foundation/windows/ModalGuard.h"
#include "shell/main_window/frmUploadTo.h"
#include "shell/settings/frmSettings.h"

void frmUploadTo::btnSettings_Click() {
    if (!ProgramState.blnModalOpen) {
        frmSettings& settings = frmSettings::Get();
        settings.setApplySkin([this] { ApplySkin(); });
        modMain::ShowModal(&settings);
    }
    // The selection by code never shows the important note.
    selectUploadSize();
}
