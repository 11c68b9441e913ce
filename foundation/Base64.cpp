/*
 * Turns Base64 back into text or bytes through a 256-entry table that the constructor fills and
 * decoding only reads. Decode and DecodeBytes both strip line breaks, check the length and count
 * the padding, then pass whole groups to decodeGroups, which writes three bytes for each group.
 * The surplus bytes that padding produces are cut afterwards, by characters in Decode and by bytes
 * in DecodeBytes.
 */
#include "foundation/Base64.h"

#include "platform/core/RuntimeError.h"
#include "platform/text/CodePage.h"

#include <QByteArray>

// Entries not set here keep the zero from the member's initializer, so "=" adds zero bits and
// needs no case of its own in decodeGroups.
Base64::Base64() {
    for (int i = 0; i < 26; ++i) {
        table_[std::size_t('A' + i)] = std::uint8_t(i);
        table_[std::size_t('a' + i)] = std::uint8_t(26 + i);
    }
    for (int i = 0; i < 10; ++i) {
        table_[std::size_t('0' + i)] = std::uint8_t(52 + i);
    }
    table_[std::size_t('+')] = 62;
    table_[std::size_t('/')] = 63;
}

QString Base64::Decode(const QString& input) const {
    QString text = input;
    text.remove(QChar(u'\r'));
    text.remove(QChar(u'\n'));
    if (text.size() % 4 != 0) {
        throw platform::RuntimeError(InvalidInputError, QStringLiteral("Input string is not valid Base64."),
                                     QStringLiteral("MyDecode"));
    }
    const int padding = text.contains(QStringLiteral("==")) ? 2 : text.contains(QChar(u'=')) ? 1 : 0;

    const QByteArray bytes = platform::text::toSystemCodePage(text);
    // Nothing to decode leaves no room for an output, and a last group cut
    // short by multi-byte characters cannot be read: both are index errors.
    if (bytes.isEmpty() || bytes.size() % 4 != 0) {
        throw platform::RuntimeError(platform::errors::SubscriptOutOfRange,
                                     QStringLiteral("Subscript out of range"));
    }

    const QByteArray out = decodeGroups(bytes);

    QString decoded = platform::text::fromSystemCodePage(out);
    if (decoded.size() < padding) {
        // Cutting more characters than the text holds is an invalid call.
        throw platform::RuntimeError(platform::errors::InvalidCall,
                                     QStringLiteral("Invalid procedure call or argument"));
    }
    // "TQ==" decodes to the byte 4D and two zero bytes; cutting two characters leaves "M".
    decoded.chop(padding);
    return decoded;
}

QByteArray Base64::DecodeBytes(const QByteArray& input) const {
    QByteArray bytes = input;
    bytes.replace('\r', QByteArray());
    bytes.replace('\n', QByteArray());
    if (bytes.size() % 4 != 0) {
        throw platform::RuntimeError(InvalidInputError, QStringLiteral("Input string is not valid Base64."),
                                     QStringLiteral("MyDecode"));
    }
    // An empty input passes the length check, since 0 % 4 is 0, so it needs its own test.
    if (bytes.isEmpty()) {
        throw platform::RuntimeError(platform::errors::SubscriptOutOfRange,
                                     QStringLiteral("Subscript out of range"));
    }
    const int padding = bytes.contains("==") ? 2 : bytes.contains('=') ? 1 : 0;
    QByteArray out = decodeGroups(bytes);
    out.chop(padding);
    return out;
}

QByteArray Base64::decodeGroups(const QByteArray& bytes) const {
    // The buffer can start uninitialized because both callers guarantee a multiple of 4, so the
    // loop fills every byte.
    QByteArray out(bytes.size() / 4 * 3, Qt::Uninitialized);
    // Unsigned, so that bytes above 127 index the table's upper half instead of becoming negative.
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.constData());
    char* o = out.data();
    for (qsizetype i = 0; i + 3 < bytes.size(); i += 4) {
        const std::uint32_t value = std::uint32_t(table_[in[i]]) << 18 |
                                    std::uint32_t(table_[in[i + 1]]) << 12 |
                                    std::uint32_t(table_[in[i + 2]]) << 6 | std::uint32_t(table_[in[i + 3]]);
        *o++ = char((value >> 16) & 0xFF);
        *o++ = char((value >> 8) & 0xFF);
        *o++ = char(value & 0xFF);
    }
    return out;
}
