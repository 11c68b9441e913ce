// The destination chooser as the online destinations open it: the service's
// code and this window as the chooser's parent; the choice comes back in
// FBUploadAlbumID, written by the chooser by name.
#include "foundation/windows/ModalGuard.h"
#include "shell/main_window/frmUploadTo.h"

#if __has_include("shell/albums/frmAlbums.h")
#include "shell/albums/frmAlbums.h"

void frmUploadTo::showDestinationChooser(std::uint8_t loadAs) {
    frmAlbums& chooser = frmAlbums::Get();
    chooser.setLoadAs(loadAs);
    chooser.setParentWindow(this);
    modMain::ShowModal(&chooser);
}
#else
#include <QDialog>
#include <QPointer>

// Until the chooser is built in: a bare modal window of the chooser's name
// that hands back what is written into FBUploadAlbumID while it is up.
void frmUploadTo::showDestinationChooser(std::uint8_t loadAs) {
    QPointer<QDialog> chooser = new QDialog;
    chooser->setObjectName(QStringLiteral("frmAlbums"));
    chooser->setProperty("LoadAs", static_cast<int>(loadAs));
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    modMain::ShowModal(chooser);
    delete chooser.data();
}
#endif
