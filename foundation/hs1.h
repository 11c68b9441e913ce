#pragma once

#include "platform/core/RuntimeError.h"
#include "platform/crypto/CryptoApi.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

// The cryptographic class of both programs: HMAC-SHA1 with a key of any
// length, MD5, bytes to and from Base64 or hexadecimal text, and UTF-8
// conversion, on the provider calls of platform/crypto. Every failure raises
// a RuntimeError with the source "HS1." and the member's name.
//
// Both programs link this one class: the upload server uses all seven
// members, the main program signs through foundation/OAuthSignature.
//
// Signing: InitHmac(key) before every HmacSha1(data); HmacSha1 consumes the key.
class hs1 final {
public:
    enum EncDecFormat {
        edfBase64 = 0,
        edfHex = 1,
        edfHexAscii = 2,
        edfHexAddr = 3,
        edfHexAsciiAddr = 4,
        edfHexRaw = 5
    };
    enum EncodeFolding { efCrLf = 0, efLf = 1, efNoFolding = 2 };

    // Error numbers of the class.
    struct Errors {
        static constexpr std::int64_t DecodeLength = 0x8004D302;
        static constexpr std::int64_t DecodeValue = 0x8004D304;
        static constexpr std::int64_t EncodeLength = 0x8004D30A;
        static constexpr std::int64_t EncodeValue = 0x8004D30C;
        static constexpr std::int64_t FromUtf8 = 0x8004D312;
        static constexpr std::int64_t NoKey = 0x8004D322;
        static constexpr std::int64_t HmacCreate = 0x8004D32A;
        static constexpr std::int64_t HmacInfo = 0x8004D32C;
        static constexpr std::int64_t HmacHashData = 0x8004D32E;
        static constexpr std::int64_t HmacSize = 0x8004D332;
        static constexpr std::int64_t HmacValue = 0x8004D334;
        static constexpr std::int64_t InitNoContext = 0x8004D342;
        static constexpr std::int64_t InitImport = 0x8004D344;
        static constexpr std::int64_t Md5NoContext = 0x8004D352;
        static constexpr std::int64_t Md5Create = 0x8004D354;
        static constexpr std::int64_t Md5HashData = 0x8004D356;
        static constexpr std::int64_t Md5Size = 0x8004D358;
        static constexpr std::int64_t Md5Value = 0x8004D35A;
        static constexpr std::int64_t Version = 0x8004D362;
        static constexpr std::int64_t TooOld = 0x8004D364;
        static constexpr std::int64_t Context = 0x8004D366;
    };

    // Asks for the platform's version (the oldest accepted is 5.2, or 5.1 and
    // later 5.x workstations, which get the hand-made raw hexadecimal form)
    // and acquires a verify-only provider context.
    hs1();
    ~hs1() { DestroyHandles(true); }
    hs1(const hs1&) = delete;
    hs1& operator=(const hs1&) = delete;

    [[nodiscard]] QByteArray Decode(const QString& Encoded, EncDecFormat Format = edfHexRaw) const;
    [[nodiscard]] QString Encode(const QByteArray& Bytes, EncDecFormat Format = edfHexRaw,
                                 EncodeFolding Folding = efCrLf) const;
    [[nodiscard]] QString FromUTF8(const QByteArray& UTF8) const;
    // 20 bytes; raises 0x8004D322 without a key set by InitHmac.
    [[nodiscard]] QByteArray HmacSha1(const QByteArray& Data);
    void InitHmac(const QByteArray& Key);
    [[nodiscard]] QByteArray MD5(const QByteArray& Data) const;
    // No byte-order mark, no terminating zero; an empty text raises error 9.
    [[nodiscard]] QByteArray ToUTF8(const QString& Text) const;

private:
    static platform::crypto::DWORD stringFormat(EncDecFormat format);
    static int hexDigit(QChar c) {
        const char16_t u = c.unicode();
        return u >= u'0' && u <= u'9'   ? u - u'0'
               : u >= u'a' && u <= u'f' ? u - u'a' + 10
               : u >= u'A' && u <= u'F' ? u - u'A' + 10
                                        : -1;
    }
    [[noreturn]] static void raise(std::int64_t number, const char* member, const char* description);
    [[noreturn]] static void raiseSystem(std::int64_t number, const char* member, const char* description);
    void DestroyHandles(bool all) noexcept;

    platform::crypto::HCRYPTPROV hBaseProv = 0;
    platform::crypto::HCRYPTKEY hHmacKey = 0;
    platform::crypto::HCRYPTHASH hHmacHash = 0;
    bool blnXPFamily = false;
};
