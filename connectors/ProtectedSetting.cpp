/*
 * Seals a token, encodes the result as Base64 and puts the marker in front; reading looks for that
 * marker first to decide whether there is anything to unseal.
 */
#include "connectors/ProtectedSetting.h"

#include "platform/crypto/DataProtection.h"
#include "platform/text/CodePage.h"

namespace modMain {
namespace {
QString marker() {
    return QString::fromUtf16(kProtectedMarker);
}
} // namespace

QString ProtectSetting(const QString& strToken) {
    if (strToken.isEmpty()) {
        return {};
    }
    const auto sealed = platform::crypto::CryptProtectData(strToken.toUtf8());
    if (!sealed) {
        return {};
    }
    return marker() + QString::fromLatin1(sealed->toBase64());
}

QString UnprotectSetting(const QString& strStored) {
    if (!strStored.startsWith(marker())) {
        return strStored;
    }
    // Strict decoding matters here: the lenient default skips characters that are not Base64, so a
    // damaged value would reach the unsealing as different bytes.
    const auto decoded = QByteArray::fromBase64Encoding(strStored.mid(marker().size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        return {};
    }
    const auto plain = platform::crypto::CryptUnprotectData(*decoded);
    if (!plain) {
        return {};
    }
    return platform::text::fromSystemCodePageStrict(*plain).value_or(QString());
}

} // namespace modMain
