/*
 * Reads one registry text in two steps, opening the key for reading and then querying the value,
 * and returns strDefault if either step yields nothing.
 */
#include "foundation/modRegistry.h"

#include "platform/shell/RegistryView.h"

namespace modRegistry {

QString GetRegistryString(std::uint32_t hKey, const QString& strSubKey, const QString& strValueName,
                          const QString& strDefault) {
    const auto key = platform::shell::RegOpenKeyEx(hKey, strSubKey, platform::shell::KEY_READ);
    if (!key) {
        return strDefault;
    }
    return platform::shell::RegQueryValueEx(*key, strValueName).value_or(strDefault);
}

} // namespace modRegistry
