/*
 * Helpers that cut a job's text lists into entries, load a file's content and build form fields
 * and percent-encoded text. They keep no state between calls.
 */
#include "platform/core/RuntimeError.h"
#include "platform/text/CodePage.h"
#include "upload_server/ServiceUploads.h"
#include "upload_server/modMain.h"

#include <QFileInfo>

namespace ServiceUploads::detail {

// The empty case is separate because split would return one empty entry, which would count as a
// file. Empty entries inside a list are kept: "a", tab, tab, "b" gives three.
QStringList splitFiles(const QString& list) {
    return list.isEmpty() ? QStringList() : list.split(QLatin1Char('\t'));
}

QStringList splitDescriptions(const QString& list) {
    return list.isEmpty() ? QStringList() : list.split(QStringLiteral("#\t#"));
}

QByteArray preparedContent(const QString& path, std::int32_t size) {
    QByteArray content = modMain::GetResizedFileContent(path, size);
    if (content.isEmpty()) {
        const QFileInfo info(path);
        // Empty content is accepted only for an existing regular file of 0 bytes; otherwise it
        // means the read failed.
        if (!info.isFile() || info.size() != 0) {
            throw platform::RuntimeError(platform::errors::FileNotFound,
                                         QStringLiteral("The file could not be read"),
                                         QStringLiteral("GetResizedFileContent"));
        }
    }
    return content;
}

void appendField(QByteArray& body, const QByteArray& boundary, const char* name, const QByteArray& value) {
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"";
    body += name;
    // The blank line ends the part's headers; the value follows as raw bytes.
    body += "\"\r\n\r\n";
    body += value;
    body += "\r\n";
}

QString urlEncode(const QString& text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    QString out;
    for (const char c : platform::text::toSystemCodePage(text)) {
        // Unsigned, so that bytes above 0x7F do not give a negative index into the digits.
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '.' ||
            b == '-' || b == '_') {
            out += QLatin1Char(c);
        } else {
            out += QLatin1Char('%');
            // High half first: a blank, 0x20, becomes "%20".
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 0xF]);
        }
    }
    return out;
}

} // namespace ServiceUploads::detail
