/*
 * Seals and opens byte strings with AES-256-GCM under a key tied to the machine. Both directions
 * derive the key afresh from the machine identity, so sealing and opening agree only while that
 * identity stays the same. The sealing side lays version, nonce, ciphertext and tag into one
 * buffer, and the opening side finds them again by the same fixed offsets. The one piece of shared
 * state is the identity override, read and written under a mutex. A failed step anywhere ends the
 * call with no value.
 */
#include "platform/crypto/DataProtection.h"

#include <QFile>
#include <QMutex>
#include <memory>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

namespace platform::crypto {
namespace {

// First byte of a sealed value, checked before any decryption. A change to the layout or the key
// derivation needs a new number here, or older values would only fail later at the tag.
constexpr char kVersion = 1;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
constexpr int kKeySize = 32;
// Not a secret: it separates this program's keys from any other use of the
// machine identity.
constexpr char kSalt[] = "Korvanti Zembra settings protection v1";

QMutex identityMutex;
QByteArray identityOverride;

// An override wins; otherwise the first file with non-blank content does. Trimming matters because
// a trailing newline would otherwise become part of the key material. An empty result means no
// identity, which deriveKey turns into no key.
QByteArray machineIdentity() {
    {
        // The inner scope releases the mutex before the files are read.
        QMutexLocker lock(&identityMutex);
        if (!identityOverride.isEmpty()) {
            return identityOverride;
        }
    }
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        QFile f(QString::fromLatin1(path));
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray id = f.readAll().trimmed();
            if (!id.isEmpty()) {
                return id;
            }
        }
    }
    return {};
}

// The same identity gives the same key on each call, which is what lets one call open what another
// sealed. Changing the salt, the info text or the hash makes existing sealed values unreadable.
std::optional<QByteArray> deriveKey() {
    const QByteArray identity = machineIdentity();
    if (identity.isEmpty()) {
        return std::nullopt;
    }
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
        EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr), &EVP_PKEY_CTX_free);
    QByteArray key(kKeySize, '\0');
    // On entry to the derivation this is the room in key, afterwards the number of bytes written,
    // hence the comparison at the end of the chain.
    size_t length = key.size();
    static constexpr unsigned char info[] = "token seal";
    // The chain stops at the first failure, so a null context never reaches OpenSSL. Subtracting
    // one from each sizeof leaves the terminating zero out of the salt and the info.
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) <= 0 ||
        EVP_PKEY_CTX_set_hkdf_md(ctx.get(), EVP_sha256()) <= 0 ||
        EVP_PKEY_CTX_set1_hkdf_salt(ctx.get(), reinterpret_cast<const unsigned char*>(kSalt),
                                    sizeof kSalt - 1) <= 0 ||
        EVP_PKEY_CTX_set1_hkdf_key(ctx.get(), reinterpret_cast<const unsigned char*>(identity.constData()),
                                   static_cast<int>(identity.size())) <= 0 ||
        EVP_PKEY_CTX_add1_hkdf_info(ctx.get(), info, sizeof info - 1) <= 0 ||
        EVP_PKEY_derive(ctx.get(), reinterpret_cast<unsigned char*>(key.data()), &length) <= 0 ||
        length != static_cast<size_t>(kKeySize)) {
        return std::nullopt;
    }
    return key;
}

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

} // namespace

std::optional<QByteArray> CryptProtectData(const QByteArray& plain) {
    const std::optional<QByteArray> key = deriveKey();
    if (!key) {
        return std::nullopt;
    }
    // Ten plain bytes give 1 + 12 + 10 + 16 = 39, with the nonce at 1, the ciphertext at 13 and
    // the tag at 23.
    QByteArray out(1 + kNonceSize + plain.size() + kTagSize, '\0');
    out[0] = kVersion;
    auto* nonce = reinterpret_cast<unsigned char*>(out.data() + 1);
    auto* cipher = nonce + kNonceSize;
    // The key repeats from call to call, so the nonce must not: GCM loses its protection when a
    // key and nonce pair is used twice.
    if (RAND_bytes(nonce, kNonceSize) != 1) {
        return std::nullopt;
    }
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int written = 0;
    int final = 0;
    // The cipher is chosen first without a key so that the nonce length is set before the nonce is
    // given. The tag exists only after the final step. GCM adds no padding, so the ciphertext is
    // exactly as long as the plain text.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr,
                           reinterpret_cast<const unsigned char*>(key->constData()), nonce) != 1 ||
        EVP_EncryptUpdate(ctx.get(), cipher, &written,
                          reinterpret_cast<const unsigned char*>(plain.constData()),
                          static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), cipher + written, &final) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, cipher + plain.size()) != 1) {
        return std::nullopt;
    }
    return out;
}

std::optional<QByteArray> CryptUnprotectData(const QByteArray& sealed) {
    // The length test comes first so that the byte access and the offsets below stay in range. The
    // shortest accepted value is 29 bytes, an empty text.
    if (sealed.size() < 1 + kNonceSize + kTagSize || sealed[0] != kVersion) {
        return std::nullopt;
    }
    const std::optional<QByteArray> key = deriveKey();
    if (!key) {
        return std::nullopt;
    }
    const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.constData() + 1);
    const auto* cipher = nonce + kNonceSize;
    const int cipherSize = static_cast<int>(sealed.size()) - 1 - kNonceSize - kTagSize;
    QByteArray tag = sealed.right(kTagSize);
    QByteArray plain(cipherSize, '\0');
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int written = 0;
    int final = 0;
    // The decrypted bytes are already in plain before they are verified. The tag must be set
    // before the final call, which compares it, and plain is returned only when that comparison
    // succeeds.
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr,
                           reinterpret_cast<const unsigned char*>(key->constData()), nonce) != 1 ||
        EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &written, cipher,
                          cipherSize) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + written, &final) !=
            1) {
        return std::nullopt;
    }
    return plain;
}

void setMachineIdentityForTesting(const QByteArray& identity) {
    QMutexLocker lock(&identityMutex);
    identityOverride = identity;
}

} // namespace platform::crypto
