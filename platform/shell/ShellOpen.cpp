/*
 * Checks a target and hands it to the desktop, or starts a program directly. ShellOpen acts only
 * on what checkTarget returns, trying Qt's handler first and xdg-open second. Both public calls
 * consult one process-wide recorder, which is read and replaced without a lock, so set it while no
 * other thread is using these calls.
 */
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
    // Preset so that each plain early return means Refused; only a missing path changes it. It
    // still holds 5 on success, so the caller must test the returned optional, not the code.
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

ShellRecorder setShellRecorder(ShellRecorder r) {
    ShellRecorder previous = std::move(recorder());
    recorder() = std::move(r);
    return previous;
}

} // namespace platform::shell
