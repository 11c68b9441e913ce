// Tests of the Base64 decoder: RFC 4648 vectors and its errors.

#include "foundation/Base64.h"
#include "platform/core/RuntimeError.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Runs Base64().Decode over texts with known results, then over input it must refuse, making a new
// decoder for each call so that no case leans on the one before. Refusals arrive as
// platform::RuntimeError, and two kinds are kept apart: a wrong length carries the decoder's own
// number, source and text, while empty input and cut groups carry the index error 9.
QString decode(const QString& text) {
    return Base64().Decode(text);
}

} // namespace

TEST(Base64, DecodesRfc4648VectorsAndTheSystemsOwnCases) {
    const struct {
        QString input;
        QString expected;
    } cases[] = {
        {QStringLiteral("Zg=="), QStringLiteral("f")},
        {QStringLiteral("Zm8="), QStringLiteral("fo")},
        {QStringLiteral("Zm9v"), QStringLiteral("foo")},
        {QStringLiteral("Zm9vYg=="), QStringLiteral("foob")},
        {QStringLiteral("Zm9vYmE="), QStringLiteral("fooba")},
        {QStringLiteral("Zm9vYmFy"), QStringLiteral("foobar")},
        {QStringLiteral("TWE="), QStringLiteral("Ma")},
        {QStringLiteral("TQ=="), QStringLiteral("M")},
        {QStringLiteral("TWFu\r\nTWFu"), QStringLiteral("ManMan")},
        {QStringLiteral("\nTW\rFu\n"), QStringLiteral("Man")},
        // "==" anywhere counts two: the last group's "an" is cut.
        {QStringLiteral("TQ==TWFu"), QStringLiteral("M") + QChar(u'\0') + QChar(u'\0') + QStringLiteral("M")},
        // Characters outside the alphabet are zero bits, like "A".
        {QStringLiteral("TW*u"), decode(QStringLiteral("TWAu"))},
        // The output goes back through the system code page (UTF-8).
        {QStringLiteral("w6k="), QStringLiteral("é")},
    };
    // Line breaks do not count: the ten characters of "TWFu\r\nTWFu" decode as eight. "TQ==TWFu"
    // gives 6 - 2 = 4 characters.
    for (const auto& c : cases) {
        EXPECT_EQ(decode(c.input), c.expected) << c.input.toStdString();
    }
}

TEST(Base64, RaisesItsErrorForALengthThatIsNoMultipleOfFour) {
    for (const QString& input : {QStringLiteral("TWE"), QStringLiteral("TWFu\r\nT"), QStringLiteral("éAA")}) {
        try {
            (void)decode(input);
            // Without this line a call that returns normally would pass the test.
            ADD_FAILURE() << "no error for " << input.toStdString();
        } catch (const platform::RuntimeError& e) {
            EXPECT_EQ(e.number(), 0x80040000);
            EXPECT_EQ(e.source(), QStringLiteral("MyDecode"));
            EXPECT_EQ(e.description(), QStringLiteral("Input string is not valid Base64."));
        }
    }
}

TEST(Base64, EmptyInputAndCutGroupsAreIndexErrors) {
    // "\r\n" is empty once its line breaks go. "ééAA" has four characters, so it gets past the
    // length rule that stops "éAA".
    for (const QString& input : {QString(), QStringLiteral("\r\n"), QStringLiteral("ééAA")}) {
        try {
            (void)decode(input);
            ADD_FAILURE() << "no error for " << input.toStdString();
        } catch (const platform::RuntimeError& e) {
            EXPECT_EQ(e.number(), 9) << input.toStdString();
        }
    }
}
