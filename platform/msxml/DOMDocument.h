#pragma once

#include <QFileDevice>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace pugi {
struct xml_node_struct;
}

// The XML document object the programs use for the settings document, the
// attributions file and XML replies: load a whole file or text, select nodes
// by XPath, read and replace a node's text, read attributes by position, and
// save. Built on pugixml.
namespace platform::msxml {

struct DocumentData;

// A node of a loaded document; it keeps its document alive. A default node
// is "Nothing": every query on it gives empty text or another null node.
class XMLDOMNode {
public:
    XMLDOMNode() = default;

    [[nodiscard]] bool isNull() const { return node_ == nullptr; }
    explicit operator bool() const { return !isNull(); }

    [[nodiscard]] QString nodeName() const;
    // The text of the node and all its descendants, in document order.
    [[nodiscard]] QString text() const;
    // Replaces the node's whole content by one text.
    void setText(const QString& text);

    [[nodiscard]] XMLDOMNode parentNode() const;
    [[nodiscard]] int attributeCount() const;
    [[nodiscard]] QString attributeName(int index) const;
    [[nodiscard]] QString attributeValue(int index) const;
    [[nodiscard]] QString getAttribute(const QString& name) const;

    // XPath from this node; a null node when nothing matches or the
    // expression is not valid XPath.
    [[nodiscard]] XMLDOMNode selectSingleNode(const QString& xpath) const;
    [[nodiscard]] QList<XMLDOMNode> selectNodes(const QString& xpath) const;

private:
    friend class DOMDocument;
    XMLDOMNode(std::shared_ptr<DocumentData> doc, pugi::xml_node_struct* node)
        : doc_(std::move(doc)), node_(node) {}

    std::shared_ptr<DocumentData> doc_;
    pugi::xml_node_struct* node_ = nullptr;
};

class DOMDocument {
public:
    DOMDocument();
    ~DOMDocument();
    DOMDocument(const DOMDocument&) = delete;
    DOMDocument& operator=(const DOMDocument&) = delete;

    // The largest file load() reads: the documents read from disk (the
    // settings document, the attributions file) are far smaller.
    static constexpr qint64 kMaxDocumentBytes = 32 * 1024 * 1024;

    // Loads the whole file; false (and an empty document) when the file is
    // missing, unreadable, not a regular file (a FIFO, a device, a folder),
    // larger than kMaxDocumentBytes or not well-formed.
    bool load(const QString& path);
    bool loadXML(const QString& xml);

    [[nodiscard]] XMLDOMNode documentElement() const;
    [[nodiscard]] XMLDOMNode selectSingleNode(const QString& xpath) const;
    [[nodiscard]] QList<XMLDOMNode> selectNodes(const QString& xpath) const;

    // The document as text, as it would be saved.
    [[nodiscard]] QString xml() const;

    // Saves the whole document. The new content is written beside the file
    // and renamed over it, so the file holds either the old or the new
    // document at every moment. The saved file keeps the mode of the file it
    // replaces, or takes the given permissions (set before any content is
    // written). False when it cannot be written.
    bool save(const QString& path, std::optional<QFileDevice::Permissions> permissions = std::nullopt) const;

private:
    std::shared_ptr<DocumentData> data_;
};

} // namespace platform::msxml
