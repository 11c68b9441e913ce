#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// modMain of the main program's shell: its start routine. The other three
// modMain modules: foundation/modMain.h (the path, text and file routines of
// both programs), connectors/clients/modMain.h (the desktop clients' folders
// and Skype) and upload_server/modMain.h (the upload server's file
// preparation).
namespace modMain {

// The main program's start routine: fills the program state, refuses a second
// copy, reads the start-up settings and brings up the program. Returns false
// when the program ended during start-up (the message loop must not run).
bool Main(const QString& strCommandLine);

// The last steps of the start routine: loading the tray host (which shows the
// main window) and enabling its connectivity timer. The program's executable
// installs them; without them Main stops after the splash, which start-up
// tests that want neither a tray nor a browser rely on.
using TrayHostStart = std::function<void()>;
void setTrayHostStart(TrayHostStart start);

// A photo's content for the Zip and Skype destinations: the file's bytes,
// scaled down to the upload size (ProgramState.lngUploadSize) when it is a
// larger BMP, GIF, JPEG or PNG image. The scaled copy lies in a private
// folder below the resources folder only while it is read. A failure shows
// the message box and gives empty bytes.
[[nodiscard]] QByteArray GetResizedFileContent(const QString& path);

} // namespace modMain
