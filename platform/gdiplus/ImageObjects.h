#pragma once

// Objects behind the handles of the GDI and GDI+ calls; private to the layer.
#include "platform/gdiplus/Gdi.h"
#include "platform/gdiplus/GdiPlusTypes.h"
#include "platform/gdiplus/JpegRows.h"
#include "platform/gdiplus/OleStream.h"

#include <QImage>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace platform::gdiplus::detail {

// Objects by handle; handles count up from 1 and are never reused while
// the process runs, so a stale handle finds nothing.
template <class T> class HandleTable {
public:
    std::int32_t add(std::unique_ptr<T> object) {
        if (next_ == INT32_MAX) {
            return 0;
        }
        const std::int32_t id = next_++;
        objects_.emplace(id, std::move(object));
        return id;
    }
    [[nodiscard]] T* find(std::int32_t id) const {
        auto it = objects_.find(id);
        return it == objects_.end() ? nullptr : it->second.get();
    }
    bool remove(std::int32_t id) { return objects_.erase(id) > 0; }
    [[nodiscard]] int size() const { return static_cast<int>(objects_.size()); }
    template <class F> void forEach(F f) const {
        for (const auto& entry : objects_) {
            f(*entry.second);
        }
    }

private:
    std::unordered_map<std::int32_t, std::unique_ptr<T>> objects_;
    std::int32_t next_ = 1;
};

// A JPEG whose pixels are not decoded yet: its bytes (shared with the
// stream, not copied), its header, and the stream's block, which keeps the
// bytes alive when they are a view of a mapped file.
struct PendingJpeg {
    QByteArray data;
    JpegHeader header;
    HGLOBAL owner;
};

struct ImageObject {
    bool metafile = false;
    GUID rawFormat;
    PixelFormat format = 0;        // as GDI+ reports it
    QImage pixels;                 // bitmaps: the pixels, rows in storage order
    bool storedUpsideDown = false; // rows kept bottom-up until someone needs them upright
    REAL dpiX = 96, dpiY = 96;
    RectF metafileBounds;
    GUID frameDimension; // null: a single page
    std::uint32_t frameCount = 1;
    std::optional<std::vector<std::uint32_t>> frameDelays; // GIF, hundredths of a second
    std::shared_ptr<IStream> source;                       // multi-frame images keep reading from it
    int locks = 0;
    QImage lockCopy;       // a converted copy handed out by a lock
    QByteArray lockPacked; // 4-bit rows handed out by a lock
    // A JPEG is decoded on first use of its pixels; a lock into the caller's
    // rows in the image's own form decodes straight into them instead, so
    // the image check's bitmap memory is the decoder's output.
    std::optional<PendingJpeg> pending;
};

struct SectionObject {
    QImage pixels; // the section's bits, in storage order
    int bitCount = 0;
    bool topDown = false;
    int width = 0;
    int height = 0;
};

struct DcObject {
    bool screen = false;
    std::int32_t selected = 0; // section handle
};

struct GraphicsObject {
    std::int32_t image = 0; // target image, or
    std::int32_t dc = 0;    // target device context
};

HandleTable<ImageObject>& images();
HandleTable<SectionObject>& sections();
HandleTable<DcObject>& dcs();
HandleTable<GraphicsObject>& graphics();

// True when width × height pixels at 32 bits stay within the decode limit.
[[nodiscard]] bool withinDecodeLimit(qint64 width, qint64 height);
[[nodiscard]] bool running();

// A new image of QImage's own row layout. Large images live in memory of
// their own that the image frees when its last copy goes; *zeroed tells
// whether the rows already read as zero. Null when memory is short.
[[nodiscard]] QImage allocatePixels(int width, int height, QImage::Format format, bool* zeroed = nullptr);

// Asks for large pages under a large block of memory not yet written.
void adviseLargePages(void* memory, qsizetype bytes);

// Turns storage rows upright (in place when nobody shares them).
void makeUpright(ImageObject& image);

// The image's size in pixels, decoded or not.
[[nodiscard]] QSize pixelSize(const ImageObject& image);

// Decodes a pending JPEG into pixels of its own; true when the image has its
// pixels (already, or now).
bool decodePending(ImageObject& image);

} // namespace platform::gdiplus::detail
