/*
 * Looks up service settings in one ini file under the common application data folder. Each lookup
 * builds the path and opens the settings anew, so nothing is kept between calls.
 */
#include "foundation/ServicesConfig.h"

#include "foundation/modBrowseDialog.h"
#include "platform/shell/SpecialFolders.h"

#include <QSettings>

namespace ServicesConfig {

QString filePath() {
    return modBrowseDialog::GetShellFolderPath(platform::shell::csidl::CommonAppData) +
           QStringLiteral("/Korvanti/Zembra/Data/Services.ini");
}

QString value(const QString& section, const QString& key, const QString& defaultValue) {
    const QSettings ini(filePath(), QSettings::IniFormat);
    const QString v = ini.value(section + QLatin1Char('/') + key).toString();
    return v.isEmpty() ? defaultValue : v;
}

// Strips every trailing slash, from the default as well: "host//" becomes "host".
QString baseAddress(const QString& section, const QString& key, const QString& defaultValue) {
    QString v = value(section, key, defaultValue);
    while (v.endsWith(QLatin1Char('/'))) {
        v.chop(1);
    }
    return v;
}

} // namespace ServicesConfig
