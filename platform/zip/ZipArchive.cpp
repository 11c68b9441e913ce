#include "platform/zip/ZipArchive.h"

#include "platform/core/RegularFile.h"
#include "platform/core/RuntimeError.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cstring>
#include <ctime>
#include <optional>
#include <vector>
#include <zip.h>

namespace platform::zip {
namespace {

// Entries beyond this many, or a memory file beyond this size, are refused:
// the owner's handlers are not trusted to end.
constexpr qsizetype kMaxEntries = 1 << 20;
constexpr qint64 kMaxMemoryFile = qint64(1) << 30;
// The oldest time a zip entry can carry (1 January 1980, with a day's room
// for time zones).
constexpr std::time_t kOldestEntryTime = 315619200;
constexpr int kMaxNameClashes = 10000;

// Compares the leading bytes with the JPEG, PNG and GIF signatures. The longest of them, PNG's,
// has 8 bytes, so a caller should pass that many; a shorter or empty head just fails to match what
// it cannot hold.
bool isCompressedContent(const QByteArray& head) {
    return head.startsWith("\xFF\xD8\xFF") || head.startsWith("\x89PNG\r\n\x1A\n") ||
           head.startsWith("GIF87a") || head.startsWith("GIF89a");
}

bool isCompressedName(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        return false;
    }
    const QString ext = name.mid(dot + 1).toLower();
    return ext == QStringLiteral("jpg") || ext == QStringLiteral("jpeg") || ext == QStringLiteral("jpe") ||
           ext == QStringLiteral("png") || ext == QStringLiteral("gif");
}

// An invalid time becomes the present one, and anything before the oldest entry time is raised to
// it, so a file dated 1970 is entered as 2 January 1980 (UTC).
std::time_t entryTime(const QDateTime& when) {
    const qint64 secs = when.isValid() ? when.toSecsSinceEpoch() : QDateTime::currentSecsSinceEpoch();
    return secs < kOldestEntryTime ? kOldestEntryTime : std::time_t(secs);
}

// "a.jpg" -> "a (n) .jpg"; a name without an extension gets " (n)" at its end.
QString numberedName(const QString& name, int n) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString number = QStringLiteral(" (") + QString::number(n) + QLatin1Char(')');
    // A dot in first place does not start an extension: ".jpg" with 1 becomes ".jpg (1)".
    if (dot <= 0) {
        return name + number;
    }
    return name.left(dot) + number + QLatin1Char(' ') + name.mid(dot);
}

} // namespace

// One entry of the archive and the state of its source while it is written.
struct ZipArchive::Impl {
    struct Entry {
        const ZipArchive* owner = nullptr;
        bool memory = false;
        QString path;         // disk file
        std::int32_t tag = 0; // memory file
        QString fileName;     // memory file, as its owner named it
        QString baseName;     // the entry's name before clashes are numbered
        bool store = false;
        qint64 size = 0;
        std::time_t mtime = 0;
        bool excluded = false;  // left out after a failure
        zip_uint64_t index = 0; // in the archive being written

        // Per write.
        bool fetched = false;
        bool checked = false; // its source was tried (at the first stat)
        bool failed = false;
        // Its bytes could not be had before the entry was begun: it is
        // written empty and taken out of the finished archive, so that the
        // others are neither asked for nor read again.
        bool leftOut = false;
        QByteArray data;
        qint64 pos = 0;
        std::unique_ptr<QFile> file;
        zip_error_t error{};

        void reset() {
            fetched = false;
            checked = false;
            failed = false;
            leftOut = false;
            data = QByteArray();
            pos = 0;
            file.reset();
            zip_error_fini(&error);
            zip_error_init(&error);
        }

        // Records the failure for both readers: failed for Zip(), error for libzip's
        // ZIP_SOURCE_ERROR. The -1 is the callback's failure value, so a case can return this call
        // directly.
        zip_int64_t fail(int code) {
            failed = true;
            data = QByteArray();
            file.reset();
            zip_error_set(&error, code, 0);
            return -1;
        }

