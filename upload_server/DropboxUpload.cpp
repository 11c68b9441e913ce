// The Dropbox upload job (UploadToDropBox): each file PUT to the Dropbox API's
// /1/files_put/sandbox/<folder>/<name>, signed with OAuth 1.0 (HMAC-SHA1).
#include "foundation/OAuthSignature.h"
#include "foundation/ServicesConfig.h"
#include "foundation/modMain.h"
#include "upload_server/UploadSupport.h"
#include "upload_server/clsDropbox.h"
#include "upload_server/modMain.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRandomGenerator>
#include <exception>

std::int32_t clsDropbox::GenerateNonce() {
    // Drawn from the system's generator: nonces of requests made in the same
    // second stay distinct.
    return static_cast<std::int32_t>(QRandomGenerator::global()->bounded(9876600)) + 123400;
}

bool clsDropbox::UploadToDropBox(const QString& strAccessToken, const QString& strAccessTokenSecret,
                                 const QString& strFilesToUpload, std::int32_t lngSize,
                                 const QString& sFolderName) {
    // RFC 5849's percent-encoding throughout: the address carries every path
    // segment encoded once, and the base string is that address and the
    // parameters encoded once more, so a name holding "&", "?", "%", "#" or
    // "~" arrives whole and is signed as the service reads it.
    using modMain::OAuthEncode;
    bool outcome = false;
    try {
        const QString base =
            ServicesConfig::baseAddress(QStringLiteral("Dropbox"), QStringLiteral("ContentBase"),
                                        QStringLiteral("https://api-content.dropbox.com"));
        const QString consumerKey =
            ServicesConfig::value(QStringLiteral("Dropbox"), QStringLiteral("ConsumerKey"));
        const QString consumerSecret =
            ServicesConfig::value(QStringLiteral("Dropbox"), QStringLiteral("ConsumerSecret"));
        const QStringList files = UploadSupport::splitFiles(strFilesToUpload);
        QString folder;
        if (!sFolderName.isEmpty()) {
            for (const QString& segment : sFolderName.split(QLatin1Char('/'))) {
                folder += OAuthEncode(segment) + QLatin1Char('/');
            }
        }
        // One request object for the whole call, so its connection is reused.
        platform::msxml::XMLHTTP http;
        for (const QString& path : files) {
            const QString name = modMain::GetFileName(path);
            const QString nonce = QString::number(GenerateNonce());
            const QString timestamp = QString::number(QDateTime::currentSecsSinceEpoch());
            const QString address =
                base + QStringLiteral("/1/files_put/sandbox/") + folder + OAuthEncode(name);

            // The parameters in their sorted order, each name and value encoded.
            const QString parameters = QStringLiteral("oauth_consumer_key=") + OAuthEncode(consumerKey) +
                                       QStringLiteral("&oauth_nonce=") + nonce +
                                       QStringLiteral("&oauth_signature_method=HMAC-SHA1") +
                                       QStringLiteral("&oauth_timestamp=") + timestamp +
                                       QStringLiteral("&oauth_token=") + OAuthEncode(strAccessToken) +
                                       QStringLiteral("&oauth_version=1.0");
            const QString signature = OAuthSignature::hmacSha1(QStringLiteral("PUT"), address, parameters,
                                                               consumerSecret, strAccessTokenSecret);

            http.open(QStringLiteral("PUT"),
                      address + QLatin1Char('?') + parameters + QStringLiteral("&oauth_signature=") +
                          OAuthEncode(signature),
                      false);
            http.setRequestHeader(QStringLiteral("Content-Type"), QStringLiteral("text/plain"));
            const QByteArray content = UploadSupport::preparedContent(path, lngSize);
            QCoreApplication::processEvents();
            http.setRequestHeader(QStringLiteral("Content-Type"), QStringLiteral("text/plain"));
            http.send(content);
            outcome = http.status() == 200;
            http.abort();
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        return outcome;
    } catch (const std::exception&) {
        // The job ends here; the later files are not sent.
        return false;
    }
}
