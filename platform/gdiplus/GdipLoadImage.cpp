// GdipLoadImageFromStream: names the format by content and decodes it.
#include "platform/gdiplus/FormatHeaders.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/gdiplus/ImageObjects.h"
#include "platform/gdiplus/JpegRows.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <cstring>
#include <new>

namespace platform::gdiplus {

using namespace detail;

namespace {

// Qt's own allocation guard is process-wide; it is set to this layer's
// limit for the time of one decode and put back afterwards.
class AllocationLimitScope {
public:
    AllocationLimitScope() : previous_(QImageReader::allocationLimit()) {
        const qint64 mb = std::max<qint64>(1, DecodeLimit() >> 20);
        QImageReader::setAllocationLimit(static_cast<int>(std::min<qint64>(mb, INT32_MAX)));
    }
    ~AllocationLimitScope() { QImageReader::setAllocationLimit(previous_); }
    AllocationLimitScope(const AllocationLimitScope&) = delete;
    AllocationLimitScope& operator=(const AllocationLimitScope&) = delete;

private:
    int previous_;
};

// Qt checks its allocation limit only when it takes pixel memory itself; an
// image handed to the decoder is taken only where Qt would have allowed its
// own, so the limit refuses exactly the images it refused before.
bool withinQtAllocationLimit(QSize size, QImage::Format format) {
    const qint64 limitMb = QImageReader::allocationLimit();
    if (limitMb == 0) {
        return true;
    }
    const qint64 stride = ((qint64(size.width()) * QImage::toPixelFormat(format).bitsPerPixel() + 31) >> 5)
                          << 2;
    const qint64 bytes = stride * size.height();
    const qint64 mb = bytes >> 20;
    return mb < limitMb || (mb == limitMb && bytes % (qint64(1) << 20) == 0);
}

REAL dpiFromDotsPerMeter(int dpm) {
    return dpm > 0 ? static_cast<REAL>(dpm * 0.0254) : REAL(96);
}

// The pixel format GDI+ reports for an image of this file format and form.
PixelFormat reportedFormat(FileFormat file, const QImage& image, QByteArrayView data) {
    if (file == FileFormat::Bmp) {
        switch (bmpBitCount(data)) {
        case 1:
            return PixelFormat1bppIndexed;
        case 4:
            return PixelFormat4bppIndexed;
        case 8:
            return PixelFormat8bppIndexed;
        case 16:
            return PixelFormat16bppRGB555;
        case 24:
            return PixelFormat24bppRGB;
        case 32:
            return PixelFormat32bppRGB;
        default:
            break;
        }
    }
    if (file == FileFormat::Gif) {
        return PixelFormat8bppIndexed;
    }
    if (file == FileFormat::Icon) {
        return PixelFormat32bppARGB;
    }
    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return PixelFormat1bppIndexed;
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
        return PixelFormat8bppIndexed;
    case QImage::Format_RGB16:
        return PixelFormat16bppRGB565;
    case QImage::Format_RGB555:
        return PixelFormat16bppRGB555;
    case QImage::Format_RGB32:
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
    case QImage::Format_RGBX8888:
        return PixelFormat24bppRGB;
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBA8888_Premultiplied:
        return PixelFormat32bppPARGB;
    case QImage::Format_RGBX64:
    case QImage::Format_Grayscale16:
        return PixelFormat48bppRGB;
    case QImage::Format_RGBA64:
        return PixelFormat64bppARGB;
    case QImage::Format_RGBA64_Premultiplied:
        return PixelFormat64bppPARGB;
    default:
        return PixelFormat32bppARGB;
    }
}

// Grey images are kept as 8-bit indexed images with a grey palette, which
// is how GDI+ hands them out.
QImage greyToIndexed(const QImage& grey) {
    QImage out(grey.width(), grey.height(), QImage::Format_Indexed8);
    if (out.isNull()) {
        return out;
    }
    QList<QRgb> table(256);
    for (int i = 0; i < 256; ++i) {
        table[i] = qRgb(i, i, i);
    }
    out.setColorTable(table);
    for (int y = 0; y < grey.height(); ++y) {
        std::memcpy(out.scanLine(y), grey.constScanLine(y), static_cast<std::size_t>(grey.width()));
    }
    return out;
}

// The resolution Qt gives an image whose file names none.
REAL defaultDpi() {
    static const int dpm = QImage(1, 1, QImage::Format_RGB32).dotsPerMeterX();
    return dpiFromDotsPerMeter(dpm);
}

// A JPEG in YCbCr, RGB or grey: only its header is read here; the pixels
// are decoded when first used, or straight into the rows of a lock that
// asks for them (the image check's 24-bit bitmap). The same limits as for
// Qt's decode apply before any pixel memory is taken. False when the file is
// not such a JPEG: Qt's decoder takes it then.
bool readJpegLazily(const QByteArray& bytes, const HGLOBAL& owner, Status& status,
                    std::unique_ptr<ImageObject>& out) {
    const std::optional<JpegHeader> header = readJpegHeader(bytes);
    if (!header) {
        return false;
    }
    if (!withinDecodeLimit(header->width, header->height)) {
        status = OutOfMemory;
        return true;
    }
    {
        AllocationLimitScope limit;
        const QImage::Format qtForm = header->grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32;
        if (!withinQtAllocationLimit(QSize(header->width, header->height), qtForm)) {
            status = InvalidParameter; // as Qt's decoder fails such a read
            return true;
        }
    }
    auto o = std::make_unique<ImageObject>();
    o->rawFormat = ImageFormatJPEG;
    o->format = header->grey ? PixelFormat8bppIndexed : PixelFormat24bppRGB;
    o->dpiX = header->dotsPerMeterX > 0 ? dpiFromDotsPerMeter(header->dotsPerMeterX) : defaultDpi();
    o->dpiY = header->dotsPerMeterY > 0 ? dpiFromDotsPerMeter(header->dotsPerMeterY) : defaultDpi();
    o->pending = PendingJpeg{bytes, *header, owner};
    out = std::move(o);
    status = Ok;
    return true;
}

Status decodeRaster(FileFormat file, const QByteArray& bytes, const std::shared_ptr<IStream>& stream,
                    std::unique_ptr<ImageObject>& out) {
    if (Status status = Ok;
        file == FileFormat::Jpeg && readJpegLazily(bytes, stream->memory(), status, out)) {
        return status;
    }
    const char* qtName = nullptr;
    GUID raw;
    switch (file) {
    case FileFormat::Bmp:
        qtName = "bmp";
        raw = ImageFormatBMP;
        break;
    case FileFormat::Gif:
        qtName = "gif";
        raw = ImageFormatGIF;
        break;
    case FileFormat::Jpeg:
        qtName = "jpeg";
        raw = ImageFormatJPEG;
        break;
    case FileFormat::Png:
        qtName = "png";
        raw = ImageFormatPNG;
        break;
    case FileFormat::Tiff:
        qtName = "tiff";
        raw = ImageFormatTIFF;
        break;
    case FileFormat::Icon:
        qtName = "ico";
        raw = ImageFormatIcon;
        break;
    default:
        return UnknownImageFormat;
    }
    // The buffer reads the stream's memory without a copy. Qt's GIF decoder
    // reads on to the end of its data, so it is given the GIF's own blocks
    // only: bytes behind the trailer (a whole file of them) stay unread.
    std::optional<GifFrames> gifFrames;
    QByteArray shared = bytes;
    if (file == FileFormat::Gif) {
        gifFrames = readGifFrames(bytes);
        shared = QByteArray::fromRawData(bytes.constData(), gifFrames->end);
    }
    QBuffer buffer(&shared);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, qtName);
    reader.setDecideFormatFromContent(false);
    reader.setAutoDetectImageFormat(false); // only the decoder of the sniffed format
    reader.setAutoTransform(false);
    if (!reader.canRead()) {
        return UnknownImageFormat;
    }
    // The header's size is checked before any pixel memory is taken.
    const QSize claimed = reader.size();
    if (claimed.isValid() && !withinDecodeLimit(claimed.width(), claimed.height())) {
        return OutOfMemory;
    }
    const int pages = file == FileFormat::Tiff ? std::max(1, reader.imageCount()) : 1;
    AllocationLimitScope limit;
    QImage image;
    try {
        if (file == FileFormat::Jpeg && claimed.isValid()) {
            // Qt's JPEG decoder writes into a given image of the right size
            // and form instead of taking memory of its own.
            const QImage::Format form = reader.imageFormat();
            if ((form == QImage::Format_RGB32 || form == QImage::Format_Grayscale8) &&
                withinQtAllocationLimit(claimed, form)) {
                image = allocatePixels(claimed.width(), claimed.height(), form);
            }
        }
        if (!reader.read(&image) || image.isNull()) {
            return reader.error() == QImageReader::InvalidDataError ? InvalidParameter : OutOfMemory;
        }
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    }
    if (!withinDecodeLimit(image.width(), image.height())) {
        return OutOfMemory;
    }
    auto o = std::make_unique<ImageObject>();
    o->rawFormat = raw;
    o->format = reportedFormat(file, image, bytes);
    o->dpiX = dpiFromDotsPerMeter(image.dotsPerMeterX());
    o->dpiY = dpiFromDotsPerMeter(image.dotsPerMeterY());
    switch (image.format()) {
    case QImage::Format_Grayscale8:
        image = greyToIndexed(image);
        break;
    case QImage::Format_MonoLSB:
        image = image.convertToFormat(QImage::Format_Mono);
        break;
    default:
        break;
    }
    if (image.isNull()) {
        return OutOfMemory;
    }
    o->pixels = std::move(image);
    if (file == FileFormat::Gif) {
        GifFrames frames = std::move(*gifFrames);
        o->frameDimension = FrameDimensionTime;
        o->frameCount = std::max<std::uint32_t>(1, frames.count);
        frames.delays.resize(o->frameCount, 0);
        o->frameDelays = std::move(frames.delays);
        o->source = stream;
    } else if (file == FileFormat::Tiff) {
        o->frameDimension = FrameDimensionPage;
        o->frameCount = static_cast<std::uint32_t>(pages);
        if (pages > 1) {
            o->source = stream;
        }
    }
    out = std::move(o);
    return Ok;
}

} // namespace

