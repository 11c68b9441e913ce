#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// The cryptographic provider calls the system's code makes, shaped like the
// base provider interface it was written against: a provider context, keys
// and hash objects behind handles, a per-thread last error, and the binary to
// text conversions. The work is done by OpenSSL 3; handles are ids into a
// table of this layer, so a stale or foreign handle is refused, never followed.
//
// Supported: verify-only contexts of the full RSA provider type; plain-text
// key blobs for HMAC; hash objects MD5, SHA-1 and HMAC (inner MD5 or SHA-1,
// standard pads); string formats Base64 and the hexadecimal layouts listed
// below, with the line-ending flags.
namespace platform::crypto {

using DWORD = std::uint32_t;
using ALG_ID = std::uint32_t;
using HCRYPTPROV = std::uintptr_t;
using HCRYPTKEY = std::uintptr_t;
using HCRYPTHASH = std::uintptr_t;
using BOOL = bool;

inline constexpr DWORD PROV_RSA_FULL = 1;
inline constexpr DWORD CRYPT_VERIFYCONTEXT = 0xF0000000;

inline constexpr ALG_ID CALG_MD5 = 0x8003;
inline constexpr ALG_ID CALG_SHA1 = 0x8004;
inline constexpr ALG_ID CALG_HMAC = 0x8009;
inline constexpr ALG_ID CALG_RC2 = 0x6602;

inline constexpr std::uint8_t PLAINTEXTKEYBLOB = 8;
inline constexpr std::uint8_t CUR_BLOB_VERSION = 2;
inline constexpr DWORD CRYPT_IPSEC_HMAC_KEY = 0x100;
// Longest plain key accepted without CRYPT_IPSEC_HMAC_KEY (the RC2 limit).
inline constexpr DWORD PlainKeyLimit = 16;

inline constexpr DWORD HP_HASHVAL = 2;
inline constexpr DWORD HP_HASHSIZE = 4;
inline constexpr DWORD HP_HMAC_INFO = 5;

struct HMAC_INFO {
    ALG_ID HashAlgid = 0;
    const std::uint8_t* pbInnerString = nullptr;
    DWORD cbInnerString = 0;
    const std::uint8_t* pbOuterString = nullptr;
    DWORD cbOuterString = 0;
};

// String formats and flags of the binary/text conversions.
inline constexpr DWORD CRYPT_STRING_BASE64 = 1;
inline constexpr DWORD CRYPT_STRING_HEX = 4;
inline constexpr DWORD CRYPT_STRING_HEXASCII = 5;
inline constexpr DWORD CRYPT_STRING_HEXADDR = 10;
inline constexpr DWORD CRYPT_STRING_HEXASCIIADDR = 11;
inline constexpr DWORD CRYPT_STRING_HEXRAW = 12;
inline constexpr DWORD CRYPT_STRING_NOCR = 0x80000000;
inline constexpr DWORD CRYPT_STRING_NOCRLF = 0x40000000;

// This layer's own last-error codes (GetLastError after a call returned false).
namespace lasterror {
inline constexpr DWORD Success = 0;
inline constexpr DWORD InvalidHandle = 1;
inline constexpr DWORD InvalidParameter = 2;
inline constexpr DWORD BadData = 3;
inline constexpr DWORD MoreData = 4;
inline constexpr DWORD BadAlgorithm = 5;
inline constexpr DWORD BadFlags = 6;
inline constexpr DWORD HashFinished = 7;
inline constexpr DWORD LibraryFailure = 8;
} // namespace lasterror

[[nodiscard]] DWORD GetLastError();

BOOL CryptAcquireContextW(HCRYPTPROV* phProv, const QString& container, const QString& provider,
                          DWORD provType, DWORD flags);
BOOL CryptReleaseContext(HCRYPTPROV hProv, DWORD flags);

// Imports a plain-text key blob: type, version, two reserved bytes, the
// algorithm (little-endian), the key length (little-endian), then the key.
BOOL CryptImportKey(HCRYPTPROV hProv, const std::uint8_t* blob, DWORD blobLen, HCRYPTKEY hPubKey, DWORD flags,
                    HCRYPTKEY* phKey);
BOOL CryptDestroyKey(HCRYPTKEY hKey);

BOOL CryptCreateHash(HCRYPTPROV hProv, ALG_ID algid, HCRYPTKEY hKey, DWORD flags, HCRYPTHASH* phHash);
// HP_HMAC_INFO takes a HMAC_INFO (pbData points to it).
BOOL CryptSetHashParam(HCRYPTHASH hHash, DWORD param, const void* pbData, DWORD flags);
BOOL CryptHashData(HCRYPTHASH hHash, const std::uint8_t* data, DWORD len, DWORD flags);
// HP_HASHSIZE writes a DWORD; HP_HASHVAL the value and ends the hash. With a
// null pbData only the needed length is stored in *pdwDataLen.
BOOL CryptGetHashParam(HCRYPTHASH hHash, DWORD param, std::uint8_t* pbData, DWORD* pdwDataLen, DWORD flags);
BOOL CryptDestroyHash(HCRYPTHASH hHash);

// Binary to text. With a null pszString *pcchString receives the length the
// text needs including a terminating zero; otherwise the text and its zero are
// written and *pcchString receives the length without the zero.
//
// Layouts: Base64 folded into lines of 64 characters, every line ending in the
// line ending; HEX lines of 16 bytes "xx xx xx xx xx xx xx xx  xx ...";
// HEXASCII the same padded to full width, two blanks and the bytes as
// characters ("." for unprintable ones); ADDR forms begin every line with the
// offset as four hexadecimal digits and two blanks; HEXRAW the digits without
// separators on one line. Digits are lower case. The line ending is CR LF,
// LF with CRYPT_STRING_NOCR, or none with CRYPT_STRING_NOCRLF.
BOOL CryptBinaryToStringW(const std::uint8_t* pbBinary, DWORD cbBinary, DWORD flags, char16_t* pszString,
                          DWORD* pcchString);

// Text to binary, reading the layouts written above (blanks, tabs and line
// breaks between groups are allowed). With a null pbBinary only the needed
// length is stored in *pcbBinary. pdwSkip and pdwFlags may be null.
BOOL CryptStringToBinaryW(const char16_t* pszString, DWORD cchString, DWORD flags, std::uint8_t* pbBinary,
                          DWORD* pcbBinary, DWORD* pdwSkip, DWORD* pdwFlags);

// The extended version record, answered from this system: the kernel's major
// and minor version, the product type workstation.
struct OSVERSIONINFOEXA {
    DWORD dwOSVersionInfoSize = 0; // 156 for the extended record
    DWORD dwMajorVersion = 0;
    DWORD dwMinorVersion = 0;
    DWORD dwBuildNumber = 0;
    DWORD dwPlatformId = 0;
    char szCSDVersion[128] = {};
    std::uint16_t wServicePackMajor = 0;
    std::uint16_t wServicePackMinor = 0;
    std::uint16_t wSuiteMask = 0;
    std::uint8_t wProductType = 0;
    std::uint8_t wReserved = 0;
};
inline constexpr DWORD OsVersionInfoExSize = 156;
inline constexpr std::uint8_t VER_NT_WORKSTATION = 1;

BOOL GetVersionExA(OSVERSIONINFOEXA* info);

// Replaces the version this system reports (std::nullopt restores it), so
// code that branches on old versions can be exercised on this one.
void overrideVersion(std::optional<OSVERSIONINFOEXA> version);

} // namespace platform::crypto
