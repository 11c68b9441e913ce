// cGDIpImage: the decoders of the load sequence — icons and cursors, 32-bit
// BMP files with alpha, metafiles, and the copy of an image into memory of
// its own. Every read of a header, table, row or mask is checked against the
// data first; a decoder meeting data that run short fails.
#include "foundation/image/cGDIpImage.h"
#include "foundation/image/cGDIpMultiImage.h"
#include "foundation/image/cGDIpRenderer.h"
#include "platform/gdiplus/GdiPlus.h"

#include <cmath>
#include <cstring>

namespace gdip = platform::gdiplus;

namespace {

// Reads little-endian numbers straight from a byte view. The accessors do no checking of their
// own, so the range must have passed has() before any of them is called.
struct Reader {
    QByteArrayView d;
    [[nodiscard]] bool has(std::int64_t at, std::int64_t n) const {
        // The length is subtracted from the size instead of being added to the position, so a huge
        // position cannot overflow. With 40 bytes, has(24, 16) holds and has(25, 16) does not;
        // when n exceeds the size the right side is negative and every position fails.
        return at >= 0 && n >= 0 && at <= d.size() - n;
    }
    // The cast to an unsigned byte keeps values from 0x80 up from being sign-extended and spilling
    // into the higher bits of u16 and u32.
    [[nodiscard]] std::uint32_t u8(std::int64_t at) const { return std::uint8_t(d[at]); }
    [[nodiscard]] std::uint32_t u16(std::int64_t at) const { return u8(at) | (u8(at + 1) << 8); }
    [[nodiscard]] std::uint32_t u32(std::int64_t at) const { return u16(at) | (u16(at + 2) << 16); }
    [[nodiscard]] std::int32_t i32(std::int64_t at) const { return static_cast<std::int32_t>(u32(at)); }
    [[nodiscard]] const std::uint8_t* at(std::int64_t offset) const {
        return reinterpret_cast<const std::uint8_t*>(d.data()) + offset;
    }
};

constexpr char PngSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};

// width × height pixels at 32 bits fit the decode limit.
bool fitsLimit(std::int64_t width, std::int64_t height) {
    // Both sides are capped at INT32_MAX before the product is formed, so it fits in 64 bits and
    // callers may cast either side to int32 afterwards. The limit counts bytes, hence the division
    // by 4 bytes per pixel.
    return width >= 1 && height >= 1 && width <= INT32_MAX && height <= INT32_MAX &&
           width * height <= gdip::DecodeLimit() / 4;
}

// A 32-bit bottom-up section on the given device context.
gdip::HBITMAP create32BitSection(gdip::HDC dc, std::int32_t width, std::int32_t height, void** bits) {
    // A positive biHeight is what makes the section bottom-up: the first row in memory is the
    // lowest row of the picture. The caller owns the returned handle, and the pointer stored in
    // `bits` is good only until that handle is deleted.
    gdip::BITMAPINFO info;
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = gdip::BI_RGB;
    return gdip::CreateDIBSection(dc, &info, gdip::DIB_RGB_COLORS, bits, nullptr, 0);
}

// Keeps the screen's device context for the time of one step.
class ScreenDc {
public:
    ScreenDc() : dc_(gdip::GetDC(gdip::HWND{})) {}
    ~ScreenDc() { gdip::ReleaseDC(gdip::HWND{}, dc_); }
    // A copy would release the same device context a second time.
    ScreenDc(const ScreenDc&) = delete;
    ScreenDc& operator=(const ScreenDc&) = delete;
    [[nodiscard]] gdip::HDC get() const { return dc_; }

private:
    gdip::HDC dc_;
};

} // namespace

std::int64_t cGDIpImage::GetDIBStride(std::uint8_t bitCount, std::int64_t width) {
    // Rounds the bits of a row up to a multiple of 32, then turns them into bytes. For 24 bits and
    // width 5: 120 + 31 = 151, cut down to 128, gives 16 bytes for 15 bytes of pixels.
    return ((bitCount * width + 31) & ~std::int64_t(31)) / 8;
}

