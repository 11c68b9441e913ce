#pragma once

#include <QString>

namespace platform::web {

// The one way a value of the program enters a page: a JavaScript string
// literal in double quotes that stands for exactly the given UTF-16 text
// (lone surrogates included). Every character outside printable ASCII, and
// every character that could end the literal or a surrounding script element
// (quotes, backslash, "<", ">", "&", "/"), is written as a \uXXXX escape, so
// the literal can be spliced into any script text and stays one string.
[[nodiscard]] QString toJavaScriptString(const QString& text);

} // namespace platform::web
