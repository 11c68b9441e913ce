#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

class QFileDialog;

// The common file dialog: the caller fills in the settings, ShowOpen shows an
// open-file dialog application-modal through ShowModal and leaves the choice
// in FileName.
//
// The result is in the dialog's classic form: one chosen file is its full
// path; with AllowMultiselect and several files chosen, FileName holds the
// folder, then each file's name, separated by NUL characters ("\0"), so the
// caller splits it at NUL and joins the folder, "/" and each name.
//
// Filter is "description|patterns|description|patterns…", the patterns of
// one entry separated by ";" ("Image Files (*.jpg;*.png)|*.jpg;*.png"); the
// patterns match file names whatever their case (a camera's "IMG_1.JPG"
// shows under "*.jpg"), and "*.*" means every file. FilterIndex counts the
// entries from 1 and afterwards names the one the user left chosen.
namespace platform::ui {

namespace CommonDialogFlags {
inline constexpr std::int32_t HideReadOnly = 0x4;            // no read-only box (there is none here)
inline constexpr std::int32_t NoChangeDir = 0x8;             // the process's folder never changes here
inline constexpr std::int32_t AllowMultiselect = 0x200;      // several files may be chosen
inline constexpr std::int32_t FileMustExist = 0x1000;        // only existing files are accepted
inline constexpr std::int32_t Explorer = 0x80000;            // the one look this dialog has
inline constexpr std::int32_t NoDereferenceLinks = 0x100000; // a chosen link is returned, not its target
inline constexpr std::int32_t LongNames = 0x200000;          // names are always long here
} // namespace CommonDialogFlags

// The error ShowOpen raises when the user cancels and CancelError is set.
inline constexpr std::int64_t CommonDialogCancelError = 32755;
// The error ShowOpen raises when the chosen names do not fit MaxFileSize.
inline constexpr std::int64_t CommonDialogBufferTooSmall = 20476;

class CommonDialog final {
public:
    QString DialogTitle;
    QString Filter;
    std::int32_t FilterIndex = 1;
    QString InitDir;
    QString FileName;
    std::int32_t Flags = 0;
    bool CancelError = false;
    // The longest FileName text the caller takes (the classic buffer size);
    // a longer choice raises CommonDialogBufferTooSmall.
    std::int32_t MaxFileSize = 260;

    // Shows the open-file dialog and waits for it. Chosen: FileName and
    // FilterIndex hold the choice. Cancelled: RuntimeError
    // CommonDialogCancelError when CancelError is set, otherwise nothing
    // changes.
    void ShowOpen();

    // The Qt filter list the Filter text stands for (one entry per
    // description, patterns separated by blanks), for the dialog and tests.
    [[nodiscard]] static QStringList qtNameFilters(const QString& filter);
    // The classic result text for the files a dialog returned.
    [[nodiscard]] static QString joinResult(const QStringList& files);
};

} // namespace platform::ui
