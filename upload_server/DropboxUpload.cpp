#include "foundation/ServicesConfig.h"
#include "foundation/modMain.h"
#include "upload_server/UploadSupport.h"
#include "upload_server/clsDropbox.h"
#include "upload_server/hs1.h"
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
    using modMain::URLEncode;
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
        hs1 crypto;
        // One request object for the whole call, so its connection is reused.
        platform::msxml::XMLHTTP http;
        for (const QString& path : files) {
            const QString name = modMain::GetFileName(path);
            const QString nonce = QString::number(GenerateNonce());
            const QString timestamp = QString::number(QDateTime::currentSecsSinceEpoch());

            // The configured base address stands where "https://" and the
            // content host stand in the service's base string.
            QString baseString =
                QStringLiteral("PUT&") + URLEncode(base) + QStringLiteral("%2F1%2Ffiles_put%2Fsandbox%2F");
            if (!sFolderName.isEmpty()) {
                baseString += URLEncode(URLEncode(modMain::GetFileName(sFolderName))) + QStringLiteral("%2F");
            }
            baseString += URLEncode(URLEncode(name));
            baseString +=
                QStringLiteral("&oauth_consumer_key%3D") + consumerKey + QStringLiteral("%26oauth_nonce%3D") +
                nonce + QStringLiteral("%26oauth_signature_method%3DHMAC-SHA1") +
                QStringLiteral("%26oauth_timestamp%3D") + timestamp + QStringLiteral("%26oauth_token%3D") +
                strAccessToken + QStringLiteral("%26oauth_version%3D1.0");
            crypto.InitHmac(crypto.ToUTF8(consumerSecret + QLatin1Char('&') + strAccessTokenSecret));
            QString signature =
                crypto.Encode(crypto.HmacSha1(crypto.ToUTF8(baseString)), hs1::edfBase64, hs1::efNoFolding);
            signature.remove(QStringLiteral("\r\n"));

            const QString query =
                QStringLiteral("oauth_consumer_key=") + consumerKey + QStringLiteral("&oauth_nonce=") +
                nonce + QStringLiteral("&oauth_signature_method=HMAC-SHA1") +
                QStringLiteral("&oauth_timestamp=") + timestamp + QStringLiteral("&oauth_token=") +
                strAccessToken + QStringLiteral("&oauth_version=1.0") + QStringLiteral("&oauth_signature=") +
                URLEncode(signature);
            QString address = base + QStringLiteral("/1/files_put/sandbox/");
            if (!sFolderName.isEmpty()) {
                address += sFolderName + QLatin1Char('/');
            }
            address += name + QLatin1Char('?') + query;

            http.open(QStringLiteral("PUT"), address, false);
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
