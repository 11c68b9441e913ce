#pragma once

#include <QString>

// The notices' one write: sets a prompt element of the settings document to
// "False". A document that does not load (or lacks the element) is skipped
// without a word, as every writer of the document does; a save that fails
// is reported in the report-and-go-on form naming the window's handler.
// True when the document now holds "False".
namespace NoticeSetting {

bool switchOff(const QString& path, const QString& formName);

} // namespace NoticeSetting
