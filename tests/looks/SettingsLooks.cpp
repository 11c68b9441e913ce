// The settings window's four pages, opened in each of the six skins.
#include "Looks.h"
#include "foundation/ProgramState.h"
#include "shell/settings/frmSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>

namespace {

void renderSettingsWindow(const QString& folder) {
    QDir().mkpath(folder);
    const QString dir = folder + QLatin1Char('/');
    // The index is what btnMode_Click receives, and its values are neither consecutive nor in
    // order; the name goes into the file name. Skin 2 with index 5 gives
    // "settings_skin2_upload.png".
    const struct {
        int index;
        const char* name;
    } pages[] = {{0, "skin"}, {5, "upload"}, {1, "authorization"}, {3, "about"}};
    const std::int32_t before = ProgramState.lngSkin;
    for (std::int32_t skin = 0; skin <= 5; ++skin) {
        // The skin is set before Get and the window is unloaded after its four pages, so each skin
        // starts with a newly opened window.
        ProgramState.lngSkin = skin;
        frmSettings& window = frmSettings::Get();
        for (const auto& page : pages) {
            window.btnMode_Click(page.index);
            looks::grabWindow(&window).save(
                dir + QStringLiteral("settings_skin%1_%2.png").arg(skin).arg(QLatin1String(page.name)));
        }
        frmSettings::Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ProgramState.lngSkin = before;
}

const LookRegistrar registrar("settings", renderSettingsWindow);

} // namespace
