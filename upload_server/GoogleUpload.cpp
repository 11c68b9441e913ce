// The Google Drive upload job (UploadToGoogle): each file POSTed as a multipart
// body of JSON metadata and content to the Drive API's /upload/drive/v2/files.
#include "foundation/ServicesConfig.h"
#include "platform/msxml/XMLHTTP.h"
#include "upload_server/UploadSupport.h"
#include "upload_server/clsGoogle.h"
#include "upload_server/modMain.h"

#include <exception>

QString clsGoogle::UploadToGoogle(const QString& strAccessToken, const QString& strFilesToUpload,
                                  std::int32_t lngSize, const QString& sFolderID) {
    // Stays an empty text when there is no file to send, which a caller can tell apart from
    // "False".
    QString result;
    try {
        const QString base =
            ServicesConfig::baseAddress(QStringLiteral("Google"), QStringLiteral("UploadBase"),
                                        QStringLiteral("https://www.googleapis.com"));
        const QStringList files = UploadSupport::splitFiles(strFilesToUpload);
        platform::msxml::XMLHTTP http;
        for (const QString& path : files) {
            const QByteArray contentType =
                modMain::IsImage(path) ? QByteArray("image/jpeg") : QByteArray("application/octet-stream");
            const QByteArray content = UploadSupport::preparedContent(path, lngSize);
            const QByteArray name = UploadSupport::jsonString(modMain::GetFileName(path));

            QByteArray body;
            body.reserve(content.size() + 512);
            body += "--END_OF_PART\r\n";
            body += "Content-Type: application/json; charset=UTF-8\r\n";
            body += "\r\n";
            body += "{\r\n";
            // No quotes are written around the name here, so jsonString has to supply them along
            // with any escaping. The line is left open because a comma may have to follow.
            body += "  \"title\": " + name;
            // A file without parents lands in the top folder of the drive, so for "root" the list
            // is left out. For another folder the comma comes first, to continue the object after
            // the title.
            if (sFolderID != QStringLiteral("root")) {
                body += ",\r\n";
                body += "  \"parents\": [{\r\n";
                body += "  \"kind\": \"drive#file\",\r\n";
                body += "  \"id\": " + UploadSupport::jsonString(sFolderID) + "\r\n";
                body += "    }]\r\n";
            }
            body += "}\r\n\r\n";
            body += "--END_OF_PART\r\n";
            body += "Content-Type: " + contentType + "\r\n\r\n";
            body += content;
            body += "\r\n\r\n";
            // Must match the boundary named in the Content-Type header below, as must the two
            // opening delimiters above.
            body += "--END_OF_PART--\r\n";

            http.open(QStringLiteral("POST"),
                      base + QStringLiteral("/upload/drive/v2/files?uploadType=multipart"), false);
            // Headers belong to the request that open() has just started, so they are set after it
            // and before send(), anew for each file.
            http.setRequestHeader(QStringLiteral("Content-Type"),
                                  QStringLiteral("multipart/related; boundary=\"END_OF_PART\""));
            http.setRequestHeader(QStringLiteral("Authorization"), QStringLiteral("OAuth ") + strAccessToken);
            http.send(body);
            result = http.status() == 200 ? QStringLiteral("True") : QStringLiteral("False");
        }
        return result;
    } catch (const std::exception&) {
        return QStringLiteral("False");
    }
}
