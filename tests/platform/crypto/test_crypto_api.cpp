// Tests of the cryptographic provider layer on OpenSSL: contexts, hashes, HMAC keys and string layouts.

#include "platform/crypto/CryptoApi.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>
#include <vector>

using namespace platform::crypto;

namespace {

// Checks the provider layer by running keys, hashes and HMACs through handles, and bytes through
// their text layouts. A blob from keyBlob is imported to a key handle, the key goes into an HMAC
// hash, and the digest is compared with a known value. The fixture opens a context before each of
// its tests and releases it after, so handles are created inside that span. Failing calls return
// false and leave their reason in GetLastError, which is read right after them.
std::vector<std::uint8_t> keyBlob(const QByteArray& key) {
    // The header fills eight bytes, so the key's length starts at index 8 and the key itself at
    // index 12.
    std::vector<std::uint8_t> blob = {PLAINTEXTKEYBLOB, CUR_BLOB_VERSION, 0, 0, 0x02, 0x66, 0, 0};
    const auto n = std::uint32_t(key.size());
    for (int i = 0; i < 4; ++i) {
        // The length goes in lowest byte first: 17 becomes 0x11, 0, 0, 0.
        blob.push_back(std::uint8_t(n >> (8 * i)));
    }
    blob.insert(blob.end(), key.cbegin(), key.cend());
    return blob;
}

QString toText(const QByteArray& bytes, DWORD flags) {
    DWORD length = 0;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    // With no buffer the call reports the length needed, with room for the terminator.
    EXPECT_TRUE(CryptBinaryToStringW(data, DWORD(bytes.size()), flags, nullptr, &length));
    std::vector<char16_t> text(length);
    EXPECT_TRUE(CryptBinaryToStringW(data, DWORD(bytes.size()), flags, text.data(), &length));
    // The second call reports the length without the terminator, so this index is still inside the
    // vector.
    EXPECT_EQ(text[length], 0) << "terminated";
    return QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(length));
}

class Context : public ::testing::Test {
protected:
    void SetUp() override {
        // A verify context needs no stored key container, so the test leaves nothing behind on the
        // system.
        ASSERT_TRUE(CryptAcquireContextW(&prov, {}, {}, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT));
    }
    void TearDown() override { EXPECT_TRUE(CryptReleaseContext(prov, 0)); }
    HCRYPTPROV prov = 0;
};

} // namespace

TEST_F(Context, KeysLongerThanTheRc2LimitNeedTheHmacFlag) {
    // The same 17-byte key is refused without the HMAC flag and accepted with it, so the flag
    // alone decides.
    const auto blob = keyBlob(QByteArray(17, 'k'));
    HCRYPTKEY key = 0;
    EXPECT_FALSE(CryptImportKey(prov, blob.data(), DWORD(blob.size()), 0, 0, &key));
    EXPECT_EQ(GetLastError(), lasterror::BadData);
    ASSERT_TRUE(CryptImportKey(prov, blob.data(), DWORD(blob.size()), 0, CRYPT_IPSEC_HMAC_KEY, &key));
    EXPECT_TRUE(CryptDestroyKey(key));
    EXPECT_FALSE(CryptDestroyKey(key)) << "a handle is gone once destroyed";
    EXPECT_EQ(GetLastError(), lasterror::InvalidHandle);

    auto damaged = keyBlob("short");
    // The blob now claims 99 key bytes while the five of "short" follow.
    damaged[8] = 99; // length field disagrees with the blob
    EXPECT_FALSE(CryptImportKey(prov, damaged.data(), DWORD(damaged.size()), 0, CRYPT_IPSEC_HMAC_KEY, &key));
    EXPECT_EQ(GetLastError(), lasterror::BadData);
}

TEST_F(Context, HashValueEndsTheHashAndCanBeReadAgain) {
    HCRYPTHASH hash = 0;
    ASSERT_TRUE(CryptCreateHash(prov, CALG_MD5, 0, 0, &hash));
    ASSERT_TRUE(CryptHashData(hash, reinterpret_cast<const std::uint8_t*>("abc"), 3, 0));
    DWORD size = 0;
    DWORD sizeLength = sizeof(size);
    ASSERT_TRUE(CryptGetHashParam(hash, HP_HASHSIZE, reinterpret_cast<std::uint8_t*>(&size), &sizeLength, 0));
    EXPECT_EQ(size, 16u);
    std::uint8_t first[16], second[16];
    // The length goes both ways: 8 is the room offered, and the failed call replaces it with the
    // 16 needed, which the next read then uses.
    DWORD length = 8;
    EXPECT_FALSE(CryptGetHashParam(hash, HP_HASHVAL, first, &length, 0)) << "buffer too small";
    EXPECT_EQ(GetLastError(), lasterror::MoreData);
    EXPECT_EQ(length, 16u);
    ASSERT_TRUE(CryptGetHashParam(hash, HP_HASHVAL, first, &length, 0));
    // Reading the value a second time must give the same digest, not hash again.
    ASSERT_TRUE(CryptGetHashParam(hash, HP_HASHVAL, second, &length, 0));
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(first), 16),
              QByteArray::fromHex("900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(second), 16),
              QByteArray(reinterpret_cast<char*>(first), 16));
    // Once the value has been read the hash is finished, so more data is refused.
    EXPECT_FALSE(CryptHashData(hash, reinterpret_cast<const std::uint8_t*>("d"), 1, 0));
    EXPECT_EQ(GetLastError(), lasterror::HashFinished);
    EXPECT_TRUE(CryptDestroyHash(hash));
}

