#pragma once

#include <QString>
#include <cstdint>

namespace modRegistry {

inline constexpr std::uint32_t HKEY_CURRENT_USER = 0x80000001u;

// A text value of the current user's registry view; the default when the key
// or the value is missing.
[[nodiscard]] QString GetRegistryString(std::uint32_t hKey, const QString& strSubKey,
                                        const QString& strValueName, const QString& strDefault = {});

} // namespace modRegistry
