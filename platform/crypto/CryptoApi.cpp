/*
 * Puts a handle-based hashing and text-conversion interface on top of OpenSSL and Qt. Contexts,
 * keys and hashes live in one process-wide table, and callers hold only their ids. For an HMAC the
 * order is context, imported key, hash object, HMAC_INFO, data, then the value; a plain digest
 * needs neither key nor HMAC_INFO. Entry points leave through succeed() or fail(), which set the
 * calling thread's error code. The text conversions and the version query use no handles.
 */
#include "platform/crypto/CryptoApi.h"

#include <QByteArray>
#include <QStringList>
#include <QSysInfo>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <variant>
#include <vector>

namespace platform::crypto {

namespace {

// One code per thread, so a failure on one thread cannot overwrite what another is about to read.
thread_local DWORD lastError = lasterror::Success;

// Records the code and returns false, so an entry point can set the error and leave in one
// statement.
BOOL fail(DWORD code) {
    lastError = code;
    return false;
}

BOOL succeed() {
    lastError = lasterror::Success;
    return true;
}

struct EvpMdCtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct EvpMacCtxFree {
    void operator()(EVP_MAC_CTX* c) const { EVP_MAC_CTX_free(c); }
};

struct Provider {};
struct Key {
    HCRYPTPROV provider = 0;
    std::vector<std::uint8_t> bytes;
};
// The filled context tells the state: md for a plain digest, mac for an HMAC that has its inner
// algorithm, neither for an HMAC still waiting for CryptSetHashParam. Once finished is set, value
// holds the result and no more data is taken.
struct Hash {
    ALG_ID algid = 0;
    std::vector<std::uint8_t> key; // HMAC only
    std::unique_ptr<EVP_MD_CTX, EvpMdCtxFree> md;
    std::unique_ptr<EVP_MAC_CTX, EvpMacCtxFree> mac;
    bool finished = false;
    std::vector<std::uint8_t> value;
};
using Object = std::variant<Provider, Key, Hash>;

// Handles are ids into this table; 0 is never issued.
class HandleTable {
public:
    // Ids count up from 1 and are not reused after removal, so a destroyed handle does not come to
    // mean a newer object.
    std::uintptr_t add(Object o) {
        std::lock_guard lock(mutex_);
        const std::uintptr_t id = next_++;
        objects_.emplace(id, std::make_unique<Object>(std::move(o)));
        return id;
    }
    // Gives null both for an unknown id and for an id of another kind, so a key handle passed as a
    // hash is refused. The object sits behind a unique_ptr, so its address survives other
    // insertions and removals and is good until this id is removed. The lock covers the lookup
    // only.
    template <class T> T* find(std::uintptr_t id) {
        std::lock_guard lock(mutex_);
        auto it = objects_.find(id);
        return it == objects_.end() ? nullptr : std::get_if<T>(it->second.get());
    }
    template <class T> bool remove(std::uintptr_t id) {
        // Declared outside the locked block so that the object, with any OpenSSL context it owns,
        // is destroyed after the mutex is released.
        std::unique_ptr<Object> gone;
        {
            std::lock_guard lock(mutex_);
            auto it = objects_.find(id);
            if (it == objects_.end() || !std::holds_alternative<T>(*it->second)) {
                return false;
            }
            gone = std::move(it->second);
            objects_.erase(it);
        }
        return true;
    }

private:
    std::mutex mutex_;
    std::uintptr_t next_ = 1;
    std::map<std::uintptr_t, std::unique_ptr<Object>> objects_;
};

HandleTable& handles() {
    static HandleTable table;
    return table;
}

// Null marks an unsupported algorithm. CALG_HMAC also gives null, so it cannot be named as the
// inner hash of an HMAC.
const EVP_MD* digestOf(ALG_ID algid) {
    switch (algid) {
    case CALG_MD5:
        return EVP_md5();
    case CALG_SHA1:
        return EVP_sha1();
    default:
        return nullptr;
    }
}

// Fetched once, on first use, and kept for the life of the process. It can be null if OpenSSL
// offers no HMAC, so callers check it.
EVP_MAC* hmacAlgorithm() {
    static EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    return mac;
}

std::optional<OSVERSIONINFOEXA>& versionOverride() {
    static std::optional<OSVERSIONINFOEXA> v;
    return v;
}

// Text building for the hexadecimal layouts.
constexpr char16_t lowerHex[] = u"0123456789abcdef";

// NOCRLF is tested first and therefore wins when both flags are set.
QString lineEnding(DWORD flags) {
    if (flags & CRYPT_STRING_NOCRLF) {
        return {};
    }
    if (flags & CRYPT_STRING_NOCR) {
        return QStringLiteral("\n");
    }
    return QStringLiteral("\r\n");
}

void appendHexByte(QString& out, std::uint8_t b) {
    out.append(QChar(lowerHex[b >> 4]));
    out.append(QChar(lowerHex[b & 15]));
}

// A full line has 32 digits, 15 separating blanks and the extra one in the middle: 48 characters,
// the same as 16 * 3. The encoder pads to this width and the decoder cuts at it, so both must
// change together.
constexpr DWORD BytesPerLine = 16;
// "xx " per byte, one extra blank after the eighth, no trailing blank.
constexpr int HexFieldWidth = int(BytesPerLine) * 3;

// Expects a format already checked by knownEncodeFormat: whatever is not Base64 or HEXRAW is laid
// out as lines of 16 bytes. The caller also caps the size, which keeps the line counter from
// wrapping.
QString encodeText(const std::uint8_t* data, DWORD size, DWORD flags) {
    const DWORD format = flags & 0xFFFF;
    const QString eol = lineEnding(flags);
    QString out;
    if (format == CRYPT_STRING_BASE64) {
        const QByteArray b64 =
            QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)).toBase64();
        // Without a line ending there is nothing to fold with, so the text stays one run.
        if (eol.isEmpty()) {
            return QString::fromLatin1(b64);
        }
        // 60 bytes become 80 characters, written as a line of 64 and a line of 16, both with the
        // line ending.
        for (qsizetype at = 0; at < b64.size(); at += 64) {
            out.append(QString::fromLatin1(b64.mid(at, 64)));
            out.append(eol);
        }
        return out;
    }
    if (format == CRYPT_STRING_HEXRAW) {
        out.reserve(qsizetype(size) * 2 + 2);
        for (DWORD i = 0; i < size; ++i) {
            appendHexByte(out, data[i]);
        }
        // Empty input gives empty text, not a lone line ending.
        if (size > 0) {
            out.append(eol);
        }
        return out;
    }
    const bool withAddress = format == CRYPT_STRING_HEXADDR || format == CRYPT_STRING_HEXASCIIADDR;
    const bool withAscii = format == CRYPT_STRING_HEXASCII || format == CRYPT_STRING_HEXASCIIADDR;
    for (DWORD line = 0; line < size; line += BytesPerLine) {
        const DWORD count = std::min(BytesPerLine, size - line);
        if (withAddress) {
            // Prints the low 16 bits of the offset, highest digit first: the second line, at
            // offset 16, starts with "0010".
            for (int shift = 12; shift >= 0; shift -= 4) {
                out.append(QChar(lowerHex[(line >> shift) & 15]));
            }
            out.append(QStringLiteral("  "));
        }
        const qsizetype fieldStart = out.size();
        for (DWORD i = 0; i < count; ++i) {
            if (i > 0) {
                out.append(QChar(u' '));
            }
            if (i == 8) {
                out.append(QChar(u' '));
            }
            appendHexByte(out, data[line + i]);
        }
        if (withAscii) {
            // Brings a short last line to full width so its characters line up: 3 bytes take 8
            // characters and get 40 blanks.
            while (out.size() - fieldStart < HexFieldWidth) {
                out.append(QChar(u' '));
            }
            out.append(QStringLiteral("  "));
            for (DWORD i = 0; i < count; ++i) {
                const std::uint8_t b = data[line + i];
                out.append(QChar(b >= 0x20 && b < 0x7F ? char16_t(b) : u'.'));
            }
        }
        out.append(eol);
    }
    return out;
}

int hexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    return -1;
}

bool isSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Reads pairs of hexadecimal digits separated by white space.
bool decodeHexPairs(QStringView text, QByteArray& out) {
    qsizetype i = 0;
    while (i < text.size()) {
        if (isSpace(text[i].unicode())) {
            ++i;
            continue;
        }
        // A pair must be complete and unbroken: "4a 4b" gives two bytes, while "4a4" and "4 a" are
        // refused.
        if (i + 1 >= text.size()) {
            return false;
        }
        const int hi = hexValue(text[i].unicode());
        const int lo = hexValue(text[i + 1].unicode());
        if (hi < 0 || lo < 0) {
            return false;
        }
        out.append(char(hi * 16 + lo));
        i += 2;
    }
    return true;
}

// Returns nullopt for malformed text or an unknown format. Empty text decodes to zero bytes, which
// is a success. Only the low 16 bits of flags matter, since any mix of line breaks is accepted.
std::optional<QByteArray> decodeText(QStringView text, DWORD flags) {
    const DWORD format = flags & 0xFFFF;
    QByteArray out;
    switch (format) {
    case CRYPT_STRING_BASE64: {
        QByteArray compact;
        compact.reserve(text.size());
        for (QChar c : text) {
            if (isSpace(c.unicode())) {
                continue;
            }
            // Must come before the narrowing to char, which would turn U+0141 into a valid "A".
            if (c.unicode() > 0x7F) {
                return std::nullopt;
            }
            compact.append(char(c.unicode()));
        }
        // Four characters stand for three bytes, padding included: "TWE=" gives two bytes, while
        // "TWE" is refused.
        if (compact.size() % 4 != 0) {
            return std::nullopt;
        }
        auto result = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
        if (!result) {
            return std::nullopt;
        }
        return *result;
    }
    // Both are digit pairs with optional white space between them, so one reader serves both.
    case CRYPT_STRING_HEX:
    case CRYPT_STRING_HEXRAW:
        if (!decodeHexPairs(text, out)) {
            return std::nullopt;
        }
        return out;
    case CRYPT_STRING_HEXADDR:
    case CRYPT_STRING_HEXASCII:
    // Works line by line, because the address and the character column can themselves look like
    // hexadecimal digits and must be cut off by position.
    case CRYPT_STRING_HEXASCIIADDR: {
        const bool withAddress = format != CRYPT_STRING_HEXASCII;
        const bool withAscii = format != CRYPT_STRING_HEXADDR;
        qsizetype at = 0;
        while (at < text.size()) {
            qsizetype end = at;
            while (end < text.size() && text[end] != u'\n' && text[end] != u'\r') {
                ++end;
            }
            QStringView line = text.mid(at, end - at);
            at = end;
            // Takes a whole run of CR and LF as one break, so CR LF does not produce an empty line
            // in between.
            while (at < text.size() && (text[at] == u'\n' || text[at] == u'\r')) {
                ++at;
            }
            if (line.trimmed().isEmpty()) {
                continue;
            }
            // Drops the leading digits without comparing them with the real offset. In "0010  41
            // 42" the scan stops at the first blank and leaves "  41 42". A line that does not
            // start with a digit is malformed.
            if (withAddress) {
                qsizetype skip = 0;
                while (skip < line.size() && hexValue(line[skip].unicode()) >= 0) {
                    ++skip;
                }
                if (skip == 0) {
                    return std::nullopt;
                }
                line = line.mid(skip);
            }
            if (withAscii) {
                // The hexadecimal field has a fixed width; the characters follow it.
                qsizetype first = 0;
                // The blanks after the address are not part of the field; counting them would push
                // the 48-character cut into the character column.
                while (first < line.size() && isSpace(line[first].unicode())) {
                    ++first;
                }
                // Without the cut, a character column such as "ab" would be read as one more byte.
                if (!decodeHexPairs(line.mid(first).left(HexFieldWidth), out)) {
                    return std::nullopt;
                }
            } else if (!decodeHexPairs(line, out)) {
                return std::nullopt;
            }
        }
        return out;
    }
    default:
        return std::nullopt;
    }
}

