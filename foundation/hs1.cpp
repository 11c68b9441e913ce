/*
 * Wraps the platform's CryptoAPI calls in an object that keeps one provider context for its whole
 * life, acquired by the constructor and released by the destructor. A signature runs through
 * shared state: InitHmac leaves a key handle, HmacSha1 adds a hash handle, reads the digest and
 * destroys both. MD5 works on a hash handle of its own and leaves a pending HMAC key alone. The
 * text conversions need no handle; only the version flag set at construction steers them, for raw
 * hexadecimal.
 */
#include "foundation/hs1.h"

#include "platform/text/CodePage.h"

#include <vector>

void hs1::raise(std::int64_t number, const char* member, const char* description) {
    throw platform::RuntimeError(number, QString::fromLatin1(description),
                                 QStringLiteral("HS1.") + QString::fromLatin1(member));
}

// Reads the last system error itself, so it must be called before anything else can overwrite that
// code. Paths that destroy handles first save the code and throw on their own.
void hs1::raiseSystem(std::int64_t number, const char* member, const char* description) {
    throw platform::RuntimeError(
        number, QString::fromLatin1(description) + QString::number(platform::crypto::GetLastError()),
        QStringLiteral("HS1.") + QString::fromLatin1(member));
}

hs1::hs1() {
    using namespace platform::crypto;
    OSVERSIONINFOEXA version;
    // The call reads this field to learn which structure it was given, so it has to be set
    // beforehand.
    version.dwOSVersionInfoSize = OsVersionInfoExSize;
    if (!GetVersionExA(&version)) {
        raiseSystem(Errors::Version, "Class_Initialize", "Failed to obtain Windows version, system error ");
    }
    // A 5.1 or 5.2 workstation is accepted here and never reaches the version floor below, which
    // 5.1 would fail.
    if (version.wProductType == VER_NT_WORKSTATION && version.dwMajorVersion == 5 &&
        version.dwMinorVersion >= 1) {
        blnXPFamily = true;
    } else {
        // major + minor / 1000 in four-decimal fixed point, compared with 5.002.
        const std::uint64_t fixed =
            std::uint64_t(version.dwMajorVersion) * 10000 + std::uint64_t(version.dwMinorVersion) * 10;
        // Version 5.2 gives 50000 + 20 = 50020 and just passes; 6.1 gives 60010. A 5.1 server
        // gives 50010 and is refused.
        if (fixed < 50020) {
            raise(Errors::TooOld, "Class_Initialize", "Requires Windows XP or later");
        }
    }
    // CRYPT_VERIFYCONTEXT opens no stored key container, so imported keys exist only within this
    // context. If this fails the constructor throws and the destructor does not run, but no handle
    // is held yet.
    if (!CryptAcquireContextW(&hBaseProv, QString(),
                              QStringLiteral("Microsoft Base Cryptographic Provider v1.0"), PROV_RSA_FULL,
                              CRYPT_VERIFYCONTEXT)) {
        hBaseProv = 0;
        raiseSystem(Errors::Context, "Class_Initialize",
                    "Failed to obtain CryptoAPI Base context, system error ");
    }
}

platform::crypto::DWORD hs1::stringFormat(EncDecFormat format) {
    using namespace platform::crypto;
    switch (format) {
    case edfBase64:
        return CRYPT_STRING_BASE64;
    case edfHex:
        return CRYPT_STRING_HEX;
    case edfHexAscii:
        return CRYPT_STRING_HEXASCII;
    case edfHexAddr:
        return CRYPT_STRING_HEXADDR;
    case edfHexAsciiAddr:
        return CRYPT_STRING_HEXASCIIADDR;
    case edfHexRaw:
        return CRYPT_STRING_HEXRAW;
    }
    return 0; // refused by the conversion calls
}

QByteArray hs1::Decode(const QString& Encoded, EncDecFormat Format) const {
    using namespace platform::crypto;
    // Windows XP's own conversion does not know CRYPT_STRING_HEXRAW, so the digits are paired by
    // hand. Here empty or odd-length text raises an error, while the provider path below turns
    // empty text into an empty array.
    if (blnXPFamily && Format == edfHexRaw) {
        if (Encoded.isEmpty() || Encoded.size() % 2 != 0) {
            throw platform::RuntimeError(platform::errors::SubscriptOutOfRange,
                                         QStringLiteral("Subscript out of range"),
                                         QStringLiteral("HS1.Decode"));
        }
        QByteArray bytes(Encoded.size() / 2, Qt::Uninitialized);
        for (qsizetype k = 0; k < bytes.size(); ++k) {
            const int hi = hexDigit(Encoded[2 * k]);
            const int lo = hexDigit(Encoded[2 * k + 1]);
            if (hi < 0 || lo < 0) {
                throw platform::RuntimeError(platform::errors::TypeMismatch, QStringLiteral("Type mismatch"),
                                             QStringLiteral("HS1.Decode"));
            }
            // "3F" and "3f" both give 3 * 16 + 15 = 63.
            const int value = hi * 16 + lo;
            bytes[k] = char(value);
        }
        return bytes;
    }
    const auto* text = reinterpret_cast<const char16_t*>(Encoded.utf16());
    const DWORD length = DWORD(Encoded.size());
    DWORD size = 0;
    if (Encoded.isEmpty()) {
        return {};
    }
    // With no output buffer the call only reports the size needed; the second call fills the
    // buffer.
    if (!CryptStringToBinaryW(text, length, stringFormat(Format), nullptr, &size, nullptr, nullptr)) {
        raiseSystem(Errors::DecodeLength, "Decode", "Failed to determine decoded length, system error ");
    }
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    if (!CryptStringToBinaryW(text, length, stringFormat(Format),
                              reinterpret_cast<std::uint8_t*>(bytes.data()), &size, nullptr, nullptr)) {
        raiseSystem(Errors::DecodeValue, "Decode", "Failed to decode value, system error ");
    }
    // The second call has replaced size with the count of bytes really written.
    bytes.truncate(qsizetype(size));
    return bytes;
}

