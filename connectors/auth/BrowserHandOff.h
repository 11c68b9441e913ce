#pragma once

#include <QString>

// How the two-step links hand the user to the browser.
namespace connectors {

// The shell's answer below which opening failed.
inline constexpr int ShellOpenSucceeded = 32;

// Opens the address in the user's default browser and returns the shell's
// answer (32 or more: opened). Only http and https addresses with a host are
// handed on (never a local folder, even where the shell would open one); any
// other address is refused with 0, as a shell that cannot open it.
[[nodiscard]] int OpenInBrowser(const QString& address);

} // namespace connectors
