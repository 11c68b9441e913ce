/*
 * Wraps the GDI+ calls that create, use and delete a graphics object. A renderer needs a running
 * token attached first; without one, drawing, deleting and creating from a device context fail
 * with false or an empty handle and do not reach GDI+. A graphics object made here belongs to the
 * caller, who hands it back through DestroyHGraphics.
 */
#include "foundation/image/cGDIpRenderer.h"

#include "foundation/image/cGDIpImage.h"
#include "foundation/image/cGDIpToken.h"
#include "platform/gdiplus/GdiPlus.h"

namespace gdip = platform::gdiplus;

void cGDIpRenderer::AttachTokenClass(const std::shared_ptr<cGDIpToken>& token) {
    // The first running token wins and is shared from then on; later calls change nothing, and a
    // null or stopped token is ignored.
    if (!m_objToken && token && token->Token() != 0) {
        m_objToken = token;
    }
}

bool cGDIpRenderer::running() const {
    return m_objToken && m_objToken->Token() != 0;
}

gdip::GpGraphics cGDIpRenderer::CreateGraphicsFromImageClass(const cGDIpImage* image) const {
    if (!image || image->handle() == gdip::GpImage{}) {
        return {};
    }
    gdip::GpGraphics graphics{};
    if (gdip::GdipGetImageGraphicsContext(image->handle(), &graphics) != gdip::Ok) {
        return {};
    }
    return graphics;
}

gdip::GpGraphics cGDIpRenderer::CreateHGraphicsFromHDC(gdip::HDC dc) const {
    if (!running() || dc == gdip::HDC{}) {
        return {};
    }
    gdip::GpGraphics graphics{};
    if (gdip::GdipCreateFromHDC(dc, &graphics) != gdip::Ok) {
        return {};
    }
    return graphics;
}

bool cGDIpRenderer::DestroyHGraphics(gdip::GpGraphics graphics) const {
    if (!running() || graphics == gdip::GpGraphics{}) {
        return false;
    }
    return gdip::GdipDeleteGraphics(graphics) == gdip::Ok;
}

bool cGDIpRenderer::RenderToHGraphics(gdip::GpImage image, gdip::GpGraphics graphics, std::int32_t destX,
                                      std::int32_t destY, std::int32_t destWidth, std::int32_t destHeight,
                                      std::int32_t srcX, std::int32_t srcY, std::int32_t srcWidth,
                                      std::int32_t srcHeight, gdip::GpImageAttributes attributes) const {
    if (!running() || image == gdip::GpImage{} || graphics == gdip::GpGraphics{}) {
        return false;
    }
    // The source rectangle is in pixels and is stretched to the destination when their sizes
    // differ.
    return gdip::GdipDrawImageRectRectI(graphics, image, destX, destY, destWidth, destHeight, srcX, srcY,
                                        srcWidth, srcHeight, gdip::UnitPixel, attributes, nullptr,
                                        nullptr) == gdip::Ok;
}
