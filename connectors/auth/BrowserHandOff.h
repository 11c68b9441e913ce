#pragma once

#include <QString>
#include <functional>

// How the two-step links hand the user to the browser, and the screen's
// pointer while they wait for a service.
namespace connectors {

// The shell's answer below which opening failed.
inline constexpr int ShellOpenSucceeded = 32;

// Opens the address in the user's default browser and returns the shell's
// answer (32 or more: opened). Only http and https addresses are handed on;
// any other address is refused with 0, as a shell that cannot open it.
[[nodiscard]] int OpenInBrowser(const QString& address);

// Tests stand in for the browser: the opener sees each address that would
// be opened and gives the shell's answer. Returns the previous opener; an
// empty one restores the shell.
using BrowserOpener = std::function<int(const QString& address)>;
BrowserOpener setBrowserOpener(BrowserOpener opener);

// The hourglass while a request runs, and the default pointer again.
void ShowBusyPointer();
void ShowDefaultPointer();
// Whether the hourglass is shown.
[[nodiscard]] bool BusyPointerShown();

} // namespace connectors
