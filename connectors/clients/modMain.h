#pragma once

#include <QByteArray>
#include <QString>

// modMain of the main program's connectors: the desktop clients' folders and
// Skype. The other three modMain modules: foundation/modMain.h (the path,
// text and file routines of both programs), shell/modMain.h (the main
// program's start routine) and upload_server/modMain.h (the upload server's
// file preparation).
//
// Where the desktop clients of Dropbox, Google Drive and SkyDrive keep their
// local sync folders, and where the Skype program is. The lookups read the
// registry view, the clients' own files and the settings document; they
// create the program's folders inside a sync folder where needed and never
// write anything else. Folders come back ending in "/", or as empty text
// when the client is not found.
namespace connectors::modMain {

// The program's folder inside the Dropbox sync folder (sync folder, "Apps",
// "Zembra", each created when missing). The host file named by the
// registry's Software\Dropbox InstallPath (its final "/bin" component
// swapped for "/host.db") holds the sync folder.
[[nodiscard]] QString GetDropboxFolder();

// The Google Drive sync folder named in "Google/Drive/sync_config.db" below
// the local application-data folder; the file is read where it lies.
[[nodiscard]] QString GetGoogleDriveFolder();

// The SkyDrive sync folder of Software\Microsoft\SkyDrive UserFolder,
// created again when it was deleted.
[[nodiscard]] QString GetSkyDriveFolder();

// Looks for the Skype program: the settings document's SkypePath, then the
// registry's Software\Skype\Phone SkypePath. Sets ProgramState.strSkypePath
// to the one found (an existing, executable file), or to empty text.
[[nodiscard]] bool GetSkypePath();

// The trace readers, on the files' bytes. The Dropbox host file is Base64
// text whose decoded bytes after the first 30 are the sync folder in UTF-8;
// the Google Drive file holds the folder after "local_sync_root_pathvalue"
// and four more bytes, up to a record separator (30). Each gives the folder
// without a trailing "/", or empty text when the bytes do not name an
// absolute folder in well-formed UTF-8.
[[nodiscard]] QString DropboxFolderFromHostFile(const QByteArray& content);
[[nodiscard]] QString GoogleDriveFolderFromSyncConfig(const QByteArray& content);

} // namespace connectors::modMain
