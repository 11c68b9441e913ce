#pragma once

#include <QList>
#include <QString>

// The chooser's lists, read from the services' replies and from a desktop
// client's sync folder. Plain functions of the reply text or the folder:
// they show nothing and send nothing. A reply that cannot be read (not JSON
// or XML, a member missing or of another kind) gives an empty list (for
// Facebook the default entry alone); each function then sets *read, when
// given, to false, so that the chooser can tell a failed listing from an
// empty one.
namespace AlbumLists {

// One entry of the list: the text the user sees and what the choice hands
// back (an album or folder identifier, or the folder's name).
struct Entry {
    QString text;
    QString cargo;
    friend bool operator==(const Entry&, const Entry&) = default;
};
using Entries = QList<Entry>;

// The default Facebook album's entry, listed first.
inline const QString FacebookDefaultText = QStringLiteral(" --Default (Zembra)--");
inline const QString FacebookDefaultCargo = QStringLiteral("me");

// The entries the skip rule drops: a name beginning with "PL-" and the name
// "Download Images" (letter case counts).
[[nodiscard]] bool IsSkipped(const QString& name);

// The album query's XML reply: the default entry, then every "album"
// element anywhere in the document, text its "name", cargo its "object_id".
// A reply read is an XML document whose root is "fql_query_response" (an
// "error_response" is a failure).
[[nodiscard]] Entries FacebookAlbums(const QString& xmlReply, bool* read = nullptr);

// The metadata reply of the application folder's root: the entries of its
// eighth member in reply order, each named by its "path" with every "/"
// removed (text and cargo alike); skipped names left out.
[[nodiscard]] Entries DropboxFolders(const QString& jsonReply, bool* read = nullptr);

// The photo folder's listing: the elements of "data", text "name", cargo
// "id"; skipped names left out.
[[nodiscard]] Entries SkyDriveFolders(const QString& jsonReply, bool* read = nullptr);

// The root folders' listing: the elements of "items", text "title", cargo "id".
[[nodiscard]] Entries GoogleDriveFolders(const QString& jsonReply, bool* read = nullptr);

// The direct sub-folders of a sync folder, in listing order, text and cargo
// the folder's name; hidden entries, "." and ".." left out, and with skip
// also the skipped names. A folder that cannot be listed (missing, not a
// folder, unreadable) gives no entries and is not read.
[[nodiscard]] Entries SyncFolders(const QString& folder, bool skip, bool* read = nullptr);

// Why a new album or folder name is refused, as the message the user sees,
// or empty text when it is accepted. asPath adds the rules of a name that
// becomes a folder path: not "." or "..", no "/", "\" or control character,
// at most 255 bytes in UTF-8. Blanks around the name do not count for
// emptiness and for "." and "..".
[[nodiscard]] QString RefusedName(const QString& name, bool asPath);

// The longest name, in UTF-8 bytes, that a folder name may have.
inline constexpr int MaxNameBytes = 255;

} // namespace AlbumLists
