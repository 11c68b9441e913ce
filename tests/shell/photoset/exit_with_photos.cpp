// Ends the process while the program state still holds the photo set and
// the image token, as the program does when it ends without the tray menu's
// exit: the exit must release both without touching freed memory.
#include "foundation/ProgramState.h"
#include "foundation/image/cGDIpToken.h"
#include "shell/clsTray.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString photo = dir.path() + QStringLiteral("/photo.png");
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::red);
    if (!image.save(photo)) {
        return 2;
    }
    ProgramState.objTray = std::make_shared<clsTray>();
    ProgramState.objGdipToken = std::make_shared<cGDIpToken>();
    ProgramState.strDataPath = dir.path() + QStringLiteral("/");
    return ProgramState.objTray->AddPhoto(photo) ? 0 : 3;
}
