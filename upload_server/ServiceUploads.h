#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

// The five upload functions of the server's service classes. Each class's
// member function hands its job to the function of the same name here; each
// function sends the files of one job, one request per file over one request
// object, and returns the outcome of the last file.
namespace ServiceUploads {

bool UploadToDropBox(const QString& strAccessToken, const QString& strAccessTokenSecret,
                     const QString& strFilesToUpload, std::int32_t lngSize, const QString& sFolderName = {});
QString UploadToGoogle(const QString& strAccessToken, const QString& strFilesToUpload, std::int32_t lngSize,
                       const QString& sFolderID);
bool UploadToSkydrive(const QString& strAccessToken, const QString& strFilesToUpload, std::int32_t lngSize,
                      const QString& sUploadTo = QStringLiteral("me"));
bool UploadToFacebook(const QString& strAccessToken, const QString& strFilesToUpload,
                      const QString& strDescription, std::int32_t lngSize,
                      const QString& sPrivacy = QStringLiteral("ALL_FRIENDS"),
                      const QString& sUploadTo = QStringLiteral("me"));
bool UploadToFlickr(const QString& strAuthToken, const QString& strFilesToUpload,
                    const QString& strDescription, const QString& strTag, const QString& strTitle,
                    std::int32_t lngSize);

// The OAuth nonce of the Dropbox requests: a whole number from 123400 to
// 9999999.
[[nodiscard]] std::int32_t GenerateNonce();

// Shared by the five functions.
namespace detail {
// A tab-separated file list; empty text gives no entries.
[[nodiscard]] QStringList splitFiles(const QString& list);
// A description list joined by "#", tab, "#"; empty text gives no entries.
[[nodiscard]] QStringList splitDescriptions(const QString& list);
// The file's prepared content; raises platform::RuntimeError when the file
// could not be read, so no empty body goes out in place of a photo.
[[nodiscard]] QByteArray preparedContent(const QString& path, std::int32_t size);
// One form-data field "--B CRLF Content-Disposition: form-data; name="n" CRLF CRLF value CRLF".
void appendField(QByteArray& body, const QByteArray& boundary, const char* name, const QByteArray& value);
// Percent-encoding of the OAuth requests: all but A-Z a-z 0-9 . - _ as %XX of
// the UTF-8 bytes.
[[nodiscard]] QString urlEncode(const QString& text);
} // namespace detail

} // namespace ServiceUploads
