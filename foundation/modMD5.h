#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// MD5 message digests (RFC 1321) as text: 32 upper-case hexadecimal digits,
// the digest bytes in the RFC's order. The photo set keys photos by the digest
// of their content; the Flickr signatures of both programs use it.
namespace modMD5 {

// Digests the text's bytes in the system code page ("?" stands for a character
// the code page cannot represent). Texts of 0x0FFFFFFF bytes or more raise
// error 6.
[[nodiscard]] QString Md5HexOfText(const QString& text);

// Digests the first count bytes. A count of 0x0FFFFFFF or more raises error 6,
// a count outside the array (larger than it, or negative) error 9.
[[nodiscard]] QString Md5HexOfBytes(const QByteArray& bytes, std::int64_t count);

} // namespace modMD5
