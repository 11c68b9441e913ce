#include "foundation/JSON.h"

#include "foundation/cStringBuilder.h"
#include "platform/text/HexDigit.h"

#include <QVarLengthArray>
#include <algorithm>
#include <charconv>
#include <limits>
#include <new>
#include <string>

namespace JSON {

namespace {

// One reading pass over the text. The position is an index into the text
// (0-based); every reading step skips insignificant characters first.
class Reader {
public:
    explicit Reader(const QString& text)
        : s_(reinterpret_cast<const char16_t*>(text.utf16())), n_(text.size()) {}

    QVariant readDocument() {
        skip();
        if (i_ >= n_) {
            return {};
        }
        if (s_[i_] == u'{') {
            return QVariant::fromValue(readObject(1));
        }
        if (s_[i_] == u'[') {
            return QVariant::fromValue(readArray(1));
        }
        return {};
    }

private:
    [[nodiscard]] char16_t at(qsizetype k) const { return k < n_ ? s_[k] : char16_t(0); }

    // Blanks, tabs, line breaks, parentheses and comments. "//" starts a
    // comment up to the line's end, "/*" one up to the next "*/"; the flags
    // follow the system's historic rules exactly, stray "/" and "*" included.
    void skip() {
        if (i_ < n_) {
            // Fast path: most steps begin on a significant character.
            const char16_t c = s_[i_];
            if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n' && c != u'(' && c != u')' && c != u'/' &&
                c != u'*') {
                return;
            }
        }
        bool inComment = false;
        bool inBlock = false;
        bool pending = false;
        for (; i_ < n_; ++i_) {
            const char16_t c = s_[i_];
            switch (c) {
            case u'\r':
            case u'\n':
                if (!inBlock) {
                    inComment = false;
                    pending = false;
                }
                break;
            case u'\t':
            case u' ':
            case u'(':
            case u')':
                break;
            case u'/':
                if (inBlock) {
                    if (pending) {
                        inComment = inBlock = pending = false;
                    }
                } else if (pending) {
                    inComment = true;
                    pending = false;
                } else {
                    pending = true;
                    inComment = inBlock = false;
                }
                break;
            case u'*':
                if (pending) {
                    inComment = inBlock = true;
                    pending = false;
                } else {
                    pending = true;
                }
                break;
            default:
                if (!inComment) {
                    return;
                }
                break;
            }
        }
    }

    // Reads one value into out; false when it fails, which ends the enclosing
    // container.
    bool readValue(QVariant& out, int depth) {
        skip();
        switch (at(i_)) {
        case u'{':
            if (depth >= MaxDepth) {
                return false;
            }
            out = QVariant::fromValue(readObject(depth + 1));
            return true;
        case u'[':
            if (depth >= MaxDepth) {
                return false;
            }
            out = QVariant::fromValue(readArray(depth + 1));
            return true;
        case u'"':
        case u'\'':
            out = readString();
            return true;
        case u't':
        case u'f':
            out = readBoolean();
            return true;
        case u'n':
            out = readNull();
            return true;
        default:
            return readNumber(out);
        }
    }

    Dictionary readObject(int depth) {
        auto dict = std::make_shared<DictionaryData>();
        if (at(i_) != u'{') {
            return dict;
        }
        ++i_;
        for (;;) {
            skip();
            if (i_ < n_ && s_[i_] == u'}') {
                ++i_;
                return dict;
            }
            if (i_ < n_ && s_[i_] == u',') {
                ++i_;
                skip();
            }
            QString key = readKey();
            QVariant value;
            if (!readValue(value, depth)) {
                return dict;
            }
            // A duplicate key ends the object, keeping the members before it.
            if (!dict->TryAdd(key, std::move(value))) {
                return dict;
            }
        }
    }

    List readArray(int depth) {
        auto list = std::make_shared<ListData>();
        if (at(i_) != u'[') {
            return list;
        }
        ++i_;
        for (;;) {
            skip();
            if (i_ < n_ && s_[i_] == u']') {
                ++i_;
                return list;
            }
            if (i_ < n_ && s_[i_] == u',') {
                ++i_;
                skip();
            }
            if (i_ >= n_) {
                return list;
            }
            const qsizetype before = i_;
            QVariant value;
            if (!readValue(value, depth)) {
                return list;
            }
            // A word that is not true, false or null reads nothing and ends
            // the array, keeping the elements before it.
            if (i_ == before) {
                return list;
            }
            list->Add(std::move(value));
        }
    }

