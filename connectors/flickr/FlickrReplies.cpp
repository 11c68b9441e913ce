/*
 * Parses each reply into its own XML document and picks out the status, the frob or the token. The
 * readers keep no state, and a missing element leads to an empty or absent result instead of an
 * error.
 */
#include "connectors/flickr/FlickrReplies.h"

#include "platform/msxml/DOMDocument.h"

namespace connectors::FlickrReplies {
namespace {
using platform::msxml::DOMDocument;
using platform::msxml::XMLDOMNode;

// Without an rsp element the status is empty text, which never equals "ok", so such a reply is
// treated as a refusal.
QString status(const DOMDocument& doc) {
    const XMLDOMNode rsp = doc.selectSingleNode(QStringLiteral("//rsp"));
    return rsp ? rsp.attributeValue(0) : QString();
}
} // namespace

Frob frob(const QString& reply) {
    DOMDocument doc;
    doc.loadXML(reply);
    Frob out;
    // Kept apart from the frob so the caller can tell a foreign reply from a service error.
    out.hasRsp = !doc.selectSingleNode(QStringLiteral("//rsp")).isNull();
    const XMLDOMNode node = doc.selectSingleNode(QStringLiteral("//frob"));
    out.frob = out.hasRsp && node ? node.text() : QString();
    return out;
}

bool statusOk(const QString& reply) {
    DOMDocument doc;
    doc.loadXML(reply);
    return status(doc) == u"ok";
}

std::optional<Token> token(const QString& reply) {
    DOMDocument doc;
    doc.loadXML(reply);
    if (status(doc) != u"ok") {
        return std::nullopt;
    }
    const XMLDOMNode node = doc.selectSingleNode(QStringLiteral("//token"));
    if (!node || node.text().isEmpty()) {
        return std::nullopt;
    }
    const XMLDOMNode user = doc.selectSingleNode(QStringLiteral("//user"));
    return Token{node.text(), user.attributeValue(1), user.attributeValue(2)};
}

} // namespace connectors::FlickrReplies
