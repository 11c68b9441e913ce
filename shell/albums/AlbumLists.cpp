#include "shell/albums/AlbumLists.h"

#include "foundation/JSON.h"
#include "platform/msxml/DOMDocument.h"

#include <QDir>
#include <QFileInfo>

namespace AlbumLists {
namespace {

// A list longer than this is cut: the list control takes its entries one by
// one, and no account holds more albums or folders than a user could scroll.
constexpr qsizetype MaxEntries = 5000;

// A member's text: a string, or a number written out; empty for anything else.
QString memberText(const JSON::Dictionary& object, const QString& key) {
    const QVariant* value = object->find(key);
    if (value == nullptr) {
        return {};
    }
    // Identifiers may come as JSON numbers, so these are turned into text; a boolean, list or
    // object gives empty text, which makes the callers drop the element.
    switch (value->typeId()) {
    case QMetaType::QString:
        return value->toString();
    case QMetaType::Int:
    case QMetaType::Double:
        return value->toString();
    default:
        return {};
    }
}

// Tells the caller whether the reply was read.
void setRead(bool* read, bool value) {
    if (read != nullptr) {
        *read = value;
    }
}

// The elements of a JSON list member of the reply's object; none when the
// reply is no object or the member is missing or no list.
JSON::List listMember(const QString& jsonReply, const QString& key) {
    const JSON::Dictionary root = JSON::asDictionary(JSON::ReadJson(jsonReply));
    if (!root) {
        return {};
    }
    const QVariant* member = root->find(key);
    return member == nullptr ? JSON::List{} : JSON::asList(*member);
}

// Text "text" and cargo "id" of every element of the list that has both.
Entries namedEntries(const JSON::List& list, const QString& textKey, bool skip) {
    Entries entries;
    if (!list) {
        return entries;
    }
    for (const QVariant& item : list->items()) {
        const JSON::Dictionary element = JSON::asDictionary(item);
        if (!element) {
            continue;
        }
        const QString text = memberText(element, textKey);
        const QString cargo = memberText(element, QStringLiteral("id"));
        if (text.isEmpty() || cargo.isEmpty() || (skip && IsSkipped(text))) {
            continue;
        }
        entries.append({text, cargo});
        // Counts the entries kept, not the elements read, so skipped ones do not use up the limit.
        if (entries.size() >= MaxEntries) {
            break;
        }
    }
    return entries;
}

// The space is the one blank; a name of a single tab is not empty to RefusedName.
bool isBlank(QChar c) {
    return c == QLatin1Char(' ');
}

QString trimmedBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isBlank(text.at(first))) {
        ++first;
    }
    while (last > first && isBlank(text.at(last - 1))) {
        --last;
    }
    return text.mid(first, last - first);
}

} // namespace

bool IsSkipped(const QString& name) {
    return name.startsWith(QStringLiteral("PL-")) || name == QStringLiteral("Download Images");
}

Entries FacebookAlbums(const QString& xmlReply, bool* read) {
    Entries entries{{FacebookDefaultText, FacebookDefaultCargo}};
    platform::msxml::DOMDocument document;
    const bool loaded = document.loadXML(xmlReply);
    QString root = loaded ? document.documentElement().nodeName() : QString();
    root = root.mid(root.indexOf(QLatin1Char(':')) + 1);
    setRead(read, root == u"fql_query_response");
    if (!loaded) {
        return entries;
    }
    for (const platform::msxml::XMLDOMNode& album : document.selectNodes(QStringLiteral("//album"))) {
        const QString name = album.selectSingleNode(QStringLiteral("name")).text();
        const QString id = album.selectSingleNode(QStringLiteral("object_id")).text();
        if (name.isEmpty() || id.isEmpty()) {
            continue;
        }
        entries.append({name, id});
        if (entries.size() > MaxEntries) {
            break;
        }
    }
    return entries;
}

Entries DropboxFolders(const QString& jsonReply, bool* read) {
    Entries entries;
    setRead(read, false);
    const JSON::Dictionary root = JSON::asDictionary(JSON::ReadJson(jsonReply));
    constexpr qsizetype EntriesMember = 8;
    if (!root || root->Count() < EntriesMember) {
        return entries;
    }
    const JSON::List list = JSON::asList(root->entries().at(EntriesMember - 1).second);
    if (!list) {
        return entries;
    }
    setRead(read, true);
    for (const QVariant& item : list->items()) {
        const JSON::Dictionary element = JSON::asDictionary(item);
        if (!element) {
            continue;
        }
        QString name = memberText(element, QStringLiteral("path"));
        name.remove(QLatin1Char('/'));
        if (name.isEmpty() || IsSkipped(name)) {
            continue;
        }
        entries.append({name, name});
        if (entries.size() >= MaxEntries) {
            break;
        }
    }
    return entries;
}

Entries SkyDriveFolders(const QString& jsonReply, bool* read) {
    const JSON::List list = listMember(jsonReply, QStringLiteral("data"));
    setRead(read, static_cast<bool>(list));
    return namedEntries(list, QStringLiteral("name"), true);
}

Entries GoogleDriveFolders(const QString& jsonReply, bool* read) {
    const JSON::List list = listMember(jsonReply, QStringLiteral("items"));
    setRead(read, static_cast<bool>(list));
    return namedEntries(list, QStringLiteral("title"), false);
}

Entries SyncFolders(const QString& folder, bool skip, bool* read) {
    Entries entries;
    const QFileInfo info(folder);
    setRead(read, !folder.isEmpty() && info.isDir() && info.isReadable() && info.isExecutable());
    if (folder.isEmpty()) {
        return entries;
    }
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (skip && IsSkipped(name)) {
            continue;
        }
        entries.append({name, name});
        if (entries.size() >= MaxEntries) {
            break;
        }
    }
    return entries;
}

// The first broken rule gives the message. Emptiness and dots are judged on the trimmed text, the
// other rules on the name as typed, so its outer blanks count towards the length.
QString RefusedName(const QString& name, bool asPath) {
    const QString trimmed = trimmedBlanks(name);
    if (trimmed.isEmpty()) {
        return QStringLiteral("Please enter an Album Name.");
    }
    if (!asPath) {
        return {};
    }
    if (trimmed == QStringLiteral(".") || trimmed == QStringLiteral("..")) {
        return QStringLiteral("Please enter an Album Name other than \".\" or \"..\".");
    }
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) {
        return QStringLiteral("Please enter an Album Name without \"/\" or \"\\\".");
    }
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control) {
            return QStringLiteral("Please enter an Album Name without control characters.");
        }
    }
    // Bytes, not letters: 127 "é" take 254 bytes and pass, 128 take 256 and are refused.
    if (name.toUtf8().size() > MaxNameBytes) {
        return QStringLiteral("Please enter a shorter Album Name.");
    }
    return {};
}

} // namespace AlbumLists
