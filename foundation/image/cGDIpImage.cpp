// cGDIpImage: the public face, the state and the load sequence. The
// decoders the load sequence calls are in cGDIpImageDecoders.cpp.
#include "foundation/image/cGDIpImage.h"

#include "foundation/image/cGDIpMultiImage.h"
#include "platform/core/RegularFile.h"
#include "platform/gdiplus/GdiPlus.h"

#include <QFile>
#include <cmath>
#include <cstring>

namespace gdip = platform::gdiplus;

namespace {

// Little-endian reads that report whether they stayed inside the data.
struct Reader {
    QByteArrayView d;
    [[nodiscard]] bool has(std::int64_t at, std::int64_t n) const {
        // Written as a subtraction so that at + n cannot overflow: with 20 bytes, has(12, 8) is
        // true and has(13, 8) is false.
        return at >= 0 && n >= 0 && at <= d.size() - n;
    }
    // Does no range check of its own, so the caller must have made one. The cast to uint8 keeps
    // bytes above 0x7F from being sign-extended; the bytes 0x34 0x12 give 0x1234.
    [[nodiscard]] std::uint32_t u16(std::int64_t at) const {
        return std::uint32_t(std::uint8_t(d[at])) | (std::uint32_t(std::uint8_t(d[at + 1])) << 8);
    }
    [[nodiscard]] std::int32_t i32(std::int64_t at) const {
        return static_cast<std::int32_t>(u16(at) | (u16(at + 2) << 16));
    }
};

constexpr char PngSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};

// The icon test: every directory entry must point inside the data at a PNG
// image or at a bitmap header with a sound size and bit count.
bool passesIconTest(QByteArrayView data) {
    const Reader r{data};
    const std::int64_t n = data.size();
    if (n < 6) {
        return false;
    }
    // Type 1 is an icon and 2 a cursor. The reserved word before it is not looked at.
    const std::uint32_t type = r.u16(2);
    if (type != 1 && type != 2) {
        return false;
    }
    const std::int64_t count = r.u16(4);
    // The directory is a 6-byte header and 16 bytes an entry, so two entries need 38 bytes. This
    // check covers the entry reads in the loop.
    if (count < 1 || 6 + 16 * count > n) {
        return false;
    }
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t entry = 6 + 16 * i;
        // Read as signed, so a size or offset of 2^31 or more turns negative and is refused below.
        // The sum is taken in 64 bits and cannot overflow.
        const std::int64_t size = r.i32(entry + 8);
        const std::int64_t offset = r.i32(entry + 12);
        if (size < 1 || offset < 1 || offset + size > n) {
            return false;
        }
        // A PNG entry passes on its signature alone; its own header is not examined here.
        if (r.has(offset, 8) && std::memcmp(data.data() + offset, PngSignature, 8) == 0) {
            continue;
        }
        // Sixteen bytes reach just past the bit count at offset 14, the last field read below.
        if (!r.has(offset, 16)) {
            return false;
        }
        const std::int64_t headerSize = r.i32(offset);
        const std::int32_t width = r.i32(offset + 4), height = r.i32(offset + 8);
        const std::uint32_t bits = r.u16(offset + 14);
        const bool knownBits =
            bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
        // A negative height, which marks a top-down bitmap, is refused too. One bad entry fails
        // the whole file.
        if (headerSize < 40 || width < 1 || height < 1 || !knownBits) {
            return false;
        }
    }
    return true;
}

} // namespace

cGDIpImage::cGDIpImage() = default;

cGDIpImage::~cGDIpImage() {
    // The image handles go first, while the token is still held; only then does the object leave
    // the token's users and drop its reference.
    CleanUpImage(CleanAll);
    if (m_objToken) {
        m_objToken->RemoveUser(this);
    }
    m_objToken.reset(); // GDI+ may stop now, after this image let go of it
}

void cGDIpImage::Clear() {
    // The token is kept, so a later load need not register again.
    CleanUpImage(CleanAll);
}

