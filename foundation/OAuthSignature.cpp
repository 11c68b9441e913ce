/*
 * Builds the OAuth base string and key from already normalized parameters, then signs them with a
 * single-use hs1 object.
 */
#include "foundation/OAuthSignature.h"

#include "foundation/hs1.h"
#include "foundation/modMain.h"

namespace OAuthSignature {

QString hmacSha1(const QString& method, const QString& address, const QString& normalizedParameters,
                 const QString& consumerSecret, const QString& tokenSecret) {
    using modMain::OAuthEncode;
    const QString baseString = method + QLatin1Char('&') + OAuthEncode(address) + QLatin1Char('&') +
                               OAuthEncode(normalizedParameters);
    hs1 crypto;
    // The "&" stays even when both secrets are empty, so ToUTF8 is never given the empty text it
    // refuses.
    crypto.InitHmac(crypto.ToUTF8(OAuthEncode(consumerSecret) + QLatin1Char('&') + OAuthEncode(tokenSecret)));
    QString signature =
        crypto.Encode(crypto.HmacSha1(crypto.ToUTF8(baseString)), hs1::edfBase64, hs1::efNoFolding);
    signature.remove(QStringLiteral("\r\n"));
    return signature;
}

} // namespace OAuthSignature
