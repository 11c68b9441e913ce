#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// The one access rule of the settings document (Data/Settings.xml): every
// access loads the whole file; values are addressed by descendant paths; a
// writer replaces the text of elements that exist and saves the whole
// document once. A document that does not load is skipped without a word.
namespace SettingsDocument {

// The element paths of the document.
namespace Path {
inline const QString UploadSize = QStringLiteral("//Settings//UploadSize");
inline const QString Skin = QStringLiteral("//Settings//Skin");
inline const QString UploadPrompt = QStringLiteral("//Settings//UploadPrompt");
inline const QString StartupPrompt = QStringLiteral("//Settings//StartupPrompt");
inline const QString SkypePath = QStringLiteral("//Settings//SkypePath");
inline const QString LifePicsMail = QStringLiteral("//Settings//LifePicsMail");
inline const QString DropBoxUid = QStringLiteral("//Settings//DropBox//uid");
inline const QString DropBoxToken = QStringLiteral("//Settings//DropBox//oauth_token");
inline const QString DropBoxTokenSecret = QStringLiteral("//Settings//DropBox//oauth_token_secret");
inline const QString SkydriveAccessToken = QStringLiteral("//Settings//Skydrive//access_token");
inline const QString SkydriveAuthenticationToken =
    QStringLiteral("//Settings//Skydrive//authentication_token");
inline const QString SkydriveRefreshToken = QStringLiteral("//Settings//Skydrive//refresh_token");
inline const QString FacebookAccessToken = QStringLiteral("//Settings//Facebook//AccessToken");
inline const QString FacebookID = QStringLiteral("//Settings//Facebook//FaceBookID");
inline const QString FlickrAccessToken = QStringLiteral("//Settings//Flickr//AccessToken");
inline const QString GoogleAccessToken = QStringLiteral("//Settings//Google//AccessToken");
inline const QString GoogleRefreshToken = QStringLiteral("//Settings//Google//RefreshToken");
inline const QString GoogleID = QStringLiteral("//Settings//Google//GoogleID");
} // namespace Path

// Every element path of the document, in document order.
[[nodiscard]] const QList<QString>& allPaths();

// True for the elements that hold tokens, which are stored sealed.
[[nodiscard]] bool isProtected(const QString& path);

// Reads the texts of the elements (tokens unsealed). No value when the
// document does not load; an element the document lacks is absent from the
// result, so the caller keeps its default for it.
[[nodiscard]] std::optional<QHash<QString, QString>> read(const QString& file, const QList<QString>& paths);

// One element's text, or the default when the document or the element is missing.
[[nodiscard]] QString readValue(const QString& file, const QString& path, const QString& defaultValue = {});

enum class WriteResult {
    Written,
    NotLoaded,      // the document did not load: nothing written
    MissingElement, // an element is not in the document: nothing written
};

// Sets the texts of the elements (tokens sealed) and saves the document once.
// Elements are never added; when one is missing nothing is written. A save
// that fails raises error 75 (path/file access error) to the writer.
WriteResult write(const QString& file, const QList<std::pair<QString, QString>>& values);

} // namespace SettingsDocument
