// Tests of the cryptographic class and the shared OAuth 1.0 signature, against OpenSSL.

#include "foundation/OAuthSignature.h"
#include "foundation/cStringBuilder.h"
#include "foundation/hs1.h"
#include "platform/com/ClassRegistry.h"
#include "support/QtPrinters.h"
#include "upload_server/ServerClasses.h"

#include <QRandomGenerator>
#include <functional>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

using platform::RuntimeError;
namespace crypto = platform::crypto;

namespace {

QByteArray hex(const char* digits) {
    return QByteArray::fromHex(digits);
}

// Turns a throw into a value, with number 0 standing for no error, so tables can hold success and
// failure side by side. Another exception type passes through and fails the test.
RuntimeError caught(const std::function<void()>& f) {
    try {
        f();
    } catch (const RuntimeError& e) {
        return e;
    }
    return RuntimeError(0, QString());
}

// The key is set again for each digest because HmacSha1 uses it up; a second HmacSha1 without
// InitHmac would throw.
QByteArray sign(hs1& h, const QByteArray& key, const QByteArray& data) {
    h.InitHmac(key);
    return h.HmacSha1(data);
}

QByteArray opensslHmacSha1(const QByteArray& key, const QByteArray& data) {
    // The buffer has room for the largest digest OpenSSL knows. HMAC stores the real length in
    // size, 20 for SHA-1, and just that many bytes are copied out.
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    HMAC(EVP_sha1(), key.constData(), int(key.size()),
         reinterpret_cast<const unsigned char*>(data.constData()), std::size_t(data.size()), out, &size);
    return QByteArray(reinterpret_cast<const char*>(out), int(size));
}

QByteArray randomBytes(QRandomGenerator& random, int size) {
    // The bytes may start uninitialized because the loop writes each of them. The bound 256 is
    // exclusive, so the values run from 0 to 255.
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& b : bytes) {
        b = char(random.bounded(256));
    }
    return bytes;
}

// Pretends to be another platform version for the lifetime of the object.
struct VersionOverride {
    VersionOverride(crypto::DWORD major, crypto::DWORD minor, std::uint8_t productType) {
        crypto::OSVERSIONINFOEXA v;
        v.dwMajorVersion = major;
        v.dwMinorVersion = minor;
        v.wProductType = productType;
        crypto::overrideVersion(v);
    }
    // Clears the override instead of restoring an earlier one, so two of these objects must not
    // overlap.
    ~VersionOverride() { crypto::overrideVersion(std::nullopt); }
};

} // namespace