bool knownEncodeFormat(DWORD format) {
    switch (format) {
    case CRYPT_STRING_BASE64:
    case CRYPT_STRING_HEX:
    case CRYPT_STRING_HEXASCII:
    case CRYPT_STRING_HEXADDR:
    case CRYPT_STRING_HEXASCIIADDR:
    case CRYPT_STRING_HEXRAW:
        return true;
    default:
        return false;
    }
}

} // namespace

// Successful calls reset the code too, so read it right after the call that failed.
DWORD GetLastError() {
    return lastError;
}

// The provider name is ignored and flags must equal CRYPT_VERIFYCONTEXT exactly, with no further
// bits. The context holds no data; its handle is what key import and hash creation ask for.
BOOL CryptAcquireContextW(HCRYPTPROV* phProv, const QString& container, const QString& /*provider*/,
                          DWORD provType, DWORD flags) {
    if (!phProv) {
        return fail(lasterror::InvalidParameter);
    }
    // Only ephemeral contexts: no key containers are kept.
    if (provType != PROV_RSA_FULL || flags != CRYPT_VERIFYCONTEXT || !container.isEmpty()) {
        return fail(lasterror::BadFlags);
    }
    *phProv = handles().add(Provider{});
    return succeed();
}

// Removes just the context. Keys and hashes made with it are entries of their own and stay until
// they are destroyed.
BOOL CryptReleaseContext(HCRYPTPROV hProv, DWORD /*flags*/) {
    return handles().remove<Provider>(hProv) ? succeed() : fail(lasterror::InvalidHandle);
}