TEST_F(Context, HmacNeedsItsInnerAlgorithmAndAKey) {
    HCRYPTHASH hash = 0;
    // An HMAC hash without a key handle cannot be created.
    EXPECT_FALSE(CryptCreateHash(prov, CALG_HMAC, 0, 0, &hash));
    EXPECT_EQ(GetLastError(), lasterror::InvalidHandle);
    const auto blob = keyBlob("key");
    HCRYPTKEY key = 0;
    ASSERT_TRUE(CryptImportKey(prov, blob.data(), DWORD(blob.size()), 0, CRYPT_IPSEC_HMAC_KEY, &key));
    ASSERT_TRUE(CryptCreateHash(prov, CALG_HMAC, key, 0, &hash));
    // The key is there but the inner hash is not chosen yet, so data is refused until HP_HMAC_INFO
    // is set.
    EXPECT_FALSE(CryptHashData(hash, reinterpret_cast<const std::uint8_t*>("x"), 1, 0));
    HMAC_INFO info;
    info.HashAlgid = CALG_MD5;
    ASSERT_TRUE(CryptSetHashParam(hash, HP_HMAC_INFO, &info, 0));
    // The pangram has 43 characters; the literal's terminating NUL is not hashed.
    ASSERT_TRUE(CryptHashData(
        hash, reinterpret_cast<const std::uint8_t*>("The quick brown fox jumps over the lazy dog"), 43, 0));
    std::uint8_t value[16];
    DWORD length = sizeof(value);
    ASSERT_TRUE(CryptGetHashParam(hash, HP_HASHVAL, value, &length, 0));
    // HMAC-MD5 of the well-known pangram with the key "key".
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(value), 16),
              QByteArray::fromHex("80070713463e7749b90c2dc24911e275"));
    // The hash goes before the key it was made from.
    EXPECT_TRUE(CryptDestroyHash(hash));
    EXPECT_TRUE(CryptDestroyKey(key));
}

TEST(CryptStringLayouts, WritesAndReadsEachLayout) {
    // Nineteen bytes fill one row of 16 and leave 3 for a second, which shows the padding of a
    // short row; the last byte is unprintable and appears as a dot.
    const QByteArray bytes("0123456789abcdefXY\x01", 19);
    const struct {
        DWORD flags;
        const char* text;
    } cases[] = {
        {CRYPT_STRING_HEXRAW, "30313233343536373839616263646566585901\r\n"},
        {CRYPT_STRING_HEX | CRYPT_STRING_NOCR,
         "30 31 32 33 34 35 36 37  38 39 61 62 63 64 65 66\n58 59 01\n"},
        {CRYPT_STRING_HEXADDR | CRYPT_STRING_NOCR,
         "0000  30 31 32 33 34 35 36 37  38 39 61 62 63 64 65 66\n0010  58 59 01\n"},
        {CRYPT_STRING_HEXASCIIADDR | CRYPT_STRING_NOCR,
         "0000  30 31 32 33 34 35 36 37  38 39 61 62 63 64 65 66  0123456789abcdef\n"
         "0010  58 59 01                                          XY.\n"},
        {CRYPT_STRING_BASE64, "MDEyMzQ1Njc4OWFiY2RlZlhZAQ==\r\n"},
    };
    for (const auto& c : cases) {
        const QString text = toText(bytes, c.flags);
        EXPECT_EQ(text, QString::fromLatin1(c.text)) << std::hex << c.flags;
        DWORD size = 0;
        const auto* s = reinterpret_cast<const char16_t*>(text.utf16());
        // The mask drops the NOCR modifier in the high bits and keeps the layout. This first call
        // asks for the size, the next one fills the buffer.
        ASSERT_TRUE(
            CryptStringToBinaryW(s, DWORD(text.size()), c.flags & 0xFFFF, nullptr, &size, nullptr, nullptr));
        QByteArray back(qsizetype(size), Qt::Uninitialized);
        ASSERT_TRUE(CryptStringToBinaryW(s, DWORD(text.size()), c.flags & 0xFFFF,
                                         reinterpret_cast<std::uint8_t*>(back.data()), &size, nullptr,
                                         nullptr));
        EXPECT_EQ(back, bytes) << std::hex << c.flags;
    }
    DWORD size = 0;
    const char16_t bad[] = u"abc";
    // Three hex digits leave half a byte over.
    EXPECT_FALSE(CryptStringToBinaryW(bad, 3, CRYPT_STRING_HEX, nullptr, &size, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), lasterror::BadData);
}

TEST(GetVersion, AnswersFromThisSystem) {
    OSVERSIONINFOEXA info;
    EXPECT_FALSE(GetVersionExA(&info)) << "the record's size must be set";
    info.dwOSVersionInfoSize = OsVersionInfoExSize;
    ASSERT_TRUE(GetVersionExA(&info));
    // The version depends on the machine that runs the test, so a lower bound is checked.
    EXPECT_GE(info.dwMajorVersion, 3u);
    EXPECT_EQ(info.wProductType, VER_NT_WORKSTATION);
}
