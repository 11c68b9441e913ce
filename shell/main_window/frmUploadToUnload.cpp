// The main window's unload: the Facebook connector (and the Dropbox and
// SkyDrive ones still kept) go, then the upload server is told to close,
// only while it runs. The window keeps no upload object: each hand-off
// released its own, and the server still runs the jobs it was handed.
#include "connectors/dropbox/clsDropbox.h"
#include "connectors/facebook/clsFacebook.h"
#include "connectors/skydrive/clsSkydrive.h"
#include "platform/com/LocalServer.h"
#include "shell/main_window/frmUploadTo.h"

void frmUploadTo::Unload() {
    if (!IsLoaded()) {
        return;
    }
    frmUploadTo& window = Get();
    if (window.loading_) {
        // Deleting the window now would pull it from under its own load,
        // which is waiting for its pages: the load unloads it when it ends.
        window.unloadAfterLoad_ = true;
        window.showAfterLoad_ = false;
        window.hide();
        return;
    }
    FormInstance<frmUploadTo>::Unload();
    window.Form_Unload();
}

void frmUploadTo::Form_Unload() {
    if (unloaded_) {
        return;
    }
    unloaded_ = true;
    mobjClsFacebook_.reset();
    objDropbox_.reset();
    objSkydrive_.reset();
    // "The window titled ZembraCom": the server's name on the bus.
    platform::com::closeLocalServer();
}
