#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The shell's "open" verb and the starting of programs.
//
// "open" takes only what the system's code opens: an http or https address,
// which goes to the user's default browser, an existing local folder, which
// goes to the desktop's file manager, or one of the program's own pages (a
// regular .html file below the program's own pages folder, see
// setOwnPagesFolder), which goes to the browser. Anything else (file: and
// other schemes, relative paths, other files) is refused before anything
// starts, so an address built from a setting or a reply cannot start a program.
namespace platform::shell {

// The answers of ShellOpen, in the shell's convention: 32 or more is success.
namespace ShellOpenResult {
inline constexpr int Opened = 42;
inline constexpr int FolderNotFound = 2;
inline constexpr int Refused = 5;
inline constexpr int NoHandler = 31;
} // namespace ShellOpenResult

// Opens the address or folder with the desktop's handler. Where the desktop
// cannot open it (the offscreen platform, no desktop session), `xdg-open` is
// started detached with the target as its one argument. An address goes out
// in its encoded form, a folder as its path.
[[nodiscard]] int ShellOpen(const QString& target);

// The folder whose .html files (regular files whose real path, links
// resolved, lies below the folder's real path) "open" may hand to the browser.
// Empty (the default): no local file is opened.
void setOwnPagesFolder(const QString& folder);

// Starts the program detached with the arguments as given, one by one: never
// through a shell, never as one joined command line. False when it cannot
// start.
[[nodiscard]] bool StartProgram(const QString& program, const QStringList& arguments);

// A test seam. While a recorder is set, ShellOpen calls it with ("open",
// target, {}) instead of opening, and StartProgram with ("start", program,
// arguments) instead of starting; each returns the recorder's answer
// (StartProgram: started when the answer is 32 or more). ShellOpen refuses
// what it refuses before the recorder is asked, so the recorder sees only what
// would really be opened. Returns the recorder set before.
using ShellRecorder =
    std::function<int(const QString& verb, const QString& target, const QStringList& arguments)>;
ShellRecorder setShellRecorder(ShellRecorder recorder);

} // namespace platform::shell
