/*
 * Builds a text report about a failure, appends it to a log file named after the day and shows it
 * in a window. LogError drives the work: it sets the file name, has the report built line by line
 * in one shared State, writes it and then opens the window. Run-time errors raised on the way end
 * in a message box instead. The number formatting and the clock serve the report's lines.
 */
#include "foundation/modErrorHandler.h"

#include "foundation/ProgramState.h"
#include "foundation/ProgramVersion.h"
#include "foundation/windows/ModalGuard.h"
#include "foundation/windows/frmError.h"
#include "platform/core/RuntimeError.h"
#include "platform/shell/SystemInfo.h"
#include "platform/text/CodePage.h"
#include "platform/ui/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <cmath>

namespace modErrorHandler {
namespace {

const QString Crlf = QStringLiteral("\r\n");
const QString Hyphens50 = QString(50, QLatin1Char('-'));

// Shared by the whole module: addLine appends to the report, BuildErrorHeader clears it, and
// LogError sets the file name.
struct State {
    QString errorFile;
    QString errorReport;
    Clock clock;
};

// A function-local static is created at the first call, so it is ready even when an error is
// logged during start-up.
State& state() {
    static State s;
    return s;
}

// An empty std::function tests false, which selects the real clock.
QDateTime now() {
    return state().clock ? state().clock() : QDateTime::currentDateTime();
}

void addLine(const QString& line) {
    state().errorReport += line + Crlf;
}

// Writes one quoted record; raises the run-time error that stopped it.
void appendRecord(const QString& path, const QString& report) {
    // Append mode creates a missing file but not a missing folder. The checks after a failed open
    // sort out the cause, and the missing folder comes first because PathNotFound is the one
    // number LogError recovers from.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (!QFileInfo(path).absoluteDir().exists()) {
            throw platform::RuntimeError(platform::errors::PathNotFound, QStringLiteral("Path not found"),
                                         QStringLiteral("LogError"));
        }
        if (QFileInfo(path).isDir()) {
            throw platform::RuntimeError(platform::errors::PathFileAccess,
                                         QStringLiteral("Path/File access error"),
                                         QStringLiteral("LogError"));
        }
        throw platform::RuntimeError(platform::errors::PermissionDenied, QStringLiteral("Permission denied"),
                                     QStringLiteral("LogError"));
    }
    const QByteArray record =
        platform::text::toSystemCodePage(QLatin1Char('"') + report + QLatin1Char('"') + Crlf);
    // QFile buffers its output, so a full disk may show only at the flush; both results are
    // checked. The size compared is that of the encoded bytes, not of the characters in the
    // report.
    if (file.write(record) != record.size() || !file.flush()) {
        throw platform::RuntimeError(platform::errors::PathFileAccess,
                                     QStringLiteral("Path/File access error"), QStringLiteral("LogError"));
    }
}

// Can be called again for the same failure: the header step empties the report first, so no lines
// are doubled. The clock is read again after the header, so the two times in a report may differ
// slightly.
void buildReport(const QString& option, const QString& module, const QString& procedure, std::int32_t number,
                 const QString& description, const QString& source) {
    BuildErrorHeader();
    const QDateTime t = now();
    const QLocale locale = QLocale::system();
    addLine(QStringLiteral("Option: ") + option);
    addLine(QStringLiteral("Module: ") + module);
    addLine(QStringLiteral("Procedure: ") + procedure);
    addLine(QStringLiteral("Time: ") + locale.toString(t.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
            locale.toString(t.time(), QLocale::LongFormat));
    addLine(QStringLiteral("Error No: ") + QString::number(number));
    addLine(QStringLiteral("Description: ") + description);
    addLine(QStringLiteral("Source: ") + source);
}

void showFallback(const platform::RuntimeError& e) {
    platform::ui::MsgBox(QString::number(e.number()) + QStringLiteral("  ") + e.description(),
                         platform::ui::MsgBoxStyle::OKOnly, QStringLiteral("Zembra"));
}

} // namespace

// Only the year is padded, to four digits; day and month take one or two, so the names do not sort
// by date.
QString ErrorFileName(const QDate& day) {
    return QStringLiteral("Zembra-%1-%2-%3.err")
        .arg(day.day())
        .arg(day.month())
        .arg(day.year(), 4, 10, QLatin1Char('0'));
}

// This and strErrorReport return references into the shared state, so the text changes with the
// next report; copy it to keep it.
const QString& strErrorFile() {
    return state().errorFile;
}
const QString& strErrorReport() {
    return state().errorReport;
}

// The member is assigned right after the move because a moved-from std::function has an
// unspecified value.
Clock setClock(Clock clock) {
    Clock previous = std::move(state().clock);
    state().clock = std::move(clock);
    return previous;
}