void cGDIpImage::setExtraTransparentColor(std::uint32_t colour) {
    m_lngExtraTransparentColor = colour;
}

void cGDIpImage::setGlobalLightnessPct(float percent) {
    // A value out of range is ignored and the old one stays; NaN fails the comparisons and is
    // ignored as well.
    if (percent != m_sngLightness && percent >= -100 && percent <= 100) {
        m_sngLightness = percent;
    }
}

void cGDIpImage::setGlobalTransparencyPct(float percent) {
    if (percent != m_sngTransparency && percent >= 0 && percent <= 100) {
        m_sngTransparency = percent;
    }
}

void cGDIpImage::setGrayScale(std::int32_t mode) {
    if (mode != m_lngGrayScale && mode >= 0 && mode <= 8) {
        m_lngGrayScale = mode;
    }
}

std::int32_t cGDIpImage::Height() const {
    // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return static_cast<std::int32_t>(std::lrint(m_bounds.Height));
}
std::int32_t cGDIpImage::Width() const {
    return static_cast<std::int32_t>(std::lrint(m_bounds.Width));
}

bool cGDIpImage::LoadPicture_FileName(const QString& strFileName, const std::shared_ptr<cGDIpToken>& objToken,
                                      bool blnReset) {
    if (!objToken || objToken->Token() == 0) {
        return false;
    }
    // Only a regular file is read: a FIFO or a device under a photo's name
    // would otherwise hold the program inside the open or the read.
    auto file = std::make_unique<QFile>();
    if (!platform::OpenRegularFile(*file, strFileName)) {
        return false;
    }
    const qint64 size = file->size();
    // A file of 4 GiB or more is refused rather than judged by part of it.
    if (size <= 0 || size > qint64(0xFFFFFFFF)) {
        return false;
    }
    // The file is shown to the decoders as a mapping, not read: a large file
    // with a small picture at its start costs the picture, not the file.
    gdip::HGLOBAL memory = gdip::GlobalMapFile(std::move(file));
    if (!memory) {
        // Where the file cannot be mapped it is read, once, into the block
        // the decoders read from.
        QFile again;
        if (!platform::OpenRegularFile(again, strFileName) || again.size() != size ||
            !(memory = gdip::GlobalAlloc(size)) || again.read(memory->data(), size) != size) {
            return false;
        }
    }
    if (!LoadFromMemory(memory, objToken, blnReset)) {
        return false;
    }
    // The file was cut short or failed while it was read: what was decoded
    // from it is not kept.
    if (gdip::GlobalMappingDamaged(memory)) {
        Clear();
        return false;
    }
    return true;
}

bool cGDIpImage::LoadPicture_Stream(const QByteArray& bytData, const std::shared_ptr<cGDIpToken>& objToken,
                                    bool blnReset) {
    if (!objToken || objToken->Token() == 0 || bytData.isEmpty()) {
        return false;
    }
    // The stream shares the caller's bytes (they are copied only if one side
    // writes): the decoders only read.
    return LoadFromMemory(std::make_shared<QByteArray>(bytData), objToken, blnReset);
}