QString hs1::Encode(const QByteArray& Bytes, EncDecFormat Format, EncodeFolding Folding) const {
    using namespace platform::crypto;
    if (blnXPFamily && Format == edfHexRaw) {
        // Gives upper-case pairs without separators, such as "0AFF" for the bytes 10 and 255;
        // Folding has no effect on this path.
        return QString::fromLatin1(Bytes.toHex().toUpper());
    }
    DWORD flags = stringFormat(Format);
    // efCrLf adds no flag, which leaves the provider's default CR LF line breaks.
    if (Folding == efLf) {
        flags |= CRYPT_STRING_NOCR;
    } else if (Folding == efNoFolding) {
        flags |= CRYPT_STRING_NOCRLF;
    }
    const auto* data = reinterpret_cast<const std::uint8_t*>(Bytes.constData());
    DWORD length = 0;
    if (!CryptBinaryToStringW(data, DWORD(Bytes.size()), flags, nullptr, &length)) {
        raiseSystem(Errors::EncodeLength, "Encode", "Failed to determine encoded length, system error ");
    }
    // The first call counts the terminating zero in length, the second does not. The buffer
    // therefore has room for it and the returned string leaves it out.
    std::vector<char16_t> buffer(length);
    if (!CryptBinaryToStringW(data, DWORD(Bytes.size()), flags, buffer.data(), &length)) {
        raiseSystem(Errors::EncodeValue, "Encode", "Failed to encode value, system error ");
    }
    return QString(reinterpret_cast<const QChar*>(buffer.data()), qsizetype(length));
}

// Malformed sequences do not raise: QString::fromUtf8 puts replacement characters in their place.
// Only empty input is refused.
QString hs1::FromUTF8(const QByteArray& UTF8) const {
    if (UTF8.isEmpty()) {
        throw platform::RuntimeError(platform::errors::SubscriptOutOfRange,
                                     QStringLiteral("Subscript out of range"),
                                     QStringLiteral("HS1.FromUTF8"));
    }
    return QString::fromUtf8(UTF8);
}

QByteArray hs1::ToUTF8(const QString& Text) const {
    if (Text.isEmpty()) {
        throw platform::RuntimeError(platform::errors::SubscriptOutOfRange,
                                     QStringLiteral("Subscript out of range"), QStringLiteral("HS1.ToUTF8"));
    }
    return platform::text::encodeUtf8(Text);
}

void hs1::InitHmac(const QByteArray& Key) {
    using namespace platform::crypto;
    // Drops any earlier key first, so a failed import cannot leave the old one in use.
    DestroyHandles(false);
    if (!hBaseProv) {
        raise(Errors::InitNoContext, "InitHmac", "No cryptographic Base provider context");
    }
    const auto n = DWORD(Key.size());
    // The blob is an 8-byte header, the key length in 4 bytes, then the key itself. The zero fill
    // also covers the header's two reserved bytes.
    std::vector<std::uint8_t> blob(12 + std::size_t(n), 0);
    blob[0] = PLAINTEXTKEYBLOB;
    blob[1] = CUR_BLOB_VERSION;
    for (int i = 0; i < 4; ++i) {
        // Both numbers are stored lowest byte first: a key of 300 bytes gives 44, 1, 0, 0 in bytes
        // 8 to 11. RC2 is only the carrier type for the raw HMAC key.
        blob[std::size_t(4 + i)] = std::uint8_t(CALG_RC2 >> (8 * i));
        blob[std::size_t(8 + i)] = std::uint8_t(n >> (8 * i));
    }
    std::copy(Key.cbegin(), Key.cend(), blob.begin() + 12);
    // CRYPT_IPSEC_HMAC_KEY lets the RC2 import accept keys beyond the cipher's usual length limit.
    if (!CryptImportKey(hBaseProv, blob.data(), DWORD(blob.size()), 0, CRYPT_IPSEC_HMAC_KEY, &hHmacKey)) {
        // Saved before the cleanup, whose own calls could change it.
        const DWORD error = GetLastError();
        hHmacKey = 0;
        DestroyHandles(false);
        throw platform::RuntimeError(Errors::InitImport,
                                     QStringLiteral("Failed to import key, system error ") +
                                         QString::number(error),
                                     QStringLiteral("HS1.InitHmac"));
    }
}

