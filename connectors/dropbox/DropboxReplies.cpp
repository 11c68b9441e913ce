/*
 * Turns reply text into values without any network access or shared state. The two token readers
 * split on "&" and go by position, while the account reader looks its member up by name in parsed
 * JSON.
 */
#include "connectors/dropbox/DropboxReplies.h"

#include "foundation/JSON.h"

#include <QStringList>

namespace connectors::DropboxReplies {
namespace {
// The text after the first "=" of a name=value pair; no value without "=".
std::optional<QString> valueOf(const QString& pair) {
    const qsizetype eq = pair.indexOf(QLatin1Char('='));
    if (eq < 0) {
        return std::nullopt;
    }
    // Later "=" signs stay in the value: "uid=a=b" gives "a=b", and "uid=" gives empty text, which
    // still counts as a value.
    return pair.mid(eq + 1);
}
} // namespace

std::optional<RequestToken> requestToken(const QString& reply) {
    const QStringList parts = reply.split(QLatin1Char('&'));
    if (parts.size() < 2) {
        return std::nullopt;
    }
    // A part lacking its label is kept whole, so "x&y" gives secret "x" and token "y".
    return RequestToken{QString(parts.at(0)).replace(QStringLiteral("oauth_token_secret="), QString()),
                        QString(parts.at(1)).replace(QStringLiteral("oauth_token="), QString())};
}

std::optional<AccessToken> accessToken(const QString& reply) {
    const QStringList parts = reply.split(QLatin1Char('&'));
    // Parts after the third are ignored.
    if (parts.size() < 3) {
        return std::nullopt;
    }
    const std::optional<QString> secret = valueOf(parts.at(0));
    const std::optional<QString> token = valueOf(parts.at(1));
    const std::optional<QString> uid = valueOf(parts.at(2));
    if (!secret || !token || !uid) {
        return std::nullopt;
    }
    return AccessToken{*secret, *token, *uid};
}

QString publicAppUrl(const QString& reply) {
    const JSON::Dictionary info = JSON::asDictionary(JSON::ReadJson(reply));
    const QVariant* url = info ? info->find(QStringLiteral("public_app_url")) : nullptr;
    // A number or null is rejected here, as toString() could otherwise convert it to text.
    if (url == nullptr || url->typeId() != QMetaType::QString) {
        return {};
    }
    return url->toString();
}

} // namespace connectors::DropboxReplies
