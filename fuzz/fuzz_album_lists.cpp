// Arbitrary text as every listing reply the destination chooser reads: the
// Facebook album query's XML, the Dropbox metadata, the SkyDrive and Google
// Drive folder lists; and as a new album's name.
#include "shell/albums/AlbumLists.h"

#include <QString>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString reply =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    qsizetype total = 0;
    for (const auto& entries : {AlbumLists::FacebookAlbums(reply), AlbumLists::DropboxFolders(reply),
                                AlbumLists::SkyDriveFolders(reply), AlbumLists::GoogleDriveFolders(reply)}) {
        for (const AlbumLists::Entry& e : entries) {
            total += e.text.size() + e.cargo.size();
        }
    }
    (void)AlbumLists::RefusedName(reply, true);
    (void)AlbumLists::IsSkipped(reply);
    return total < 0 ? 1 : 0;
}