// Rebuilds the shown image from the source data, which works for icons and cursors only.
// m_lngImageType must already name one of them and slot 0 must hold the file's stream.
// CleanFrameInfo is taken out of the flags because ParseIconData drops the frame information
// itself once it has succeeded.
bool cGDIpImage::CreateRenderImage(std::uint32_t request, std::int32_t flags) {
    if (m_lngImageType == TypeIcon || m_lngImageType == TypeCursor || (m_lngImageType & TypePngEntry)) {
        return ParseIconData(request, (flags & ~CleanFrameInfo) | CleanRendered | CleanImage);
    }
    // Copies through a PNG encoding for colour settings or a rotation are
    // never asked for in this program.
    return false;
}

// Decodes one directory entry of the icon data in slot 0, either as a PNG image or as a bitmap
// with a mask, and makes it the active image. Each failing return comes before CleanUpImage, so a
// failure leaves the current image in place.
bool cGDIpImage::ParseIconData(std::uint32_t request, std::int32_t flags) {
    QByteArray data;
    if (!StreamToBytes(m_slot[0].stream, data)) {
        return false;
    }
    const Reader r{data};
    const std::int64_t n = data.size();
    // The directory has a 6-byte header followed by 16-byte entries, so entry 2 starts at 6 + 32 =
    // 38.
    const std::int64_t directory = 6 + 16 * std::int64_t(request & 0xFF);
    if (!r.has(directory, 16) || !r.has(2, 1)) {
        return false;
    }
    // Size and offset are read as signed numbers, so values from 2^31 up turn negative and are
    // refused by the next test. Held in 64 bits, their sum cannot overflow.
    const std::int64_t size = r.i32(directory + 8);
    const std::int64_t offset = r.i32(directory + 12);
    if (size < 1 || offset < 1 || offset + size > n) {
        return false;
    }

    gdip::GpImage result{};
    std::int32_t colorFormat = 0;
    const bool png = r.has(offset, 8) && std::memcmp(r.at(offset), PngSignature, 8) == 0;
    if (png) {
        // The entry is read where it lies in the file's bytes, not copied.
        gdip::HGLOBAL whole;
        std::shared_ptr<gdip::IStream> stream;
        if (gdip::GetHGlobalFromStream(m_slot[0].stream, &whole) == gdip::S_OK) {
            stream = CreateStreamFromBytes(
                gdip::GlobalView(whole, static_cast<qsizetype>(offset), static_cast<qsizetype>(size)));
        }
        if (!stream) {
            return false;
        }
        // ConvertToDIBBitmap takes over this handle and disposes it whether it succeeds or fails,
        // so it is not freed here.
        gdip::GpImage decoded{};
        if (gdip::GdipLoadImageFromStream(stream, &decoded) != gdip::Ok) {
            return false;
        }
        // Upside down, which the final flip below undoes.
        result = ConvertToDIBBitmap(decoded, 0, 0, gdip::RotateNoneFlipY);
        if (result == gdip::GpImage{}) {
            return false;
        }
        colorFormat = gdip::PixelFormat32bppARGB;
    } else {
        if (!r.has(offset, 40)) {
            return false;
        }
        const std::int64_t headerSize = r.u32(offset);
        const std::int64_t width = r.i32(offset + 4);
        // A stored height of 64 means 32 rows of colour followed by 32 rows of mask. Negative
        // heights, and a stored height of 1, fail the test below.
        const std::int64_t height = r.i32(offset + 8) / 2; // colour rows and mask share the stored height
        const std::uint32_t bitCount = r.u16(offset + 14);
        const std::int64_t coloursUsed = r.u32(offset + 32);
        if (width < 1 || height < 1) {
            return false;
        }
        switch (bitCount) {
        case 1:
        case 2:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
            break;
        default:
            return false;
        }
        // The header length comes from the file and is not limited here; the has() checks on the
        // colour table and the pixel rows catch a value that points past the end.
        const std::int64_t colourStart = offset + headerSize;
        // Colour table: at most 2^bits entries are used; indices past the
        // stored entries read as black.
        std::uint8_t table[256][4] = {};
        std::int64_t pixelStart = colourStart;
        if (bitCount <= 8) {
            // Zero colours used means a full table, 16 entries at 4 bits. A larger count than the
            // depth can address is still skipped in full: 300 entries at 8 bits copy 256 into the
            // table but move the pixel start by 1200 bytes.
            const std::int64_t entries = coloursUsed != 0 ? coloursUsed : (std::int64_t(1) << bitCount);
            if (!r.has(colourStart, 4 * entries)) {
                return false;
            }
            const std::int64_t used = std::min<std::int64_t>(entries, std::int64_t(1) << bitCount);
            std::memcpy(table, r.at(colourStart), static_cast<std::size_t>(4 * used));
            pixelStart = colourStart + 4 * entries;
        }
        const std::int64_t stride = GetDIBStride(static_cast<std::uint8_t>(bitCount), width);
        const std::int64_t maskStride = GetDIBStride(1, width);
        // The order matters: fitsLimit comes first, so the products that follow are formed only
        // from bounded sizes. Entries of 32 bits need no mask because their pixels bring their own
        // alpha.
        if (!fitsLimit(width, height) || !r.has(pixelStart, stride * height) ||
            (bitCount < 32 && !r.has(pixelStart + stride * height, maskStride * height))) {
            return false;
        }
        // This records the depth stored in the file for ColorFormat(); the pixels built below are
        // 32-bit in every case. GDI+ has no 2-bit format, so such entries are reported as 4-bit.
        switch (bitCount) {
        case 1:
            colorFormat = gdip::PixelFormat1bppIndexed;
            break;
        case 2:
        case 4:
            colorFormat = gdip::PixelFormat4bppIndexed;
            break;
        case 8:
            colorFormat = gdip::PixelFormat8bppIndexed;
            break;
        case 16:
            colorFormat = gdip::PixelFormat16bppRGB555;
            break;
        case 24:
            colorFormat = gdip::PixelFormat24bppRGB;
            break;
        default:
            colorFormat = gdip::PixelFormat32bppARGB;
            break;
        }

        const auto w = static_cast<std::int32_t>(width);
        const auto h = static_cast<std::int32_t>(height);
        const ScreenDc screen;
        void* bits = nullptr;
        const gdip::HBITMAP section = create32BitSection(screen.get(), w, h, &bits);
        if (section == gdip::HBITMAP{} || !bits) {
            return false;
        }
        // Rows are read bottom first and written in the same order, so the
        // output is bottom-up as well.
        auto* out = static_cast<std::uint8_t*>(bits);
        // Capping the depth at 8 keeps the shift within the width of the type, since shifting by
        // 32 would be undefined. The mask is used only for indexed pixels: 4 bits give 15.
        const std::uint32_t indexMask = (1u << std::min<std::uint32_t>(bitCount, 8)) - 1;
        for (std::int64_t y = 0; y < height; ++y) {
            const std::uint8_t* src = r.at(pixelStart + y * stride);
            // Rows of 32-bit pixels are already multiples of 4 bytes, so the section has no
            // padding between them.
            std::uint8_t* dst = out + y * width * 4;
            for (std::int64_t x = 0; x < width; ++x, dst += 4) {
                switch (bitCount) {
                case 16: {
                    const std::uint32_t v = src[2 * x] | (std::uint32_t(src[2 * x + 1]) << 8);
                    // Stretches 5 bits to 8. The value 31 is handled apart because 31 * 256 / 31
                    // is 256, which would wrap to 0 in a byte; 16 becomes 132.
                    auto expand = [](std::uint32_t c) {
                        return std::uint8_t(c == 31 ? 255 : (c * 256) / 31);
                    };
                    dst[0] = expand(v & 31);
                    dst[1] = expand((v >> 5) & 31);
                    dst[2] = expand((v >> 10) & 31);
                    // Alpha starts as transparent; the mask pass below raises it to 255 for the
                    // opaque pixels.
                    dst[3] = 0;
                    break;
                }
                case 24:
                    std::memcpy(dst, src + 3 * x, 3);
                    dst[3] = 0;
                    break;
                case 32:
                    std::memcpy(dst, src + 4 * x, 4);
                    break;
                default: {
                    const std::int64_t bit = x * bitCount;
                    // The leftmost pixel sits in the highest bits of its byte. At 4 bits, x = 3
                    // starts at bit 12, so the shift is 8 - 4 - 4 = 0 and the low half of byte 1
                    // is taken; x = 2 gets shift 4 and the high half.
                    const std::uint32_t shift = 8 - bitCount - static_cast<std::uint32_t>(bit % 8);
                    const std::uint32_t index = (src[bit / 8] >> shift) & indexMask;
                    std::memcpy(dst, table[index], 4);
                    break;
                }
                }
            }
        }
        if (bitCount < 32) {
            const std::int64_t maskStart = pixelStart + stride * height;
            for (std::int64_t y = 0; y < height; ++y) {
                const std::uint8_t* mask = r.at(maskStart + y * maskStride);
                std::uint8_t* dst = out + y * width * 4;
                for (std::int64_t x = 0; x < width; ++x) {
                    // A mask bit of 0 marks an opaque pixel. For x = 10 the bit is in byte 1 and
                    // is brought down by 7 - 2 = 5 places.
                    if (((mask[x / 8] >> (7 - x % 8)) & 1) == 0) {
                        dst[4 * x + 3] = 255;
                    }
                }
            }
        }
        // This bitmap only borrows the section's memory, so ConvertToDIBBitmap has to make an
        // independent copy before the section is deleted. GDI+ takes the first row as the top one,
        // which leaves the copy upside down until the flip at the end.
        gdip::GpBitmap overSection{};
        if (gdip::GdipCreateBitmapFromScan0(w, h, w * 4, gdip::PixelFormat32bppARGB, out, &overSection) ==
            gdip::Ok) {
            result = ConvertToDIBBitmap(overSection, w, h, 0);
        }
        gdip::DeleteObject(section);
        if (result == gdip::GpImage{}) {
            return false;
        }
    }

    // The icon data stay with the image across the release of the old one.
    auto iconData = std::move(m_slot[0].stream);
    // The new image is complete by now, so the old one can be released. The source stream goes
    // back into slot 0 afterwards because a later call for another entry reads it from there.
    CleanUpImage(flags);
    m_slot[0].stream = std::move(iconData);
    m_slot[m_intActive].hImage = result;
    m_lngColorFormat = colorFormat;
    readBounds();
    // An icon has no frames; what an earlier GIF or TIFF left goes with it.
    m_objFrames.reset();
    if (png) {
        m_lngImageType |= TypePngEntry;
    } else {
        m_lngImageType &= ~TypePngEntry;
    }
    // With the kind flag, byte 2 of the header decides: 1 is an icon, any other value a cursor.
    // The PNG bit set just above is carried over, so a cursor with a PNG entry gives 10 + 32 = 42.
    // The header is still readable because `data` is a local array, independent of the released
    // image.
    if (request & RequestKindFlag) {
        m_lngImageType = (r.u8(2) == 1 ? TypeIcon : TypeCursor) | (m_lngImageType & TypePngEntry);
    }
    // Both branches deliver the rows upside down, so a vertical flip is always due. Combining it
    // by XOR with the wanted rotation does both in one call; if the wanted value is itself the
    // vertical flip, the two cancel to 0.
    gdip::GdipImageRotateFlip(handle(),
                              static_cast<gdip::RotateFlipType>(gdip::RotateNoneFlipY ^ m_lngRotateFlip));
    // The bounds are read again because a quarter turn exchanges width and height.
    readBounds();
    return true;
}

