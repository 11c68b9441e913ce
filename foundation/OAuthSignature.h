#pragma once

#include <QString>

// The OAuth 1.0 HMAC-SHA1 signature both programs sign Dropbox requests with.
// The base string is the method, the encoded address and the encoded
// parameter list joined by "&"; the key is the encoded consumer secret and the
// encoded token secret joined by "&" (modMain::OAuthEncode throughout). The
// caller gives the parameters already normalized (sorted, each name and value
// encoded, joined by "&"), so each keeps its own order and bytes on the wire.
// Gives the Base64 of the digest without line breaks; the cryptographic
// class's run-time errors travel to the caller.
namespace OAuthSignature {

[[nodiscard]] QString hmacSha1(const QString& method, const QString& address,
                               const QString& normalizedParameters, const QString& consumerSecret,
                               const QString& tokenSecret);

} // namespace OAuthSignature
