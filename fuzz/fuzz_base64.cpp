// Decodes arbitrary text as Base64. The decoder's run-time errors (length,
// index, call) are results, not faults; anything else is a fault.
#include "foundation/Base64.h"
#include "platform/core/RuntimeError.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Base64 decoder;
    const auto* chars = reinterpret_cast<const char*>(data);
    for (const QString& text :
         {QString::fromUtf8(chars, qsizetype(size)), QString::fromLatin1(chars, qsizetype(size))}) {
        try {
            (void)decoder.Decode(text);
        } catch (const platform::RuntimeError&) {
        }
    }
    return 0;
}