        // Opens the disk file, once per write; false when it cannot be read.
        bool openDiskFile() {
            if (file) {
                return true;
            }
            // Only a regular file is opened: a pipe or device would block or never end.
            file = std::make_unique<QFile>();
            if (!platform::OpenRegularFile(*file, path)) {
                file.reset();
                return false;
            }
            return true;
        }

        // The memory file's bytes, asked of the owner once per write.
        bool fetch() {
            // Stat and open both come here; the second call answers from the first one's outcome,
            // a failed one included, without calling the owner.
            if (fetched) {
                return !failed;
            }
            fetched = true;
            QByteArray all;
            // The owner's code runs below libzip's C functions here, and an exception must not
            // pass through them; it becomes a read error of this entry.
            try {
                bool end = false;
                while (!end) {
                    QByteArray chunk;
                    if (owner->ZippingMemoryFile) {
                        owner->ZippingMemoryFile(tag, fileName, chunk, end);
                    } else {
                        end = true;
                    }
                    if (chunk.isEmpty()) {
                        break; // nothing more is coming, whatever the flag says
                    }
                    // Tested before the append, so the buffer does not grow past the limit:
                    // exactly 1 GiB passes, one byte more fails the entry.
                    if (all.size() + chunk.size() > kMaxMemoryFile) {
                        fail(ZIP_ER_MEMORY);
                        return false;
                    }
                    all += chunk;
                }
            } catch (...) {
                fail(ZIP_ER_READ);
                return false;
            }
            if (all.isEmpty()) {
                fail(ZIP_ER_READ);
                return false;
            }
            data = std::move(all);
            size = data.size();
            return true;
        }
    };

