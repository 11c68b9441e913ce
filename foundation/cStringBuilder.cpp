/*
 * Collects text in a QString whose length is the allocated room, not the text; used_ marks where
 * the text ends. Both counters are in bytes, hence the halving wherever the buffer is sized or
 * indexed.
 */
#include "foundation/cStringBuilder.h"

#include "platform/core/RuntimeError.h"

#include <cstring>
#include <limits>

namespace {

[[noreturn]] void overflow() {
    throw platform::RuntimeError(platform::errors::Overflow, QStringLiteral("Overflow"));
}

} // namespace

void cStringBuilder::Append(QStringView text) {
    constexpr std::int64_t limit = std::numeric_limits<std::int32_t>::max();
    const std::int64_t n = std::int64_t(text.size()) * 2;
    const std::int64_t needed = std::int64_t(used_) + n;
    if (needed > limit) {
        overflow();
    }
    if (needed > allocated_) {
        // Rounds the shortfall up to whole chunks: with nothing allocated and 16386 bytes needed,
        // (16386 + 16383) / 16384 gives 2 chunks, or 32768 bytes.
        const std::int64_t chunks = (needed - allocated_ + ChunkSize - 1) / ChunkSize;
        const std::int64_t grown = std::int64_t(allocated_) + chunks * ChunkSize;
        if (grown > limit) {
            overflow();
        }
        allocated_ = std::int32_t(grown);
        buffer_.resize(qsizetype(allocated_ / 2));
    }
    if (n > 0) {
        std::memcpy(buffer_.data() + used_ / 2, text.data(), std::size_t(n));
        used_ = std::int32_t(needed);
    }
}

QString cStringBuilder::toString() const {
    return buffer_.left(used_ / 2);
}