    // Collects characters up to a ":" outside quotes. Quotes are dropped, each
    // kind toggling its own flag; blanks, tabs and line breaks are dropped
    // everywhere; escapes are not interpreted. After a closing quote a key
    // not followed by ":" ends there.
    QString readKey() {
        skip();
        QVarLengthArray<char16_t, 64> key;
        bool inDouble = false;
        bool inSingle = false;
        while (i_ < n_) {
            const char16_t c = s_[i_];
            if (c == u'"' || c == u'\'') {
                bool& flag = c == u'"' ? inDouble : inSingle;
                flag = !flag;
                ++i_;
                if (!flag) {
                    skip();
                    if (at(i_) != u':') {
                        return intern(key);
                    }
                }
                continue;
            }
            if (c == u':' && !inDouble && !inSingle) {
                ++i_;
                return intern(key);
            }
            if (c != u'\r' && c != u'\n' && c != u'\t' && c != u' ') {
                // Take the run of ordinary characters at once.
                qsizetype end = i_ + 1;
                while (end < n_) {
                    const char16_t d = s_[end];
                    if (d == u'"' || d == u'\'' || d == u':' || d == u'\r' || d == u'\n' || d == u'\t' ||
                        d == u' ') {
                        break;
                    }
                    ++end;
                }
                key.append(s_ + i_, end - i_);
                i_ = end;
                continue;
            }
            ++i_;
        }
        return intern(key);
    }

    // Replies repeat the same few member names thousands of times: each name
    // is made once and shared by every dictionary that uses it.
    QString intern(const QVarLengthArray<char16_t, 64>& key) {
        const QStringView view(key.constData(), key.size());
        QString& slot = names_[qHash(view) % std::size(names_)];
        if (slot != view) {
            slot = view.toString();
        }
        return slot;
    }

    static int hexDigit(char16_t c) { return platform::text::hexDigitValue(c); }

    // A string up to the next unescaped delimiter (the quote it began with);
    // one left open ends with the text.
    QString readString() {
        const char16_t delimiter = s_[i_];
        ++i_;
        // Most strings hold no escape: take them whole.
        qsizetype end = i_;
        while (end < n_ && s_[end] != delimiter && s_[end] != u'\\') {
            ++end;
        }
        if (end >= n_ || s_[end] == delimiter) {
            QString whole(reinterpret_cast<const QChar*>(s_ + i_), end - i_);
            i_ = end < n_ ? end + 1 : n_;
            return whole;
        }
        cStringBuilder builder;
        while (i_ < n_) {
            qsizetype run = i_;
            while (run < n_ && s_[run] != delimiter && s_[run] != u'\\') {
                ++run;
            }
            builder.Append(QStringView(s_ + i_, run - i_));
            i_ = run;
            if (i_ >= n_) {
                break;
            }
            if (s_[i_] == delimiter) {
                ++i_;
                break;
            }
            // A backslash: the escape after it.
            ++i_;
            if (i_ >= n_) {
                break;
            }
            const char16_t e = s_[i_];
            char16_t result = e;
            switch (e) {
            case u'b':
                result = 8;
                break;
            case u'f':
                result = 12;
                break;
            case u'n':
                result = 10;
                break;
            case u'r':
                result = 13;
                break;
            case u't':
                result = 9;
                break;
            case u'u': {
                // Up to four hexadecimal digits; a non-digit ends the number
                // early, and reading moves on past all four characters.
                std::uint32_t code = 0;
                for (qsizetype k = 1; k <= 4 && i_ + k < n_; ++k) {
                    const int d = hexDigit(s_[i_ + k]);
                    if (d < 0) {
                        break;
                    }
                    code = code * 16 + std::uint32_t(d);
                }
                result = char16_t(code);
                i_ = std::min(n_ - 1, i_ + 4);
                break;
            }
            default:
                break; // \" \\ \/ \' and any other character: the character itself
            }
            builder.Append(QStringView(&result, 1));
            ++i_;
        }
        return builder.toString();
    }

    QVariant readBoolean() {
        if (matches(u"true", 4)) {
            i_ += 4;
            return true;
        }
        if (matches(u"false", 5)) {
            i_ += 5;
            return false;
        }
        return false;
    }

    QVariant readNull() {
        if (matches(u"null", 4)) {
            i_ += 4;
            return platform::Null();
        }
        return {};
    }

    [[nodiscard]] bool matches(const char16_t* word, qsizetype length) const {
        if (n_ - i_ < length) {
            return false;
        }
        for (qsizetype k = 0; k < length; ++k) {
            if (s_[i_ + k] != word[k]) {
                return false;
            }
        }
        return true;
    }