    static zip_int64_t source(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
        auto* e = static_cast<Entry*>(state);
        switch (cmd) {
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                  ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                                  ZIP_SOURCE_SUPPORTS, -1);
        case ZIP_SOURCE_STAT: {
            auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &e->error);
            if (st == nullptr) {
                return -1;
            }
            // A memory file's size is known once its bytes are there; they
            // are asked for here, just before the entry is written. A disk
            // file is opened here too, so that either failure is known
            // before the entry is begun.
            if (!e->checked) {
                e->checked = true;
                const bool ready = e->memory ? e->fetch() : e->openDiskFile();
                if (!ready) {
                    e->leftOut = true;
                    e->failed = false;
                    zip_error_init(&e->error);
                }
            }
            zip_stat_init(st);
            st->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
            st->size = e->leftOut ? 0 : zip_uint64_t(e->size);
            st->mtime = e->mtime;
            return zip_int64_t(sizeof(*st));
        }
        case ZIP_SOURCE_OPEN:
            e->pos = 0;
            if (e->leftOut) {
                return 0;
            }
            if (e->memory) {
                return e->fetch() ? 0 : -1;
            }
            if (!e->openDiskFile() || !e->file->seek(0)) {
                return e->fail(ZIP_ER_OPEN);
            }
            return 0;
        case ZIP_SOURCE_READ: {
            if (e->leftOut) {
                return 0;
            }
            if (e->memory) {
                const qint64 n = std::min<qint64>(qint64(len), e->data.size() - e->pos);
                std::memcpy(data, e->data.constData() + e->pos, std::size_t(n));
                e->pos += n;
                return n;
            }
            const qint64 n = e->file ? e->file->read(static_cast<char*>(data), qint64(len)) : -1;
            return n < 0 ? e->fail(ZIP_ER_READ) : n;
        }
        case ZIP_SOURCE_CLOSE:
            // The bytes go as soon as the entry is written.
            e->data = QByteArray();
            e->file.reset();
            return 0;
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&e->error, data, len);
        case ZIP_SOURCE_FREE:
            return 0; // the entry belongs to the writer
        default:
            zip_error_set(&e->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    // Bridges libzip's plain function pointer to the object's Progress handler; state is the
    // ZipArchive given at registration. It runs inside zip_close, on the thread that called Zip().
    static void progress(zip_t*, double done, void* state) {
        const auto* self = static_cast<const ZipArchive*>(state);
        if (self->Progress) {
            self->Progress(done);
        }
    }

    // Reserves the archive's name: a new file made exclusively, numbered on
    // a clash. The writer later puts the archive in its place.
    static std::optional<QString> reserve(const QString& path, bool createNew) {
        if (!createNew) {
            return path;
        }
        // The suffix is kept as written: "Trip.ZIP" clashing once becomes "Trip (1).ZIP", and
        // "Trip" without a suffix becomes "Trip (1)".
        const bool zipSuffix = path.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive);
        const QString stem = zipSuffix ? path.left(path.size() - 4) : path;
        const QString suffix = zipSuffix ? path.right(4) : QString();
        for (int n = 0; n < kMaxNameClashes; ++n) {
            const QString candidate =
                n == 0 ? path : stem + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')') + suffix;
            QFile file(candidate);
            // NewOnly makes the test for the name and its creation one step, so another program
            // cannot take it in between. The file closes on return and stays behind empty to hold
            // the name.
            if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                return candidate;
            }
            const QFileInfo info(candidate);
            // exists() follows links and is false for a broken one, so isSymLink() is needed to
            // count that as a clash and try the next number.
            if (!info.exists() && !info.isSymLink()) {
                return std::nullopt; // not a clash: the folder is missing or closed
            }
        }
        return std::nullopt;
    }

    // Deletes the left-out entries from the written archive and gives the
    // kept ones the names they would have had without them. False when
    // nothing is kept or the archive cannot be rewritten.
    static bool removeEntries(const QString& path, const std::vector<Entry*>& leftOut,
                              const std::vector<Entry*>& kept, bool uniqueNames) {
        if (kept.empty()) {
            return false;
        }
        int openError = 0;
        zip_t* za = zip_open(QFile::encodeName(path).constData(), 0, &openError);
        if (za == nullptr) {
            return false;
        }
        bool ok = true;
        for (const Entry* e : leftOut) {
            ok = ok && zip_delete(za, e->index) == 0;
        }
        if (uniqueNames) {
            QSet<QString> taken;
            for (const Entry* e : kept) {
                QString name = e->baseName;
                for (int n = 1; taken.contains(name.toCaseFolded()) && n < kMaxEntries; ++n) {
                    name = numberedName(e->baseName, n);
                }
                taken.insert(name.toCaseFolded());
                const char* current = zip_get_name(za, e->index, ZIP_FL_ENC_RAW);
                const QByteArray utf8 = name.toUtf8();
                // A name still held by a later entry stays numbered as it was.
                if (current != nullptr && utf8 != current) {
                    (void)zip_file_rename(za, e->index, utf8.constData(), ZIP_FL_ENC_UTF_8);
                }
            }
        }
        if (!ok || zip_close(za) != 0) {
            zip_discard(za);
            return false;
        }
        return true;
    }

    static void removeReservation(const QString& path) {
        const QFileInfo info(path);
        if (info.isFile() && !info.isSymLink() && info.size() == 0) {
            QFile::remove(path);
        }
    }
};

ZipArchive::ZipArchive() = default;
ZipArchive::~ZipArchive() = default;

