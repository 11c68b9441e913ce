#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The system code page of this platform is UTF-8 (the locale's). Every place
// where text turns into bytes for hashing, encoding or a system call, or bytes
// back into text, goes through these two calls, so the rule lives once.
namespace platform::text {

[[nodiscard]] QByteArray toSystemCodePage(const QString& text);
[[nodiscard]] QString fromSystemCodePage(const QByteArray& bytes);

// Strict decoding: no value when the bytes are not well-formed UTF-8.
[[nodiscard]] std::optional<QString> fromSystemCodePageStrict(const QByteArray& bytes);

// ADODB.Stream's text-to-UTF-8 conversion (charset "utf-8", no byte-order mark).
[[nodiscard]] QByteArray encodeUtf8(const QString& text);

} // namespace platform::text
