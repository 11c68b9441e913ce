#pragma once

class QWebEngineProfile;

// The web engine's process-wide set-up and its profiles.
namespace platform::web {

// Prepares the engine's command line before its first use: the renderer
// sandbox is switched off only when the effective user is root (Chromium
// refuses to start otherwise), the pages of one profile share one renderer
// process (a page of another profile never shares it), and the engine's own
// logging stays quiet. Called by the profiles below; idempotent.
void prepareWebEngine();

// The profile of the program's own pages: off the record (nothing written to
// disk), no spell checking, no persistent cookies. Created on first use as a
// child of the application object.
[[nodiscard]] QWebEngineProfile* programProfile();

// The profile of the authorization window: off the record too, and separate
// from the program's pages, so a sign-in's cookies live only as long as the
// program and never meet the program's own pages.
[[nodiscard]] QWebEngineProfile* authorizationProfile();

// The profile of pages from outside the program (a remote advertisement):
// off the record, and apart from both above. The engine never shares a
// renderer between profiles, whatever its process limit, so such a page
// runs in a renderer of its own and a page that never yields cannot hold the
// program's own pages.
[[nodiscard]] QWebEngineProfile* outsideProfile();

} // namespace platform::web
