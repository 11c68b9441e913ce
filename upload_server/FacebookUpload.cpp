// The Facebook upload job (UploadToFacebook): each photo POSTed as multipart
// form data with its description to the Graph API's /<album>/photos.
#include "foundation/ServicesConfig.h"
#include "platform/core/RuntimeError.h"
#include "platform/msxml/XMLHTTP.h"
#include "platform/text/CodePage.h"
#include "upload_server/UploadSupport.h"
#include "upload_server/clsFacebook.h"
#include "upload_server/modMain.h"

#include <exception>

bool clsFacebook::UploadToFacebook(const QString& strAccessToken, const QString& strFilesToUpload,
                                   const QString& strDescription, std::int32_t lngSize,
                                   const QString& sPrivacy, const QString& sUploadTo) {
    using platform::text::toSystemCodePage;
    // The same text is spelled out again in the Content-Type header below. The two must change
    // together, or the receiver cannot find the parts.
    static const QByteArray boundary("AMMTuKU7d44e178b0434");
    bool outcome = false;
    try {
        const QString base =
            ServicesConfig::baseAddress(QStringLiteral("Facebook"), QStringLiteral("GraphBase"),
                                        QStringLiteral("https://graph.facebook.com"));
        const QStringList files = UploadSupport::splitFiles(strFilesToUpload);
        const QStringList descriptions = UploadSupport::splitDescriptions(strDescription);
        const QByteArray privacy = "{\"value\":\"" + toSystemCodePage(sPrivacy) + "\"}";
        platform::msxml::XMLHTTP http;
        for (qsizetype i = 0; i < files.size(); ++i) {
            // With three files and two descriptions, the first two files are sent, then i = 2
            // throws and the catch below returns false.
            if (i >= descriptions.size()) {
                throw platform::RuntimeError(platform::errors::SubscriptOutOfRange,
                                             QStringLiteral("Subscript out of range"));
            }
            const QString& path = files[i];
            const QByteArray message = modMain::ADO_EncodeUTF8(descriptions[i]);
            const QByteArray content = UploadSupport::preparedContent(path, lngSize);
            const QByteArray contentType =
                "image/" + toSystemCodePage(modMain::GetFileExtension(path, false).toLower());

            QByteArray body;
            // The extra 1024 bytes are room for the fields and part headers. It only saves
            // reallocations: a longer message makes the array grow.
            body.reserve(content.size() + 1024);
            UploadSupport::appendField(body, boundary, "access_token", toSystemCodePage(strAccessToken));
            UploadSupport::appendField(body, boundary, "privacy", privacy);
            UploadSupport::appendField(body, boundary, "message", message);
            body += "--" + boundary + "\r\n";
            body += "Content-Disposition: form-data; filename=\"" +
                    UploadSupport::formDataFileName(modMain::GetFileName(path)) + "\"\r\n";
            body += "Content-Transfer-Encoding: binary\r\n";
            body += "Content-Type: " + contentType + "\r\n\r\n";
            body += content;
            // This line break belongs to the delimiter after it, not to the image. The two hyphens
            // after the boundary close the multipart body.
            body += "\r\n";
            body += "--" + boundary + "--";

            // The false makes the request synchronous, so status() below is read from a finished
            // exchange.
            http.open(QStringLiteral("POST"), base + QLatin1Char('/') + sUploadTo + QStringLiteral("/photos"),
                      false);
            http.setRequestHeader(QStringLiteral("Content-Type"),
                                  QStringLiteral("multipart/form-data; boundary=AMMTuKU7d44e178b0434"));
            // The body's length in bytes (the HTTP layer sends exactly this).
            http.setRequestHeader(QStringLiteral("Content-Length"), QString::number(body.size()));
            http.send(body);
            outcome = http.status() == 200;
        }
        return outcome;
    } catch (const std::exception&) {
        return false;
    }
}