BOOL CryptImportKey(HCRYPTPROV hProv, const std::uint8_t* blob, DWORD blobLen, HCRYPTKEY hPubKey, DWORD flags,
                    HCRYPTKEY* phKey) {
    if (!handles().find<Provider>(hProv)) {
        return fail(lasterror::InvalidHandle);
    }
    if (!blob || !phKey || hPubKey != 0) {
        return fail(lasterror::InvalidParameter);
    }
    // Two single bytes, two reserved bytes and two 4-byte numbers. The length test has to come
    // first: it covers the reads up to blob[11] and keeps blobLen - header from going below zero.
    constexpr DWORD header = 12;
    if (blobLen < header || blob[0] != PLAINTEXTKEYBLOB || blob[1] != CUR_BLOB_VERSION) {
        return fail(lasterror::BadData);
    }
    const auto le32 = [blob](int at) {
        return DWORD(blob[at]) | DWORD(blob[at + 1]) << 8 | DWORD(blob[at + 2]) << 16 |
               DWORD(blob[at + 3]) << 24;
    };
    // The key is labelled RC2 although its bytes serve only as an HMAC key here. The label is
    // stored low byte first, so 02 66 00 00 reads as 0x6602.
    if (le32(4) != CALG_RC2) {
        return fail(lasterror::BadAlgorithm);
    }
    const DWORD keyLen = le32(8);
    // The stated length must match the rest of the blob exactly: a 20-byte key needs a 32-byte
    // blob. At over 16 bytes, that key also needs CRYPT_IPSEC_HMAC_KEY.
    if (keyLen != blobLen - header) {
        return fail(lasterror::BadData);
    }
    if (keyLen > PlainKeyLimit && !(flags & CRYPT_IPSEC_HMAC_KEY)) {
        return fail(lasterror::BadData);
    }
    *phKey = handles().add(Key{hProv, std::vector<std::uint8_t>(blob + header, blob + blobLen)});
    return succeed();
}