QByteArray hs1::HmacSha1(const QByteArray& Data) {
    using namespace platform::crypto;
    // This is also the outcome of a second call after one InitHmac, since the first call destroyed
    // the key.
    if (!hHmacKey) {
        raise(Errors::NoKey, "HmacSha1", "No key set, call InitHmac first");
    }
    // Hash and key go after success and after every failure.
    const auto fail = [this](std::int64_t number, const char* description) {
        const DWORD error = GetLastError();
        DestroyHandles(false);
        throw platform::RuntimeError(number, QString::fromLatin1(description) + QString::number(error),
                                     QStringLiteral("HS1.HmacSha1"));
    };
    if (!CryptCreateHash(hBaseProv, CALG_HMAC, hHmacKey, 0, &hHmacHash)) {
        // Cleared so that the cleanup in fail does not destroy a handle that was never created.
        hHmacHash = 0;
        fail(Errors::HmacCreate, "Failed to create HMAC hash object, system error ");
    }
    HMAC_INFO info;
    // CALG_HMAC names no digest of its own; this chooses SHA-1 and must be set before data is
    // hashed.
    info.HashAlgid = CALG_SHA1;
    if (!CryptSetHashParam(hHmacHash, HP_HMAC_INFO, &info, 0)) {
        fail(Errors::HmacInfo, "Failed to set HMAC_INFO hash param, system error ");
    }
    if (!CryptHashData(hHmacHash, reinterpret_cast<const std::uint8_t*>(Data.constData()), DWORD(Data.size()),
                       0)) {
        fail(Errors::HmacHashData, "Failed to hash data, system error ");
    }
    DWORD size = 0;
    DWORD sizeLength = sizeof(size);
    if (!CryptGetHashParam(hHmacHash, HP_HASHSIZE, reinterpret_cast<std::uint8_t*>(&size), &sizeLength, 0)) {
        fail(Errors::HmacSize, "Failed to obtain hash value length, system error ");
    }
    QByteArray value(qsizetype(size), Qt::Uninitialized);
    // Reading the value finishes the hash, so no more data can be added to it afterwards.
    if (!CryptGetHashParam(hHmacHash, HP_HASHVAL, reinterpret_cast<std::uint8_t*>(value.data()), &size, 0)) {
        fail(Errors::HmacValue, "Failed to obtain hash value, system error ");
    }
    DestroyHandles(false);
    return value;
}

QByteArray hs1::MD5(const QByteArray& Data) const {
    using namespace platform::crypto;
    if (!hBaseProv) {
        raise(Errors::Md5NoContext, "MD5", "No cryptographic Base provider context");
    }
    HCRYPTHASH hash = 0;
    // Captures the handle by reference, so it sees what CryptCreateHash stores later and destroys
    // the hash only if there is one.
    const auto fail = [&hash](std::int64_t number, const char* description) {
        const DWORD error = GetLastError();
        if (hash) {
            CryptDestroyHash(hash);
        }
        throw platform::RuntimeError(number, QString::fromLatin1(description) + QString::number(error),
                                     QStringLiteral("HS1.MD5"));
    };
    if (!CryptCreateHash(hBaseProv, CALG_MD5, 0, 0, &hash)) {
        hash = 0;
        fail(Errors::Md5Create, "Failed to create CryptoAPI Hash object, system error ");
    }
    if (!CryptHashData(hash, reinterpret_cast<const std::uint8_t*>(Data.constData()), DWORD(Data.size()),
                       0)) {
        fail(Errors::Md5HashData, "Failed to hash data, system error ");
    }
    DWORD size = 0;
    DWORD sizeLength = sizeof(size);
    if (!CryptGetHashParam(hash, HP_HASHSIZE, reinterpret_cast<std::uint8_t*>(&size), &sizeLength, 0)) {
        fail(Errors::Md5Size, "Failed to obtain hash value length, system error ");
    }
    QByteArray value(qsizetype(size), Qt::Uninitialized);
    if (!CryptGetHashParam(hash, HP_HASHVAL, reinterpret_cast<std::uint8_t*>(value.data()), &size, 0)) {
        fail(Errors::Md5Value, "Failed to obtain hash value, system error ");
    }
    CryptDestroyHash(hash);
    return value;
}

// Releases in order of dependence: the hash uses the key, and both belong to the context. Each
// handle is zeroed once destroyed, so repeated calls do nothing. With all false the context stays
// for the next signature.
void hs1::DestroyHandles(bool all) noexcept {
    using namespace platform::crypto;
    if (hHmacHash) {
        CryptDestroyHash(hHmacHash);
        hHmacHash = 0;
    }
    if (hHmacKey) {
        CryptDestroyKey(hHmacKey);
        hHmacKey = 0;
    }
    if (all && hBaseProv) {
        CryptReleaseContext(hBaseProv, 0);
        hBaseProv = 0;
    }
}
