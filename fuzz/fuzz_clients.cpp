// Reads arbitrary bytes as a Dropbox host file and as a Google Drive
// configuration file. Either reader gives a folder or empty text; a folder
// must be absolute, well-formed text without a trailing separator.
#include "connectors/clients/modMain.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
void check(const QString& folder) {
    if (folder.isEmpty()) {
        return;
    }
    if (!folder.startsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('/')) ||
        folder.contains(QChar(u'\0')) || folder.contains(QChar(QChar::ReplacementCharacter))) {
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    check(connectors::modMain::DropboxFolderFromHostFile(bytes));
    check(connectors::modMain::GoogleDriveFolderFromSyncConfig(bytes));
    return 0;
}
