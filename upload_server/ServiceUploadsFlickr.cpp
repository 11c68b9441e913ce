/*
 * Sends each photo of a job to Flickr as a signed multipart POST, one after another over one
 * request object. Values common to the job are encoded once; the description, content, signature
 * and body are made anew for each file. Files and descriptions are paired by position, and an
 * exception ends the job, leaving photos already sent in place.
 */
#include "foundation/ServicesConfig.h"
#include "platform/core/RuntimeError.h"
#include "platform/msxml/XMLHTTP.h"
#include "platform/text/CodePage.h"
#include "upload_server/ServiceUploads.h"
#include "upload_server/modMain.h"

#include <QCryptographicHash>
#include <exception>

namespace ServiceUploads {
namespace {

// MD5 of the bytes as 32 upper-case hexadecimal digits.
QByteArray md5Hex(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper();
}

} // namespace

bool UploadToFlickr(const QString& strAuthToken, const QString& strFilesToUpload,
                    const QString& strDescription, const QString& strTag, const QString& strTitle,
                    std::int32_t lngSize) {
    using platform::text::toSystemCodePage;
    // The Content-Type header below spells this boundary out again, so both must change together
    // or the body cannot be split into its parts.
    static const QByteArray boundary("AMMTuKU7d44e178b0434");
    bool outcome = false;
    try {
        // https by default: the token must not travel in the clear.
        const QString base = ServicesConfig::baseAddress(
            QStringLiteral("Flickr"), QStringLiteral("UploadBase"), QStringLiteral("https://up.flickr.com"));
        const QByteArray apiKey =
            toSystemCodePage(ServicesConfig::value(QStringLiteral("Flickr"), QStringLiteral("ApiKey")));
        const QByteArray secret =
            toSystemCodePage(ServicesConfig::value(QStringLiteral("Flickr"), QStringLiteral("SharedSecret")));
        // These byte forms go into both the signature and the form fields; encoding them
        // differently in one place would make the signature disagree with what is sent.
        const QByteArray token = toSystemCodePage(strAuthToken);
        const QByteArray tag = toSystemCodePage(strTag);
        const QByteArray title = toSystemCodePage(strTitle);
        const QStringList files = detail::splitFiles(strFilesToUpload);
        const QStringList descriptions = detail::splitDescriptions(strDescription);
        platform::msxml::XMLHTTP http;
        for (qsizetype i = 0; i < files.size(); ++i) {
            // Each file needs its own description. With two files and one description, the first
            // photo is sent and the second stops here, before its content is read.
            if (i >= descriptions.size()) {
                throw platform::RuntimeError(platform::errors::SubscriptOutOfRange,
                                             QStringLiteral("Subscript out of range"));
            }
            const QString& path = files[i];
            const QByteArray description = modMain::ADO_EncodeUTF8(descriptions[i]);
            const QByteArray content = detail::preparedContent(path, lngSize);
            // Secret first, then name and value pairs in alphabetical order without separators.
            // With secret S, key K, token T, description D, tag G and title L the text is
            // "Sapi_keyKasync0auth_tokenTdescriptionDis_public1tagGtitleL". A field added to the
            // body must be added here in its sorted place; the photo is left out.
            const QByteArray apiSig =
                md5Hex(secret + "api_key" + apiKey + "async0" + "auth_token" + token + "description" +
                       description + "is_public1" + "tag" + tag + "title" + title);
            QByteArray body;
            // Room for the fields around the photo, to save reallocations; longer text still fits,
            // as the array grows.
            body.reserve(content.size() + 1536);
            detail::appendField(body, boundary, "api_key", apiKey);
            detail::appendField(body, boundary, "title", title);
            detail::appendField(body, boundary, "description", description);
            detail::appendField(body, boundary, "is_public", "1");
            detail::appendField(body, boundary, "tag", tag);
            detail::appendField(body, boundary, "auth_token", token);
            detail::appendField(body, boundary, "api_sig", apiSig);
            detail::appendField(body, boundary, "async", "0");
            // Written by hand because appendField has no place for a file name or further part
            // headers.
            body += "--" + boundary + "\r\n";
            body += "Content-Disposition: form-data; name=\"photo\"; filename=\"" + toSystemCodePage(path) +
                    "\"\r\n";
            body += "Content-Transfer-Encoding: binary\r\n";
            body += "Content-Type: image/jpeg\r\n\r\n";
            body += content;
            body += "\r\n";
            // The two trailing dashes mark the end of the whole multipart body.
            body += "--" + boundary + "--";

            // False makes the request synchronous, so the status can be read right after send.
            http.open(QStringLiteral("POST"), base + QStringLiteral("/services/upload/"), false);
            http.setRequestHeader(QStringLiteral("Content-Type"),
                                  QStringLiteral("multipart/form-data; boundary=AMMTuKU7d44e178b0434"));
            http.send(body);
            // Overwritten for each file: statuses 200, 500, 200 give true, and an empty file list
            // leaves false.
            outcome = http.status() == 200;
        }
        return outcome;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace ServiceUploads
