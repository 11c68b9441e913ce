/*
 * Reads and writes the settings file by loading it whole, finding elements by path and converting
 * token elements on the way in and out. isProtected decides which paths are converted, and
 * allPaths gives the set that a write checks for tokens still in the clear. A write works on the
 * document in memory and touches the file in its last step, so an early return leaves the file as
 * it was.
 */
#include "connectors/SettingsDocument.h"

#include "connectors/ProtectedSetting.h"
#include "platform/core/RuntimeError.h"
#include "platform/msxml/DOMDocument.h"

#include <algorithm>

namespace SettingsDocument {

// The sealing of leftover plain tokens walks this list. A new token path has to be added here as
// well as in isProtected, or an old plain value under it stays plain until it is written itself.
const QList<QString>& allPaths() {
    static const QList<QString> paths{Path::UploadSize,
                                      Path::Skin,
                                      Path::UploadPrompt,
                                      Path::StartupPrompt,
                                      Path::SkypePath,
                                      Path::LifePicsMail,
                                      Path::DropBoxUid,
                                      Path::DropBoxToken,
                                      Path::DropBoxTokenSecret,
                                      Path::SkydriveAccessToken,
                                      Path::SkydriveAuthenticationToken,
                                      Path::SkydriveRefreshToken,
                                      Path::FacebookAccessToken,
                                      Path::FacebookID,
                                      Path::FlickrAccessToken,
                                      Path::GoogleAccessToken,
                                      Path::GoogleRefreshToken,
                                      Path::GoogleID};
    return paths;
}

// Compares the path text exactly. Another spelling that selects the same element would count as
// unprotected, and its token would be read and written without conversion.
bool isProtected(const QString& path) {
    static const QList<QString> tokens{Path::DropBoxToken,         Path::DropBoxTokenSecret,
                                       Path::SkydriveAccessToken,  Path::SkydriveAuthenticationToken,
                                       Path::SkydriveRefreshToken, Path::FacebookAccessToken,
                                       Path::FlickrAccessToken,    Path::GoogleAccessToken,
                                       Path::GoogleRefreshToken};
    return tokens.contains(path);
}

namespace {
// An older document may hold tokens in the clear (a text without the marker
// reads as a plain token): every write seals those it finds, not only the
// ones it was given, so no token stays plain beyond the next write.
void sealPlainTokens(platform::msxml::DOMDocument& doc, const QList<std::pair<QString, QString>>& written) {
    const QString marker = QString::fromUtf16(modMain::kProtectedMarker);
    for (const QString& path : allPaths()) {
        // The paths just written already hold their sealed or empty text, so they need no second
        // look.
        if (!isProtected(path) ||
            std::any_of(written.cbegin(), written.cend(), [&](const auto& w) { return w.first == path; })) {
            continue;
        }
        platform::msxml::XMLDOMNode node = doc.selectSingleNode(path);
        if (!node) {
            continue;
        }
        const QString stored = node.text();
        // Without the marker test a sealed value would be sealed again, and one unsealing would
        // then give back "{zsealed1}..." instead of the token.
        if (!stored.isEmpty() && !stored.startsWith(marker)) {
            // When sealing fails this sets empty text, so the plain token is dropped from the
            // document.
            node.setText(modMain::ProtectSetting(stored));
        }
    }
}
} // namespace

std::optional<QHash<QString, QString>> read(const QString& file, const QList<QString>& paths) {
    platform::msxml::DOMDocument doc;
    if (!doc.load(file)) {
        return std::nullopt;
    }
    QHash<QString, QString> values;
    for (const QString& path : paths) {
        const platform::msxml::XMLDOMNode node = doc.selectSingleNode(path);
        if (node) {
            values.insert(path, isProtected(path) ? modMain::UnprotectSetting(node.text()) : node.text());
        }
    }
    return values;
}

QString readValue(const QString& file, const QString& path, const QString& defaultValue) {
    const auto values = read(file, {path});
    if (!values) {
        return defaultValue;
    }
    // The default stands in for an absent element. An element that exists but is empty, or a token
    // that cannot be unsealed, gives empty text instead.
    return values->value(path, defaultValue);
}

WriteResult write(const QString& file, const QList<std::pair<QString, QString>>& values) {
    platform::msxml::DOMDocument doc;
    if (!doc.load(file)) {
        return WriteResult::NotLoaded;
    }
    // All elements are found before the first one is changed. nodes[i] belongs to values[i], which
    // the second loop relies on.
    QList<platform::msxml::XMLDOMNode> nodes;
    for (const auto& [path, value] : values) {
        platform::msxml::XMLDOMNode node = doc.selectSingleNode(path);
        if (!node) {
            return WriteResult::MissingElement;
        }
        nodes.append(node);
    }
    for (qsizetype i = 0; i < values.size(); ++i) {
        const auto& [path, value] = values[i];
        nodes[i].setText(isProtected(path) ? modMain::ProtectSetting(value) : value);
    }
    sealPlainTokens(doc, values);
    // The document holds the tokens: only its owner may read it, whatever
    // mode an older installation gave it.
    if (!doc.save(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        throw platform::RuntimeError(platform::errors::PathFileAccess,
                                     QStringLiteral("Path/File access error"));
    }
    return WriteResult::Written;
}

} // namespace SettingsDocument
