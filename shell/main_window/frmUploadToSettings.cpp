// The main window's settings button.
#include "button/qvButton.h"
#include "connectors/facebook/clsFacebook.h"
#include "foundation/ProgramState.h"
#include "foundation/windows/ModalGuard.h"
#include "shell/main_window/frmUploadTo.h"
#include "shell/settings/frmSettings.h"

void frmUploadTo::btnSettings_Click() {
    if (!ProgramState.blnModalOpen) {
        frmSettings& settings = frmSettings::Get();
        settings.setApplySkin([this] { ApplySkin(); });
        // The Facebook connector lives as long as this window and loaded its
        // token when it was made: a re-authorization in the settings window
        // stores a new one (or none), which it reads at once. Looked up anew,
        // as a link that ends the program unloads this window on the way.
        settings.setFacebookRelinked([] {
            if (frmUploadTo::IsLoaded()) {
                if (connectors::clsFacebook* facebook = frmUploadTo::Get().facebookConnector()) {
                    facebook->GetAuthFBUserInfoFromDB();
                }
            }
        });
        modMain::ShowModal(&settings);
    }
    // The selection by code never shows the important note.
    selectUploadSize();
}