bool cGDIpImage::LoadFromMemory(const gdip::HGLOBAL& memory, const std::shared_ptr<cGDIpToken>& objToken,
                                bool blnReset) {
    const QByteArray& bytData = *memory;
    if (!m_objToken) {
        m_objToken = objToken;
        m_objToken->AddUser(this);
    }
    const std::int32_t flags = blnReset ? CleanAll : (CleanAll & ~CleanColourSettings);

    if (bytData.size() >= 6 && passesIconTest(bytData)) {
        if (auto stream = CreateStreamFromBytes(memory)) {
            auto asideStream = std::exchange(m_slot[0].stream, std::move(stream));
            const std::int32_t asideType = std::exchange(m_lngImageType, TypeIcon);
            if (CreateRenderImage(RequestKindFlag | 0u, flags)) {
                return true;
            }
            m_lngImageType = asideType;
            m_slot[0].stream = std::move(asideStream);
        }
    }

    switch (LoadAlphaBitmap(bytData, 0, 0, flags)) {
    case AlphaBitmap::Taken:
        return true;
    case AlphaBitmap::ReadError:
        return false;
    case AlphaBitmap::NotTaken:
        break;
    }

    auto stream = CreateStreamFromBytes(memory);
    if (!stream) {
        return false;
    }
    gdip::GpImage decoded{};
    if (gdip::GdipLoadImageFromStream(stream, &decoded) != gdip::Ok) {
        return false;
    }
    const std::int32_t code = GetRawFormatType(decoded);

    if (code == TypeMetafile || code == 5) {
        if (!ConvertMetafile(stream, decoded, flags)) {
            return false;
        }
        m_lngImageType = code;
        return true;
    }

    gdip::PixelFormat pixelFormat = 0;
    if (gdip::GdipGetImagePixelFormat(decoded, &pixelFormat) != gdip::Ok) {
        gdip::GdipDisposeImage(decoded);
        return false;
    }
    const std::int32_t rotateFlip = blnReset ? 0 : m_lngRotateFlip;
    std::int32_t cleanup = flags;
    std::unique_ptr<cGDIpMultiImage> frames;
    if (code == TypeGif || code == TypeTiff) {
        frames = std::make_unique<cGDIpMultiImage>();
        frames->InitFrameInfo(static_cast<std::int32_t>(decoded), code);
        if (code == TypeTiff && frames->Count() == 1) {
            decoded = ConvertToDIBBitmap(decoded, 0, 0, rotateFlip);
            if (decoded == gdip::GpImage{}) {
                return false;
            }
        }
        cleanup &= ~CleanFrameInfo;
    } else {
        decoded = ConvertToDIBBitmap(decoded, 0, 0, rotateFlip);
        if (decoded == gdip::GpImage{}) {
            return false;
        }
    }

    CleanUpImage(cleanup);
    const bool multiFrame = frames != nullptr;
    const std::int32_t frameCount = multiFrame ? frames->Count() : 0;
    if (multiFrame) {
        m_objFrames = std::move(frames);
    }
    m_slot[m_intActive].hImage = decoded;
    m_lngColorFormat = pixelFormat;
    readBounds();
    m_lngImageType = code;
    if (multiFrame && (frameCount > 1 || code == TypeGif)) {
        // The handle still reads its frames from the stream.
        m_slot[m_intActive].stream = std::move(stream);
    }
    // Rebuilding the image attributes would follow here when an attributes
    // handle or a rotate-flip value were set; this program sets neither.
    return true;
}

std::shared_ptr<gdip::IStream> cGDIpImage::CreateStreamFromBytes(const gdip::HGLOBAL& memory) {
    std::shared_ptr<gdip::IStream> stream;
    if (!memory || gdip::CreateStreamOnHGlobal(memory, true, &stream) != gdip::S_OK) {
        return {};
    }
    return stream;
}