BOOL CryptDestroyKey(HCRYPTKEY hKey) {
    return handles().remove<Key>(hKey) ? succeed() : fail(lasterror::InvalidHandle);
}

// A plain digest is ready for data on return. An HMAC only has its key so far and needs
// CryptSetHashParam before it takes any.
BOOL CryptCreateHash(HCRYPTPROV hProv, ALG_ID algid, HCRYPTKEY hKey, DWORD flags, HCRYPTHASH* phHash) {
    if (!handles().find<Provider>(hProv)) {
        return fail(lasterror::InvalidHandle);
    }
    if (!phHash || flags != 0) {
        return fail(lasterror::InvalidParameter);
    }
    Hash hash;
    hash.algid = algid;
    if (algid == CALG_HMAC) {
        const Key* key = handles().find<Key>(hKey);
        if (!key) {
            return fail(lasterror::InvalidHandle);
        }
        // The bytes are copied, so the key handle may be destroyed while the hash is still in use.
        hash.key = key->bytes;
    } else if (const EVP_MD* md = digestOf(algid)) {
        if (hKey != 0) {
            return fail(lasterror::InvalidParameter);
        }
        hash.md.reset(EVP_MD_CTX_new());
        if (!hash.md || EVP_DigestInit_ex(hash.md.get(), md, nullptr) != 1) {
            return fail(lasterror::LibraryFailure);
        }
    } else {
        return fail(lasterror::BadAlgorithm);
    }
    *phHash = handles().add(std::move(hash));
    return succeed();
}

// Starts the HMAC computation: the inner algorithm arrives here, and with it the key can be
// loaded.
BOOL CryptSetHashParam(HCRYPTHASH hHash, DWORD param, const void* pbData, DWORD /*flags*/) {
    Hash* hash = handles().find<Hash>(hHash);
    if (!hash) {
        return fail(lasterror::InvalidHandle);
    }
    if (param != HP_HMAC_INFO || hash->algid != CALG_HMAC || !pbData) {
        return fail(lasterror::InvalidParameter);
    }
    // The algorithm can be set once; a second start would throw away data already hashed.
    if (hash->mac || hash->finished) {
        return fail(lasterror::HashFinished);
    }
    const auto* info = static_cast<const HMAC_INFO*>(pbData);
    // Only the standard inner and outer pads.
    if (info->cbInnerString != 0 || info->cbOuterString != 0) {
        return fail(lasterror::InvalidParameter);
    }
    const EVP_MD* md = digestOf(info->HashAlgid);
    if (!md || !hmacAlgorithm()) {
        return fail(lasterror::BadAlgorithm);
    }
    hash->mac.reset(EVP_MAC_CTX_new(hmacAlgorithm()));
    // OpenSSL picks the inner digest by name. A length of 0 makes it measure the string itself.
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, const_cast<char*>(EVP_MD_get0_name(md)), 0),
        OSSL_PARAM_construct_end()};
    // EVP_MAC_init takes a null key as "keep the current one", and an empty vector may return null
    // from data(). An empty key therefore passes a real address with length 0.
    static const std::uint8_t noKey = 0;
    const std::uint8_t* key = hash->key.empty() ? &noKey : hash->key.data();
    if (!hash->mac || EVP_MAC_init(hash->mac.get(), key, hash->key.size(), params) != 1) {
        // Back to the waiting state, so a failed start is not taken for a running one and the call
        // can be repeated.
        hash->mac.reset();
        return fail(lasterror::LibraryFailure);
    }
    return succeed();
}

