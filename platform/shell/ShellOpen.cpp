#include "platform/shell/ShellOpen.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <optional>

namespace platform::shell {
namespace {

// Built on first use and empty at first; an empty function tests false, which selects the real
// desktop calls.
ShellRecorder& recorder() {
    static ShellRecorder r;
    return r;
}

QString& ownPagesFolder() {
    static QString folder;
    return folder;
}

// Whether the path is one of the program's own pages: a regular .html file
// whose real path lies inside the real path of the pages folder.
bool isOwnPage(const QFileInfo& info) {
    const QString suffix = info.suffix().toLower();
    if (ownPagesFolder().isEmpty() || !info.isFile() ||
        (suffix != QLatin1String("html") && suffix != QLatin1String("htm"))) {
        return false;
    }
    const QString folder = QFileInfo(ownPagesFolder()).canonicalFilePath();
    const QString real = info.canonicalFilePath();
    if (folder.isEmpty() || real.isEmpty() || !QFileInfo(real).isFile()) {
        return false;
    }
    return real.startsWith(folder + QLatin1Char('/'));
}

bool hasControlCharacters(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            return true;
        }
    }
    return false;
}

// What "open" hands to the desktop: the address or folder as a URL, and the
// same target as the one argument of xdg-open.
struct OpenTarget {
    QUrl url;
    QString argument;
};

// Checks the target; on refusal `code` holds the shell's answer.
std::optional<OpenTarget> checkTarget(const QString& target, int& code) {
    code = ShellOpenResult::Refused;
    if (target.isEmpty() || hasControlCharacters(target)) {
        return std::nullopt;
    }
    const bool web = target.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
                     target.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    if (web) {
        const QUrl url(target, QUrl::TolerantMode);
        const QString scheme = url.scheme();
        if (!url.isValid() || url.host().isEmpty() ||
            (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
            return std::nullopt;
        }
        return OpenTarget{url, QString::fromLatin1(url.toEncoded())};
    }
    if (!QDir::isAbsolutePath(target) || target.contains(QLatin1String("://"))) {
        return std::nullopt;
    }
    const QFileInfo info(target);
    if (!info.exists()) {
        code = ShellOpenResult::FolderNotFound;
        return std::nullopt;
    }
    if (isOwnPage(info)) {
        const QUrl page = QUrl::fromLocalFile(info.canonicalFilePath());
        return OpenTarget{page, QString::fromLatin1(page.toEncoded())};
    }
    if (!info.isDir()) {
        return std::nullopt;
    }
    return OpenTarget{QUrl::fromLocalFile(target), target};
}

} // namespace

int ShellOpen(const QString& target) {
    int refusal = 0;
    const std::optional<OpenTarget> checked = checkTarget(target, refusal);
    if (!checked) {
        return refusal;
    }
    if (const ShellRecorder& r = recorder()) {
        return r(QStringLiteral("open"), target, {});
    }
    if (QDesktopServices::openUrl(checked->url)) {
        return ShellOpenResult::Opened;
    }
    // startDetached reports only that xdg-open was launched, so Opened here does not tell whether
    // it found a handler.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {checked->argument})
               ? ShellOpenResult::Opened
               : ShellOpenResult::NoHandler;
}

bool StartProgram(const QString& program, const QStringList& arguments) {
    if (const ShellRecorder& r = recorder()) {
        return r(QStringLiteral("start"), program, arguments) >= 32;
    }
    if (program.isEmpty()) {
        return false;
    }
    return QProcess::startDetached(program, arguments);
}

void setOwnPagesFolder(const QString& folder) {
    ownPagesFolder() = folder;
}

ShellRecorder setShellRecorder(ShellRecorder r) {
    ShellRecorder previous = std::move(recorder());
    recorder() = std::move(r);
    return previous;
}

} // namespace platform::shell
