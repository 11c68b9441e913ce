#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Points the XDG folders of this process at a fresh temporary tree for the
// life of the object, so the program folder, the desktop and the registry
// file of a test are its own. The previous values come back afterwards.
class TempProgramFolder {
public:
    TempProgramFolder();
    ~TempProgramFolder();
    TempProgramFolder(const TempProgramFolder&) = delete;
    TempProgramFolder& operator=(const TempProgramFolder&) = delete;

    [[nodiscard]] QString root() const { return dir_.path(); }
    // $XDG_DATA_HOME/Korvanti/Zembra/ (with the trailing separator), created.
    [[nodiscard]] QString programFolder() const;
    // Writes a file below the root, creating its folders; returns its path.
    QString writeFile(const QString& relativePath, const QByteArray& content) const;
    // Installs the shipped program folder (install/) into this tree.
    void installShippedFiles() const;

private:
    QTemporaryDir dir_;
    QByteArray oldData_, oldConfig_, oldCache_, oldHome_;
};
