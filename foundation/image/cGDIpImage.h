#pragma once

// The image holder of the image check: decodes a file's bytes and names its
// format by content, not by its name.
//
// Use (the photo set does exactly this for every candidate file):
//
//     cGDIpImage image;                       // one per photo set, reused
//     if (image.LoadPicture_FileName(path, ProgramState.objGdipToken, true)) {
//         switch (image.ImageType()) {        // cGDIpImage::TypeBmp ...
//         case cGDIpImage::TypeBmp: case cGDIpImage::TypeGif:
//         case cGDIpImage::TypeJpeg: case cGDIpImage::TypePng: /* a photo */
//         }
//     }
//
// A load answers False (and keeps the image loaded before, its format code,
// bounds and frame information) when there is no token or GDI+ is not
// running, when the file is missing, empty, unreadable or cannot be decoded.
// Nothing is ever reported to the user and no error is raised.
//
// Format codes of ImageType():
//   0 nothing loaded, or a format outside this list    6 icon (GDI+ or own decoder)
//   1 BMP (also every 32-bit BMP the own decoder takes) 7 PNG
//   2 GIF                                              8 TIFF
//   3 JPEG                                             9 EXIF (never produced here)
//   4 WMF or EMF (5 is never produced)                 10 cursor
//   38 icon, 42 cursor: the icon entry shown is a PNG image.
#include "foundation/image/cGDIpToken.h"
#include "platform/gdiplus/Gdi.h"
#include "platform/gdiplus/GdiPlusTypes.h"
#include "platform/gdiplus/OleStream.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

class cGDIpMultiImage;

class cGDIpImage final : public cGDIpUser {
public:
    enum : std::int32_t {
        TypeNone = 0,
        TypeBmp = 1,
        TypeGif = 2,
        TypeJpeg = 3,
        TypeMetafile = 4,
        TypeIcon = 6,
        TypePng = 7,
        TypeTiff = 8,
        TypeExif = 9,
        TypeCursor = 10,
        TypePngEntry = 32, // added to TypeIcon / TypeCursor
    };

    cGDIpImage();
    ~cGDIpImage();
    cGDIpImage(const cGDIpImage&) = delete;
    cGDIpImage& operator=(const cGDIpImage&) = delete;

    // Releases everything the object holds.
    void Clear() override;

    // The GDI+ pixel format of the image as decoded, before any copy.
    [[nodiscard]] std::int32_t ColorFormat() const { return m_lngColorFormat; }
    [[nodiscard]] std::uint32_t ExtraTransparentColor() const { return m_lngExtraTransparentColor; }
    void setExtraTransparentColor(std::uint32_t colour);
    [[nodiscard]] float GlobalLightnessPct() const { return m_sngLightness; }
    void setGlobalLightnessPct(float percent);
    [[nodiscard]] float GlobalTransparencyPct() const { return m_sngTransparency; }
    void setGlobalTransparencyPct(float percent);
    [[nodiscard]] std::int32_t GrayScale() const { return m_lngGrayScale; }
    void setGrayScale(std::int32_t mode);
    // The GDI+ image handle of the active slot (0: none).
    [[nodiscard]] platform::gdiplus::GpImage handle() const { return m_slot[m_intActive].hImage; }
    // Height of the active image, rounded to a whole number.
    [[nodiscard]] std::int32_t Height() const;
    [[nodiscard]] platform::gdiplus::GpImageAttributes ImageAttributesHandle() const { return m_hAttributes; }
    // The format code (see the table above).
    [[nodiscard]] std::int32_t ImageType() const { return m_lngImageType; }

    // Loads the file's bytes as LoadPicture_Stream does, through a mapping
    // of the file (read only where the decoders look; the file is never kept
    // open). A file of 4 GiB or more is refused. `reset` True (the photo set's
    // choice) releases the colour settings with the old image.
    bool LoadPicture_FileName(const QString& strFileName, const std::shared_ptr<cGDIpToken>& objToken,
                              bool blnReset);
    bool LoadPicture_Stream(const QByteArray& bytData, const std::shared_ptr<cGDIpToken>& objToken,
                            bool blnReset);

    // Inspection of what the last successful load left: frame information
    // (GIF and TIFF, else none), the width of the bounds, and whether the
    // image still reads from its source stream.
    [[nodiscard]] const cGDIpMultiImage* FrameInfo() const { return m_objFrames.get(); }
    [[nodiscard]] std::int32_t Width() const;
    [[nodiscard]] bool HoldsSourceStream() const { return m_slot[m_intActive].stream != nullptr; }

    // Bytes per row of a device-independent bitmap.
    [[nodiscard]] static std::int64_t GetDIBStride(std::uint8_t bitCount, std::int64_t width);

private:
    // CleanUpImage flag bits.
    enum : std::int32_t {
        CleanRendered = 1,
        CleanColourSettings = 2,
        CleanImage = 4,
        CleanFrameInfo = 8,
        CleanAll = 15,
    };
    // CreateRenderImage request: bits 0-7 the icon entry, bit 31 the kind flag.
    static constexpr std::uint32_t RequestKindFlag = 0x80000000u;

    struct Slot {
        platform::gdiplus::GpImage hImage{};
        std::shared_ptr<platform::gdiplus::IStream> stream; // what the handle still reads from
    };

    void CleanUpImage(std::int32_t flags);
    void readBounds();
    // A stream over the block's bytes, shared rather than copied (nothing
    // writes to them); none for no block.
    [[nodiscard]] static std::shared_ptr<platform::gdiplus::IStream>
    CreateStreamFromBytes(const platform::gdiplus::HGLOBAL& memory);
    [[nodiscard]] static std::int32_t GetRawFormatType(platform::gdiplus::GpImage image);
    [[nodiscard]] static bool StreamToBytes(const std::shared_ptr<platform::gdiplus::IStream>& stream,
                                            QByteArray& bytes);

    // The load sequence on a block of the file's bytes.
    bool LoadFromMemory(const platform::gdiplus::HGLOBAL& memory, const std::shared_ptr<cGDIpToken>& objToken,
                        bool blnReset);

    // The decoders.
    bool CreateRenderImage(std::uint32_t request, std::int32_t flags);
    bool ParseIconData(std::uint32_t request, std::int32_t flags);
    enum class AlphaBitmap { Taken, NotTaken, ReadError };
    AlphaBitmap LoadAlphaBitmap(const QByteArray& bytes, std::int32_t width, std::int32_t height,
                                std::int32_t flags);
    bool ConvertMetafile(const std::shared_ptr<platform::gdiplus::IStream>& stream,
                         platform::gdiplus::GpImage image, std::int32_t flags);
    platform::gdiplus::GpImage ConvertToDIBBitmap(platform::gdiplus::GpImage image, std::int32_t width,
                                                  std::int32_t height, std::int32_t rotateFlip);

    std::shared_ptr<cGDIpToken> m_objToken;
    Slot m_slot[2];
    int m_intActive = 0;
    platform::gdiplus::RectF m_bounds;
    std::int32_t m_lngImageType = TypeNone;
    std::int32_t m_lngColorFormat = 0;
    std::unique_ptr<cGDIpMultiImage> m_objFrames;

    // Colour settings; nothing in the program sets them, so the attributes
    // handle and the rotate-flip value stay 0.
    platform::gdiplus::GpImageAttributes m_hAttributes{};
    float m_sngTransparency = 0;
    std::uint32_t m_lngExtraTransparentColor = 0;
    float m_sngLightness = 0;
    std::int32_t m_lngGrayScale = 0;
    std::int32_t m_lngRotateFlip = 0;
};