// The checks run before the assignment, so a refused value leaves the property as it was.
// Conversion follows QVariant: the text "7" is accepted as the level 7.
void ZipArchive::SetProperty(int dispatchId, const QVariant& value) {
    const auto wrongKind = [] {
        throw RuntimeError(errors::InvalidCall, QStringLiteral("Invalid procedure call or argument"));
    };
    const auto asBool = [&] {
        if (!value.canConvert<bool>()) {
            wrongKind();
        }
        return value.toBool();
    };
    const auto asInt = [&] {
        bool ok = false;
        const int v = value.toInt(&ok);
        if (!ok) {
            wrongKind();
        }
        return v;
    };
    switch (dispatchId) {
    case ZipProperty::Comment:
        Comment = value.toString();
        break;
    case ZipProperty::ZipFilename:
        ZipFilename = value.toString();
        break;
    case ZipProperty::CreateNew:
        CreateNew = asBool();
        break;
    case ZipProperty::CompressionMethod: {
        const int method = asInt();
        if (method != ZipMethod::ByContent && method != ZipMethod::Store && method != ZipMethod::Deflate) {
            wrongKind();
        }
        CompressionMethod = method;
        break;
    }
    case ZipProperty::UniqueEntryNames:
        UniqueEntryNames = asBool();
        break;
    case ZipProperty::CompressionLevel: {
        const int level = asInt();
        if (level < 1 || level > 9) {
            wrongKind();
        }
        CompressionLevel = level;
        break;
    }
    case ZipProperty::MemoryFilesWithDiskFiles:
        MemoryFilesWithDiskFiles = asBool();
        break;
    default:
        wrongKind();
    }
}

void ZipArchive::AddFile(const QString& path) {
    files_.append(path);
}

// Without a "/" lastIndexOf gives -1 and the whole text is kept. "/a/b.jpg" becomes "b.jpg" and
// "x\y" becomes "x_y".
QString ZipArchive::EntryName(const QString& fileName) {
    QString name = fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1);
    for (QChar& c : name) {
        if (c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F ||
            c.category() == QChar::Other_Control) {
            c = QLatin1Char('_');
        }
    }
    // Starts true, so an empty name counts as dots only and becomes "_"; ".." becomes "_..".
    bool dotsOnly = true;
    for (const QChar c : name) {
        dotsOnly = dotsOnly && c == QLatin1Char('.');
    }
    return dotsOnly ? QLatin1Char('_') + name : name;
}

