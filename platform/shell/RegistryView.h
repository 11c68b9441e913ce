#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// A read-only view of the current user's registry. This platform has no
// registry: the values the program looks for are answered from an INI file,
// $XDG_CONFIG_HOME/Korvanti/registry.ini, one section per key path below
// HKEY_CURRENT_USER (e.g. [Software\Dropbox] with InstallPath=...). Where
// the file holds no value, a few values are answered from the traces the
// Linux desktop clients leave: Software\Dropbox InstallPath is ~/.dropbox/bin
// when ~/.dropbox/host.db exists.
namespace platform::shell {

inline constexpr std::uint32_t HKEY_CURRENT_USER = 0x80000001u;
inline constexpr std::uint32_t KEY_READ = 0x20019u;

// The registry file this view reads.
[[nodiscard]] QString registryFilePath();

// An open key: the key path below its root, known to exist.
struct RegistryKey {
    QString path;
};

// Opens a key for reading; no value when the root is not the current user's
// or the key does not exist.
[[nodiscard]] std::optional<RegistryKey> RegOpenKeyEx(std::uint32_t root, const QString& subKey,
                                                      std::uint32_t access);

// A value's text, or no value when the key holds no such value.
[[nodiscard]] std::optional<QString> RegQueryValueEx(const RegistryKey& key, const QString& valueName);

} // namespace platform::shell
