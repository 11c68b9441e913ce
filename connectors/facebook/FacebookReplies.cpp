#include "connectors/facebook/FacebookReplies.h"

#include "platform/msxml/DOMDocument.h"

#include <cmath>
#include <optional>

namespace connectors::FacebookReplies {
namespace {
using platform::msxml::DOMDocument;
using platform::msxml::XMLDOMNode;

// The text of the first element of that name as a finite number; no value
// when the element is missing or its text is not a number.
std::optional<double> numberOf(const DOMDocument& doc, const QString& name) {
    const XMLDOMNode node = doc.selectSingleNode(QStringLiteral("//") + name);
    if (!node) {
        return std::nullopt;
    }
    bool ok = false;
    const double value = node.text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}
} // namespace

Rights rights(const QString& reply) {
    if (reply.isEmpty() || reply.contains(QStringLiteral("<error_response"))) {
        return Rights::NoAnswer;
    }
    DOMDocument doc;
    if (!doc.loadXML(reply)) {
        return Rights::NoAnswer;
    }
    const std::optional<double> publish = numberOf(doc, QStringLiteral("publish_stream"));
    const std::optional<double> read = numberOf(doc, QStringLiteral("read_stream"));
    if (!publish || !read) {
        return Rights::NoAnswer;
    }
    return *publish != 0 && *read != 0 ? Rights::Granted : Rights::Missing;
}

} // namespace connectors::FacebookReplies
