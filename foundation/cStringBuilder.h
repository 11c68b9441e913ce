#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>

// A growable text buffer: appending copies only the appended characters, and
// the buffer grows by whole chunks of 16384 bytes (two bytes a character), so
// text collected piece by piece costs linear time. The JSON reader collects
// string contents in one; the upload server offers the class as well.
class cStringBuilder final {
public:
    static constexpr std::int32_t ChunkSize = 16384;

    // Raises error 6 when the used or allocated size would pass 2^31 - 1 bytes.
    void Append(QStringView text);

    // Everything appended so far; empty text when nothing was appended.
    [[nodiscard]] QString toString() const;

    [[nodiscard]] std::int32_t usedBytes() const { return used_; }
    [[nodiscard]] std::int32_t allocatedBytes() const { return allocated_; }

private:
    QString buffer_;
    std::int32_t used_ = 0;
    std::int32_t allocated_ = 0;
};