QString ProcessorName(std::uint32_t processorType) {
    switch (processorType) {
    case 386:
        return QStringLiteral("Intel 386");
    case 486:
        return QStringLiteral("Intel 486");
    case 586:
        return QStringLiteral("Intel Pentium");
    case 4000:
        return QStringLiteral("MIPS R4000");
    case 21064:
        return QStringLiteral("DEC Alpha 21064");
    default:
        return QStringLiteral("(unknown)");
    }
}

// The test is on the unrounded value, so 99.996 still takes two decimals and reads "100.00".
QString FormatSizeNumber(double value) {
    const QLocale locale;
    if (value < 100) {
        return locale.toString(value, 'f', 2);
    }
    return QString::number(std::nearbyint(value), 'f', 0);
}

// Changes unit above 999 rather than at 1024, which keeps the number to three digits before the
// suffix up to the last unit. 1000 bytes is therefore 1000 / 1024, shown as 0.98 KB.
QString FormatBytes(double bytes) {
    if (bytes <= 999) {
        return QString::number(std::nearbyint(bytes), 'f', 0) + QStringLiteral(" bytes");
    }
    static const char* const suffixes[] = {" KB", " MB", " GB", " TB", " PB", " EB", " ZB", " YB"};
    int k = 1;
    // k is the power of 1024 to divide by. For 1048576 bytes, 999 * 1024 = 1022976 is exceeded, so
    // k becomes 2 and the result is 1.00 MB. Stopping at 8 keeps suffixes[k - 1] inside its eight
    // entries, so larger values stay in YB.
    while (k < 8 && bytes > 999 * std::pow(1024.0, k)) {
        ++k;
    }
    return FormatSizeNumber(bytes / std::pow(1024.0, k)) + QLatin1String(suffixes[k - 1]);
}

// Throws away the previous report but leaves the file name alone. Called before the first
// LogError, it prints an empty destination file.
void BuildErrorHeader() {
    State& s = state();
    s.errorReport.clear();
    const QDateTime t = now();
    const QLocale locale = QLocale::system();
    addLine(QStringLiteral("-----------------Error Occured----------------"));
    addLine(locale.toString(t.date(), QLocale::LongFormat) + QStringLiteral(", ") +
            locale.toString(t.time(), QLocale::LongFormat));
    addLine(Hyphens50);
    addLine(QStringLiteral("User Name: GUEST"));
    addLine(QStringLiteral("Product: ORBENTA %1.%2").arg(ProgramMajorVersion()).arg(ProgramMinorVersion()));
    addLine(QStringLiteral("Destination File: ") + s.errorFile);
    addLine(Hyphens50);
    if (const auto version = platform::shell::GetVersionEx()) {
        addLine(QStringLiteral("Major Version: ") + QString::number(version->dwMajorVersion));
        addLine(QStringLiteral("Minor Version: ") + QString::number(version->dwMinorVersion));
        addLine(QStringLiteral("Build: ") + QString::number(version->dwBuildNumber));
    }
    addLine(QStringLiteral("CPU: ") + ProcessorName(platform::shell::GetProcessorType()));
    addLine(QString());
    const platform::shell::MemoryStatus memory = platform::shell::GlobalMemoryStatus();
    addLine(QStringLiteral("Total RAM: ") + FormatBytes(double(memory.dwTotalPhys)));
    addLine(QStringLiteral("Available RAM: ") + FormatBytes(double(memory.dwAvailPhys)));
    addLine(QString());
}

// The file name must be set before the report is built, since the header prints it. The outer
// handler catches RuntimeError only; other exception types pass on to the caller.
void LogError(const QString& option, const QString& module, const QString& procedure, std::int32_t number,
              const QString& description, const QString& source) {
    State& s = state();
    try {
        s.errorFile = ProgramState.strAppDataPath + QStringLiteral("log/") + ErrorFileName(now().date());
        buildReport(option, module, procedure, number, description, source);
        try {
            appendRecord(s.errorFile, s.errorReport);
        } catch (const platform::RuntimeError& e) {
            // The rethrow leaves the inner handler for the outer one, which shows the message box.
            if (e.number() != platform::errors::PathNotFound) {
                throw;
            }
            // The log folder is missing: make it, then write the report anew.
            const QString folder = QFileInfo(s.errorFile).absolutePath();
            if (!QDir().mkpath(folder)) {
                throw platform::RuntimeError(platform::errors::PathFileAccess,
                                             QStringLiteral("Path/File access error"),
                                             QStringLiteral("LogError"));
            }
            // Building again also renews the times. If this second write fails there is no further
            // retry; the error goes to the outer handler.
            buildReport(option, module, procedure, number, description, source);
            appendRecord(s.errorFile, s.errorReport);
        }
        // Reached only once the record has been written, so the log holds the report before the
        // user sees it.
        frmError& window = frmError::Get();
        window.ErrMsg(s.errorReport);
        modMain::ShowModal(&window);
    } catch (const platform::RuntimeError& e) {
        showFallback(e);
    }
}

} // namespace modErrorHandler
