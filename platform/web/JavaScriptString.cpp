/*
 * Builds a JavaScript string literal one UTF-16 unit at a time, copying plain ASCII and writing
 * the other units as escapes of four hex digits.
 */
#include "platform/web/JavaScriptString.h"

namespace platform::web {

QString toJavaScriptString(const QString& text) {
    static constexpr char16_t digits[] = u"0123456789abcdef";
    QString out;
    out.reserve(text.size() + 2);
    out.append(QLatin1Char('"'));
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool plain = u >= 0x20 && u < 0x7F && u != u'"' && u != u'\'' && u != u'\\' && u != u'<' &&
                           u != u'>' && u != u'&' && u != u'/' && u != u'`';
        if (plain) {
            out.append(c);
            continue;
        }
        out.append(QLatin1String("\\u"));
        out.append(QChar(digits[(u >> 12) & 0xF]));
        out.append(QChar(digits[(u >> 8) & 0xF]));
        out.append(QChar(digits[(u >> 4) & 0xF]));
        out.append(QChar(digits[u & 0xF]));
    }
    out.append(QLatin1Char('"'));
    return out;
}

} // namespace platform::web
