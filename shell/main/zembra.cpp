// The main program: a Qt application whose start routine brings up the tray
// program, then the event loop until one of the program's exits ends it.
#include "connectors/auth_browser/frmAuthBrowser.h"
#include "platform/ui/Composition.h"
#include "shell/modMain.h"
#include "shell/tray/frmLoad.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char** argv) {
    // The windows and web views are composed in software, whatever display
    // and OpenGL driver the program finds (see platform/ui/Composition.h).
    platform::ui::ChooseSoftwareComposition();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zembra"));
    QApplication::setOrganizationName(QStringLiteral("Korvanti"));
    QApplication::setQuitOnLastWindowClosed(false);

    modMain::setTrayHostStart(&frmLoad::Start);
    // The services' sign-in pages open in the program's authorization window.
    connectors::InstallAuthBrowser();
    if (!modMain::Main(QApplication::arguments().mid(1).join(QLatin1Char(' ')))) {
        return 0;
    }
    return QApplication::exec();
}