std::int32_t ZipArchive::Zip() {
    written_.clear();
    skipped_.clear();
    if (ZipFilename.isEmpty()) {
        return ZipResult::NoArchiveName;
    }

    std::vector<std::unique_ptr<Impl::Entry>> entries;
    const auto storeFor = [this](bool compressed) {
        return CompressionMethod == ZipMethod::Store ||
               (CompressionMethod == ZipMethod::ByContent && compressed);
    };
    for (const QString& path : files_) {
        QFile file;
        if (!platform::OpenRegularFile(file, path)) {
            skipped_.append(path);
            continue;
        }
        auto e = std::make_unique<Impl::Entry>();
        e->owner = this;
        e->path = path;
        e->baseName = EntryName(path);
        e->store = storeFor(isCompressedContent(file.read(8)));
        e->size = file.size();
        e->mtime = entryTime(file.fileTime(QFileDevice::FileModificationTime));
        entries.push_back(std::move(e));
    }
    if (QueryMemoryFile && (files_.isEmpty() || MemoryFilesWithDiskFiles)) {
        const std::time_t now = entryTime(QDateTime::currentDateTime());
        for (qsizetype asked = 0; asked < kMaxEntries; ++asked) {
            std::int32_t tag = 0;
            QString name;
            bool provided = false;
            QueryMemoryFile(tag, name, provided);
            if (!provided) {
                break;
            }
            auto e = std::make_unique<Impl::Entry>();
            e->owner = this;
            e->memory = true;
            e->tag = tag;
            e->fileName = name;
            e->baseName = EntryName(name);
            e->store = storeFor(isCompressedName(e->baseName));
            e->mtime = now;
            entries.push_back(std::move(e));
        }
    }

    const std::optional<QString> target = Impl::reserve(ZipFilename, CreateNew);
    if (!target) {
        return ZipResult::ArchiveNotCreated;
    }
    const QByteArray nativeTarget = QFile::encodeName(*target);
    const int level = std::clamp(CompressionLevel, 1, 9);

    // Written in one pass; an entry that fails on the way (a memory file that
    // comes back empty, a disk file gone) is left out and the pass repeated.
    for (;;) {
        // Truncating: the reserved name holds nothing yet, and a replaced
        // archive is never read.
        int openError = 0;
        zip_t* za = zip_open(nativeTarget.constData(), ZIP_CREATE | ZIP_TRUNCATE, &openError);
        if (za == nullptr) {
            if (CreateNew) {
                Impl::removeReservation(*target);
            }
            return ZipResult::ArchiveNotCreated;
        }
        QSet<QString> taken;
        qsizetype added = 0;
        for (const auto& e : entries) {
            if (e->excluded) {
                continue;
            }
            e->reset();
            QString name = e->baseName;
            if (UniqueEntryNames) {
                for (int n = 1; taken.contains(name.toCaseFolded()) && n < kMaxEntries; ++n) {
                    name = numberedName(e->baseName, n);
                }
                taken.insert(name.toCaseFolded());
            }
            zip_source_t* src = zip_source_function(za, &Impl::source, e.get());
            if (src == nullptr) {
                continue;
            }
            const QByteArray utf8 = name.toUtf8();
            const zip_int64_t index = zip_file_add(
                za, utf8.constData(), src, ZIP_FL_ENC_UTF_8 | (UniqueEntryNames ? 0 : ZIP_FL_OVERWRITE));
            if (index < 0) {
                zip_source_free(src);
                continue;
            }
            e->index = zip_uint64_t(index);
            zip_set_file_compression(za, zip_uint64_t(index), e->store ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                     e->store ? 0 : zip_uint32_t(level));
            zip_file_set_mtime(za, zip_uint64_t(index), e->mtime, 0);
            ++added;
        }
        if (added == 0) {
            zip_discard(za);
            if (CreateNew) {
                Impl::removeReservation(*target);
            }
            return skipped_.isEmpty() ? ZipResult::NothingToZip : ZipResult::FilesSkipped;
        }
        if (!Comment.isEmpty()) {
            const QByteArray comment = Comment.toUtf8().left(0xFFFF);
            zip_set_archive_comment(za, comment.constData(), zip_uint16_t(comment.size()));
        }
        zip_register_progress_callback_with_state(za, 0.01, &Impl::progress, nullptr, this);

        if (zip_close(za) == 0) {
            break;
        }
        // Written anew only without an entry that failed part way; entries
        // known unreadable stay out and are not asked for again.
        bool anyFailed = false;
        for (const auto& e : entries) {
            if (!e->excluded && (e->failed || e->leftOut)) {
                e->excluded = true;
                anyFailed = anyFailed || e->failed;
                if (!e->memory) {
                    skipped_.append(e->path);
                }
            }
        }
        zip_discard(za);
        for (const auto& e : entries) {
            e->reset();
        }
        if (!anyFailed) {
            if (CreateNew) {
                Impl::removeReservation(*target);
            }
            return ZipResult::WriteFailed;
        }
    }
    // The entries written empty in place of unreadable files come out again;
    // the archive's other entries are copied as they stand.
    std::vector<Impl::Entry*> kept, leftOut;
    for (const auto& e : entries) {
        if (!e->excluded) {
            (e->leftOut ? leftOut : kept).push_back(e.get());
        }
    }
    for (Impl::Entry* e : leftOut) {
        e->excluded = true;
        if (!e->memory) {
            skipped_.append(e->path);
        }
    }
    for (const auto& e : entries) {
        e->reset();
    }
    if (!leftOut.empty() && !Impl::removeEntries(*target, leftOut, kept, UniqueEntryNames)) {
        QFile::remove(*target);
        return kept.empty() ? (skipped_.isEmpty() ? ZipResult::NothingToZip : ZipResult::FilesSkipped)
                            : ZipResult::WriteFailed;
    }
    written_ = *target;
    return skipped_.isEmpty() ? ZipResult::Success : ZipResult::FilesSkipped;
}

} // namespace platform::zip
