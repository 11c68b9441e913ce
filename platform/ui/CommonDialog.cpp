#include "platform/ui/CommonDialog.h"

#include "platform/core/RuntimeError.h"
#include "platform/ui/ModalShow.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

namespace platform::ui {
namespace {

// The description without a trailing "(…)" that repeats its patterns, so the
// dialog does not show them twice.
QString bareDescription(const QString& description) {
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    QString bare = description;
    bare.remove(trailingPatterns);
    return bare.trimmed();
}

QStringList patternsOf(const QString& patterns) {
    QStringList out;
    for (QString p : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        p = p.trimmed();
        if (p.isEmpty()) {
            continue;
        }
        // "*.*" is every file; a name without a dot has no "." to match here.
        if (p == QStringLiteral("*.*")) {
            p = QStringLiteral("*");
        }
        // A blank or a parenthesis would split the pattern in Qt's list form.
        p.remove(QRegularExpression(QStringLiteral("[\\s()]")));
        if (!p.isEmpty() && !out.contains(p)) {
            out.append(p);
        }
    }
    return out;
}

} // namespace

QStringList CommonDialog::qtNameFilters(const QString& filter) {
    QStringList out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QStringList patterns = patternsOf(parts[i + 1]);
        if (patterns.isEmpty()) {
            continue;
        }
        QString description = bareDescription(parts[i]);
        if (description.isEmpty()) {
            description = patterns.join(QLatin1Char(' '));
        }
        out.append(description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    }
    return out;
}

QString CommonDialog::joinResult(const QStringList& files) {
    if (files.isEmpty()) {
        return {};
    }
    if (files.size() == 1) {
        return files.front();
    }
    // The folder of the first file; a file elsewhere (a typed path) keeps the
    // way there relative to it, so folder + "/" + name still names it.
    const QString folder = QFileInfo(files.front()).absolutePath();
    const QDir dir(folder);
    QString result = folder;
    for (const QString& f : files) {
        result += QChar(u'\0');
        result += dir.relativeFilePath(f);
    }
    return result;
}

void CommonDialog::ShowOpen() {
    QFileDialog dialog;
    dialog.setObjectName(QStringLiteral("CommonDialog"));
    // Qt's own dialog in every desktop, so it is an ordinary modal window.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setWindowTitle(DialogTitle.isEmpty() ? QStringLiteral("Open") : DialogTitle);
    if ((Flags & CommonDialogFlags::AllowMultiselect) != 0) {
        dialog.setFileMode(QFileDialog::ExistingFiles);
    } else if ((Flags & CommonDialogFlags::FileMustExist) != 0) {
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog.setFileMode(QFileDialog::AnyFile);
    }
    dialog.setOption(QFileDialog::DontResolveSymlinks, (Flags & CommonDialogFlags::NoDereferenceLinks) != 0);
    const QStringList filters = qtNameFilters(Filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        const qsizetype chosen = FilterIndex >= 1 && FilterIndex <= filters.size() ? FilterIndex - 1 : 0;
        dialog.selectNameFilter(filters[chosen]);
    }
    // Camera files are named in capitals: the patterns match in any case.
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    if (!InitDir.isEmpty() && QFileInfo(InitDir).isDir()) {
        dialog.setDirectory(InitDir);
    } else if (!FileName.isEmpty() && QFileInfo(FileName).absoluteDir().exists()) {
        dialog.setDirectory(QFileInfo(FileName).absolutePath());
    } else {
        dialog.setDirectory(QDir::homePath());
    }
    if (!FileName.isEmpty()) {
        dialog.selectFile(FileName);
    }

    const int answer = ShowModal(&dialog);
    const QStringList files = dialog.selectedFiles();
    if (answer != QDialog::Accepted || files.isEmpty()) {
        if (CancelError) {
            throw RuntimeError(CommonDialogCancelError, QStringLiteral("Cancel was selected."),
                               QStringLiteral("CommonDialog"));
        }
        return;
    }
    const QString result = joinResult(files);
    if (MaxFileSize > 0 && result.size() > MaxFileSize) {
        throw RuntimeError(
            CommonDialogBufferTooSmall,
            QStringLiteral("The FileName buffer is too small to store the selected file name(s)."),
            QStringLiteral("CommonDialog"));
    }
    FileName = result;
    const qsizetype index = filters.indexOf(dialog.selectedNameFilter());
    if (index >= 0) {
        FilterIndex = std::int32_t(index + 1);
    }
}

} // namespace platform::ui
