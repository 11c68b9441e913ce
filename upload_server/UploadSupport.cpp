#include "upload_server/UploadSupport.h"

#include "platform/core/RuntimeError.h"
#include "upload_server/modMain.h"

#include <QFileInfo>

namespace UploadSupport {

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
    body += "\"\r\n\r\n";
    body += value;
    body += "\r\n";
}

} // namespace UploadSupport