Status GdipLoadImageFromStream(const std::shared_ptr<IStream>& stream, GpImage* image) {
    if (!image) {
        return InvalidParameter;
    }
    *image = GpImage{};
    if (!stream || !stream->memory()) {
        return InvalidParameter;
    }
    if (!running()) {
        return GdiplusNotInitialized;
    }
    const QByteArray& memory = *stream->memory();
    const QByteArray bytes = stream->position() == 0 ? memory : memory.mid(stream->position());
    const FileFormat file = sniffFormat(bytes);
    std::unique_ptr<ImageObject> o;
    if (file == FileFormat::Emf || file == FileFormat::Wmf) {
        const auto header = file == FileFormat::Emf ? readEmfHeader(bytes) : readWmfHeader(bytes);
        if (!header) {
            return UnknownImageFormat;
        }
        o = std::make_unique<ImageObject>();
        o->metafile = true;
        o->rawFormat = file == FileFormat::Emf ? ImageFormatEMF : ImageFormatWMF;
        o->format = PixelFormat32bppRGB;
        o->metafileBounds = header->bounds;
        o->dpiX = header->dpiX;
        o->dpiY = header->dpiY;
        o->source = stream;
    } else if (const Status s = decodeRaster(file, bytes, stream, o); s != Ok) {
        return s;
    }
    *image = GpImage{images().add(std::move(o))};
    return Ok;
}

} // namespace platform::gdiplus
