// Feeds arbitrary bytes to the image holder's load sequence: the icon and
// cursor decoder, the 32-bit BMP decoder, metafile headers and Qt's decoders
// behind the GDI+ stand-in. The decode limit is lowered so that every image
// a header may claim stays well inside the fuzzer's memory limit.
#include "foundation/image/cGDIpImage.h"
#include "foundation/image/cGDIpToken.h"
#include "platform/gdiplus/GdiPlus.h"

#include <QByteArray>
#include <QGuiApplication>
#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_image";
    static char* argv[] = {name, nullptr};
    static const bool ready = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_LOGGING_RULES", "qt.gui.imageio*=false");
        new QGuiApplication(argc, argv);
        platform::gdiplus::SetDecodeLimit(qint64(64) << 20);
        return true;
    }();
    (void)ready;
    static const auto token = std::make_shared<cGDIpToken>();
    static cGDIpImage image; // reused across inputs, as the photo set does
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    image.LoadPicture_Stream(bytes, token, true);
    (void)image.ImageType();
    (void)image.Height();
    return 0;
}
