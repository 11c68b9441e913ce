/*
 * Moves HOME and three XDG variables of the running process into a temporary tree and puts the
 * former values back when the object ends. The constructor reads the old values before it
 * overwrites them, and programFolder() and writeFile() build their paths from the root of that
 * tree. The environment belongs to the whole process, so objects that overlap must end in reverse
 * order of creation for the first values to return.
 */
#include "TempProgramFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

TempProgramFolder::TempProgramFolder()
    : oldData_(qgetenv("XDG_DATA_HOME")), oldConfig_(qgetenv("XDG_CONFIG_HOME")),
      oldCache_(qgetenv("XDG_CACHE_HOME")), oldHome_(qgetenv("HOME")) {
    const QString r = dir_.path();
    QDir().mkpath(r + QStringLiteral("/data"));
    QDir().mkpath(r + QStringLiteral("/config"));
    QDir().mkpath(r + QStringLiteral("/cache"));
    QDir().mkpath(r + QStringLiteral("/home/Desktop"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(r + QStringLiteral("/data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(r + QStringLiteral("/config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(r + QStringLiteral("/cache")));
    qputenv("HOME", QFile::encodeName(r + QStringLiteral("/home")));
    // In test mode QStandardPaths ignores the XDG variables set above, so it has to be off for
    // them to count.
    QStandardPaths::setTestModeEnabled(false);
    QDir().mkpath(programFolder());
}

TempProgramFolder::~TempProgramFolder() {
    auto restore = [](const char* name, const QByteArray& value) {
        // qgetenv gives a null array for an unset variable, which therefore goes back to unset
        // instead of becoming an empty string.
        if (value.isNull()) {
            qunsetenv(name);
        } else {
            qputenv(name, value);
        }
    };
    restore("XDG_DATA_HOME", oldData_);
    restore("XDG_CONFIG_HOME", oldConfig_);
    restore("XDG_CACHE_HOME", oldCache_);
    restore("HOME", oldHome_);
}

QString TempProgramFolder::programFolder() const {
    return dir_.path() + QStringLiteral("/data/Korvanti/Zembra/");
}

QString TempProgramFolder::writeFile(const QString& relativePath, const QByteArray& content) const {
    const QString path = dir_.path() + QLatin1Char('/') + relativePath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        f.write(content);
    }
    return path;
}

void TempProgramFolder::installShippedFiles() const {
    const QString from = QStringLiteral(ZEMBRA_SOURCE_DIR "/install");
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        // The relative path keeps the subfolders: install/a/b.txt lands in a/b.txt below the
        // program folder, whose path already ends with a separator.
        const QString dst = programFolder() + QDir(from).relativeFilePath(src);
        QDir().mkpath(QFileInfo(dst).absolutePath());
        // QFile::copy does not overwrite, so an earlier copy has to go first.
        QFile::remove(dst);
        QFile::copy(src, dst);
        // The copy takes over the permissions of its source; this keeps it writable for the test
        // even when the source is read-only.
        QFile(dst).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
}
