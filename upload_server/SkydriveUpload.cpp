// The SkyDrive upload job (UploadToSkydrive): each file POSTed as multipart form
// data to the Live API's /v5.0/<folder>/files, with the access token in the query.
#include "foundation/ServicesConfig.h"
#include "foundation/modMain.h"
#include "platform/core/RuntimeError.h"
#include "platform/msxml/XMLHTTP.h"
#include "platform/text/CodePage.h"
#include "platform/ui/MessageBox.h"
#include "upload_server/UploadSupport.h"
#include "upload_server/clsSkydrive.h"
#include "upload_server/modMain.h"

#include <QUrl>
#include <exception>

bool clsSkydrive::UploadToSkydrive(const QString& strAccessToken, const QString& strFilesToUpload,
                                   std::int32_t lngSize, const QString& sUploadTo) {
    using platform::text::toSystemCodePage;
    static const QByteArray boundary("AMMTuKU7d44e178b0434");
    bool outcome = false;
    QString uploadTo = sUploadTo;
    try {
        const QString base = ServicesConfig::baseAddress(
            QStringLiteral("SkyDrive"), QStringLiteral("ApiBase"), QStringLiteral("https://apis.live.net"));
        const QStringList files = UploadSupport::splitFiles(strFilesToUpload);
        platform::msxml::XMLHTTP http;
        for (const QString& path : files) {
            const QByteArray content = UploadSupport::preparedContent(path, lngSize);
            QByteArray contentType;
            if (modMain::IsImage(path)) {
                contentType = "image/" + toSystemCodePage(modMain::GetFileExtension(path, false).toLower());
            } else {
                // Documents go to the documents folder, and so does the rest of the call.
                contentType = "text/plain";
                uploadTo = QStringLiteral("me/skydrive/my_documents");
            }
            QByteArray body;
            body.reserve(content.size() + 256);
            body += "--" + boundary + "\r\n";
            body += "Content-Disposition: form-data; name=\"file\"; filename=\"" +
                    UploadSupport::formDataFileName(modMain::GetFileName(path)) + "\"\r\n";
            body += "Content-Type: " + contentType + "\r\n\r\n";
            body += content;
            body += "\r\n";
            body += "--" + boundary + "--";

            // The folder and the token come from outside and go into the
            // address: neither may end the path, start a fragment or add a
            // parameter (a "+" in a token would otherwise arrive as a blank).
            const QString folder = QString::fromLatin1(QUrl::toPercentEncoding(uploadTo, "!$&'()*+,;=:@/"));
            http.open(QStringLiteral("POST"),
                      base + QStringLiteral("/v5.0/") + folder + QStringLiteral("/files?access_token=") +
                          modMain::OAuthEncode(strAccessToken) +
                          QStringLiteral("&downsize_photo_uploads=false"),
                      false);
            http.setRequestHeader(QStringLiteral("Content-Type"),
                                  QStringLiteral("multipart/form-data; boundary=") +
                                      QString::fromLatin1(boundary));
            http.send(body);
            outcome = http.status() == 200 || http.status() == 201;
            http.abort();
        }
        return outcome;
    } catch (const platform::RuntimeError& e) {
        // The box waits on the program's thread while this job's thread waits for it.
        platform::ui::MsgBox(e.description(), platform::ui::MsgBoxStyle::OKOnly, QStringLiteral("ZembraCom"));
    } catch (const std::exception&) {
        platform::ui::MsgBox(QStringLiteral("Out of memory"), platform::ui::MsgBoxStyle::OKOnly,
                             QStringLiteral("ZembraCom"));
    }
    return false;
}