// May be called repeatedly; the pieces count as one continuous message until the value is read.
BOOL CryptHashData(HCRYPTHASH hHash, const std::uint8_t* data, DWORD len, DWORD /*flags*/) {
    Hash* hash = handles().find<Hash>(hHash);
    if (!hash) {
        return fail(lasterror::InvalidHandle);
    }
    if (hash->finished) {
        return fail(lasterror::HashFinished);
    }
    if (len > 0 && !data) {
        return fail(lasterror::InvalidParameter);
    }
    if (len == 0) {
        return succeed();
    }
    if (hash->md) {
        return EVP_DigestUpdate(hash->md.get(), data, len) == 1 ? succeed() : fail(lasterror::LibraryFailure);
    }
    if (hash->mac) {
        return EVP_MAC_update(hash->mac.get(), data, len) == 1 ? succeed() : fail(lasterror::LibraryFailure);
    }
    return fail(lasterror::BadAlgorithm); // an HMAC without its inner algorithm
}

// Asking for the size, or for the value with a null buffer, leaves the hash open. Reading the
// value closes it, and later reads return the same bytes.
BOOL CryptGetHashParam(HCRYPTHASH hHash, DWORD param, std::uint8_t* pbData, DWORD* pdwDataLen,
                       DWORD /*flags*/) {
    Hash* hash = handles().find<Hash>(hHash);
    if (!hash) {
        return fail(lasterror::InvalidHandle);
    }
    if (!pdwDataLen) {
        return fail(lasterror::InvalidParameter);
    }
    // 16 bytes for MD5 and 20 for SHA-1, alone or inside an HMAC.
    DWORD size = 0;
    if (hash->md) {
        size = DWORD(EVP_MD_CTX_get_size(hash->md.get()));
    } else if (hash->mac) {
        size = DWORD(EVP_MAC_CTX_get_mac_size(hash->mac.get()));
    } else {
        return fail(lasterror::BadAlgorithm);
    }
    if (param == HP_HASHSIZE) {
        if (pbData) {
            if (*pdwDataLen < sizeof(DWORD)) {
                *pdwDataLen = sizeof(DWORD);
                return fail(lasterror::MoreData);
            }
            // Copied as bytes because pbData need not be aligned for a DWORD.
            std::memcpy(pbData, &size, sizeof(DWORD));
        }
        *pdwDataLen = sizeof(DWORD);
        return succeed();
    }
    if (param != HP_HASHVAL) {
        return fail(lasterror::InvalidParameter);
    }
    if (!pbData) {
        *pdwDataLen = size;
        return succeed();
    }
    // Checked before the hash is finalized, so a caller with a short buffer can retry with a
    // larger one, or even add more data first.
    if (*pdwDataLen < size) {
        *pdwDataLen = size;
        return fail(lasterror::MoreData);
    }
    // An OpenSSL context can be finalized only once, so the result is kept in value and later
    // reads skip this step.
    if (!hash->finished) {
        hash->value.resize(size);
        bool ok = false;
        if (hash->md) {
            unsigned int written = 0;
            ok = EVP_DigestFinal_ex(hash->md.get(), hash->value.data(), &written) == 1 && written == size;
        } else {
            std::size_t written = 0;
            ok = EVP_MAC_final(hash->mac.get(), hash->value.data(), &written, size) == 1 && written == size;
        }
        if (!ok) {
            return fail(lasterror::LibraryFailure);
        }
        hash->finished = true;
    }
    std::memcpy(pbData, hash->value.data(), size);
    *pdwDataLen = size;
    return succeed();
}

BOOL CryptDestroyHash(HCRYPTHASH hHash) {
    return handles().remove<Hash>(hHash) ? succeed() : fail(lasterror::InvalidHandle);
}

