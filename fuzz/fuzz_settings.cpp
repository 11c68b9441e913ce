// Arbitrary bytes as a settings document: the reads and writes of the one
// access rule, the protected form's unsealing, and saving, on a document the
// program never wrote.
#include "connectors/ProtectedSetting.h"
#include "connectors/SettingsDocument.h"
#include "platform/msxml/DOMDocument.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/Settings.xml");
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            return 0;
        }
        f.write(bytes);
    }

    // Reads through the access rule; each element's text also as a stored token.
    if (const auto values = SettingsDocument::read(file, SettingsDocument::allPaths())) {
        for (const QString& value : *values) {
            (void)modMain::UnprotectSetting(value);
        }
        // A write of every element that exists, then the saved document read again.
        QList<std::pair<QString, QString>> changes;
        for (auto it = values->cbegin(); it != values->cend(); ++it) {
            changes.append({it.key(), QStringLiteral("v&<>\"'")});
        }
        try {
            (void)SettingsDocument::write(file, changes);
        } catch (const std::exception&) {
        }
        (void)SettingsDocument::read(file, SettingsDocument::allPaths());
    }

    // The same bytes as an XML reply: selection, text, attributes and serialising.
    platform::msxml::DOMDocument doc;
    if (doc.loadXML(QString::fromUtf8(bytes))) {
        // Each node's text covers its whole subtree: the first nodes only, so
        // a deep document costs its depth a few hundred times, not squared.
        const QList<platform::msxml::XMLDOMNode> nodes = doc.selectNodes(QStringLiteral("//*"));
        for (const platform::msxml::XMLDOMNode& node : nodes.mid(0, 256)) {
            (void)node.text();
            for (int i = 0; i < node.attributeCount(); ++i) {
                (void)node.attributeValue(i);
            }
            (void)node.parentNode().nodeName();
        }
        (void)doc.xml();
    }
    return 0;
}
