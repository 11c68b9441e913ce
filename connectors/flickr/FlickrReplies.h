#pragma once

#include <QString>
#include <optional>

// Reading the replies of Flickr's REST API (an rsp element with the status as
// its first attribute).
namespace connectors::FlickrReplies {

struct Frob {
    bool hasRsp = false; // false: not a reply of the service at all
    QString frob;        // the text of the first frob element; empty when none
};
[[nodiscard]] Frob frob(const QString& reply);

// True when the rsp element's first attribute has the text "ok".
[[nodiscard]] bool statusOk(const QString& reply);

struct Token {
    QString token;
    QString userName;
    QString fullName;
};
// With the status "ok": the text of the first token element wherever it
// lies, and the second and third attributes of the first user element. No
// value for another status or an empty token.
[[nodiscard]] std::optional<Token> token(const QString& reply);

} // namespace connectors::FlickrReplies
