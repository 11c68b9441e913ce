/*
 * Converts between text and UTF-8 bytes; the lenient decoder replaces malformed input, the strict
 * one rejects it.
 */
#include "platform/text/CodePage.h"

#include <QStringDecoder>

namespace platform::text {

QByteArray toSystemCodePage(const QString& text) {
    return text.toUtf8();
}

QString fromSystemCodePage(const QByteArray& bytes) {
    return QString::fromUtf8(bytes);
}

std::optional<QString> fromSystemCodePageStrict(const QByteArray& bytes) {
    // Stateless makes a sequence cut off at the end an error instead of holding it for a next
    // call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

QByteArray encodeUtf8(const QString& text) {
    return text.toUtf8();
}

} // namespace platform::text