BOOL CryptBinaryToStringW(const std::uint8_t* pbBinary, DWORD cbBinary, DWORD flags, char16_t* pszString,
                          DWORD* pcchString) {
    if (!pcchString || (cbBinary > 0 && !pbBinary)) {
        return fail(lasterror::InvalidParameter);
    }
    // Bits outside the format and the two line-ending flags are refused, not ignored.
    if (!knownEncodeFormat(flags & 0xFFFF) ||
        (flags & ~(0xFFFFu | CRYPT_STRING_NOCR | CRYPT_STRING_NOCRLF))) {
        return fail(lasterror::BadFlags);
    }
    // Text length grows 4/3 (Base64) to about 4.3 (hexadecimal with characters) times the input.
    if (cbBinary > 0x10000000) {
        return fail(lasterror::InvalidParameter);
    }
    const QString text = encodeText(pbBinary, cbBinary, flags);
    // The count includes the terminating zero here but not after a successful write. Three bytes
    // in Base64 with CR LF make 6 characters: 7 are asked for and 6 reported.
    const DWORD needed = DWORD(text.size()) + 1;
    if (!pszString) {
        *pcchString = needed;
        return succeed();
    }
    if (*pcchString < needed) {
        *pcchString = needed;
        return fail(lasterror::MoreData);
    }
    std::memcpy(pszString, text.utf16(), sizeof(char16_t) * std::size_t(text.size()));
    pszString[text.size()] = 0;
    *pcchString = needed - 1;
    return succeed();
}

// The text is decoded in full on every call, so a call that only asks for the size already reports
// malformed text.
BOOL CryptStringToBinaryW(const char16_t* pszString, DWORD cchString, DWORD flags, std::uint8_t* pbBinary,
                          DWORD* pcbBinary, DWORD* pdwSkip, DWORD* pdwFlags) {
    if (!pszString || !pcbBinary) {
        return fail(lasterror::InvalidParameter);
    }
    // A length of 0 means the text ends at its terminating zero, so that zero must be there.
    if (cchString == 0) {
        cchString = DWORD(std::char_traits<char16_t>::length(pszString));
    }
    const auto decoded = decodeText(QStringView(pszString, qsizetype(cchString)), flags);
    if (!decoded) {
        return fail(lasterror::BadData);
    }
    // Both are filled once the text has decoded, even if the buffer then proves too small. No
    // leading text is skipped, hence 0.
    if (pdwSkip) {
        *pdwSkip = 0;
    }
    if (pdwFlags) {
        *pdwFlags = flags & 0xFFFF;
    }
    const DWORD needed = DWORD(decoded->size());
    if (!pbBinary) {
        *pcbBinary = needed;
        return succeed();
    }
    if (*pcbBinary < needed) {
        *pcbBinary = needed;
        return fail(lasterror::MoreData);
    }
    std::memcpy(pbBinary, decoded->constData(), needed);
    *pcbBinary = needed;
    return succeed();
}

BOOL GetVersionExA(OSVERSIONINFOEXA* info) {
    // The caller must set the size field beforehand. 156 is the whole record: five DWORDs, 128
    // characters, three 16-bit fields and two bytes.
    if (!info || (info->dwOSVersionInfoSize != OsVersionInfoExSize)) {
        return fail(lasterror::InvalidParameter);
    }
    if (const auto& v = versionOverride()) {
        *info = *v;
        // The caller of overrideVersion need not have filled in the size.
        info->dwOSVersionInfoSize = OsVersionInfoExSize;
        return succeed();
    }
    OSVERSIONINFOEXA answer;
    answer.dwOSVersionInfoSize = OsVersionInfoExSize;
    // "6.8.0-45-generic" splits into "6", "8" and "0-45-generic"; the last is cut at its first
    // hyphen, giving build 0. Missing or non-numeric parts become 0.
    const QStringList parts = QSysInfo::kernelVersion().split(QChar(u'.'));
    answer.dwMajorVersion = parts.size() > 0 ? parts[0].toUInt() : 0;
    answer.dwMinorVersion = parts.size() > 1 ? parts[1].toUInt() : 0;
    answer.dwBuildNumber = parts.size() > 2 ? parts[2].section(QChar(u'-'), 0, 0).toUInt() : 0;
    answer.wProductType = VER_NT_WORKSTATION;
    *info = answer;
    return succeed();
}

// Applies to the whole process, unlike the per-thread error code, and holds until the next call.
void overrideVersion(std::optional<OSVERSIONINFOEXA> version) {
    versionOverride() = version;
}

} // namespace platform::crypto
