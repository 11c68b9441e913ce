#pragma once

// The GDI+ flat API calls of the image check, on Qt's image decoders.
//
// Decoding names its format by content like GDI+: BMP, GIF (frame count and
// frame delays, property 0x5100), JPEG, PNG, TIFF (page count), ICO, and
// EMF/WMF headers (bounds and resolution; drawing a metafile paints
// nothing on this platform). Every image of a decoded frame is limited to
// DecodeLimit() bytes at 32 bits per pixel; a header claiming more is
// refused with OutOfMemory before any pixel memory is allocated.
#include "platform/gdiplus/Gdi.h"
#include "platform/gdiplus/GdiPlusTypes.h"
#include "platform/gdiplus/OleStream.h"

#include <memory>

namespace platform::gdiplus {

// Default limit: 512 MiB of 32-bit pixels (134 megapixels) per frame, so a
// hostile header costs at most that plus one copy, and a 100-megapixel photo
// still loads.
inline constexpr qint64 DefaultDecodeLimit = qint64(512) << 20;
void SetDecodeLimit(qint64 bytes);
[[nodiscard]] qint64 DecodeLimit();

using ImageAbort = bool (*)(void*);

Status GdiplusStartup(std::int32_t* token, const GdiplusStartupInput* input, void* output);
void GdiplusShutdown(std::int32_t token);

Status GdipLoadImageFromStream(const std::shared_ptr<IStream>& stream, GpImage* image);
Status GdipDisposeImage(GpImage image);
Status GdipGetImageRawFormat(GpImage image, GUID* format);
Status GdipGetImagePixelFormat(GpImage image, PixelFormat* format);
Status GdipGetImageBounds(GpImage image, RectF* bounds, Unit* unit);
Status GdipGetImageHorizontalResolution(GpImage image, REAL* dpi);
Status GdipGetImageVerticalResolution(GpImage image, REAL* dpi);
Status GdipImageGetFrameCount(GpImage image, const GUID* dimension, std::uint32_t* count);
Status GdipGetPropertyItemSize(GpImage image, PROPID id, std::uint32_t* size);
Status GdipGetPropertyItem(GpImage image, PROPID id, std::uint32_t size, PropertyItem* buffer);
Status GdipGetImagePaletteSize(GpImage image, std::int32_t* size);
Status GdipGetImagePalette(GpImage image, ColorPalette* palette, std::int32_t size);
Status GdipImageRotateFlip(GpImage image, RotateFlipType type);

Status GdipBitmapLockBits(GpBitmap bitmap, const Rect* rect, std::uint32_t flags, PixelFormat format,
                          BitmapData* locked);
Status GdipBitmapUnlockBits(GpBitmap bitmap, BitmapData* locked);
Status GdipBitmapGetPixel(GpBitmap bitmap, std::int32_t x, std::int32_t y, ARGB* color);
// With `scan0` the bitmap works on the caller's memory, which must outlive it.
Status GdipCreateBitmapFromScan0(std::int32_t width, std::int32_t height, std::int32_t stride,
                                 PixelFormat format, std::uint8_t* scan0, GpBitmap* bitmap);
Status GdipCreateBitmapFromHBITMAP(HBITMAP section, void* palette, GpBitmap* bitmap);
Status GdipCreateBitmapFromGraphics(std::int32_t width, std::int32_t height, GpGraphics target,
                                    GpBitmap* bitmap);

Status GdipGetImageGraphicsContext(GpImage image, GpGraphics* graphics);
Status GdipCreateFromHDC(HDC dc, GpGraphics* graphics);
Status GdipDeleteGraphics(GpGraphics graphics);
Status GdipDrawImageRectRectI(GpGraphics graphics, GpImage image, std::int32_t dstX, std::int32_t dstY,
                              std::int32_t dstWidth, std::int32_t dstHeight, std::int32_t srcX,
                              std::int32_t srcY, std::int32_t srcWidth, std::int32_t srcHeight, Unit srcUnit,
                              GpImageAttributes attributes, ImageAbort callback, void* callbackData);
Status GdipDisposeImageAttributes(GpImageAttributes attributes);

// Live objects of the layer, for tests that check nothing leaks.
[[nodiscard]] int LiveImageCount();
[[nodiscard]] int LiveSectionCount();

} // namespace platform::gdiplus
