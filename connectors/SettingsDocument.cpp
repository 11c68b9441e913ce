#include "connectors/SettingsDocument.h"

#include "connectors/ProtectedSetting.h"
#include "platform/core/RuntimeError.h"
#include "platform/msxml/DOMDocument.h"

namespace SettingsDocument {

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

bool isProtected(const QString& path) {
    static const QList<QString> tokens{Path::DropBoxToken,         Path::DropBoxTokenSecret,
                                       Path::SkydriveAccessToken,  Path::SkydriveAuthenticationToken,
                                       Path::SkydriveRefreshToken, Path::FacebookAccessToken,
                                       Path::FlickrAccessToken,    Path::GoogleAccessToken,
                                       Path::GoogleRefreshToken};
    return tokens.contains(path);
}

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
    return values->value(path, defaultValue);
}

WriteResult write(const QString& file, const QList<std::pair<QString, QString>>& values) {
    platform::msxml::DOMDocument doc;
    if (!doc.load(file)) {
        return WriteResult::NotLoaded;
    }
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
    if (!doc.save(file)) {
        throw platform::RuntimeError(platform::errors::PathFileAccess,
                                     QStringLiteral("Path/File access error"));
    }
    return WriteResult::Written;
}

} // namespace SettingsDocument
