#pragma once

#include "foundation/JSON.h"

#include <QString>

// Reading the OAuth 2.0 services' JSON replies.
namespace connectors::JsonReply {

// The reply as a JSON object; a reply that is not one raises
// platform::RuntimeError 13 (type mismatch).
[[nodiscard]] JSON::Dictionary object(const QString& text);

// A member as text: a string as it is, a number in decimal; empty for a
// missing member and for any other kind of value.
[[nodiscard]] QString text(const JSON::Dictionary& object, const QString& name);

// A text as a JSON string, quotation marks included.
[[nodiscard]] QString quoted(const QString& text);

} // namespace connectors::JsonReply
