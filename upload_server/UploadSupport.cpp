/*
 * Splits the packed lists of a job and builds the byte pieces of an upload request. The functions
 * share no state. appendField adds to the caller's buffer, so the order of calls is the order of
 * the fields.
 */
#include "upload_server/UploadSupport.h"

#include "platform/core/RuntimeError.h"
#include "platform/text/CodePage.h"
#include "upload_server/modMain.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace UploadSupport {

QStringList splitFiles(const QString& list) {
    // Empty parts are kept: "a", tab, tab, "b" gives three entries, so positions hold. The empty
    // case is separate because split would return one empty entry.
    return list.isEmpty() ? QStringList() : list.split(QLatin1Char('\t'));
}

QStringList splitDescriptions(const QString& list) {
    return list.isEmpty() ? QStringList() : list.split(QStringLiteral("#\t#"));
}

QByteArray preparedContent(const QString& path, std::int32_t size) {
    QByteArray content = modMain::GetResizedFileContent(path, size);
    if (content.isEmpty()) {
        const QFileInfo info(path);
        // Empty content is accepted only for an existing file of zero bytes.
        if (!info.isFile() || info.size() != 0) {
            throw platform::RuntimeError(platform::errors::FileNotFound,
                                         QStringLiteral("The file could not be read"),
                                         QStringLiteral("GetResizedFileContent"));
        }
    }
    return content;
}

QByteArray jsonString(const QString& text) {
    // The writer takes whole documents: the one-element array's brackets go.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // For the text a the array is 5 bytes, and the middle 3 are the quoted string.
    return array.mid(1, array.size() - 2);
}

QByteArray formDataFileName(const QString& name) {
    QByteArray out = platform::text::toSystemCodePage(name);
    out.replace('"', "%22");
    out.replace('\r', "%0D");
    out.replace('\n', "%0A");
    return out;
}

// The value goes in unescaped, and no closing boundary is written.
void appendField(QByteArray& body, const QByteArray& boundary, const char* name, const QByteArray& value) {
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"";
    body += name;
    body += "\"\r\n\r\n";
    body += value;
    body += "\r\n";
}

} // namespace UploadSupport