TEST(hs1, HmacSha1PassesRfc2202AndMatchesOpenSsl) {
    // The 80-byte keys are longer than SHA-1's 64-byte block and so take the path that hashes the
    // key first; the shorter keys are padded instead.
    const struct {
        QByteArray key;
        QByteArray data;
        QByteArray digest;
    } cases[] = {
        {QByteArray(20, '\x0b'), "Hi There", hex("b617318655057264e28bc0b6fb378c8ef146be00")},
        {"Jefe", "what do ya want for nothing?", hex("effcdf6ae5eb2fa2d27416d5f184df9c259a7c79")},
        {QByteArray(20, '\xaa'), QByteArray(50, '\xdd'), hex("125d7342b9ac11cd91a39af48aa17b4f63f175d3")},
        {hex("0102030405060708090a0b0c0d0e0f10111213141516171819"), QByteArray(50, '\xcd'),
         hex("4c9007f4026250c6bc8414f9bf50c86c2d7235da")},
        {QByteArray(20, '\x0c'), "Test With Truncation", hex("4c1a03424b55e07fe7f27be1d58bb9324a9a5a04")},
        {QByteArray(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         hex("aa4ae5e15272d00e95705637ce8a3b55ed402112")},
        {QByteArray(80, '\xaa'), "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
         hex("e8e99d0f45237d786d6bbaa7965c7808bbff1a91")},
    };
    hs1 h;
    for (const auto& c : cases) {
        EXPECT_EQ(sign(h, c.key, c.data), c.digest) << c.data.toStdString();
    }
    // A fixed seed repeats the same sequence on each run, so a failing round can be reproduced.
    QRandomGenerator random(2202);
    for (int round = 0; round < 100; ++round) {
        // The upper bound is exclusive: keys have 1 to 199 bytes, on both sides of the 64-byte
        // block, and data has 0 to 499, which takes in the empty message.
        const QByteArray key = randomBytes(random, int(random.bounded(1, 200)));
        const QByteArray data = randomBytes(random, int(random.bounded(0, 500)));
        ASSERT_EQ(sign(h, key, data), opensslHmacSha1(key, data)) << key.size() << " " << data.size();
    }
}

TEST(hs1, HmacSha1ConsumesTheKey) {
    hs1 h;
    // Run on a fresh object and again after a digest, so a used key must give exactly the same
    // error as one that was not set.
    const auto noKey = [&] {
        const RuntimeError e = caught([&] { (void)h.HmacSha1("data"); });
        EXPECT_EQ(e.number(), 0x8004D322);
        EXPECT_EQ(e.source(), QStringLiteral("HS1.HmacSha1"));
        EXPECT_EQ(e.description(), QStringLiteral("No key set, call InitHmac first"));
    };
    noKey();
    h.InitHmac("key");
    EXPECT_EQ(h.HmacSha1("data").size(), 20);
    noKey();
    // MD5 and the conversions neither need nor touch the key.
    h.InitHmac("key");
    (void)h.MD5("x");
    (void)h.Encode("x", hs1::edfBase64);
    EXPECT_EQ(h.HmacSha1("data"), opensslHmacSha1("key", "data"));
}

TEST(hs1, SignsAsTheCallersDo) {
    hs1 h;
    h.InitHmac(h.ToUTF8(QStringLiteral("consumer&token")));
    const QString signature =
        h.Encode(h.HmacSha1(h.ToUTF8(QStringLiteral("GET&base"))), hs1::edfBase64, hs1::efNoFolding);
    EXPECT_EQ(signature.size(), 28);
    EXPECT_FALSE(signature.contains(QChar(u'\n')) || signature.contains(QChar(u'\r')));
    EXPECT_EQ(signature, QString::fromLatin1(opensslHmacSha1("consumer&token", "GET&base").toBase64()));
}

TEST(OAuthSignature, SignsTheBaseStringOfMethodAddressAndParameters) {
    // The example request of the OAuth 1.0 protocol's own description.
    const QString parameters = QStringLiteral(
        "file=vacation.jpg&oauth_consumer_key=dpf43f3p2l4k3l03&oauth_nonce=kllo9940pd9333jh"
        "&oauth_signature_method=HMAC-SHA1&oauth_timestamp=1191242096&oauth_token=nnch734d00sl2jdk"
        "&oauth_version=1.0&size=original");
    const QString signature = OAuthSignature::hmacSha1(
        QStringLiteral("GET"), QStringLiteral("http://photos.example.net/photos"), parameters,
        QStringLiteral("kd94hf93k423kf44"), QStringLiteral("pfkkdhi9sl3r4s00"));
    EXPECT_EQ(signature, QStringLiteral("tR3+Ty81lMeYAr/Fid0kMTYa/WM="));

    // Secrets and parameters are encoded before they are joined: a "&" or "~"
    // in a secret cannot move the key's separator.
    const QString odd =
        OAuthSignature::hmacSha1(QStringLiteral("PUT"), QStringLiteral("http://h/a b"), QStringLiteral("x=1"),
                                 QStringLiteral("c&s~"), QStringLiteral("t s"));
    EXPECT_EQ(odd, QString::fromLatin1(
                       opensslHmacSha1("c%26s~&t%20s", "PUT&http%3A%2F%2Fh%2Fa%20b&x%3D1").toBase64()));
}

TEST(hs1, Md5PassesRfc1321) {
    // The 80-digit text is longer than MD5's 64-byte block, so it also covers a digest carried
    // over from one block to the next.
    const struct {
        const char* text;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    hs1 h;
    for (const auto& c : cases) {
        EXPECT_EQ(h.MD5(c.text), hex(c.digest)) << c.text;
    }
}

TEST(hs1, EncodeAndDecodeEveryFormatAndFolding) {
    hs1 h;
    QRandomGenerator random(4648);
    const QByteArray bytes = randomBytes(random, 100);
    for (auto format : {hs1::edfBase64, hs1::edfHex, hs1::edfHexAscii, hs1::edfHexAddr, hs1::edfHexAsciiAddr,
                        hs1::edfHexRaw}) {
        for (auto folding : {hs1::efCrLf, hs1::efLf, hs1::efNoFolding}) {
            const QString text = h.Encode(bytes, format, folding);
            // CR may appear just with efCrLf, while LF appears with both folding kinds, even for
            // formats that are otherwise one run of digits.
            EXPECT_EQ(text.contains(QChar(u'\r')), folding == hs1::efCrLf) << format << " " << folding;
            EXPECT_EQ(text.contains(QChar(u'\n')), folding != hs1::efNoFolding) << format << " " << folding;
            // Folded text is decoded back in all six formats. Unfolded text is decoded back just
            // for Base64 and the two plain hexadecimal formats; for those with address or
            // character columns the test stops at encoding.
            if (folding != hs1::efNoFolding || format == hs1::edfBase64 || format == hs1::edfHexRaw ||
                format == hs1::edfHex) {
                EXPECT_EQ(h.Decode(text, format), bytes) << format << " " << folding;
            }
        }
    }
    // The length is given because the data begins with a zero byte, where a plain C string would
    // end.
    EXPECT_EQ(h.Encode(QByteArray("\x00\x0f\xab", 3), hs1::edfHexRaw, hs1::efNoFolding),
              QStringLiteral("000fab"));
    // 48 bytes are 16 groups of three, each "aaa" giving YWFh. The 64 characters fit one line, and
    // the default folding still ends it with CR LF.
    EXPECT_EQ(h.Encode(QByteArray(48, 'a'), hs1::edfBase64),
              QStringLiteral("YWFh").repeated(16) + QStringLiteral("\r\n"));
    EXPECT_EQ(h.Decode(QStringLiteral("TWFu"), hs1::edfBase64), QByteArray("Man"));
}

TEST(hs1, DecodeFailuresCarryTheSystemError) {
    hs1 h;
    const RuntimeError e = caught([&] { (void)h.Decode(QStringLiteral("not*base64"), hs1::edfBase64); });
    EXPECT_EQ(e.number(), 0x8004D302);
    EXPECT_EQ(e.source(), QStringLiteral("HS1.Decode"));
    EXPECT_TRUE(
        e.description().startsWith(QStringLiteral("Failed to determine decoded length, system error ")));
    // The message ends with the system error code. Adding the code to the character 0 gives its
    // digit, which relies on BadData being below 10.
    EXPECT_EQ(e.description().back(), QChar(u'0' + int(crypto::lasterror::BadData)));
}

TEST(hs1, Utf8Conversions) {
    hs1 h;
    EXPECT_EQ(h.ToUTF8(QStringLiteral("é")), QByteArray("\xC3\xA9"));
    EXPECT_EQ(h.FromUTF8("\xC3\xA9z"), QStringLiteral("éz"));
    // Null input is an error with number 9 in both directions, not an empty result.
    EXPECT_EQ(caught([&] { (void)h.ToUTF8(QString()); }).number(), 9);
    EXPECT_EQ(caught([&] { (void)h.FromUTF8(QByteArray()); }).number(), 9);
}

TEST(hs1, StartChecksThePlatformVersion) {
    const struct {
        crypto::DWORD major, minor;
        std::uint8_t productType;
        std::int64_t error;
    } cases[] = {
        {5, 0, 1, 0x8004D364},                // 2000
        {5, 1, 3, 0x8004D364},                // 5.1 but not a workstation: 5.001
        {4, 90, 1, 0x8004D364}, {5, 1, 1, 0}, // XP family
        {5, 2, 3, 0},                         // 5.2 server
        {6, 1, 1, 0},
    };
    for (const auto& c : cases) {
        // The guard has to be in place before the next line, since the check runs while hs1 is
        // constructed.
        VersionOverride version(c.major, c.minor, c.productType);
        const RuntimeError e = caught([] { hs1 h; });
        EXPECT_EQ(e.number(), c.error) << c.major << "." << c.minor;
        if (c.error) {
            EXPECT_EQ(e.source(), QStringLiteral("HS1.Class_Initialize"));
            EXPECT_EQ(e.description(), QStringLiteral("Requires Windows XP or later"));
        }
    }
    // The loop's last guard is gone by now, so this construction sees the real platform version.
    EXPECT_EQ(caught([] { hs1 h; }).number(), 0) << "this system is accepted";
}

TEST(hs1, XpFamilyWritesAndReadsRawHexadecimalByHand) {
    // Declared before h, so the pretended version is in force when h is constructed and outlasts
    // it.
    VersionOverride xp(5, 1, 1);
    hs1 h;
    // In contrast to the platform's lower-case 000fab, the digits are upper case here, and no line
    // end is added although efCrLf is asked for.
    EXPECT_EQ(h.Encode(QByteArray("\x00\x0f\xab", 3), hs1::edfHexRaw, hs1::efCrLf), QStringLiteral("000FAB"));
    EXPECT_EQ(h.Decode(QStringLiteral("000FaB")), QByteArray("\x00\x0f\xab", 3));
    // Half a byte and null text give error 9, while a character that is no hexadecimal digit gives
    // 13.
    EXPECT_EQ(caught([&] { (void)h.Decode(QStringLiteral("000")); }).number(), 9);
    EXPECT_EQ(caught([&] { (void)h.Decode(QString()); }).number(), 9);
    EXPECT_EQ(caught([&] { (void)h.Decode(QStringLiteral("0G")); }).number(), 13);
    // Other formats still go through the platform.
    EXPECT_EQ(h.Encode("Man", hs1::edfBase64, hs1::efNoFolding), QStringLiteral("TWFu"));
}

TEST(hs1, IsCreatableByName) {
    // Registration has to come before CreateObject, which looks the classes up by these names.
    ServerClasses::registerAll();
    auto h = platform::com::CreateObject<hs1>(QStringLiteral("ZembraCom.hs1"));
    ASSERT_TRUE(h);
    EXPECT_EQ(h->MD5("abc"), hex("900150983cd24fb0d6963f7d28e17f72"));
    auto builder = platform::com::CreateObject<cStringBuilder>(QStringLiteral("ZembraCom.cStringBuilder"));
    ASSERT_TRUE(builder);
    builder->Append(QStringLiteral("ok"));
    EXPECT_EQ(builder->toString(), QStringLiteral("ok"));
}