// Takes an uncompressed-looking 32-bit BMP whose alpha bytes may matter, working from the sizes in
// the header and not from the two size parameters. ReadError means the data end before the header
// does; NotTaken means this decoder does not handle the file. Both leave the object's image and
// settings as they were.
cGDIpImage::AlphaBitmap cGDIpImage::LoadAlphaBitmap(const QByteArray& bytes, std::int32_t /*width*/,
                                                    std::int32_t /*height*/, std::int32_t flags) {
    const Reader r{bytes};
    const std::int64_t n = bytes.size();
    if (!r.has(0, 2)) {
        return AlphaBitmap::ReadError;
    }
    if (r.u16(0) != 0x4D42) {
        return AlphaBitmap::NotTaken;
    }
    if (!r.has(0, 30)) {
        return AlphaBitmap::ReadError; // "BM" and too short to read its header
    }
    const std::int64_t infoSize = r.u32(14);
    const std::int64_t width = r.i32(18), height = r.i32(22);
    // Only one plane, 32 bits and a positive height are accepted, so the rows below are known to
    // be stored bottom first.
    if (r.u16(28) != 32 || r.u16(26) != 1 || width < 1 || height < 1) {
        return AlphaBitmap::NotTaken;
    }
    // The size is checked against the limit before it is multiplied out: a
    // header may claim up to 2^31 × 2^31 pixels.
    if (!fitsLimit(width, height)) {
        return AlphaBitmap::NotTaken;
    }
    const std::int64_t rowsStart = 14 + infoSize;
    const std::int64_t pixelBytes = width * height * 4;
    // Rows of 32-bit pixels have no padding, so 100 × 50 pixels need exactly 20000 bytes. The
    // second check covers the header fields copied below, the last of which ends at byte 54.
    if (rowsStart + pixelBytes > n || !r.has(14, 40)) {
        return AlphaBitmap::NotTaken;
    }

    // Alpha scan: all transparent or all opaque means the alpha bytes carry
    // nothing; a colour byte above its alpha means straight alpha.
    const std::uint8_t* px = r.at(rowsStart);
    const std::int64_t total = width * height;
    std::int64_t transparent = 0, opaque = 0;
    bool straight = false;
    for (std::int64_t i = 0; i < total; ++i, px += 4) {
        const std::uint8_t a = px[3];
        if (a == 0) {
            ++transparent;
        } else if (a == 255) {
            ++opaque;
        } else if (px[0] > a || px[1] > a || px[2] > a) {
            straight = true;
            break;
        }
    }
    gdip::PixelFormat format;
    if (transparent == total || opaque == total) {
        format = gdip::PixelFormat32bppRGB;
    } else if (straight) {
        format = gdip::PixelFormat32bppARGB;
    } else {
        format = gdip::PixelFormat32bppPARGB;
    }

    gdip::BITMAPINFO info;
    info.bmiHeader.biSize = r.u32(14);
    info.bmiHeader.biWidth = r.i32(18);
    info.bmiHeader.biHeight = r.i32(22);
    info.bmiHeader.biPlanes = static_cast<std::uint16_t>(r.u16(26));
    info.bmiHeader.biBitCount = static_cast<std::uint16_t>(r.u16(28));
    info.bmiHeader.biCompression = r.u32(30 + 0);
    info.bmiHeader.biSizeImage = r.u32(34);
    info.bmiHeader.biXPelsPerMeter = r.i32(38);
    info.bmiHeader.biYPelsPerMeter = r.i32(42);
    info.bmiHeader.biClrUsed = r.u32(46);
    info.bmiHeader.biClrImportant = r.u32(50);
    const ScreenDc screen;
    void* bits = nullptr;
    const gdip::HBITMAP section =
        gdip::CreateDIBSection(screen.get(), &info, gdip::DIB_RGB_COLORS, &bits, nullptr, 0);
    if (section == gdip::HBITMAP{} || !bits) {
        return AlphaBitmap::NotTaken;
    }
    // The section was made from the file's own width, height and depth, so its row order and row
    // length match the file and one copy moves all the rows.
    std::memcpy(bits, r.at(rowsStart), static_cast<std::size_t>(pixelBytes));

    gdip::GpImage result{};
    if (format == gdip::PixelFormat32bppRGB) {
        // GDI+ knows the row order of a section handle, so this copy comes out upright and needs
        // only the wanted rotation. The other branch passes bare memory, whose first row is taken
        // as the top, and therefore needs the extra vertical flip.
        if (gdip::GdipCreateBitmapFromHBITMAP(section, nullptr, &result) == gdip::Ok &&
            m_lngRotateFlip != 0) {
            gdip::GdipImageRotateFlip(result, static_cast<gdip::RotateFlipType>(m_lngRotateFlip));
        }
    } else {
        const auto w = static_cast<std::int32_t>(width), h = static_cast<std::int32_t>(height);
        gdip::GpBitmap overSection{};
        if (gdip::GdipCreateBitmapFromScan0(w, h, w * 4, format, static_cast<std::uint8_t*>(bits),
                                            &overSection) == gdip::Ok) {
            result = ConvertToDIBBitmap(overSection, 0, 0, 0);
            if (result != gdip::GpImage{}) {
                gdip::GdipImageRotateFlip(
                    result, static_cast<gdip::RotateFlipType>(gdip::RotateNoneFlipY ^ m_lngRotateFlip));
            }
        }
    }
    // The result has its own pixels in either branch, so the section can go, whether or not a
    // result was made.
    gdip::DeleteObject(section);
    if (result == gdip::GpImage{}) {
        return AlphaBitmap::NotTaken;
    }
    CleanUpImage(flags);
    m_slot[m_intActive].hImage = result;
    m_lngColorFormat = format;
    readBounds();
    m_lngImageType = TypeBmp;
    return AlphaBitmap::Taken;
}

