/*
 * General helpers for deleting and copying files, taking paths apart, and escaping text for XML
 * and URLs. The two URL encoders share percentEncode and differ only in how they treat the tilde;
 * URLDecode goes the other way over the same system code page. The file operations refuse paths
 * containing a NUL before passing them to the platform layer.
 */
#include "foundation/modMain.h"

#include "platform/core/RuntimeError.h"
#include "platform/shell/FileOperations.h"
#include "platform/text/CodePage.h"
#include "platform/text/HexDigit.h"

#include <QFile>

namespace modMain {
namespace {
// Counted in UTF-16 units, before any encoding. Longer text raises Overflow in the encoders but
// gives empty text in URLDecode.
constexpr qsizetype kMaxShortText = 32767;
}

bool ShellDeletePath(const QString& strPath, bool bAllowUndo) {
    if (strPath.contains(QChar(u'\0'))) {
        return false;
    }
    return platform::shell::deletePath(strPath, bAllowUndo);
}

// A path ending in a slash gives empty text.
QString JustFileName(const QString& strPath) {
    const qsizetype slash = strPath.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? strPath : strPath.mid(slash + 1);
}

// Only the last dot counts: "a.tar.gz" gives "gz", or ".gz" with the dot.
QString JustFileExtn(const QString& strPath, bool bWithDot) {
    const qsizetype dot = strPath.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        return {};
    }
    return strPath.mid(bWithDot ? dot : dot + 1);
}

QString XmlEscape(const QString& strText) {
    QString s = strText;
    // The ampersand must go first; later it would also escape the ones the other replacements
    // insert, turning "&lt;" into "&amp;lt;".
    s.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    s.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    s.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    s.replace(QLatin1Char('\''), QStringLiteral("&apos;"));
    s.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    return s;
}

namespace {
QString percentEncode(const QString& strText, bool keepTilde) {
    if (strText.size() > kMaxShortText) {
        throw platform::RuntimeError(platform::errors::Overflow, QStringLiteral("Overflow"));
    }
    static constexpr char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = platform::text::toSystemCodePage(strText);
    QString out;
    // Each byte becomes at most three characters, so the text does not have to grow in the loop.
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        // char may be signed; without the cast, bytes from 0x80 up would be negative and index
        // outside the digit table.
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '.' ||
            b == '-' || b == '_' || (keepTilde && b == '~')) {
            out += QLatin1Char(static_cast<char>(b));
        } else {
            out += QLatin1Char('%');
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 0xF]);
        }
    }
    return out;
}
} // namespace

// A space comes out as %20, not as a plus; URLDecode reads both.
QString URLEncode(const QString& strText) {
    return percentEncode(strText, false);
}

QString OAuthEncode(const QString& strText) {
    return percentEncode(strText, true);
}

QString URLDecode(const QString& strText) {
    if (strText.isEmpty() || strText.size() > kMaxShortText) {
        return {};
    }
    // Collect the bytes the text stands for, then read them as one UTF-8 text,
    // so a character escaped as several bytes comes back whole.
    QByteArray bytes;
    bytes.reserve(strText.size());
    const qsizetype n = strText.size();
    qsizetype runStart = 0;
    // Plain characters are encoded as whole runs, not one by one, so a surrogate pair is not
    // split.
    auto flushRun = [&](qsizetype end) {
        if (end > runStart) {
            bytes += platform::text::toSystemCodePage(strText.mid(runStart, end - runStart));
        }
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = strText[i];
        if (c == QLatin1Char('+')) {
            flushRun(i);
            bytes += ' ';
            runStart = i + 1;
        } else if (c == QLatin1Char('%') && i + 2 < n) {
            // A percent sign with fewer than two characters after it does not get here and stays
            // as plain text. In "a%2Fb" the run "a" is flushed, 2 * 16 + 15 = 47 adds a slash, and
            // the next run starts at "b".
            const int hi = platform::text::hexDigitValue(strText[i + 1].unicode());
            const int lo = platform::text::hexDigitValue(strText[i + 2].unicode());
            // One bad escape discards the whole result, including what was already decoded.
            if (hi < 0 || lo < 0) {
                return {};
            }
            flushRun(i);
            bytes += static_cast<char>(hi * 16 + lo);
            i += 2;
            runStart = i + 1;
        }
    }
    flushRun(n);
    // Bytes that do not form valid text also give an empty result, so callers cannot tell failure
    // from empty input.
    return platform::text::fromSystemCodePageStrict(bytes).value_or(QString());
}

bool CopyFile(const QString& strSource, const QString& strDestination) {
    if (strSource.contains(QChar(u'\0')) || strDestination.contains(QChar(u'\0'))) {
        return false;
    }
    return platform::shell::copyPath(strSource, strDestination);
}

void DeleteFileQuiet(const QString& strPath) {
    if (strPath.isEmpty() || strPath.contains(QChar(u'\0'))) {
        return;
    }
    // The path may match several files; the result of each removal is ignored, so one that fails
    // does not stop the rest.
    for (const QString& file : platform::shell::findEntries(strPath, false)) {
        QFile::remove(file);
    }
}

} // namespace modMain
