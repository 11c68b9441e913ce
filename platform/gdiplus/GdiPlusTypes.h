#pragma once

// Values and records of the GDI+ flat API as the image check uses them:
// status codes, pixel formats, raw-format and frame-dimension identifiers,
// rectangles, locked bitmap data, palettes and property items.
#include <QUuid>
#include <cstdint>

namespace platform::gdiplus {

using GUID = QUuid;
using ARGB = std::uint32_t;
using REAL = float;
using PROPID = std::uint32_t;

// Handles are small whole numbers; 0 is no object.
enum class GpImage : std::int32_t {};
enum class GpGraphics : std::int32_t {};
enum class GpImageAttributes : std::int32_t {};
using GpBitmap = GpImage;

enum Status : std::int32_t {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    InsufficientBuffer = 5,
    NotImplemented = 6,
    WrongState = 8,
    ValueOverflow = 11,
    UnknownImageFormat = 13,
    UnsupportedGdiplusVersion = 17,
    GdiplusNotInitialized = 18,
    PropertyNotFound = 19,
};

// Pixel formats: bits 8-15 hold the bits per pixel; the flags above them
// mark indexed, alpha, premultiplied and extended formats.
using PixelFormat = std::int32_t;
inline constexpr PixelFormat PixelFormat1bppIndexed = 0x30101;
inline constexpr PixelFormat PixelFormat4bppIndexed = 0x30402;
inline constexpr PixelFormat PixelFormat8bppIndexed = 0x30803;
inline constexpr PixelFormat PixelFormat16bppGrayScale = 0x101004;
inline constexpr PixelFormat PixelFormat16bppRGB555 = 0x21005;
inline constexpr PixelFormat PixelFormat16bppRGB565 = 0x21006;
inline constexpr PixelFormat PixelFormat16bppARGB1555 = 0x61007;
inline constexpr PixelFormat PixelFormat24bppRGB = 0x21808;
inline constexpr PixelFormat PixelFormat32bppRGB = 0x22009;
inline constexpr PixelFormat PixelFormat32bppARGB = 0x26200A;
inline constexpr PixelFormat PixelFormat32bppPARGB = 0xE200B;
inline constexpr PixelFormat PixelFormat48bppRGB = 0x10300C;
inline constexpr PixelFormat PixelFormat64bppARGB = 0x34400D;
inline constexpr PixelFormat PixelFormat64bppPARGB = 0x1A400E;

enum Unit : std::int32_t { UnitWorld = 0, UnitDisplay = 1, UnitPixel = 2 };

enum RotateFlipType : std::int32_t {
    RotateNoneFlipNone = 0,
    Rotate90FlipNone = 1,
    Rotate180FlipNone = 2,
    Rotate270FlipNone = 3,
    RotateNoneFlipX = 4,
    Rotate90FlipX = 5,
    Rotate180FlipX = 6, // the same as a vertical flip
    Rotate270FlipX = 7,
    RotateNoneFlipY = 6,
};

// ImageLockModeUserInputBuf: the caller gives the rows (BitmapData Scan0 and
// Stride) and a read lock writes the image into them.
enum ImageLockMode : std::uint32_t {
    ImageLockModeRead = 1,
    ImageLockModeWrite = 2,
    ImageLockModeUserInputBuf = 4
};

struct RectF {
    REAL X = 0, Y = 0, Width = 0, Height = 0;
};

struct Rect {
    std::int32_t X = 0, Y = 0, Width = 0, Height = 0;
};

struct BitmapData {
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    std::int32_t Stride = 0;
    std::int32_t PixelFormat = 0; // a PixelFormat value
    void* Scan0 = nullptr;
    std::uintptr_t Reserved = 0;
};

// A palette of at most 256 entries; GdipGetImagePaletteSize names the bytes
// that are in use (8 + 4 × Count).
struct ColorPalette {
    std::uint32_t Flags = 0;
    std::uint32_t Count = 0;
    ARGB Entries[256] = {};
};

// An image property; GdipGetPropertyItem writes the item and, right behind
// it in the same buffer, the bytes Value points to.
struct PropertyItem {
    PROPID id = 0;
    std::uint32_t length = 0;
    std::uint16_t type = 0;
    void* value = nullptr;
};

inline constexpr PROPID PropertyTagFrameDelay = 0x5100;
inline constexpr std::uint16_t PropertyTagTypeLong = 4;

struct GdiplusStartupInput {
    std::uint32_t GdiplusVersion = 1;
    void* DebugEventCallback = nullptr;
    bool SuppressBackgroundThread = false;
    bool SuppressExternalCodecs = false;
};

// Raw formats: the file format an image was decoded from.
inline const GUID ImageFormatMemoryBMP{QStringLiteral("{B96B3CAA-0728-11D3-9D7B-0000F81EF32E}")};
inline const GUID ImageFormatBMP{QStringLiteral("{B96B3CAB-0728-11D3-9D7B-0000F81EF32E}")};
inline const GUID ImageFormatEMF{QStringLiteral("{B96B3CAC-0728-11D3-9D7B-0000F81EF32E}")};
inline const GUID ImageFormatWMF{QStringLiteral("{B96B3CAD-0728-11D3-9D7B-0000F81EF32E}")};
inline const GUID ImageFormatJPEG{QStringLiteral("{B96B3CAE-0728-11D3-9D7B-0000F81EF32E}")};
inline const GUID ImageFormatPNG{QStringLiteral("{B96B3CAF-0728-11D3-9D7B-0000F81EF32E}")};
inline const GUID ImageFormatGIF{QStringLiteral("{B96B3CB0-0728-11D3-9D7B-0000F81EF32E}")};
inline const GUID ImageFormatTIFF{QStringLiteral("{B96B3CB1-0728-11D3-9D7B-0000F81EF32E}")};
inline const GUID ImageFormatEXIF{QStringLiteral("{B96B3CB2-0728-11D3-9D7B-0000F81EF32E}")};
inline const GUID ImageFormatIcon{QStringLiteral("{B96B3CB5-0728-11D3-9D7B-0000F81EF32E}")};

// Frame dimensions: frames in time (animated GIF) and pages (TIFF).
inline const GUID FrameDimensionTime{QStringLiteral("{6AEDBD6D-3FB5-418A-83A6-7F45229DC872}")};
inline const GUID FrameDimensionPage{QStringLiteral("{7462DC86-6180-4C7E-8E3F-EE7333A7A483}")};

} // namespace platform::gdiplus
