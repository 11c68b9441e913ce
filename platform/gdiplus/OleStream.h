#pragma once

// OLE memory streams on global memory, and the registry form of an
// identifier. Global memory is a shared byte block: a stream made with
// delete-on-release keeps it alive exactly as long as someone holds it.
#include "platform/gdiplus/GdiPlusTypes.h"

#include <QByteArray>
#include <cstdint>

class QFile;
#include <memory>

namespace platform::gdiplus {

using HRESULT = std::int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);

using HGLOBAL = std::shared_ptr<QByteArray>;

// Allocates a movable block of `bytes` bytes (contents zero); no block when
// the size is negative or the memory cannot be had.
[[nodiscard]] HGLOBAL GlobalAlloc(qsizetype bytes);
[[nodiscard]] qsizetype GlobalSize(const HGLOBAL& memory);

// A read-only block showing the bytes of an open file without reading them:
// each page is read when first touched, and the system may drop it again,
// so a large file costs memory only for the parts that are looked at. The
// file is closed; the block keeps its mapping for as long as it is held.
// No block when the file is empty or cannot be mapped.
//
// Pages the file no longer holds when they are read (another writer cut it
// short, or its storage failed) read as zeros and mark the block damaged;
// what was read from a damaged block is not to be trusted.
[[nodiscard]] HGLOBAL GlobalMapFile(std::unique_ptr<QFile> file);
[[nodiscard]] bool GlobalMappingDamaged(const HGLOBAL& memory);

// A block showing `length` bytes of `memory` from `offset`, without a copy;
// it keeps `memory` alive. No block when the range lies outside `memory`.
[[nodiscard]] HGLOBAL GlobalView(const HGLOBAL& memory, qsizetype offset, qsizetype length);

// A stream reading and writing its global memory from a current position.
class IStream {
public:
    explicit IStream(HGLOBAL memory) : memory_(std::move(memory)) {}

    HRESULT Read(void* buffer, std::uint32_t bytes, std::uint32_t* read);
    HRESULT Seek(std::int64_t move, int origin, std::uint64_t* newPosition);
    [[nodiscard]] const HGLOBAL& memory() const { return memory_; }
    [[nodiscard]] qsizetype position() const { return position_; }

private:
    HGLOBAL memory_;
    qsizetype position_ = 0;
};

inline constexpr int STREAM_SEEK_SET = 0;
inline constexpr int STREAM_SEEK_CUR = 1;
inline constexpr int STREAM_SEEK_END = 2;

// A stream over `memory`, or over a new empty block when `memory` is empty.
// The stream shares the block (delete-on-release is the only form offered).
HRESULT CreateStreamOnHGlobal(HGLOBAL memory, bool deleteOnRelease, std::shared_ptr<IStream>* stream);
HRESULT GetHGlobalFromStream(const std::shared_ptr<IStream>& stream, HGLOBAL* memory);

// Writes the identifier as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" with a
// terminating NUL into `buffer`; answers the characters written including
// the NUL, or 0 when `cchMax` is too small.
int StringFromGUID2(const GUID& guid, char16_t* buffer, int cchMax);

} // namespace platform::gdiplus