// Plays a metafile into a 32-bit bitmap at the screen's resolution and makes that the active
// image. It owns `image` from the start and disposes it on every path. Until the bitmap is
// finished nothing in the object is replaced, and m_objToken must already be set because the
// renderer is attached to it. The method does not set m_lngImageType itself.
bool cGDIpImage::ConvertMetafile(const std::shared_ptr<gdip::IStream>& stream, gdip::GpImage image,
                                 std::int32_t flags) {
    auto refuse = [&] {
        gdip::GdipDisposeImage(image);
        return false;
    };
    gdip::REAL dpiX = 0, dpiY = 0;
    // Written as !(dpi > 0) the test also refuses a value that is not a number, and it keeps zero
    // out of the divisions below.
    if (gdip::GdipGetImageHorizontalResolution(image, &dpiX) != gdip::Ok || !(dpiX > 0) ||
        gdip::GdipGetImageVerticalResolution(image, &dpiY) != gdip::Ok || !(dpiY > 0)) {
        return refuse();
    }
    gdip::RectF bounds;
    gdip::Unit unit{};
    if (gdip::GdipGetImageBounds(image, &bounds, &unit) != gdip::Ok) {
        return refuse();
    }
    const ScreenDc screen;
    // Converts the size from the metafile's resolution to the screen's: a width of 2000 at 200 dpi
    // on a 96 dpi screen becomes 2000 * 96 / 200 = 960 pixels.
    const double outWidth =
        std::nearbyint(double(bounds.Width) * gdip::GetDeviceCaps(screen.get(), gdip::LOGPIXELSX) / dpiX);
    const double outHeight =
        std::nearbyint(double(bounds.Height) * gdip::GetDeviceCaps(screen.get(), gdip::LOGPIXELSY) / dpiY);
    // The range is tested while the values are still doubles, since converting one that does not
    // fit an integer would be undefined.
    if (!(outWidth >= 1 && outHeight >= 1 && outWidth <= INT32_MAX && outHeight <= INT32_MAX) ||
        !fitsLimit(static_cast<std::int64_t>(outWidth), static_cast<std::int64_t>(outHeight))) {
        return refuse();
    }
    const auto w = static_cast<std::int32_t>(outWidth), h = static_cast<std::int32_t>(outHeight);

    const gdip::HDC memoryDc = gdip::CreateCompatibleDC(screen.get());
    void* bits = nullptr;
    const gdip::HBITMAP section = create32BitSection(memoryDc, w, h, &bits);
    if (section == gdip::HBITMAP{} || !bits) {
        gdip::DeleteDC(memoryDc);
        return refuse();
    }
    auto* bytes = static_cast<std::uint8_t*>(bits);
    const std::size_t byteCount = std::size_t(w) * std::size_t(h) * 4;
    std::memset(bytes, 255, byteCount); // white, alpha 255
    // The previous bitmap is kept because a section has to be deselected from its device context
    // before it can be deleted; the failure path below and the normal path both put it back first.
    const gdip::HBITMAP previous = gdip::SelectObject(memoryDc, section);

    cGDIpRenderer renderer;
    renderer.AttachTokenClass(m_objToken);
    const gdip::GpGraphics graphics = renderer.CreateHGraphicsFromHDC(memoryDc);
    if (graphics == gdip::GpGraphics{}) {
        gdip::SelectObject(memoryDc, previous);
        gdip::DeleteObject(section);
        gdip::DeleteDC(memoryDc);
        return refuse();
    }
    renderer.RenderToHGraphics(image, graphics, 0, 0, w, h, static_cast<std::int32_t>(std::lrint(bounds.X)),
                               static_cast<std::int32_t>(std::lrint(bounds.Y)),
                               static_cast<std::int32_t>(std::lrint(bounds.Width)),
                               static_cast<std::int32_t>(std::lrint(bounds.Height)), {});
    // The graphics draws through memoryDc, so it is released before the bitmap is deselected and
    // its bytes are changed.
    renderer.DestroyHGraphics(graphics);
    gdip::SelectObject(memoryDc, previous);
    gdip::GdipDisposeImage(image);

    // Untouched background turns fully transparent.
    for (std::size_t i = 3; i < byteCount; i += 4) {
        // The fill set every alpha byte to 255 and GDI drawing writes 0 there, so inverting the
        // byte turns drawn pixels opaque (0 to 255) and untouched ones transparent (255 to 0).
        bytes[i] = static_cast<std::uint8_t>(255 - bytes[i]);
    }
    gdip::GpImage result{};
    gdip::GpBitmap overSection{};
    if (gdip::GdipCreateBitmapFromScan0(w, h, w * 4, gdip::PixelFormat32bppPARGB, bytes, &overSection) ==
        gdip::Ok) {
        result = ConvertToDIBBitmap(overSection, 0, 0, gdip::RotateNoneFlipY); // rows are bottom-up
    }
    gdip::DeleteObject(section);
    gdip::DeleteDC(memoryDc);
    if (result == gdip::GpImage{}) {
        return false;
    }
    CleanUpImage(flags);
    m_slot[m_intActive].hImage = result;
    // The stream is stored after CleanUpImage, so that the cleaning cannot drop the new one, and
    // always in slot 0, whichever slot is active.
    m_slot[0].stream = stream;
    m_lngColorFormat = gdip::PixelFormat32bppARGB;
    readBounds();
    if (m_lngRotateFlip != 0) {
        gdip::GdipImageRotateFlip(result, static_cast<gdip::RotateFlipType>(m_lngRotateFlip));
    }
    return true;
}

