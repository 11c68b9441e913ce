#pragma once

#include <QString>

// The programs' configuration of the online services: host addresses,
// application credentials and the maker's addresses, from Data/Services.ini
// of the program folder. Both programs read it; nothing writes it.
namespace ServicesConfig {

// The program folder's configuration file.
[[nodiscard]] QString filePath();

// The value of [section] key, or the default when the file, the section or
// the key is missing or the value is empty.
[[nodiscard]] QString value(const QString& section, const QString& key, const QString& defaultValue = {});

// A base address (scheme and host, optionally a port and a path) without a
// trailing "/", so callers append "/path".
[[nodiscard]] QString baseAddress(const QString& section, const QString& key, const QString& defaultValue);

} // namespace ServicesConfig
