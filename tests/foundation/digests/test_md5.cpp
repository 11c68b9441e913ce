// Tests of the MD5 digest: RFC 1321 vectors, padding boundaries and the system code page.

#include "foundation/modMD5.h"
#include "platform/core/RuntimeError.h"
#include "support/QtPrinters.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <openssl/evp.h>

namespace {

// Compares modMD5 with two independent sources: the fixed digests of the RFC and OpenSSL's own
// MD5, computed here for buffers that have no published answer. Both sides are upper-case
// hexadecimal text, since the comparison is an exact string match. Refused byte counts are
// observed as error numbers caught from platform::RuntimeError.
QString opensslMd5Hex(const QByteArray& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.constData(), std::size_t(bytes.size()), digest, &size, EVP_md5(), nullptr);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(digest), int(size)).toHex().toUpper());
}

// Gives 0 when the call raises nothing, so an expected 9 or 6 also proves that an error was
// raised. Other exception types pass through and fail the test.
std::int64_t errorNumber(const std::function<void()>& f) {
    try {
        f();
    } catch (const platform::RuntimeError& e) {
        return e.number();
    }
    return 0;
}

} // namespace

TEST(modMD5, Rfc1321TestSuiteInUpperCase) {
    const struct {
        const char* text;
        const char* digest;
    } cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(modMD5::Md5HexOfText(text), QString::fromLatin1(c.digest)) << c.text;
        const QByteArray bytes(c.text);
        EXPECT_EQ(modMD5::Md5HexOfBytes(bytes, bytes.size()), QString::fromLatin1(c.digest)) << c.text;
    }
}

TEST(modMD5, PaddingBoundariesAndRandomBuffersMatchOpenSsl) {
    // The fixed seed gives the same buffers on each run, so a failure can be repeated.
    QRandomGenerator random(1321);
    // MD5 adds one marker byte and an 8-byte length, then fills up to 64. So 55 bytes still fit
    // one block (55 + 1 + 8 = 64), 56 need a second, and 119 and 120 lie on either side of the
    // next such step.
    for (int size : {55, 56, 63, 64, 65, 119, 120, 127, 128, 129}) {
        QByteArray bytes(size, 'x');
        EXPECT_EQ(modMD5::Md5HexOfBytes(bytes, size), opensslMd5Hex(bytes)) << size;
    }
    const QRegularExpression form(QStringLiteral("^[0-9A-F]{32}$"));
    for (int round = 0; round < 200; ++round) {
        // Sizes run from 0 to 4999, so an empty buffer may come up too.
        QByteArray bytes(int(random.bounded(5000)), Qt::Uninitialized);
        for (char& b : bytes) {
            b = char(random.bounded(256));
        }
        const QString hex = modMD5::Md5HexOfBytes(bytes, bytes.size());
        EXPECT_TRUE(form.match(hex).hasMatch()) << hex.toStdString();
        ASSERT_EQ(hex, opensslMd5Hex(bytes)) << bytes.size();
    }
}

TEST(modMD5, DigestsOnlyTheFirstCountBytes) {
    const QByteArray bytes("abcdef");
    // The first three bytes are "abc", so the digest is the one for "abc" in the RFC table; a
    // count of 0 gives that of the empty text.
    EXPECT_EQ(modMD5::Md5HexOfBytes(bytes, 3), QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
    EXPECT_EQ(modMD5::Md5HexOfBytes(bytes, 0), QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"));
}

TEST(modMD5, TextGoesThroughTheSystemCodePage) {
    // UTF-8 here: "é" is two bytes; a lone surrogate cannot be represented and becomes "?".
    EXPECT_EQ(modMD5::Md5HexOfText(QStringLiteral("é")), opensslMd5Hex(QByteArray("\xC3\xA9")));
    const QString lone = QStringLiteral("a") + QChar(char16_t(0xD800)) + QStringLiteral("b");
    EXPECT_EQ(modMD5::Md5HexOfText(lone), modMD5::Md5HexOfText(QStringLiteral("a?b")));
}

TEST(modMD5, RefusesCountsOutsideTheArrayOrTheLimit) {
    const QByteArray bytes("abc");
    EXPECT_EQ(errorNumber([&] { (void)modMD5::Md5HexOfBytes(bytes, 4); }), 9);
    EXPECT_EQ(errorNumber([&] { (void)modMD5::Md5HexOfBytes(bytes, -1); }), 9);
    // This count lies past the three-byte array as well, yet the answer is 6 and not 9: the limit
    // is judged before the array's bounds.
    EXPECT_EQ(errorNumber([&] { (void)modMD5::Md5HexOfBytes(bytes, 0x0FFFFFFF); }), 6);
    EXPECT_EQ(errorNumber([&] { (void)modMD5::Md5HexOfBytes(bytes, 0x10000000); }), 6);
}
