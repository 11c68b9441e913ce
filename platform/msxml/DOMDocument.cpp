#include "platform/msxml/DOMDocument.h"

#include <QFile>
#include <QSaveFile>
#include <fcntl.h>
#include <optional>
#include <pugixml.hpp>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::msxml {

struct DocumentData {
    pugi::xml_document doc;
};

namespace {

// Everything that was in the file comes back out on save: declaration,
// comments, processing instructions, and the white space inside the document
// element. Top-level nodes are written one per line.
constexpr unsigned kParseOptions = pugi::parse_full | pugi::parse_ws_pcdata;
constexpr unsigned kSaveOptions =
    pugi::format_raw | pugi::format_no_declaration | pugi::format_no_empty_element_tags;

std::string serialize(const pugi::xml_document& doc) {
    std::ostringstream out;
    for (pugi::xml_node top = doc.first_child(); top; top = top.next_sibling()) {
        if (top.type() == pugi::node_pcdata) {
            continue;
        }
        top.print(out, "", kSaveOptions, pugi::encoding_utf8);
        out << '\n';
    }
    return out.str();
}

QString fromUtf8(const char* s) {
    return QString::fromUtf8(s);
}

pugi::xml_node wrap(pugi::xml_node_struct* n) {
    return pugi::xml_node(n);
}

// The text of every text and CDATA node below the node, in document order.
// The walk keeps no stack of its own and makes no recursive call, so a
// document nested a hundred thousand levels deep reads like a flat one.
void appendText(const pugi::xml_node& node, QString& out) {
    pugi::xml_node cur = node.first_child();
    while (cur) {
        const pugi::xml_node_type type = cur.type();
        if (type == pugi::node_pcdata || type == pugi::node_cdata) {
            out += fromUtf8(cur.value());
        } else if (type == pugi::node_element && cur.first_child()) {
            cur = cur.first_child();
            continue;
        }
        while (cur != node && !cur.next_sibling()) {
            cur = cur.parent();
        }
        if (cur == node) {
            break;
        }
        cur = cur.next_sibling();
    }
}

// Removes every node below the node, leaves first: pugixml frees a subtree
// by recursion, which a deep subtree would overflow; a leaf frees alone.
void removeChildren(pugi::xml_node node) {
    pugi::xml_node cur = node;
    for (;;) {
        if (const pugi::xml_node child = cur.first_child()) {
            cur = child;
            continue;
        }
        if (cur == node) {
            return;
        }
        pugi::xml_node parent = cur.parent();
        parent.remove_child(cur);
        cur = parent;
    }
}

pugi::xpath_node_set select(const pugi::xml_node& from, const QString& xpath) {
    try {
        return from.select_nodes(xpath.toUtf8().constData());
    } catch (const pugi::xpath_exception&) {
        return {};
    }
}

// The whole content of a regular file of at most kMaxDocumentBytes. The file
// is opened without waiting (a FIFO in its place would block the open until
// a writer comes) and looked at through the open descriptor, so what is read
// is what was checked; a FIFO, a device such as /dev/zero, a folder or an
// oversized file gives no content.
constexpr qint64 kMaxDocumentBytes = DOMDocument::kMaxDocumentBytes;

std::optional<QByteArray> readRegularFile(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxDocumentBytes) {
        ::close(fd);
        return std::nullopt;
    }
    QFile f;
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    // The file may grow after the check: never read past the limit.
    QByteArray bytes = f.read(kMaxDocumentBytes + 1);
    if (f.error() != QFileDevice::NoError || bytes.size() > kMaxDocumentBytes) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace

QString XMLDOMNode::nodeName() const {
    return node_ ? fromUtf8(wrap(node_).name()) : QString();
}

QString XMLDOMNode::text() const {
    if (!node_) {
        return {};
    }
    const pugi::xml_node n = wrap(node_);
    if (n.type() != pugi::node_element && n.type() != pugi::node_document) {
        return fromUtf8(n.value());
    }
    QString out;
    appendText(n, out);
    return out;
}

void XMLDOMNode::setText(const QString& text) {
    if (!node_) {
        return;
    }
    pugi::xml_node n = wrap(node_);
    if (n.type() != pugi::node_element) {
        n.set_value(text.toUtf8().constData());
        return;
    }
    removeChildren(n);
    if (!text.isEmpty()) {
        n.append_child(pugi::node_pcdata).set_value(text.toUtf8().constData());
    }
}

XMLDOMNode XMLDOMNode::parentNode() const {
    if (!node_) {
        return {};
    }
    const pugi::xml_node p = wrap(node_).parent();
    return p ? XMLDOMNode(doc_, p.internal_object()) : XMLDOMNode();
}

int XMLDOMNode::attributeCount() const {
    if (!node_) {
        return 0;
    }
    int count = 0;
    for (pugi::xml_attribute a = wrap(node_).first_attribute(); a; a = a.next_attribute()) {
        ++count;
    }
    return count;
}

namespace {
pugi::xml_attribute attributeAt(pugi::xml_node n, int index) {
    pugi::xml_attribute a = n.first_attribute();
    for (int i = 0; a && i < index; ++i) {
        a = a.next_attribute();
    }
    return index < 0 ? pugi::xml_attribute() : a;
}
} // namespace

QString XMLDOMNode::attributeName(int index) const {
    return node_ ? fromUtf8(attributeAt(wrap(node_), index).name()) : QString();
}

QString XMLDOMNode::attributeValue(int index) const {
    return node_ ? fromUtf8(attributeAt(wrap(node_), index).value()) : QString();
}

QString XMLDOMNode::getAttribute(const QString& name) const {
    return node_ ? fromUtf8(wrap(node_).attribute(name.toUtf8().constData()).value()) : QString();
}

XMLDOMNode XMLDOMNode::selectSingleNode(const QString& xpath) const {
    if (!node_) {
        return {};
    }
    const pugi::xpath_node_set set = select(wrap(node_), xpath);
    for (const pugi::xpath_node& x : set) {
        if (x.node()) {
            return XMLDOMNode(doc_, x.node().internal_object());
        }
    }
    return {};
}

QList<XMLDOMNode> XMLDOMNode::selectNodes(const QString& xpath) const {
    QList<XMLDOMNode> nodes;
    if (!node_) {
        return nodes;
    }
    for (const pugi::xpath_node& x : select(wrap(node_), xpath)) {
        if (x.node()) {
            nodes.append(XMLDOMNode(doc_, x.node().internal_object()));
        }
    }
    return nodes;
}

DOMDocument::DOMDocument() : data_(std::make_shared<DocumentData>()) {}
DOMDocument::~DOMDocument() = default;

bool DOMDocument::load(const QString& path) {
    // Nodes handed out earlier keep the old document alive.
    data_ = std::make_shared<DocumentData>();
    const std::optional<QByteArray> bytes = readRegularFile(path);
    if (!bytes) {
        return false;
    }
    const pugi::xml_parse_result r =
        data_->doc.load_buffer(bytes->constData(), static_cast<size_t>(bytes->size()), kParseOptions);
    if (!r || !data_->doc.document_element()) {
        data_->doc.reset();
        return false;
    }
    return true;
}

bool DOMDocument::loadXML(const QString& xml) {
    data_ = std::make_shared<DocumentData>();
    const QByteArray bytes = xml.toUtf8();
    const pugi::xml_parse_result r = data_->doc.load_buffer(
        bytes.constData(), static_cast<size_t>(bytes.size()), kParseOptions, pugi::encoding_utf8);
    if (!r || !data_->doc.document_element()) {
        data_->doc.reset();
        return false;
    }
    return true;
}

XMLDOMNode DOMDocument::documentElement() const {
    const pugi::xml_node e = data_->doc.document_element();
    return e ? XMLDOMNode(data_, e.internal_object()) : XMLDOMNode();
}

XMLDOMNode DOMDocument::selectSingleNode(const QString& xpath) const {
    return XMLDOMNode(data_, data_->doc.internal_object()).selectSingleNode(xpath);
}

QList<XMLDOMNode> DOMDocument::selectNodes(const QString& xpath) const {
    return XMLDOMNode(data_, data_->doc.internal_object()).selectNodes(xpath);
}

QString DOMDocument::xml() const {
    return QString::fromStdString(serialize(data_->doc));
}

bool DOMDocument::save(const QString& path, std::optional<QFileDevice::Permissions> permissions) const {
    const std::string bytes = serialize(data_->doc);
    QSaveFile file(path);
    // Unbuffered: a write the file system cuts short (a full disk, the file
    // size limit) shows in write()'s count. Through the buffer it would reach
    // the disk only at commit, which takes a short write for success and puts
    // the truncated file in place of the document.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return false;
    }
    if (permissions && !file.setPermissions(*permissions)) {
        file.cancelWriting();
        return false;
    }
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace platform::msxml
