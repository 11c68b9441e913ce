#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

// Decodes Base64 text (RFC 4648's standard alphabet) into text, as the
// Dropbox desktop client's configuration file is read. Lenient about the
// characters (anything outside the alphabet decodes as zero bits), strict
// about the length.
class Base64 final {
public:
    // The error Decode raises when the length is not a multiple of 4.
    static constexpr std::int64_t InvalidInputError = 0x80040000;

    Base64();

    // Removes CR and LF, decodes groups of four through the system code page
    // and drops one character from the end of the result for a "=" in the
    // text, two for a "==". A length that is not a multiple of 4 raises
    // 0x80040000 ("MyDecode"); an empty text, or one whose code-page bytes are
    // not a multiple of 4, raises error 9.
    [[nodiscard]] QString Decode(const QString& text) const;

    // The same decoding on bytes, giving bytes: CR and LF removed, the same
    // length errors, and one byte dropped from the end for a "=", two for a
    // "==". For content whose bytes matter (a folder name in UTF-8 after a
    // binary key), where a round trip through text would change them.
    [[nodiscard]] QByteArray DecodeBytes(const QByteArray& text) const;

private:
    [[nodiscard]] QByteArray decodeGroups(const QByteArray& bytes) const;

    std::array<std::uint8_t, 256> table_{};
};