    static bool isNumberChar(char16_t c) {
        return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.' || c == u'e' || c == u'E';
    }

    // Characters from "+-0123456789.eE" in any order, converted at the first
    // other character: a double when the text holds ".", "e" or "E", else a
    // 32-bit whole number. Text that does not convert fails; a number running
    // to the end of the text gives the Empty value.
    bool readNumber(QVariant& out) {
        const qsizetype start = i_;
        bool isDouble = false;
        while (i_ < n_ && isNumberChar(s_[i_])) {
            const char16_t c = s_[i_];
            isDouble = isDouble || c == u'.' || c == u'e' || c == u'E';
            ++i_;
        }
        if (i_ >= n_) {
            out = QVariant();
            return true;
        }
        const qsizetype length = i_ - start;
        // Every character is ASCII; a longer text is no number of ours either
        // way, but keep it readable for the double conversion.
        std::string text;
        text.resize(std::size_t(length));
        for (qsizetype k = 0; k < length; ++k) {
            text[std::size_t(k)] = char(s_[start + k]);
        }
        return isDouble ? toDouble(text, out) : toWhole(text, out);
    }

    static bool toWhole(const std::string& text, QVariant& out) {
        std::size_t k = 0;
        bool negative = false;
        if (k < text.size() && (text[k] == '+' || text[k] == '-')) {
            negative = text[k] == '-';
            ++k;
        }
        if (k == text.size()) {
            return false;
        }
        std::int64_t value = 0;
        for (; k < text.size(); ++k) {
            if (text[k] < '0' || text[k] > '9') {
                return false;
            }
            value = value * 10 + (text[k] - '0');
            if (value > std::int64_t(1) << 31) {
                return false; // outside the 32-bit range
            }
        }
        value = negative ? -value : value;
        if (value > std::numeric_limits<std::int32_t>::max()) {
            return false;
        }
        out = QVariant(std::int32_t(value));
        return true;
    }

    static bool toDouble(const std::string& text, QVariant& out) {
        const char* first = text.data();
        const char* last = text.data() + text.size();
        if (first < last && *first == '+') {
            ++first;
            if (first < last && (*first == '+' || *first == '-')) {
                return false;
            }
        }
        double value = 0;
        const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
        if (ptr != last) {
            return false;
        }
        if (ec == std::errc::result_out_of_range) {
            // Too small to represent: zero with its sign; too large: overflow.
            if (!isUnderflow(first, last)) {
                return false;
            }
            value = *first == '-' ? -0.0 : 0.0;
        } else if (ec != std::errc()) {
            return false;
        }
        out = QVariant(value);
        return true;
    }

    // Whether a well-formed decimal number lies below 1 in magnitude, judged
    // from its digits and exponent.
    static bool isUnderflow(const char* first, const char* last) {
        const char* p = first;
        if (p < last && (*p == '-' || *p == '+')) {
            ++p;
        }
        std::int64_t magnitude = 0; // position of the first non-zero digit relative to the point
        bool seenNonZero = false;
        bool afterPoint = false;
        for (; p < last && *p != 'e' && *p != 'E'; ++p) {
            if (*p == '.') {
                afterPoint = true;
            } else if (*p != '0' || seenNonZero) {
                seenNonZero = true;
                if (!afterPoint) {
                    ++magnitude;
                }
            } else if (afterPoint) {
                --magnitude;
            }
        }
        std::int64_t exponent = 0;
        if (p < last) {
            ++p;
            bool negative = false;
            if (p < last && (*p == '-' || *p == '+')) {
                negative = *p == '-';
                ++p;
            }
            for (; p < last; ++p) {
                exponent = std::min<std::int64_t>(exponent * 10 + (*p - '0'), 1'000'000'000);
            }
            exponent = negative ? -exponent : exponent;
        }
        return magnitude + exponent < 0;
    }

    const char16_t* s_;
    qsizetype n_;
    qsizetype i_ = 0;
    QString names_[256];
};

} // namespace

QVariant ReadJson(const QString& text) {
    try {
        return Reader(text).readDocument();
    } catch (const platform::RuntimeError&) {
        return {};
    } catch (const std::bad_alloc&) {
        return {};
    }
}

Dictionary asDictionary(const QVariant& value) {
    return value.metaType() == QMetaType::fromType<Dictionary>() ? value.value<Dictionary>() : nullptr;
}

List asList(const QVariant& value) {
    return value.metaType() == QMetaType::fromType<List>() ? value.value<List>() : nullptr;
}

} // namespace JSON
