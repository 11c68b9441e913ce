// Reads arbitrary bytes as JSON text: twice, once as UTF-8 and once with each
// byte as one character, so unpaired surrogates and odd characters are met.
#include "foundation/JSON.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto* chars = reinterpret_cast<const char*>(data);
    (void)JSON::ReadJson(QString::fromUtf8(chars, qsizetype(size)));
    (void)JSON::ReadJson(QString::fromLatin1(chars, qsizetype(size)));
    return 0;
}
