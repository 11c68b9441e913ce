#pragma once

#include <QString>
#include <optional>

// Reading the Dropbox API's replies to the link and the account check.
namespace connectors::DropboxReplies {

struct RequestToken {
    QString secret;
    QString token;
};
// "oauth_token_secret=S&oauth_token=T": the first part without its
// "oauth_token_secret=" is the secret, the second without "oauth_token=" the
// token, the two taken in this order. No value for fewer than two parts.
[[nodiscard]] std::optional<RequestToken> requestToken(const QString& reply);

struct AccessToken {
    QString secret;
    QString token;
    QString uid;
};
// "oauth_token_secret=S&oauth_token=T&uid=U": the text after the first "="
// of each of the first three parts, in this order. No value for fewer than
// three parts or a part without "=".
[[nodiscard]] std::optional<AccessToken> accessToken(const QString& reply);

// The "public_app_url" member of the account check's reply; empty text when
// the reply is not a JSON object or the member is absent or not text.
[[nodiscard]] QString publicAppUrl(const QString& reply);

} // namespace connectors::DropboxReplies
