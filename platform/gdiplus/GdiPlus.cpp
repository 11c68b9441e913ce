/*
 * Implements the GDI+ flat calls on top of QImage and QPainter. Handles are numbers looked up in
 * shared tables, and the objects behind them hold the pixels along with two kinds of postponed
 * work: a JPEG not yet decoded and a vertical flip not yet carried out. Calls that need only facts
 * use lookUp; calls that need pixels go through findImage, and those that need rows from the top
 * down also call makeUpright. Locks lend rows to the caller until they are unlocked, and a locked
 * image can be neither turned nor painted. Creating bitmaps from memory or from sections requires
 * a startup token to be held.
 */
#include "platform/gdiplus/GdiPlus.h"

#include "platform/gdiplus/ImageObjects.h"

#include <QPainter>
#include <QTransform>
#include <cstring>
#include <new>
#include <set>

namespace platform::gdiplus {

using namespace detail;

namespace {

// Counted in bytes at four per pixel by withinDecodeLimit, and also handed to the JPEG decoder.
qint64 g_decodeLimit = DefaultDecodeLimit;
// The layer's tables outlive every object of the program: images and tokens
// held by static objects (the program state) are let go during exit, after
// function-local statics of this file would already be gone.
std::set<std::int32_t>& tokens() {
    static auto* t = new std::set<std::int32_t>;
    return *t;
}
std::int32_t g_nextToken = 0x1000;

// Bits inside a pixel format value, tested with & to tell palette formats and formats with alpha
// from the rest.
constexpr PixelFormat PixelFormatIndexed = 0x00010000;
constexpr PixelFormat PixelFormatAlpha = 0x00040000;

// The object behind a handle as it stands: a JPEG may still be undecoded.
// For the calls that need no pixels (format, size, resolution, frames).
ImageObject* lookUp(GpImage image) {
    return images().find(static_cast<std::int32_t>(image));
}
// The object with its pixels: a pending JPEG is decoded first; nothing when
// that fails.
ImageObject* findImage(GpImage image) {
    ImageObject* o = lookUp(image);
    return (o && decodePending(*o)) ? o : nullptr;
}
// For calls that change or read single pixels: a metafile is treated like an unknown handle.
ImageObject* findBitmap(GpBitmap bitmap) {
    ImageObject* o = findImage(bitmap);
    return (o && !o->metafile) ? o : nullptr;
}

GpImage addImage(std::unique_ptr<ImageObject> o) {
    return GpImage{images().add(std::move(o))};
}

// Packs one row of 32-bit pixels (blue, green, red, unused) into 24-bit
// pixels. Four pixels at a time (little-endian words): all 16 bytes are read
// before the 12 are written, so dst may be src itself or lie before it. The
// words go straight from registers to memory.
void pack32To24(const uchar* src, uchar* dst, int w) {
    int x = 0;
    for (; x + 4 <= w; x += 4, src += 16, dst += 12) {
        std::uint64_t a, b;
        std::memcpy(&a, src, 8);
        std::memcpy(&b, src + 8, 8);
        // With pixels numbered 0 to 3, this word holds b0 g0 r0 b1 g1 r1 b2 g2 and the next one r2
        // b3 g3 r3; the four unused bytes drop out.
        const std::uint64_t first = (a & 0xFFFFFFu) | ((a >> 8) & 0xFFFFFF000000u) | (b << 48);
        const auto last = static_cast<std::uint32_t>(((b >> 16) & 0xFFu) | ((b >> 24) & 0xFFFFFF00u));
        std::memcpy(dst, &first, 8);
        std::memcpy(dst + 8, &last, 4);
    }
    // The one to three pixels left over. A row of 7 takes one round of four and three single
    // steps, and no read goes past the end of the row.
    for (; x < w; ++x, src += 4, dst += 3) {
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
    }
}

// Packs 32-bit rows into 24-bit rows in the same memory: a write never
// reaches bytes not yet read, so no second buffer is needed for the largest
// images.
void repackTo24BitInPlace(QImage& pixels) {
    const int w = pixels.width(), h = pixels.height();
    const qsizetype srcStride = pixels.bytesPerLine();
    // The padded 24-bit row is never longer than the 32-bit one: width 5 needs 16 bytes against
    // 20, and width 3 needs 12 in both. Each target row therefore starts at or before its source
    // row, which the in-place packing relies on.
    const qsizetype dstStride = ((24 * qint64(w) + 31) & ~qint64(31)) / 8;
    // The old image moves to the heap to keep its buffer alive. The new image only borrows that
    // memory, and its cleanup function deletes the keeper once the last QImage sharing the rows is
    // gone.
    auto* keeper = new QImage(std::move(pixels));
    uchar* base = keeper->bits();
    for (int y = 0; y < h; ++y) {
        pack32To24(base + y * srcStride, base + y * dstStride, w);
    }
    pixels = QImage(
        base, w, h, dstStride, QImage::Format_BGR888, [](void* k) { delete static_cast<QImage*>(k); },
        keeper);
}

// 32-bit rows whose fourth byte carries nothing: they read the same as 24-bit rows.
bool packsTo24Bit(const ImageObject& o) {
    // The byte order test is there for pack32To24, which works on little-endian words. ARGB32
    // storage qualifies only when the image's own format has no alpha, since packing throws the
    // fourth byte away.
    return Q_BYTE_ORDER == Q_LITTLE_ENDIAN &&
           (o.pixels.format() == QImage::Format_RGB32 ||
            (o.pixels.format() == QImage::Format_ARGB32 && !(o.format & PixelFormatAlpha)));
}

QList<QRgb> greyTable() {
    QList<QRgb> table(256);
    for (int i = 0; i < 256; ++i) {
        table[i] = qRgb(i, i, i);
    }
    return table;
}

// Format_Invalid is how callers recognise a format this layer does not offer. The 4-bit format
// maps to one byte per pixel, so callers pack or unpack the half bytes themselves.
QImage::Format qtFormatFor(PixelFormat format) {
    switch (format) {
    case PixelFormat1bppIndexed:
        return QImage::Format_Mono;
    case PixelFormat8bppIndexed:
    case PixelFormat4bppIndexed:
        return QImage::Format_Indexed8;
    case PixelFormat16bppRGB555:
        return QImage::Format_RGB555;
    case PixelFormat16bppRGB565:
        return QImage::Format_RGB16;
    case PixelFormat24bppRGB:
        return QImage::Format_BGR888;
    case PixelFormat32bppRGB:
        return QImage::Format_RGB32;
    case PixelFormat32bppARGB:
        return QImage::Format_ARGB32;
    case PixelFormat32bppPARGB:
        return QImage::Format_ARGB32_Premultiplied;
    default:
        return QImage::Format_Invalid;
    }
}

QList<QRgb> paletteOf(const ImageObject& o) {
    if (!(o.format & PixelFormatIndexed)) {
        return {};
    }
    if (o.pending) { // a grey JPEG: its palette is the grey ramp
        return greyTable();
    }
    if (o.pixels.format() == QImage::Format_Indexed8 || o.pixels.format() == QImage::Format_Mono) {
        return o.pixels.colorTable();
    }
    // The image is declared indexed but its pixels are stored in another form, so the palette is
    // the one Qt makes when converting.
    return o.pixels.convertToFormat(qtFormatFor(o.format)).colorTable();
}

} // namespace

namespace detail {

// Each table is created on first use, so it does not matter which source file's static objects ask
// for it first.
HandleTable<ImageObject>& images() {
    static auto* t = new HandleTable<ImageObject>;
    return *t;
}
HandleTable<SectionObject>& sections() {
    static auto* t = new HandleTable<SectionObject>;
    return *t;
}
HandleTable<DcObject>& dcs() {
    static auto* t = new HandleTable<DcObject>;
    return *t;
}
HandleTable<GraphicsObject>& graphics() {
    static auto* t = new HandleTable<GraphicsObject>;
    return *t;
}

bool withinDecodeLimit(qint64 width, qint64 height) {
    // The width bound keeps a row of four-byte pixels within an int.
    if (width < 1 || height < 1 || width > INT32_MAX / 4 || height > INT32_MAX) {
        return false;
    }
    // width ≤ 2^29 and height < 2^31: the product cannot overflow 64 bits.
    return width * height * 4 <= g_decodeLimit;
}

// True while at least one token from GdiplusStartup has not been shut down.
bool running() {
    return !tokens().empty();
}

// The flag means that row 0 in memory is the bottom of the picture. The flip waits until some call
// needs the rows in order; a second call does nothing.
void makeUpright(ImageObject& image) {
    if (image.storedUpsideDown) {
        image.pixels.mirror(false, true);
        image.storedUpsideDown = false;
    }
}

// A pending JPEG answers from its header, so asking for the size does not decode it.
QSize pixelSize(const ImageObject& image) {
    return image.pending ? QSize(image.pending->header.width, image.pending->header.height)
                         : image.pixels.size();
}

// Turns a pending JPEG into pixels, or does nothing when there is none. On failure the image keeps
// its pending data and is otherwise unchanged, so a later call can try again, for instance after
// the limit was raised.
bool decodePending(ImageObject& image) {
    if (!image.pending) {
        return true;
    }
    const JpegHeader& header = image.pending->header;
    QImage pixels;
    try {
        pixels = allocatePixels(header.width, header.height,
                                header.grey ? QImage::Format_Indexed8 : QImage::Format_BGR888);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (pixels.isNull() ||
        !decodeJpegRows(image.pending->data, header, pixels.bits(), pixels.bytesPerLine(), g_decodeLimit)) {
        return false;
    }
    if (header.grey) {
        pixels.setColorTable(greyTable());
    }
    // Qt counts dots per metre: 96 dots per inch become 96 / 0.0254, rounded to 3780.
    pixels.setDotsPerMeterX(qRound(image.dpiX / 0.0254));
    pixels.setDotsPerMeterY(qRound(image.dpiY / 0.0254));
    image.pixels = std::move(pixels);
    // Comes last because header refers into the pending data and must not be used after this.
    image.pending.reset();
    return true;
}

} // namespace detail

// Applies to checks made from now on; pixels that are already decoded stay.
void SetDecodeLimit(qint64 bytes) {
    g_decodeLimit = bytes;
}
qint64 DecodeLimit() {
    return g_decodeLimit;
}

// Each successful start gives a new token, and several may be held at once. Unless an argument is
// null, a failed start leaves the token at 0.
Status GdiplusStartup(std::int32_t* token, const GdiplusStartupInput* input, void* /*output*/) {
    if (!token || !input) {
        return InvalidParameter;
    }
    *token = 0;
    if (input->GdiplusVersion != 1) {
        return UnsupportedGdiplusVersion;
    }
    *token = g_nextToken++;
    tokens().insert(*token);
    return Ok;
}

// Forgets the token only. Images and graphics stay in their tables until they are disposed of one
// by one, and an unknown token is ignored.
void GdiplusShutdown(std::int32_t token) {
    tokens().erase(token);
}

Status GdipDisposeImage(GpImage image) {
    return images().remove(static_cast<std::int32_t>(image)) ? Ok : InvalidParameter;
}

Status GdipGetImageRawFormat(GpImage image, GUID* format) {
    const ImageObject* o = lookUp(image);
    if (!o || !format) {
        return InvalidParameter;
    }
    *format = o->rawFormat;
    return Ok;
}

Status GdipGetImagePixelFormat(GpImage image, PixelFormat* format) {
    const ImageObject* o = lookUp(image);
    if (!o || !format) {
        return InvalidParameter;
    }
    *format = o->format;
    return Ok;
}

Status GdipGetImageBounds(GpImage image, RectF* bounds, Unit* unit) {
    // A metafile answers with the bounds stored from its header, which need not start at 0, 0;
    // other images start there and use their pixel size.
    const ImageObject* o = lookUp(image);
    if (!o || !bounds || !unit) {
        return InvalidParameter;
    }
    *bounds = o->metafile ? o->metafileBounds
                          : RectF{0, 0, static_cast<REAL>(pixelSize(*o).width()),
                                  static_cast<REAL>(pixelSize(*o).height())};
    *unit = UnitPixel;
    return Ok;
}

Status GdipGetImageHorizontalResolution(GpImage image, REAL* dpi) {
    const ImageObject* o = lookUp(image);
    if (!o || !dpi) {
        return InvalidParameter;
    }
    *dpi = o->dpiX;
    return Ok;
}

Status GdipGetImageVerticalResolution(GpImage image, REAL* dpi) {
    const ImageObject* o = lookUp(image);
    if (!o || !dpi) {
        return InvalidParameter;
    }
    *dpi = o->dpiY;
    return Ok;
}

Status GdipImageGetFrameCount(GpImage image, const GUID* dimension, std::uint32_t* count) {
    const ImageObject* o = lookUp(image);
    if (!o || !dimension || !count) {
        return InvalidParameter;
    }
    // An image with a frame dimension answers only for that one. An image without counts as a
    // single page, and any other question is an invalid parameter.
    if (!o->frameDimension.isNull() && *dimension == o->frameDimension) {
        *count = o->frameCount;
        return Ok;
    }
    if (o->frameDimension.isNull() && *dimension == FrameDimensionPage) {
        *count = 1;
        return Ok;
    }
    return InvalidParameter;
}

// The frame delays are the only property offered. The size covers the item and its values in one
// block, four bytes per frame, so 3 frames add 12 bytes to the structure.
Status GdipGetPropertyItemSize(GpImage image, PROPID id, std::uint32_t* size) {
    const ImageObject* o = lookUp(image);
    if (!o || !size) {
        return InvalidParameter;
    }
    if (id != PropertyTagFrameDelay || !o->frameDelays) {
        return PropertyNotFound;
    }
    *size = static_cast<std::uint32_t>(sizeof(PropertyItem) + 4 * o->frameDelays->size());
    return Ok;
}

Status GdipGetPropertyItem(GpImage image, PROPID id, std::uint32_t size, PropertyItem* buffer) {
    std::uint32_t needed = 0;
    // The size call also checks the handle, the id and the presence of delays, so the lookup below
    // needs no checks of its own.
    if (const Status s = GdipGetPropertyItemSize(image, id, &needed); s != Ok) {
        return s;
    }
    if (!buffer || size < needed) {
        return InvalidParameter;
    }
    const ImageObject* o = lookUp(image);
    buffer->id = id;
    buffer->type = PropertyTagTypeLong;
    buffer->length = static_cast<std::uint32_t>(4 * o->frameDelays->size());
    // The values follow the structure in the caller's buffer and value points at them there, so a
    // plain copy of the buffer would still point into the original.
    auto* values = reinterpret_cast<unsigned char*>(buffer) + sizeof(PropertyItem);
    buffer->value = values;
    for (std::uint32_t d : *o->frameDelays) {
        // Written low byte first whatever the host: a delay of 10 becomes 0A 00 00 00.
        for (int b = 0; b < 4; ++b) {
            *values++ = static_cast<unsigned char>(d >> (8 * b));
        }
    }
    return Ok;
}

Status GdipGetImagePaletteSize(GpImage image, std::int32_t* size) {
    const ImageObject* o = lookUp(image);
    if (!o || !size) {
        return InvalidParameter;
    }
    // Eight bytes for flags and count, then four per colour: 2 colours need 16 bytes and 256 need
    // 1032. Room for at least one colour is reported, so an image without a palette answers 12.
    const qsizetype count = std::min<qsizetype>(paletteOf(*o).size(), 256);
    *size = static_cast<std::int32_t>(8 + 4 * std::max<qsizetype>(count, 1));
    return Ok;
}

Status GdipGetImagePalette(GpImage image, ColorPalette* palette, std::int32_t size) {
    const ImageObject* o = lookUp(image);
    if (!o || !palette) {
        return InvalidParameter;
    }
    const QList<QRgb> table = paletteOf(*o);
    const qsizetype count = std::min<qsizetype>(table.size(), 256);
    // The lower bound guards the caller's buffer; the upper one refuses sizes larger than the
    // structure itself.
    if (size < 8 + 4 * count || size > static_cast<std::int32_t>(sizeof(ColorPalette))) {
        return InvalidParameter;
    }
    palette->Flags = 0;
    palette->Count = static_cast<std::uint32_t>(count);
    for (qsizetype i = 0; i < count; ++i) {
        palette->Entries[i] = table[i];
        // A single entry that is not fully opaque is enough to set the flag for the whole palette.
        if (qAlpha(table[i]) != 255) {
            palette->Flags |= 1; // has alpha
        }
    }
    return Ok;
}

// Vertical flips are only noted in storedUpsideDown and horizontal ones are done in the rows at
// once; quarter turns build a new image.
Status GdipImageRotateFlip(GpImage image, RotateFlipType type) {
    // This lookup also decodes a pending JPEG, so the cases below can rely on pixels being there
    // and findBitmap cannot fail.
    if (const ImageObject* any = findImage(image); !any || any->metafile) {
        return any ? NotImplemented : InvalidParameter;
    }
    ImageObject* o = findBitmap(image);
    if (type < 0 || type > 7) {
        return InvalidParameter;
    }
    // The lock holder reads these rows through a raw pointer, so they must not move or change
    // until the unlock.
    if (o->locks) {
        return WrongState;
    }
    switch (type) {
    case RotateNoneFlipNone:
        return Ok;
    case Rotate180FlipX: // a vertical flip: the storage order turns around
        o->storedUpsideDown = !o->storedUpsideDown;
        return Ok;
    // Mirroring left to right is the same in either row order, so the upside-down flag can stay as
    // it is.
    case RotateNoneFlipX:
        o->pixels.mirror(true, false);
        return Ok;
    // A half turn is a flip in both directions, and the vertical part again costs only the flag.
    case Rotate180FlipNone:
        o->storedUpsideDown = !o->storedUpsideDown;
        o->pixels.mirror(true, false);
        return Ok;
    default: {
        // The quarter turn works on rows as they are stored, so a flip still outstanding would
        // make the picture turn the wrong way.
        makeUpright(*o);
        const bool ninety = type == Rotate90FlipNone || type == Rotate90FlipX;
        QImage turned = o->pixels.transformed(QTransform().rotate(ninety ? 90 : 270));
        if (turned.isNull()) {
            return OutOfMemory;
        }
        // The horizontal flip applies to the turned picture, so it must follow the rotation.
        if (type == Rotate90FlipX || type == Rotate270FlipX) {
            turned.mirror(true, false);
        }
        o->pixels = std::move(turned);
        return Ok;
    }
    }
}

namespace {

// A read lock into the caller's rows: the image in the asked form is written
// into them, row by row at the caller's stride. A JPEG not decoded yet is
// decoded straight into them when it is asked for in its own form.
Status lockIntoCallerRows(ImageObject& o, PixelFormat format, QImage::Format wanted, BitmapData& locked) {
    const QSize size = pixelSize(o);
    // The Qt format would say 8 bits for the 4-bit case, because it stores one byte per pixel.
    const int bits = format == PixelFormat4bppIndexed ? 4 : QImage::toPixelFormat(wanted).bitsPerPixel();
    // The bytes that carry pixels, without padding: 5 pixels of 4 bits are 20 bits, so 3 bytes.
    // Negative strides fall below this and are refused.
    const qint64 rowBytes = (qint64(size.width()) * bits + 7) / 8;
    if (!locked.Scan0 || locked.Stride < rowBytes) {
        return InvalidParameter;
    }
    auto* rows = static_cast<uchar*>(locked.Scan0);
    const qsizetype stride = locked.Stride;
    // The decoder writes straight into the caller's memory and the image stays pending. No second
    // copy of the pixels is held, but the next such lock decodes again.
    if (o.pending && format == o.format) {
        return decodeJpegRows(o.pending->data, o.pending->header, rows, stride, DecodeLimit())
                   ? Ok
                   : InvalidParameter;
    }
    if (!decodePending(o)) {
        return InvalidParameter;
    }
    // The caller expects the top row first.
    makeUpright(o);
    const int w = size.width(), h = size.height();
    // Packs directly into the caller's rows and so avoids the temporary image a conversion would
    // need.
    if (format == PixelFormat24bppRGB && packsTo24Bit(o)) {
        for (int y = 0; y < h; ++y) {
            pack32To24(o.pixels.constScanLine(y), rows + y * stride, w);
        }
        return Ok;
    }
    QImage converted;
    // Points at the stored pixels or at the converted image, which is declared outside the branch
    // so that it lives through the copying below.
    const QImage* view = &o.pixels;
    if (o.pixels.format() != wanted) {
        converted = o.pixels.convertToFormat(wanted);
        if (converted.isNull()) {
            return OutOfMemory;
        }
        view = &converted;
    }
    for (int y = 0; y < h; ++y) {
        const uchar* src = view->constScanLine(y);
        uchar* dst = rows + y * stride;
        if (format == PixelFormat4bppIndexed) {
            // Cleared first because the pixels are added with OR, and the caller's buffer may hold
            // anything.
            std::memset(dst, 0, static_cast<std::size_t>(rowBytes));
            for (int x = 0; x < w; ++x) {
                // The even pixel takes the high half: indexes 3 and 10 become 0x3A.
                dst[x / 2] |= static_cast<uchar>((src[x] & 0x0F) << ((x & 1) ? 0 : 4));
            }
        } else {
            std::memcpy(dst, src, static_cast<std::size_t>(rowBytes));
        }
    }
    return Ok;
}

} // namespace

// Lends the whole image for reading, either written into rows the caller supplies or as a pointer
// into memory the image holds. Plain lookUp is used so that a JPEG is not decoded before it is
// known which of the two is wanted.
Status GdipBitmapLockBits(GpBitmap bitmap, const Rect* rect, std::uint32_t flags, PixelFormat format,
                          BitmapData* locked) {
    ImageObject* o = lookUp(bitmap);
    if (o && o->metafile) {
        o = nullptr;
    }
    if (!o || !locked) {
        return InvalidParameter;
    }
    // Only one lock at a time, because lockCopy and lockPacked each have room for one.
    if (o->locks) {
        return WrongState;
    }
    const QSize size = pixelSize(*o);
    if (rect &&
        (rect->X != 0 || rect->Y != 0 || rect->Width != size.width() || rect->Height != size.height())) {
        return NotImplemented; // the whole image only
    }
    // With the user-buffer flag masked out, exactly the read flag must remain; a write or
    // read-write lock is turned away.
    if ((flags & ~std::uint32_t(ImageLockModeUserInputBuf)) != ImageLockModeRead) {
        return NotImplemented; // reading only
    }
    const QImage::Format wanted = qtFormatFor(format);
    if (wanted == QImage::Format_Invalid) {
        return NotImplemented;
    }
    if (flags & ImageLockModeUserInputBuf) {
        Status status = Ok;
        try {
            status = lockIntoCallerRows(*o, format, wanted, *locked);
        } catch (const std::bad_alloc&) {
            status = OutOfMemory;
        }
        // The lock is counted only on success, so the caller must not unlock after an error.
        if (status != Ok) {
            return status;
        }
        locked->Width = static_cast<std::uint32_t>(size.width());
        locked->Height = static_cast<std::uint32_t>(size.height());
        locked->PixelFormat = format;
        ++o->locks;
        return Ok;
    }
    if (!decodePending(*o)) {
        return InvalidParameter;
    }
    makeUpright(*o);
    const QImage* view = &o->pixels;
    try {
        if (format == PixelFormat24bppRGB && o->pixels.isDetached() && packsTo24Bit(*o)) {
            // The stored rows change form, not content: the image reads the same.
            repackTo24BitInPlace(o->pixels);
        } else if (o->pixels.format() != wanted) {
            // The converted rows belong to the image and stay until GdipBitmapUnlockBits, so the
            // pointer handed out does not depend on this call's locals.
            o->lockCopy = o->pixels.convertToFormat(wanted);
            if (o->lockCopy.isNull()) {
                return OutOfMemory;
            }
            view = &o->lockCopy;
        }
        locked->Width = static_cast<std::uint32_t>(o->pixels.width());
        locked->Height = static_cast<std::uint32_t>(o->pixels.height());
        locked->PixelFormat = format;
        if (format == PixelFormat4bppIndexed) {
            const int w = view->width(), h = view->height();
            // Padded to four bytes here, unlike the caller's own rows: 5 pixels are 20 bits,
            // rounded up to 32, so 4 bytes.
            const qsizetype stride = ((4 * qint64(w) + 31) & ~qint64(31)) / 8;
            // Starts as zeros because the half bytes are added with OR.
            o->lockPacked = QByteArray(stride * h, '\0');
            for (int y = 0; y < h; ++y) {
                const uchar* src = view->constScanLine(y);
                auto* dst = reinterpret_cast<uchar*>(o->lockPacked.data()) + y * stride;
                for (int x = 0; x < w; ++x) {
                    dst[x / 2] |= static_cast<uchar>((src[x] & 0x0F) << ((x & 1) ? 0 : 4));
                }
            }
            locked->Stride = static_cast<std::int32_t>(stride);
            locked->Scan0 = o->lockPacked.data();
        } else {
            locked->Stride = static_cast<std::int32_t>(view->bytesPerLine());
            // A read lock hands out the rows without copying them.
            locked->Scan0 = const_cast<uchar*>(view->constBits());
        }
    } catch (const std::bad_alloc&) {
        // Partly made copies are dropped, and since the lock was not counted the image can be
        // locked again.
        o->lockCopy = QImage();
        o->lockPacked = QByteArray();
        return OutOfMemory;
    }
    ++o->locks;
    return Ok;
}

Status GdipBitmapUnlockBits(GpBitmap bitmap, BitmapData* locked) {
    // A lock into the caller's rows may leave a JPEG undecoded: it stays so.
    ImageObject* o = lookUp(bitmap);
    // An unlock without a matching lock is refused, which keeps the count from going below zero.
    if (!o || !locked || !o->locks) {
        return InvalidParameter;
    }
    --o->locks;
    // From here on a pointer obtained by the lock must not be used, since it may have pointed into
    // one of these copies.
    o->lockCopy = QImage();
    o->lockPacked = QByteArray();
    return Ok;
}

Status GdipBitmapGetPixel(GpBitmap bitmap, std::int32_t x, std::int32_t y, ARGB* color) {
    const ImageObject* o = findBitmap(bitmap);
    if (!o || !color || x < 0 || y < 0 || x >= o->pixels.width() || y >= o->pixels.height()) {
        return InvalidParameter;
    }
    // A single pixel is not worth turning the whole image for, so the row is mirrored instead: in
    // an image 10 rows high, y = 0 reads stored row 9.
    const int row = o->storedUpsideDown ? o->pixels.height() - 1 - y : y;
    ARGB c = o->pixels.pixelColor(x, row).rgba();
    // Direct-colour formats without alpha read as fully opaque whatever their spare byte holds;
    // indexed ones keep the alpha of their palette entry.
    if (!(o->format & (PixelFormatAlpha | PixelFormatIndexed))) {
        c |= 0xFF000000u;
    }
    *color = c;
    return Ok;
}

Status GdipCreateBitmapFromScan0(std::int32_t width, std::int32_t height, std::int32_t stride,
                                 PixelFormat format, std::uint8_t* scan0, GpBitmap* bitmap) {
    if (!bitmap) {
        return InvalidParameter;
    }
    *bitmap = GpBitmap{};
    if (!running()) {
        return GdiplusNotInitialized;
    }
    const QImage::Format qf = qtFormatFor(format);
    // 4-bit images are kept here as one byte per pixel, so packed 4-bit rows from a caller could
    // not be wrapped as they are.
    if (qf == QImage::Format_Invalid || format == PixelFormat4bppIndexed) {
        return NotImplemented;
    }
    if (!withinDecodeLimit(width, height)) {
        // The same check fails for two reasons: a size below 1 is the caller's mistake, while a
        // size over the limit is reported as lack of memory.
        return width < 1 || height < 1 ? InvalidParameter : OutOfMemory;
    }
    auto o = std::make_unique<ImageObject>();
    o->rawFormat = ImageFormatMemoryBMP;
    o->format = format;
    if (scan0) {
        // A row must hold all its pixels and be a multiple of four bytes: 5 pixels of 24 bits need
        // 15, so 16 is the smallest stride accepted.
        const qint64 minStride = (qint64(width) * QImage::toPixelFormat(qf).bitsPerPixel() + 7) / 8;
        if (stride < minStride || stride % 4 != 0) {
            return InvalidParameter;
        }
        // The image uses the caller's buffer without copying it, so the buffer must stay alive
        // until the image is disposed of.
        o->pixels = QImage(scan0, width, height, stride, qf);
    } else {
        try {
            o->pixels = QImage(width, height, qf);
        } catch (const std::bad_alloc&) {
            return OutOfMemory;
        }
        if (o->pixels.isNull()) {
            return OutOfMemory;
        }
        // Qt leaves new pixel memory unset. Zero means transparent in the alpha formats and black
        // in the other direct-colour ones.
        o->pixels.fill(0);
    }
    *bitmap = addImage(std::move(o));
    return Ok;
}

Status GdipCreateBitmapFromHBITMAP(HBITMAP section, void* /*palette*/, GpBitmap* bitmap) {
    if (!bitmap) {
        return InvalidParameter;
    }
    *bitmap = GpBitmap{};
    const SectionObject* s = sections().find(static_cast<std::int32_t>(section));
    if (!s) {
        return InvalidParameter;
    }
    if (!running()) {
        return GdiplusNotInitialized;
    }
    auto o = std::make_unique<ImageObject>();
    o->rawFormat = ImageFormatMemoryBMP;
    // The section's rows keep their order; the flag alone records that a bottom-up section begins
    // with its lowest row.
    o->storedUpsideDown = !s->topDown;
    try {
        switch (s->bitCount) {
        case 32: {
            // The fourth byte of a 32-bit section is not alpha to GDI+.
            o->pixels = s->pixels.copy();
            // Changes only the label, not the bytes, so the loop then sets the fourth byte to 0xFF
            // as Qt expects for RGB32. It works on a copy because the section's own bytes must
            // stay as the caller wrote them.
            o->pixels.reinterpretAsFormat(QImage::Format_RGB32);
            for (int y = 0; y < o->pixels.height(); ++y) {
                auto* row = reinterpret_cast<QRgb*>(o->pixels.scanLine(y));
                for (int x = 0; x < o->pixels.width(); ++x) {
                    row[x] |= 0xFF000000u;
                }
            }
            o->format = PixelFormat32bppRGB;
            break;
        }
        case 4: {
            QImage unpacked(s->width, s->height, QImage::Format_Indexed8);
            if (unpacked.isNull()) {
                return OutOfMemory;
            }
            for (int y = 0; y < s->height; ++y) {
                const uchar* src = s->pixels.constScanLine(y);
                uchar* dst = unpacked.scanLine(y);
                for (int x = 0; x < s->width; ++x) {
                    // Undoes the packing, high half first: a byte of 0x3A gives index 3 and then
                    // 10.
                    dst[x] = (x & 1) ? (src[x / 2] & 0x0F) : (src[x / 2] >> 4);
                }
            }
            unpacked.setColorTable(s->pixels.colorTable().mid(0, 16));
            o->pixels = std::move(unpacked);
            o->format = PixelFormat4bppIndexed;
            break;
        }
        default: // the bitmap shares the section's rows until one of them changes
            // The caller's writes through the section pointer go past Qt, so while the rows are
            // shared they show in the bitmap too. GdipDrawImageRectRectI ends the sharing before
            // it paints on the section.
            o->pixels = s->pixels;
            o->format = s->bitCount == 24   ? PixelFormat24bppRGB
                        : s->bitCount == 16 ? PixelFormat16bppRGB555
                        : s->bitCount == 8  ? PixelFormat8bppIndexed
                                            : PixelFormat1bppIndexed;
            break;
        }
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    }
    // Qt reports a failed copy as a null image, without an exception.
    if (o->pixels.isNull()) {
        return OutOfMemory;
    }
    *bitmap = addImage(std::move(o));
    return Ok;
}

Status GdipCreateBitmapFromGraphics(std::int32_t width, std::int32_t height, GpGraphics target,
                                    GpBitmap* bitmap) {
    if (!bitmap) {
        return InvalidParameter;
    }
    *bitmap = GpBitmap{};
    // The target only has to exist; the new bitmap takes nothing from it and is premultiplied
    // 32-bit, filled with zeros.
    if (!graphics().find(static_cast<std::int32_t>(target))) {
        return InvalidParameter;
    }
    return GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppPARGB, nullptr, bitmap);
}

Status GdipGetImageGraphicsContext(GpImage image, GpGraphics* result) {
    if (!result) {
        return InvalidParameter;
    }
    *result = GpGraphics{};
    const ImageObject* o = findImage(image);
    if (!o) {
        return InvalidParameter;
    }
    if (o->metafile) {
        return NotImplemented; // recording into metafiles is not offered
    }
    if (o->format & PixelFormatIndexed) {
        return OutOfMemory; // as GDI+ answers for indexed images
    }
    auto g = std::make_unique<GraphicsObject>();
    // The number is stored, not a pointer, so an image disposed of before its graphics is noticed
    // by the lookup at drawing time.
    g->image = static_cast<std::int32_t>(image);
    *result = GpGraphics{graphics().add(std::move(g))};
    return Ok;
}

Status GdipCreateFromHDC(HDC dc, GpGraphics* result) {
    if (!result) {
        return InvalidParameter;
    }
    *result = GpGraphics{};
    if (!dcs().find(static_cast<std::int32_t>(dc))) {
        return InvalidParameter;
    }
    auto g = std::make_unique<GraphicsObject>();
    // The selected section is looked up anew at each drawing, so it may be selected or exchanged
    // after the graphics was created.
    g->dc = static_cast<std::int32_t>(dc);
    *result = GpGraphics{graphics().add(std::move(g))};
    return Ok;
}

Status GdipDeleteGraphics(GpGraphics g) {
    return graphics().remove(static_cast<std::int32_t>(g)) ? Ok : InvalidParameter;
}

// Finds the pixels to paint on, either an image or the section selected into a context, then lets
// QPainter copy or scale the source rectangle onto them. The refusals come before the painter is
// opened.
Status GdipDrawImageRectRectI(GpGraphics g, GpImage image, std::int32_t dstX, std::int32_t dstY,
                              std::int32_t dstWidth, std::int32_t dstHeight, std::int32_t srcX,
                              std::int32_t srcY, std::int32_t srcWidth, std::int32_t srcHeight, Unit srcUnit,
                              GpImageAttributes /*attributes*/, ImageAbort /*callback*/,
                              void* /*callbackData*/) {
    const GraphicsObject* go = graphics().find(static_cast<std::int32_t>(g));
    ImageObject* src = findImage(image);
    if (!go || !src) {
        return InvalidParameter;
    }
    if (srcUnit != UnitPixel) {
        return NotImplemented;
    }
    QImage* target = nullptr;
    bool bottomUp = false;
    if (go->image) {
        ImageObject* t = findBitmap(GpImage{go->image});
        // Painting an image onto itself or onto a locked one is a wrong state; a target that is
        // gone, or cannot be decoded, is an invalid parameter.
        if (!t || t == src || t->locks) {
            return t ? WrongState : InvalidParameter;
        }
        // An image may be put in order in its own rows. A section may not, because the caller
        // knows its row order, so bottomUp turns the painter's coordinates instead.
        makeUpright(*t);
        target = &t->pixels;
    } else {
        const DcObject* dc = dcs().find(go->dc);
        SectionObject* s = dc ? sections().find(dc->selected) : nullptr;
        if (!s) {
            return dc ? Ok : InvalidParameter; // nothing selected: nothing to paint on
        }
        target = &s->pixels;
        bottomUp = !s->topDown;
        if (!s->pixels.isDetached()) {
            // Bitmaps made from the section share its rows. The section keeps
            // the rows at the address it handed out, so the bitmaps take
            // copies of their own before it is painted on.
            const uchar* rows = s->pixels.constBits();
            bool copied = true;
            images().forEach([&](ImageObject& o) {
                // Sharers are recognised by the address of their first row.
                if (!o.pixels.isNull() && o.pixels.constBits() == rows) {
                    o.pixels = o.pixels.copy();
                    copied = copied && !o.pixels.isNull();
                }
            });
            // If the rows were still shared, painting would make Qt give the section a new copy,
            // and the caller's pointer would no longer lead to its pixels.
            if (!copied || !s->pixels.isDetached()) {
                return OutOfMemory;
            }
        }
    }
    if (src->metafile) {
        return Ok; // metafile records are not painted on this platform
    }
    // Checked before makeUpright, which would reorder the rows under the lock holder.
    if (src->locks) {
        return WrongState;
    }
    // An empty or negative rectangle paints nothing and counts as success.
    if (dstWidth <= 0 || dstHeight <= 0 || srcWidth <= 0 || srcHeight <= 0) {
        return Ok;
    }
    // QPainter cannot paint on 8-bit indexed images, and 1-bit targets are refused along with
    // them.
    if (target->format() == QImage::Format_Indexed8 || target->format() == QImage::Format_Mono) {
        return InvalidParameter;
    }
    makeUpright(*src);
    QPainter painter(target);
    if (!painter.isActive()) {
        return GenericError;
    }
    if (bottomUp) {
        // Shifting by the height and reversing the y axis sends the top of the picture to the last
        // stored row: with 100 rows, row 0 lands in stored row 99.
        painter.translate(0, target->height());
        painter.scale(1, -1);
    }
    // Smoothing is wanted only when the size changes; a one-to-one copy keeps its exact pixels.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, dstWidth != srcWidth || dstHeight != srcHeight);
    painter.drawImage(QRect(dstX, dstY, dstWidth, dstHeight), src->pixels,
                      QRect(srcX, srcY, srcWidth, srcHeight));
    painter.end();
    return Ok;
}

// No attribute objects are kept in a table here, so any handle other than zero is accepted.
Status GdipDisposeImageAttributes(GpImageAttributes attributes) {
    return static_cast<std::int32_t>(attributes) == 0 ? InvalidParameter : Ok;
}

// Counts the images not yet disposed of, so a caller can notice handles left behind.
int LiveImageCount() {
    return images().size();
}
int LiveSectionCount() {
    return sections().size();
}

} // namespace platform::gdiplus
