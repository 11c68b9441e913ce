// The Flickr upload job (UploadToFlickr): each photo POSTed as signed multipart
// form data with its title and description to Flickr's /services/upload/.
#include "foundation/ServicesConfig.h"
#include "foundation/modMD5.h"
#include "platform/core/RuntimeError.h"
#include "platform/msxml/XMLHTTP.h"
#include "platform/text/CodePage.h"
#include "upload_server/UploadSupport.h"
#include "upload_server/clsFlickr.h"
#include "upload_server/modMain.h"

#include <exception>

bool clsFlickr::UploadToFlickr(const QString& strAuthToken, const QString& strFilesToUpload,
                               const QString& strDescription, const QString& strTag, const QString& strTitle,
                               std::int32_t lngSize) {
    using platform::text::toSystemCodePage;
    // Must stay equal to the boundary written in the Content-Type header further down, which
    // repeats it as a literal.
    static const QByteArray boundary("AMMTuKU7d44e178b0434");
    bool outcome = false;
    try {
        // https by default: the token must not travel in the clear.
        const QString base = ServicesConfig::baseAddress(
            QStringLiteral("Flickr"), QStringLiteral("UploadBase"), QStringLiteral("https://up.flickr.com"));
        const QString apiKeyText = ServicesConfig::value(QStringLiteral("Flickr"), QStringLiteral("ApiKey"));
        const QString secret =
            ServicesConfig::value(QStringLiteral("Flickr"), QStringLiteral("SharedSecret"));
        const QByteArray apiKey = toSystemCodePage(apiKeyText);
        const QByteArray token = toSystemCodePage(strAuthToken);
        const QByteArray tag = toSystemCodePage(strTag);
        const QByteArray title = toSystemCodePage(strTitle);
        const QStringList files = UploadSupport::splitFiles(strFilesToUpload);
        const QStringList descriptions = UploadSupport::splitDescriptions(strDescription);
        platform::msxml::XMLHTTP http;
        for (qsizetype i = 0; i < files.size(); ++i) {
            // Descriptions pair with files by position, and a file without one ends the batch. The
            // check stands before the picture is prepared, so no work is spent on a file that
            // cannot be sent.
            if (i >= descriptions.size()) {
                throw platform::RuntimeError(platform::errors::SubscriptOutOfRange,
                                             QStringLiteral("Subscript out of range"));
            }
            const QString& path = files[i];
            const QByteArray description = modMain::ADO_EncodeUTF8(descriptions[i]);
            const QByteArray content = UploadSupport::preparedContent(path, lngSize);
            // The signature text goes to the digest in the system code page
            // (UTF-8), so the description is signed as the bytes it is sent as.
            const QString signatureText = secret + QStringLiteral("api_key") + apiKeyText +
                                          QStringLiteral("async0") + QStringLiteral("auth_token") +
                                          strAuthToken + QStringLiteral("description") +
                                          QString::fromUtf8(description) + QStringLiteral("is_public1") +
                                          QStringLiteral("tag") + strTag + QStringLiteral("title") + strTitle;
            // The signed text is the shared secret followed by each field name and its value
            // without separators, the names in alphabetical order: api_key, async, auth_token,
            // description, is_public, tag, title. With the tag sea and the title Bay it ends in
            // "is_public1tagseatitleBay". The picture itself and api_sig are not part of it.
            const QByteArray apiSig = modMD5::Md5HexOfText(signatureText).toLatin1();
            QByteArray body;
            body.reserve(content.size() + 1536);
            // The order of the parts is free, unlike that of the signed text. A field added,
            // dropped or changed here needs the same change in signatureText, or the service
            // rejects the signature.
            UploadSupport::appendField(body, boundary, "api_key", apiKey);
            UploadSupport::appendField(body, boundary, "title", title);
            UploadSupport::appendField(body, boundary, "description", description);
            UploadSupport::appendField(body, boundary, "is_public", "1");
            UploadSupport::appendField(body, boundary, "tag", tag);
            UploadSupport::appendField(body, boundary, "auth_token", token);
            UploadSupport::appendField(body, boundary, "api_sig", apiSig);
            // Signed above as "async0". The value 0 asks for an upload that is processed before
            // the service answers.
            UploadSupport::appendField(body, boundary, "async", "0");
            body += "--" + boundary + "\r\n";
            // The name alone: the service needs no more, and the folders would tell
            // it the user's account name.
            body += "Content-Disposition: form-data; name=\"photo\"; filename=\"" +
                    UploadSupport::formDataFileName(modMain::GetFileName(path)) + "\"\r\n";
            body += "Content-Transfer-Encoding: binary\r\n";
            body += "Content-Type: image/jpeg\r\n\r\n";
            body += content;
            body += "\r\n";
            // The closing delimiter: the boundary with two hyphens on both sides. Without the
            // trailing pair the body would count as unfinished.
            body += "--" + boundary + "--";

            http.open(QStringLiteral("POST"), base + QStringLiteral("/services/upload/"), false);
            http.setRequestHeader(QStringLiteral("Content-Type"),
                                  QStringLiteral("multipart/form-data; boundary=AMMTuKU7d44e178b0434"));
            http.send(body);
            outcome = http.status() == 200;
        }
        return outcome;
    } catch (const std::exception&) {
        return false;
    }
}
