#include "shell/modMain.h"

#include "connectors/SettingsDocument.h"
#include "foundation/ProgramState.h"
#include "foundation/image/cGDIpToken.h"
#include "foundation/modBrowseDialog.h"
#include "foundation/modMain.h"
#include "foundation/windows/ProgramIcon.h"
#include "foundation/windows/frmSck.h"
#include "platform/shell/PreviousInstance.h"
#include "platform/shell/ShellOpen.h"
#include "platform/shell/SpecialFolders.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ProgramEnd.h"
#include "shell/clsTray.h"

#include <QApplication>
#include <QDir>
#include <memory>
#include <utility>

namespace modMain {
namespace {

const QString kTitle = QStringLiteral("Zembra");

// This process's mark as a running copy, held until the process ends. It
// moves along when the runtime folder changed since it was made, so that it
// lies where the other copies look.
platform::shell::InstanceMarker& thisCopy() {
    static std::unique_ptr<platform::shell::InstanceMarker> marker;
    if (!marker || !marker->inCurrentFolder()) {
        marker.reset();
        marker = std::make_unique<platform::shell::InstanceMarker>(QStringLiteral("zembra"));
    }
    return *marker;
}

// A whole number from the settings document, when its text is one.
std::optional<std::int32_t> wholeNumber(const QString& text) {
    // toInt gives 0 for text that is no number, so the flag is needed to tell "abc" from a real
    // "0", which is a valid size and skin.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<std::int32_t>(value) : std::nullopt;
}

TrayHostStart& trayHostStart() {
    static TrayHostStart start;
    return start;
}

// The four start-up settings. A document that does not load leaves the
// defaults; so does an element that is missing or holds a value outside its
// form (an upload size other than 0, 800, 1024 or 1600, a skin outside 0-5),
// since every reader of these fields relies on those ranges.
void readStartupSettings() {
    using namespace SettingsDocument;
    const auto values = read(ProgramState.strSettingsFile,
                             {Path::UploadSize, Path::Skin, Path::UploadPrompt, Path::StartupPrompt});
    if (!values) {
        return;
    }
    // " 1024 " is trimmed and accepted; 1200 is a number but not a listed size, so the earlier
    // value stays.
    if (const auto size = wholeNumber(values->value(Path::UploadSize));
        size && (*size == 0 || *size == 800 || *size == 1024 || *size == 1600)) {
        ProgramState.lngUploadSize = *size;
    }
    if (const auto skin = wholeNumber(values->value(Path::Skin)); skin && *skin >= 0 && *skin <= 5) {
        ProgramState.lngSkin = *skin;
    }
    // Only the exact text "True" switches a prompt on; "true" or "1" switches it off.
    ProgramState.blnUploadPrompt = values->value(Path::UploadPrompt) == QStringLiteral("True");
    ProgramState.blnStartupPrompt = values->value(Path::StartupPrompt) == QStringLiteral("True");
}

} // namespace

bool Main(const QString& strCommandLine) {
    // The program's icon is the application's: every window that takes the
    // tray host's icon (the error window, the authorization windows) has it.
    QApplication::setWindowIcon(ProgramIcon::Icon());
    ProgramState.objTray = std::make_shared<clsTray>();
    ProgramState.objGdipToken = std::make_shared<cGDIpToken>();

    const bool anotherCopyRuns = thisCopy().previousInstance();

    ProgramState.strCommandLine = strCommandLine;

    if (strCommandLine == QStringLiteral("Error")) {
        platform::ui::MsgBox(QStringLiteral("To enable this feature, please run I.E. as an Admin."),
                             platform::ui::MsgBoxStyle::Information, kTitle);
        platform::ui::End(0);
        return false;
    }

    ProgramState.strAppDataPath = modBrowseDialog::GetShellFolderPath(platform::shell::csidl::CommonAppData) +
                                  QStringLiteral("/Korvanti/Zembra/");
    ProgramState.strResourcesPath = ProgramState.strAppDataPath + QStringLiteral("Resources/");
    ProgramState.strDataPath = ProgramState.strAppDataPath + QStringLiteral("Data/");
    ProgramState.strSettingsFile = ProgramState.strDataPath + QStringLiteral("Settings.xml");
    // The program's own pages (how it works, the limitations) open in the
    // user's browser; no other local file does.
    platform::shell::setOwnPagesFolder(ProgramState.strResourcesPath);

    ProgramState.blnInternetOK = true;
    ProgramState.intMaxPhotos = 100;

    if (strCommandLine.isEmpty() && anotherCopyRuns) {
        platform::ui::MsgBox(QStringLiteral("Zembra is already open. Please access it from the Task Bar."),
                             platform::ui::MsgBoxStyle::Information, kTitle);
        platform::ui::End(0);
        return false;
    }

    readStartupSettings();

    frmSck::ShowStartSplash(anotherCopyRuns);

    if (trayHostStart()) {
        trayHostStart()();
    }
    return true;
}

// Takes effect only if called before Main reaches its last step; a later call replaces the earlier
// start.
void setTrayHostStart(TrayHostStart start) {
    trayHostStart() = std::move(start);
}

QByteArray GetResizedFileContent(const QString& path) {
    // Before Main has set the resources path, the system's temporary folder serves instead, with
    // the slash it lacks.
    const QString folder = ProgramState.strResourcesPath.isEmpty() ? QDir::tempPath() + QLatin1Char('/')
                                                                   : ProgramState.strResourcesPath;
    return ResizedFileContent(path, ProgramState.lngUploadSize, folder + QStringLiteral("Zembra-XXXXXX"), {});
}

} // namespace modMain
