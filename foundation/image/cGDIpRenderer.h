#pragma once

// Drawing for the image holder: graphics on an image or a device context,
// and drawing one image into another. Holds the token without registering
// as a user.
#include "platform/gdiplus/Gdi.h"
#include "platform/gdiplus/GdiPlusTypes.h"

#include <memory>

class cGDIpImage;
class cGDIpToken;

class cGDIpRenderer final {
public:
    // Keeps the token only when none is held yet and GDI+ runs.
    void AttachTokenClass(const std::shared_ptr<cGDIpToken>& token);
    // A graphics drawing into the image object's active image; 0 on failure.
    [[nodiscard]] platform::gdiplus::GpGraphics CreateGraphicsFromImageClass(const cGDIpImage* image) const;
    [[nodiscard]] platform::gdiplus::GpGraphics CreateHGraphicsFromHDC(platform::gdiplus::HDC dc) const;
    bool DestroyHGraphics(platform::gdiplus::GpGraphics graphics) const;
    // Draws the source rectangle of the image into the destination rectangle
    // (pixels).
    bool RenderToHGraphics(platform::gdiplus::GpImage image, platform::gdiplus::GpGraphics graphics,
                           std::int32_t destX, std::int32_t destY, std::int32_t destWidth,
                           std::int32_t destHeight, std::int32_t srcX, std::int32_t srcY,
                           std::int32_t srcWidth, std::int32_t srcHeight,
                           platform::gdiplus::GpImageAttributes attributes) const;

private:
    [[nodiscard]] bool running() const;
    std::shared_ptr<cGDIpToken> m_objToken;
};
