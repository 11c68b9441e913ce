// The destination chooser as the online destinations open it: the service's
// code and this window as the chooser's parent; the choice comes back in
// FBUploadAlbumID, written by the chooser by name.
#include "foundation/windows/ModalGuard.h"
#include "shell/albums/frmAlbums.h"
#include "shell/main_window/frmUploadTo.h"

void frmUploadTo::showDestinationChooser(std::uint8_t loadAs) {
    frmAlbums& chooser = frmAlbums::Get();
    chooser.setLoadAs(loadAs);
    chooser.setParentWindow(this);
    modMain::ShowModal(&chooser);
}
