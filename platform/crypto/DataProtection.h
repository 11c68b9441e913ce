#pragma once

#include <QByteArray>
#include <optional>

// Data protection bound to this computer: what one user seals, every user of
// the same computer can unseal, and no other computer can. The key is derived
// (HKDF-SHA256) from the machine identity (/etc/machine-id) and a fixed
// program salt; the data is sealed with AES-256-GCM under a fresh random
// nonce, so a damaged or foreign value is detected, never misread.
namespace platform::crypto {

// Sealed form: version byte, 12-byte nonce, ciphertext, 16-byte tag. No value
// when the machine identity cannot be read or the cipher fails.
[[nodiscard]] std::optional<QByteArray> CryptProtectData(const QByteArray& plain);

// The plain bytes, or no value when the data was not sealed on this computer
// or has been altered.
[[nodiscard]] std::optional<QByteArray> CryptUnprotectData(const QByteArray& sealed);

// The machine identity in use. Tests replace it to play another computer; an
// empty value restores the system's.
void setMachineIdentityForTesting(const QByteArray& identity);

} // namespace platform::crypto
