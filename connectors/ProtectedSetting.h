#pragma once

#include <QString>

// The stored form of the tokens in the settings document: sealed with the
// data protection of this computer, Base64-encoded, behind a marker.
namespace modMain {

// The marker that begins every sealed value. Tokens of the services consist
// of URL-safe characters only, so none can begin with "{".
inline constexpr char16_t kProtectedMarker[] = u"{zsealed1}";

// The stored text of a token; empty text stays empty. Empty text as well when
// this computer cannot seal (no machine identity): a token is never stored in
// the clear, the account is linked again on the next use instead.
[[nodiscard]] QString ProtectSetting(const QString& strToken);

// The token of a stored text: a sealed value unsealed, a text without the
// marker unchanged (plain tokens of older documents), and empty text for a
// value that cannot be unsealed here (sealed elsewhere or damaged).
[[nodiscard]] QString UnprotectSetting(const QString& strStored);

} // namespace modMain
