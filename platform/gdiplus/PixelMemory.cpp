// Pixel memory for large images. A photo's rows are tens of megabytes; on
// Linux they are mapped in 2 MiB pages where the kernel offers them, which
// takes one page fault per 2 MiB instead of one per 4 KiB when the decoder
// or a copy first writes the rows. Fresh mappings read as zero, so callers
// that need cleared memory need not clear it again.
#include "platform/gdiplus/ImageObjects.h"

#include <cstdint>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#define ZEMBRA_PIXEL_MAPPING 1
#endif

namespace platform::gdiplus::detail {

namespace {

#if defined(ZEMBRA_PIXEL_MAPPING)
constexpr qsizetype PageRun = qsizetype(2) << 20; // one large page
// Below this size a mapping gains little and rounding up wastes more.
constexpr qsizetype MappedFrom = qsizetype(4) << 20;

struct Mapping {
    void* address;
    std::size_t length;
};

void unmap(void* info) {
    auto* m = static_cast<Mapping*>(info);
    munmap(m->address, m->length);
    delete m;
}

// Maps `bytes` rounded up to whole large pages at a large-page boundary;
// nullptr when the system refuses.
uchar* mapAligned(qsizetype bytes, std::size_t* length) {
    const auto len = static_cast<std::size_t>((bytes + PageRun - 1) / PageRun * PageRun);
    const std::size_t slack = static_cast<std::size_t>(PageRun);
    void* raw = mmap(nullptr, len + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) {
        return nullptr;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + slack - 1) & ~std::uintptr_t(slack - 1);
    // Give back the unused head and tail of the slack.
    if (aligned > start) {
        munmap(raw, aligned - start);
    }
    if (const std::uintptr_t tail = start + len + slack - (aligned + len); tail > 0) {
        munmap(reinterpret_cast<void*>(aligned + len), tail);
    }
    auto* p = reinterpret_cast<uchar*>(aligned);
#if defined(MADV_HUGEPAGE)
    madvise(p, len, MADV_HUGEPAGE); // advice only: small pages work as well
#endif
    *length = len;
    return p;
}
#endif

} // namespace

void adviseLargePages(void* memory, qsizetype bytes) {
#if defined(ZEMBRA_PIXEL_MAPPING) && defined(MADV_HUGEPAGE)
    if (!memory || bytes < MappedFrom) {
        return;
    }
    // Only the whole large pages inside the block; the advice never changes
    // what the memory holds.
    const auto start = reinterpret_cast<std::uintptr_t>(memory);
    const auto run = static_cast<std::uintptr_t>(PageRun);
    const std::uintptr_t first = (start + run - 1) & ~(run - 1);
    const std::uintptr_t end = (start + static_cast<std::uintptr_t>(bytes)) & ~(run - 1);
    if (end > first) {
        madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
    }
#else
    (void)memory;
    (void)bytes;
#endif
}

QImage allocatePixels(int width, int height, QImage::Format format, bool* zeroed) {
    if (zeroed) {
        *zeroed = false;
    }
    if (width < 1 || height < 1 || format == QImage::Format_Invalid) {
        return {};
    }
#if defined(ZEMBRA_PIXEL_MAPPING)
    // QImage's own row length: 32-bit aligned rows.
    const qint64 stride = ((qint64(width) * QImage::toPixelFormat(format).bitsPerPixel() + 31) >> 5) << 2;
    const qint64 bytes = stride * height;
    if (stride <= INT32_MAX && bytes >= MappedFrom) {
        std::size_t length = 0;
        if (uchar* p = mapAligned(static_cast<qsizetype>(bytes), &length)) {
            Mapping* info = nullptr;
            try {
                info = new Mapping{p, length};
            } catch (const std::bad_alloc&) {
                munmap(p, length);
                throw;
            }
            QImage image(p, width, height, static_cast<qsizetype>(stride), format, unmap, info);
            if (image.isNull()) {
                unmap(info);
                return {};
            }
            if (zeroed) {
                *zeroed = true;
            }
            return image;
        }
    }
#endif
    return QImage(width, height, format);
}

} // namespace platform::gdiplus::detail
