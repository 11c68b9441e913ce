#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>

// The zip control: writes one archive from disk files, which it reads
// itself, and memory files, whose names and bytes its owner hands over while
// the archive is written. Entry names are UTF-8 and carry no folder.
//
// Use: set the properties, add disk files (AddFile), set the two memory-file
// handlers, then Zip(), which writes the archive and gives 0 or one of
// ZipResult. Each memory file's bytes are asked for just before its entry is
// written and dropped right after, so one file's bytes are held at a time;
// disk files are read in small pieces.
namespace platform::zip {

// What Zip() gives. Anything but Success means the caller should tell the
// user; with FilesSkipped the archive stands, holding every other file.
namespace ZipResult {
inline constexpr std::int32_t Success = 0;
inline constexpr std::int32_t NoArchiveName = 1;     // ZipFilename is empty
inline constexpr std::int32_t ArchiveNotCreated = 2; // the folder is missing or not writable
inline constexpr std::int32_t NothingToZip = 3;      // no file reached the archive; none is left
inline constexpr std::int32_t FilesSkipped = 4;      // disk files that could not be read were left out
inline constexpr std::int32_t WriteFailed = 5;       // writing failed (disk full, ...); no archive is left
} // namespace ZipResult

// The properties by their dispatch identifiers, for SetProperty.
namespace ZipProperty {
inline constexpr int Comment = 300;
inline constexpr int ZipFilename = 100;
inline constexpr int CreateNew = 103;
inline constexpr int CompressionMethod = 102;
inline constexpr int UniqueEntryNames = 313;
inline constexpr int CompressionLevel = 400;
inline constexpr int MemoryFilesWithDiskFiles = 201;
} // namespace ZipProperty

// CompressionMethod values.
namespace ZipMethod {
// Stores what is already compressed (JPEG, PNG and GIF content of a disk
// file; a memory file named .jpg, .jpeg, .png or .gif, whose bytes come only
// while writing) and deflates the rest, as `zip -n` does.
inline constexpr std::int32_t ByContent = 0;
inline constexpr std::int32_t Store = 1;   // every entry stored
inline constexpr std::int32_t Deflate = 8; // every entry deflated
} // namespace ZipMethod

class ZipArchive final {
public:
    // The owner names the next memory file: fileProvided true with a user
    // tag (handed back with the data request) and a file name (its folder is
    // dropped), or fileProvided false when there are no more.
    using QueryMemoryFileHandler =
        std::function<void(std::int32_t& userTag, QString& fileName, bool& fileProvided)>;
    // The owner hands over (part of) the bytes of a memory file; the request
    // repeats until endOfData is set. A memory file whose bytes come back
    // empty is left out of the archive: its owner could not read it. Each
    // memory file is asked for once, whatever fails before or after it.
    using ZippingMemoryFileHandler =
        std::function<void(std::int32_t userTag, const QString& fileName, QByteArray& data, bool& endOfData)>;

    ZipArchive();
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // 300: the archive's comment; empty text writes none.
    QString Comment;
    // 100: the archive's full path.
    QString ZipFilename;
    // 103: True: the archive is always a new file, never added to or
    // replacing another: when the name is taken, " (1)", " (2)", ... go
    // before ".zip". False: an existing file of the name is replaced.
    bool CreateNew = true;
    // 102: one of ZipMethod.
    std::int32_t CompressionMethod = ZipMethod::ByContent;
    // 313: True: an entry whose name is already in the archive (whatever its
    // case, so nothing is lost when it is unpacked where case does not
    // count) gets " (1) ", " (2) ", ... before its extension ("a.jpg",
    // "a (1) .jpg"). False: a later entry replaces the earlier one.
    bool UniqueEntryNames = true;
    // 400: the deflate level, 1 (fastest) to 9 (smallest).
    std::int32_t CompressionLevel = 6;
    // 201: False: memory files are asked for only when no disk file was
    // added, so a file offered both ways enters once. True: they are asked
    // for in any case, after the disk files.
    bool MemoryFilesWithDiskFiles = false;

    // Sets a property by its dispatch identifier (ZipProperty); error 5 for
    // another identifier or a value of the wrong kind.
    void SetProperty(int dispatchId, const QVariant& value);

    // 3000: adds a disk file; its entry is named after the file without its folder.
    void AddFile(const QString& path);
    [[nodiscard]] const QStringList& Files() const { return files_; }
    void ClearFiles() { files_.clear(); }

    QueryMemoryFileHandler QueryMemoryFile;
    ZippingMemoryFileHandler ZippingMemoryFile;
    // Called now and then while writing with the share done (0 to 1), so the
    // owner can move a meter and let pending events run.
    std::function<void(double done)> Progress;

    // 3103: writes the archive; 0 or one of ZipResult.
    [[nodiscard]] std::int32_t Zip();

    // After Zip(): the archive written (ZipFilename, or the name with its
    // " (n)"), empty when none was; the disk files left out.
    [[nodiscard]] const QString& WrittenArchive() const { return written_; }
    [[nodiscard]] const QStringList& SkippedFiles() const { return skipped_; }

    // The entry name a file name gets: the text after the last "/", with
    // "\" and control characters replaced by "_" and a name of dots only
    // (or none) prefixed with "_".
    [[nodiscard]] static QString EntryName(const QString& fileName);

private:
    struct Impl;
    QStringList files_;
    QString written_;
    QStringList skipped_;
};

} // namespace platform::zip
