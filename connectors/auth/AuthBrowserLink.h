#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace connectors {

// What one link shows in the embedded authorization window.
struct AuthBrowserRequest {
    int module = 0; // 0 Facebook, 1 Google, 2 SkyDrive
    QString successUrl;
    QString failedUrl;
    QString actionUrl;
};

// Makes the window a link shows, with the request's module and addresses
// set; the window leaves its hand-back in ProgramState.strAuthResult.
using AuthWindowMaker = std::function<std::unique_ptr<QWidget>(const AuthBrowserRequest& request)>;

// Installs the maker of the authorization window (the window's own library
// sits above the connectors, so the program installs it at start); returns
// the previous one. Without one, a plain dialog named "frmAuthBrowser" with
// the request in its properties is shown.
AuthWindowMaker setAuthWindowMaker(AuthWindowMaker maker);

// The program's own window can also run a whole link itself (its library
// sits above the connectors): the runner opens it for the request and gives
// its hand-back. Installed at start; returns the previous one.
using AuthBrowserRunner = std::function<std::optional<QString>(const AuthBrowserRequest& request)>;
AuthBrowserRunner setAuthBrowserRunner(AuthBrowserRunner runner);

// Opens the authorization window for one link, modally through the modal
// guard, and gives its hand-back (the last page's title for Google, its
// address otherwise) once the window this call opened has closed. No value
// when the window handed nothing back, or when another link's window is up
// (its hand-back is not this link's). A hand-back left from an earlier link
// and a flag left set by a window that no longer exists are dropped before
// the window opens; both flags are cleared however the window ends.
[[nodiscard]] std::optional<QString> RunAuthBrowser(const AuthBrowserRequest& request);

} // namespace connectors