std::int32_t cGDIpImage::GetRawFormatType(gdip::GpImage image) {
    gdip::GUID format;
    if (gdip::GdipGetImageRawFormat(image, &format) != gdip::Ok) {
        return TypeNone;
    }
    // A GUID in text form takes 38 characters and a NUL, so 40 is enough.
    char16_t buffer[40] = {};
    if (gdip::StringFromGUID2(format, buffer, 40) == 0) {
        return TypeNone;
    }
    const QString text = QString::fromUtf16(buffer); // up to the terminating NUL
    static const struct {
        const char16_t* id;
        std::int32_t code;
    } table[] = {
        {u"{B96B3CAA-0728-11D3-9D7B-0000F81EF32E}", TypeBmp},
        {u"{B96B3CAB-0728-11D3-9D7B-0000F81EF32E}", TypeBmp},
        {u"{B96B3CAC-0728-11D3-9D7B-0000F81EF32E}", TypeMetafile},
        {u"{B96B3CAD-0728-11D3-9D7B-0000F81EF32E}", TypeMetafile},
        {u"{B96B3CAE-0728-11D3-9D7B-0000F81EF32E}", TypeJpeg},
        {u"{B96B3CAF-0728-11D3-9D7B-0000F81EF32E}", TypePng},
        {u"{B96B3CB0-0728-11D3-9D7B-0000F81EF32E}", TypeGif},
        {u"{B96B3CB1-0728-11D3-9D7B-0000F81EF32E}", TypeTiff},
        {u"{B96B3CB2-0728-11D3-9D7B-0000F81EF32E}", TypeExif},
        {u"{B96B3CB5-0728-11D3-9D7B-0000F81EF32E}", TypeIcon},
    };
    for (const auto& entry : table) {
        // The comparison is exact, so the table entries need the braces and capital letters that
        // StringFromGUID2 writes.
        if (text == QStringView(entry.id)) {
            return entry.code;
        }
    }
    return TypeNone;
}

// On failure bytes is left as it was; an empty block counts as a failure.
bool cGDIpImage::StreamToBytes(const std::shared_ptr<gdip::IStream>& stream, QByteArray& bytes) {
    gdip::HGLOBAL memory;
    if (!stream || gdip::GetHGlobalFromStream(stream, &memory) != gdip::S_OK ||
        gdip::GlobalSize(memory) == 0) {
        return false;
    }
    bytes = *memory; // shares the block
    return true;
}

void cGDIpImage::readBounds() {
    gdip::Unit unit{};
    if (gdip::GdipGetImageBounds(handle(), &m_bounds, &unit) != gdip::Ok) {
        // The failure is not passed on: Width and Height then answer 0 although the handle stays
        // loaded.
        m_bounds = {};
    }
}

// Works through the flags in a fixed order, as the colour step switches the rendered step on.
// CleanFrameInfo has an effect only together with CleanImage, because the method returns early
// without it.
void cGDIpImage::CleanUpImage(std::int32_t flags) {
    if (flags & CleanColourSettings) {
        if (m_hAttributes != gdip::GpImageAttributes{}) {
            gdip::GdipDisposeImageAttributes(m_hAttributes);
            m_hAttributes = {};
        }
        if (!(flags & CleanImage) && m_lngRotateFlip != 0 && m_slot[1].hImage == gdip::GpImage{} &&
            m_slot[0].hImage != gdip::GpImage{}) {
            gdip::GdipImageRotateFlip(m_slot[0].hImage, static_cast<gdip::RotateFlipType>(m_lngRotateFlip));
        }
        flags |= CleanRendered;
        m_sngTransparency = 0;
        m_lngExtraTransparentColor = 0;
        m_sngLightness = 0;
        m_lngRotateFlip = 0;
        m_lngGrayScale = 0;
    }
    // The handle is disposed of before its stream, since it may still read from it. Slot 0 becomes
    // the active one again.
    if (flags & CleanRendered) {
        if (m_slot[1].hImage != gdip::GpImage{}) {
            gdip::GdipDisposeImage(m_slot[1].hImage);
            m_slot[1].hImage = {};
            m_intActive = 0;
            m_slot[1].stream.reset();
        }
    }
    if (!(flags & CleanImage)) {
        return;
    }
    // A stream in slot 0 with no handle beside it is left in place.
    if (m_slot[0].hImage != gdip::GpImage{}) {
        gdip::GdipDisposeImage(m_slot[0].hImage);
        m_slot[0].hImage = {};
        m_slot[0].stream.reset();
    }
    m_bounds.Width = 0;
    m_bounds.Height = 0;
    // Without this flag the old type code stays until the caller sets a new one, as
    // LoadPicture_Stream does for GIF and TIFF.
    if (flags & CleanFrameInfo) {
        m_objFrames.reset();
        m_lngImageType = TypeNone;
    }
}
