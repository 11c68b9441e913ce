// The main window's unload: the Facebook connector (and the Dropbox and
// SkyDrive ones still kept) go, then every upload
// object it kept is released, in the order Flickr, Facebook, Google, SkyDrive,
// Dropbox, then the upload server is told to close, only while it runs.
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
    for (UploadList* list : {&arrFlickrServers, &arrFacebookServers, &arrGoogleServers, &arrSkydriveServers,
                             &arrDropboxServers}) {
        for (std::size_t i = 1; i < list->size(); ++i) {
            if (const UploadObject& object = (*list)[i]) {
                object->Release();
            }
        }
        list->clear();
    }
    // "The window titled ZembraCom": the server's name on the bus.
    platform::com::closeLocalServer();
}