// Copies an image into a bitmap that no longer depends on the source's stream or memory, applying
// `rotateFlip` on the way. It consumes `image`: the handle is disposed on every path and must not
// be used again. The result is a null handle on failure. Formats without alpha are read straight
// into a section; all others are drawn onto a new bitmap.
gdip::GpImage cGDIpImage::ConvertToDIBBitmap(gdip::GpImage image, std::int32_t width, std::int32_t height,
                                             std::int32_t rotateFlip) {
    gdip::RectF bounds;
    gdip::Unit unit{};
    gdip::PixelFormat format = 0;
    if (gdip::GdipGetImageBounds(image, &bounds, &unit) != gdip::Ok ||
        gdip::GdipGetImagePixelFormat(image, &format) != gdip::Ok) {
        gdip::GdipDisposeImage(image);
        return {};
    }
    // If either size is 0, both are replaced by the image's own.
    if (width == 0 || height == 0) {
        width = static_cast<std::int32_t>(std::lrint(bounds.Width));
        height = static_cast<std::int32_t>(std::lrint(bounds.Height));
    }
    int bitCount = 0;
    // The 16-bit and 48-bit formats are all read as 24-bit. A count left at 0, as for every 32-bit
    // format, selects the drawing route.
    switch (format) {
    case gdip::PixelFormat1bppIndexed:
        bitCount = 1;
        break;
    case gdip::PixelFormat4bppIndexed:
        bitCount = 4;
        break;
    case gdip::PixelFormat8bppIndexed:
        bitCount = 8;
        break;
    case gdip::PixelFormat24bppRGB:
    case gdip::PixelFormat16bppRGB555:
    case gdip::PixelFormat16bppRGB565:
    case gdip::PixelFormat16bppGrayScale:
    case gdip::PixelFormat48bppRGB:
        bitCount = 24;
        break;
    default:
        break;
    }

    gdip::GpImage result{};
    if (bitCount != 0) {
        gdip::BITMAPINFO info;
        info.bmiHeader.biSize = 40;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = static_cast<std::uint16_t>(bitCount);
        info.bmiHeader.biCompression = gdip::BI_RGB;
        if (bitCount <= 8) {
            std::int32_t paletteSize = 0;
            gdip::ColorPalette palette;
            if (gdip::GdipGetImagePaletteSize(image, &paletteSize) == gdip::Ok &&
                gdip::GdipGetImagePalette(image, &palette, paletteSize) == gdip::Ok) {
                // The count is held to what the depth can address, so a 4-bit image fills at most
                // 16 entries. A palette colour has blue in its lowest byte, which is the order of
                // the bitmap's table: 0xFF102030 becomes 0x30, 0x20, 0x10, 0.
                const std::uint32_t count = std::min<std::uint32_t>(palette.Count, 1u << bitCount);
                for (std::uint32_t i = 0; i < count; ++i) {
                    const gdip::ARGB c = palette.Entries[i];
                    info.bmiColors[i] = {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
                                         static_cast<std::uint8_t>(c >> 16), 0};
                }
            }
            info.bmiHeader.biClrUsed = 1u << bitCount;
        }
        // The section is made first and the image's rows are read straight
        // into it (a lock into the caller's rows): a JPEG is decoded right
        // there, anything else is written there in 24-bit or its own form, so
        // no second copy of the pixels is made. Top row first into a
        // bottom-up section: the copy is upside down until the flip below.
        gdip::HBITMAP section{};
        void* bits = nullptr;
        {
            const ScreenDc screen;
            section = gdip::CreateDIBSection(screen.get(), &info, gdip::DIB_RGB_COLORS, &bits, nullptr, 0);
        }
        if (section != gdip::HBITMAP{} && bits) {
            gdip::BitmapData locked;
            // With a caller's buffer GDI+ writes where Scan0 and Stride say, so the stride must
            // equal the section's padded row length.
            locked.Stride =
                static_cast<std::int32_t>(GetDIBStride(static_cast<std::uint8_t>(bitCount), width));
            locked.Scan0 = bits;
            const gdip::Rect whole{0, 0, width, height};
            const gdip::PixelFormat lockFormat = bitCount == 24 ? gdip::PixelFormat24bppRGB : format;
            if (gdip::GdipBitmapLockBits(image, &whole,
                                         gdip::ImageLockModeRead | gdip::ImageLockModeUserInputBuf,
                                         lockFormat, &locked) == gdip::Ok) {
                gdip::GdipBitmapUnlockBits(image, &locked);
                gdip::GdipCreateBitmapFromHBITMAP(section, nullptr, &result);
                if (result != gdip::GpImage{}) {
                    // The copy is already upside down at this point, so the request is combined
                    // with one more vertical flip. A request of 0 becomes a flip, and a request
                    // for a vertical flip becomes 0, leaving the rows as they are.
                    gdip::GdipImageRotateFlip(
                        result, static_cast<gdip::RotateFlipType>(rotateFlip ^ gdip::RotateNoneFlipY));
                }
            }
        }
        if (section != gdip::HBITMAP{}) {
            gdip::DeleteObject(section);
        }
    } else {
        cGDIpRenderer renderer;
        renderer.AttachTokenClass(m_objToken);
        const gdip::GpImage active = m_slot[m_intActive].hImage;
        // The renderer takes its target from this object, so the active slot lends its place to
        // the source and later to the copy. No return may be added before the saved handle is put
        // back, or the object would keep an image that is disposed below.
        m_slot[m_intActive].hImage = image;
        const gdip::GpGraphics onSource = renderer.CreateGraphicsFromImageClass(this);
        if (onSource != gdip::GpGraphics{}) {
            // The graphics on the source serves only as the pattern for the new bitmap, which
            // takes its resolution from it; the pixels are drawn in the next step.
            gdip::GdipCreateBitmapFromGraphics(width, height, onSource, &result);
            renderer.DestroyHGraphics(onSource);
        }
        if (result != gdip::GpImage{}) {
            m_slot[m_intActive].hImage = result;
            const gdip::GpGraphics onCopy = renderer.CreateGraphicsFromImageClass(this);
            const bool drawn =
                onCopy != gdip::GpGraphics{} &&
                renderer.RenderToHGraphics(image, onCopy, 0, 0, width, height,
                                           static_cast<std::int32_t>(std::lrint(bounds.X)),
                                           static_cast<std::int32_t>(std::lrint(bounds.Y)),
                                           static_cast<std::int32_t>(std::lrint(bounds.Width)),
                                           static_cast<std::int32_t>(std::lrint(bounds.Height)), {});
            if (onCopy != gdip::GpGraphics{}) {
                renderer.DestroyHGraphics(onCopy);
            }
            // A copy that could not be drawn is thrown away, so callers get either a complete
            // image or a null handle.
            if (!drawn) {
                gdip::GdipDisposeImage(result);
                result = {};
            } else if (rotateFlip != 0) {
                // Drawing keeps the row order of the source, so the request is applied as it
                // stands, without the extra flip of the other route.
                gdip::GdipImageRotateFlip(result, static_cast<gdip::RotateFlipType>(rotateFlip));
            }
        }
        m_slot[m_intActive].hImage = active;
    }
    gdip::GdipDisposeImage(image);
    return result;
}
