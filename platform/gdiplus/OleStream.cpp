/*
 * Provides shared memory blocks and a stream that reads one through a moving position. A block is
 * a shared pointer to a byte array that either owns its bytes or borrows them from a mapped file
 * or another block; a borrowing block also holds the owner, so the memory outlives the handle it
 * was made from. Lost pages of a mapped file read as zeros without an error, so
 * GlobalMappingDamaged has to be asked after the bytes were used and while the block still exists.
 */
#include "platform/gdiplus/OleStream.h"

#include "platform/gdiplus/ImageObjects.h"
#include "platform/gdiplus/MappedFileGuard.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace platform::gdiplus {

HGLOBAL GlobalAlloc(qsizetype bytes) {
    if (bytes < 0) {
        return {};
    }
    try {
        auto memory = std::make_shared<QByteArray>(bytes, Qt::Uninitialized);
        // A file's bytes are copied in next: fewer page faults for large files.
        detail::adviseLargePages(memory->data(), bytes);
        std::memset(memory->data(), 0, static_cast<std::size_t>(bytes));
        return memory;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

qsizetype GlobalSize(const HGLOBAL& memory) {
    return memory ? memory->size() : 0;
}

namespace {

// A block over memory it does not own, and what keeps that memory alive.
// The bytes go before the owner (members are destroyed in reverse order).
template <class Owner> struct BorrowedBlock {
    Owner owner;
    QByteArray bytes;
};

template <class Owner> HGLOBAL borrowedBlock(Owner owner, const char* data, qsizetype length) {
    try {
        auto block = std::make_shared<BorrowedBlock<Owner>>();
        block->owner = std::move(owner);
        block->bytes = QByteArray::fromRawData(data, length);
        // The handle points at the byte array but shares ownership of the whole block, so the
        // owner lives until the last handle goes.
        return HGLOBAL(block, &block->bytes);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

// A mapped file: its reads are guarded for as long as the mapping stands.
struct MappedFile {
    std::unique_ptr<QFile> file; // unmaps when it goes
    int guard = -1;
    MappedFile() = default;
    MappedFile(MappedFile&& other) noexcept
        : file(std::move(other.file)), guard(std::exchange(other.guard, -1)) {}
    // The swap leaves this object's former file and guard with the source, whose destructor
    // releases them, so no guard is given up twice.
    MappedFile& operator=(MappedFile&& other) noexcept {
        std::swap(file, other.file);
        std::swap(guard, other.guard);
        return *this;
    }
    // The body runs before the members are destroyed, so guarding ends while the file is still
    // mapped. A moved-from object holds -1, which unguardMapping ignores.
    ~MappedFile() { detail::unguardMapping(guard); }
};

} // namespace

HGLOBAL GlobalMapFile(std::unique_ptr<QFile> file) {
    if (!file || !file->isOpen()) {
        return {};
    }
    const qint64 size = file->size();
    // An empty file yields an empty handle, the same result as a failed mapping.
    if (size <= 0 || size > std::numeric_limits<qsizetype>::max()) {
        return {};
    }
    uchar* at = file->map(0, size);
    if (!at) {
        return {};
    }
    file->close(); // the mapping stays until the QFile object goes
    MappedFile mapped;
    mapped.guard = detail::guardMapping(at, std::size_t(size));
    mapped.file = std::move(file);
    if (mapped.guard < 0) {
        return {}; // unguarded reads could end the process
    }
    return borrowedBlock(std::move(mapped), reinterpret_cast<const char*>(at), static_cast<qsizetype>(size));
}

bool GlobalMappingDamaged(const HGLOBAL& memory) {
    // The lookup goes by address, so a view into a mapped file also reports damage that lies in
    // the mapping but outside the view.
    return memory && !memory->isEmpty() && detail::mappingDamaged(memory->constData());
}

HGLOBAL GlobalView(const HGLOBAL& memory, qsizetype offset, qsizetype length) {
    // Written as a subtraction so that offset plus length cannot overflow: in a block of 100 bytes
    // a view of 40 may start at 60 but not at 61.
    if (!memory || offset < 0 || length < 0 || offset > memory->size() - length) {
        return {};
    }
    return borrowedBlock(memory, memory->constData() + offset, length);
}

HRESULT IStream::Read(void* buffer, std::uint32_t bytes, std::uint32_t* read) {
    // Seek may leave the position behind the end; the clamp then makes this a read of nothing. A
    // short read still returns S_OK: at position 8 of 10 bytes, asking for 5 copies 2, and only
    // the count tells.
    const qsizetype available = std::max<qsizetype>(0, memory_->size() - position_);
    const qsizetype n = std::min<qsizetype>(bytes, available);
    if (n > 0) {
        std::memcpy(buffer, memory_->constData() + position_, static_cast<std::size_t>(n));
    }
    position_ += n;
    if (read) {
        *read = static_cast<std::uint32_t>(n);
    }
    return S_OK;
}

HRESULT IStream::Seek(std::int64_t move, int origin, std::uint64_t* newPosition) {
    std::int64_t base = 0;
    switch (origin) {
    case STREAM_SEEK_SET:
        base = 0;
        break;
    case STREAM_SEEK_CUR:
        base = position_;
        break;
    case STREAM_SEEK_END:
        base = memory_->size();
        break;
    default:
        return E_INVALIDARG;
    }
    const std::int64_t target = base + move;
    // Just targets before the start are refused, and then the position stays as it was. From the
    // end of 10 bytes, a move of -4 gives 6 and a move of 5 gives 15.
    if (target < 0) {
        return E_INVALIDARG;
    }
    position_ = static_cast<qsizetype>(target);
    if (newPosition) {
        *newPosition = static_cast<std::uint64_t>(target);
    }
    return S_OK;
}

HRESULT CreateStreamOnHGlobal(HGLOBAL memory, bool /*deleteOnRelease*/, std::shared_ptr<IStream>* stream) {
    if (!stream) {
        return E_INVALIDARG;
    }
    if (!memory) {
        // A null handle is not an error here: the stream gets an empty block of its own, so its
        // memory is there to be read and measured.
        memory = GlobalAlloc(0);
        if (!memory) {
            return E_OUTOFMEMORY;
        }
    }
    *stream = std::make_shared<IStream>(std::move(memory));
    return S_OK;
}

HRESULT GetHGlobalFromStream(const std::shared_ptr<IStream>& stream, HGLOBAL* memory) {
    if (!stream || !memory) {
        return E_INVALIDARG;
    }
    *memory = stream->memory();
    return S_OK;
}

int StringFromGUID2(const GUID& guid, char16_t* buffer, int cchMax) {
    const QString text = guid.toString(QUuid::WithBraces).toUpper();
    // The braced form has 38 characters, so with the terminator 39 are needed; a smaller buffer is
    // left untouched and 0 is returned.
    const int needed = static_cast<int>(text.size()) + 1;
    if (!buffer || cchMax < needed) {
        return 0;
    }
    std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), text.size(), buffer);
    buffer[text.size()] = u'\0';
    return needed;
}

} // namespace platform::gdiplus
