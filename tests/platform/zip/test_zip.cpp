// Tests of the zip layer on libzip: stored and deflated entries, memory files and entry names.

#include "platform/core/RuntimeError.h"
#include "platform/zip/ZipArchive.h"
#include "support/QtPrinters.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>

using platform::zip::ZipArchive;
namespace ZipResult = platform::zip::ZipResult;

namespace {

// ZIP method numbers as the reader reports them for an entry: 0 is stored as is, 8 is deflated.
constexpr int Stored = 0;
constexpr int Deflated = 8;

// Encodes a generated picture in the named Qt image format. The pixels depend on x and y alone, so
// a test can call this again and get the same picture to compare with.
QByteArray imageBytes(const char* format, int w = 64, int h = 48) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Red and green step by 40 every 16 pixels and blue varies with each pixel; & 255
            // keeps a channel in one byte on larger pictures. At x = 20, y = 35: red 1 * 40 = 40,
            // green 2 * 40 = 80, blue 700 & 255 = 188.
            img.setPixel(x, y, qRgb((x / 16 * 40) & 255, (y / 16 * 40) & 255, (x * y) & 255));
        }
    }
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, format);
    return out;
}

// A GIF's signature and some bytes: enough for the content test.
const QByteArray gifBytes = QByteArrayLiteral("GIF89a\x02\x00\x02\x00\x80\x00\x00") + QByteArray(40, '\x11');

// Lower-case hex, the form the tests compare with the reader's "sha256" value.
QString sha256(const QByteArray& b) {
    return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex());
}

// What the reader script reported. Each entry is a JSON object, in archive order, with the keys
// the tests look up: name, sha256, size, compressed, method, year and utf8.
struct Read {
    bool ok = false;
    QString bad;
    QString comment;
    QJsonArray entries;
    QStringList names() const {
        QStringList n;
        for (const auto& e : entries) {
            n.append(e.toObject().value(u"name"_qs).toString());
        }
        return n;
    }
    // An index past the end gives an empty object, whose strings are empty and numbers 0. A test
    // then fails on its comparison of names or hashes instead of crashing.
    QJsonObject entry(int i) const { return entries.at(i).toObject(); }
};

// The archive as Python's zipfile reads it, after `unzip -t` found it sound.
Read readArchive(const QString& path) {
    // The checks here are EXPECTs, since ASSERT cannot be used in a function that returns a value.
    // After a failure the caller still gets a Read, possibly with no entries.
    Read r;
    QProcess unzip;
    unzip.start(u"unzip"_qs, {u"-tqq"_qs, path});
    EXPECT_TRUE(unzip.waitForFinished(60000));
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardOutput().toStdString()
                                   << unzip.readAllStandardError().toStdString();
    QProcess py;
    py.start(u"/usr/bin/python3"_qs, {QStringLiteral(ZIP_READER), path});
    EXPECT_TRUE(py.waitForFinished(60000));
    const QByteArray out = py.readAllStandardOutput();
    EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    // Output that is not JSON parses to a null document, whose object is empty; ok then stays
    // false and entries has size 0.
    const QJsonObject o = QJsonDocument::fromJson(out).object();
    r.ok = !o.isEmpty() && py.exitCode() == 0;
    r.bad = o.value(u"bad"_qs).toString();
    r.comment = o.value(u"comment"_qs).toString();
    r.entries = o.value(u"entries"_qs).toArray();
    EXPECT_TRUE(r.bad.isEmpty()) << "bad entry " << r.bad.toStdString();
    return r;
}

// Each test gets a fixture of its own and so a fresh temporary folder, which is removed with its
// contents when the fixture goes. Archive names therefore cannot clash between tests.
class ZipTest : public ::testing::Test {
protected:
    // Creates the parent folders as needed and replaces a file already there. The QFile closes on
    // return, so the bytes are on disk before the path is handed to a ZipArchive.
    QString write(const QString& relative, const QByteArray& bytes) {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Builds the path and creates nothing. Calls without an argument name the same archive, which
    // lets a test set it, check it and remove it without keeping the path.
    QString archive(const QString& name = u"Zembra -03Mar2013-140509.zip"_qs) { return dir.filePath(name); }

    // The settings of the main window's table.
    static void applyTable(ZipArchive& zip, const QString& path) {
        zip.SetProperty(300, QString());
        zip.SetProperty(100, path);
        // Keep an archive that already has this name and write to a numbered name instead; false
        // replaces it.
        zip.SetProperty(103, true);
        // With method 0 the writer picks for each entry by its content: JPEG, PNG and GIF are
        // stored, other data is deflated. With 8 even photos are deflated.
        zip.SetProperty(102, 0);
        zip.SetProperty(313, true);
        zip.SetProperty(400, 6);
        // Memory files are not asked for when there are disk files; PropertiesByIdentifier sets
        // this to true and gets both.
        zip.SetProperty(201, false);
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(ZipTest, DiskFilesKeepTheirBytesAndOnlyWhatShrinksIsDeflated) {
    const QByteArray jpeg = imageBytes("JPEG"), png = imageBytes("PNG"), bmp = imageBytes("BMP");
    const QByteArray text = QByteArray("a line of text that repeats\n").repeated(200);
    // The initialisers write the files, so they exist before AddFile is called. Their order is
    // also the expected order of the entries, which lets the loop below use one index for both.
    const struct {
        QString path;
        QByteArray bytes;
        int method;
    } files[] = {
        {write(u"in/one/photo.jpg"_qs, jpeg), jpeg, Stored},
        {write(u"in/two/picture.PNG"_qs, png), png, Stored},
        {write(u"in/anim.gif"_qs, gifBytes), gifBytes, Stored},
        {write(u"in/scan.bmp"_qs, bmp), bmp, Deflated},
        // Named as a photo, but no JPEG inside: its content decides.
        {write(u"in/notes.jpg"_qs, text), text, Deflated},
    };
    ZipArchive zip;
    applyTable(zip, archive());
    for (const auto& f : files) {
        zip.AddFile(f.path);
    }
    int asked = 0;
    zip.QueryMemoryFile = [&](std::int32_t&, QString&, bool& provided) {
        ++asked;
        provided = false;
    };
    ASSERT_EQ(zip.Zip(), ZipResult::Success);
    EXPECT_EQ(asked, 0) << "with disk files no memory file is asked for";
    EXPECT_EQ(zip.WrittenArchive(), archive());

    const Read r = readArchive(archive());
    ASSERT_EQ(r.entries.size(), 5);
    EXPECT_EQ(r.names(), (QStringList{u"photo.jpg"_qs, u"picture.PNG"_qs, u"anim.gif"_qs, u"scan.bmp"_qs,
                                      u"notes.jpg"_qs}));
    for (int i = 0; i < 5; ++i) {
        const QJsonObject e = r.entry(i);
        EXPECT_EQ(e.value(u"sha256"_qs).toString(), sha256(files[i].bytes)) << i;
        EXPECT_EQ(e.value(u"size"_qs).toInteger(), files[i].bytes.size()) << i;
        EXPECT_EQ(e.value(u"method"_qs).toInt(), files[i].method) << i;
        // A ZIP date without a real time falls back to about 1980, so a recent year shows that the
        // time came from the file just written.
        EXPECT_GE(e.value(u"year"_qs).toInt(), 2020) << "entries carry the files' times";
    }
    // Entry 3 is the bitmap. Being marked as deflated is not enough: it must also have lost more
    // than a tenth, so 1000 bytes would have to end up below 900.
    EXPECT_LT(r.entry(3).value(u"compressed"_qs).toInteger(), bmp.size() * 9 / 10);
}

TEST_F(ZipTest, MemoryFilesAreAskedForWhileWritingOneAtATime) {
    const QList<QByteArray> photos = {imageBytes("JPEG", 300, 200), imageBytes("BMP", 100, 80),
                                      imageBytes("PNG", 90, 90)};
    const QStringList names = {u"/photos/2013/a.jpg"_qs, u"b.bmp"_qs, u"/other/c.png"_qs};
    QStringList events;
    int next = 0;
    QByteArray handedOver;
    ZipArchive zip;
    applyTable(zip, archive());
    zip.QueryMemoryFile = [&](std::int32_t& tag, QString& name, bool& provided) {
        // Asked four times for three photos: the fourth answer is false, which ends the asking and
        // records no event.
        provided = next < photos.size();
        if (provided) {
            tag = next;
            name = names[next];
            ++next;
            events.append(u"name "_qs + QString::number(tag));
        }
    };
    zip.ZippingMemoryFile = [&](std::int32_t tag, const QString& name, QByteArray& data, bool& end) {
        // The callback gets the name as it was given, folders included ("/photos/2013/a.jpg"); the
        // folder is dropped for the entry name alone.
        EXPECT_EQ(name, names[tag]);
        // The bytes handed over before are no longer held by the writer.
        EXPECT_TRUE(handedOver.isNull() || handedOver.isDetached()) << "bytes of the file before " << tag;
        handedOver = photos[tag];
        // QByteArray shares its buffer between copies. Detaching cuts the tie to photos, so the
        // one other holder is data. At the next call handedOver is detached only if the writer has
        // let go of its share, which the check above relies on.
        handedOver.detach();
        data = handedOver;
        end = true;
        events.append(u"data "_qs + QString::number(tag));
    };
    ASSERT_EQ(zip.Zip(), ZipResult::Success);
    // All names are collected before the first bytes are requested, so entry names can be settled
    // without holding a photo.
    EXPECT_EQ(events, (QStringList{u"name 0"_qs, u"name 1"_qs, u"name 2"_qs, u"data 0"_qs, u"data 1"_qs,
                                   u"data 2"_qs}));

    const Read r = readArchive(archive());
    EXPECT_EQ(r.names(), (QStringList{u"a.jpg"_qs, u"b.bmp"_qs, u"c.png"_qs}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r.entry(i).value(u"sha256"_qs).toString(), sha256(photos[i])) << i;
    }
    EXPECT_EQ(r.entry(0).value(u"method"_qs).toInt(), Stored);
    EXPECT_EQ(r.entry(1).value(u"method"_qs).toInt(), Deflated);
    EXPECT_EQ(r.entry(2).value(u"method"_qs).toInt(), Stored);
}

// Unreadable memory files among readable ones are left out, and every file
// is asked for once (in pieces: one request a piece), whatever fails: the
// archive is not written anew. The names are those the archive would have
// had without the unreadable files.
TEST_F(ZipTest, MemoryFilesMayComeInPiecesAndEmptyOnesAreLeftOut) {
    const QByteArray photo = imageBytes("JPEG", 120, 80);
    const QStringList names = {u"a.jpg"_qs, u"a.jpg"_qs, u"a.jpg"_qs, u"b.jpg"_qs,
                               u"A.JPG"_qs, u"c.png"_qs, u"c.png"_qs};
    // Tags, which are also indexes into names: the second a.jpg, b.jpg and the second c.png.
    const std::set<int> unreadable = {1, 3, 6};
    ZipArchive zip;
    applyTable(zip, archive());
    int next = 0;
    zip.QueryMemoryFile = [&](std::int32_t& tag, QString& name, bool& provided) {
        provided = next < names.size();
        tag = next;
        // value() gives an empty string past the end, so the last, refused question needs no
        // bounds check.
        name = names.value(next);
        ++next;
    };
    std::map<int, int> requests;
    zip.ZippingMemoryFile = [&](std::int32_t tag, const QString&, QByteArray& data, bool& end) {
        const int piece = requests[tag]++;
        if (unreadable.count(tag)) {
            // Returns with data and end untouched. One such answer is enough to leave the file
            // out, and it must not be asked for again.
            return; // the owner could not read this one
        }
        // mid(half) takes the rest, so an odd size loses nothing: 5 bytes come as 2 and 3.
        const qsizetype half = photo.size() / 2;
        data = piece == 0 ? photo.left(half) : photo.mid(half);
        end = piece == 1;
    };
    ASSERT_EQ(zip.Zip(), ZipResult::Success);
    for (int tag = 0; tag < names.size(); ++tag) {
        EXPECT_EQ(requests[tag], unreadable.count(tag) ? 1 : 2) << "requests for " << tag;
    }
    const Read r = readArchive(archive());
    // Tags 0, 2, 4 and 5 remain. The unreadable a.jpg uses up no number, so tag 2 becomes (1) and
    // tag 4 becomes (2), and the first c.png keeps its plain name.
    EXPECT_EQ(r.names(), (QStringList{u"a.jpg"_qs, u"a (1) .jpg"_qs, u"A (2) .JPG"_qs, u"c.png"_qs}));
    for (int i = 0; i < r.entries.size(); ++i) {
        EXPECT_EQ(r.entry(i).value(u"sha256"_qs).toString(), sha256(photo));
    }

    // None readable: nothing to zip, no archive left, each asked for once.
    QFile::remove(archive());
    requests.clear();
    next = 0;
    zip.ZippingMemoryFile = [&](std::int32_t tag, const QString&, QByteArray&, bool&) { ++requests[tag]; };
    EXPECT_EQ(zip.Zip(), ZipResult::NothingToZip);
    EXPECT_EQ(requests.size(), std::size_t(names.size()));
    for (const auto& [tag, count] : requests) {
        EXPECT_EQ(count, 1) << tag;
    }
    EXPECT_FALSE(QFileInfo::exists(archive()));
    // The path from the successful run before must not linger after a failed one.
    EXPECT_TRUE(zip.WrittenArchive().isEmpty());
}

TEST_F(ZipTest, EntryNamesAreDistinctUtf8AndCarryNoFolder) {
    const QString unicode = QString::fromUtf8("Fotos Müller 写真.jpg");
    const QStringList paths = {
        write(u"one/a.jpg"_qs, "1"),       write(u"two/a.jpg"_qs, "2"),
        write(u"three/A.JPG"_qs, "3"),     write(u"four/a (1) .jpg"_qs, "4"),
        write(u"five/"_qs + unicode, "5"), write(u"six/back\\slash\tx"_qs, "6"),
        write(u"seven/README"_qs, "7"),    write(u"eight/README"_qs, "8"),
    };
    ZipArchive zip;
    applyTable(zip, archive());
    for (const QString& p : paths) {
        zip.AddFile(p);
    }
    ASSERT_EQ(zip.Zip(), ZipResult::Success);
    const Read r = readArchive(archive());
    // Names are compared without regard to case, so A.JPG clashes with a.jpg and gets (2). The
    // file really called "a (1) .jpg" clashes with a generated name and is numbered in turn, which
    // gives two spaces. The number goes before the extension, followed by a space; README has no
    // extension and gets no trailing space.
    EXPECT_EQ(r.names(), (QStringList{u"a.jpg"_qs, u"a (1) .jpg"_qs, u"A (2) .JPG"_qs, u"a (1)  (1) .jpg"_qs,
                                      unicode, u"back_slash_x"_qs, u"README"_qs, u"README (1)"_qs}));
    EXPECT_TRUE(r.entry(4).value(u"utf8"_qs).toBool());

    // Only "/" separates folders. Backslashes and control characters, 0x7F among them, become "_",
    // a name left empty becomes "_", and ".." gets a "_" in front so that it cannot mean the
    // parent folder.
    const struct {
        QString given;
        QString entry;
    } cases[] = {
        {u"/a/b/c.jpg"_qs, u"c.jpg"_qs},
        {u"c:\\x\\y.jpg"_qs, u"c:_x_y.jpg"_qs},
        {u"new\nline.jpg"_qs, u"new_line.jpg"_qs},
        {u".."_qs, u"_.."_qs},
        {QString(), u"_"_qs},
        {u"/a/"_qs, u"_"_qs},
        {u"del\x7f.jpg"_qs, u"del_.jpg"_qs},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZipArchive::EntryName(c.given), c.entry) << c.given.toStdString();
    }
}

TEST_F(ZipTest, AnArchiveOfTheSameNameIsNeverReplaced) {
    const QString earlier = write(u"Zembra -03Mar2013-140509.zip"_qs, "an earlier archive");
    // With the plain name and (1) both taken, the archive has to go to (2).
    write(u"Zembra -03Mar2013-140509 (1).zip"_qs, "another");
    const QString photo = write(u"in/p.jpg"_qs, imageBytes("JPEG"));
    ZipArchive zip;
    applyTable(zip, earlier);
    zip.AddFile(photo);
    ASSERT_EQ(zip.Zip(), ZipResult::Success);
    EXPECT_EQ(zip.WrittenArchive(), archive(u"Zembra -03Mar2013-140509 (2).zip"_qs));
    QFile f(earlier);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("an earlier archive"));
    EXPECT_EQ(readArchive(zip.WrittenArchive()).names(), QStringList{u"p.jpg"_qs});

    // Replacing, when asked for.
    zip.SetProperty(103, false);
    // The list of files outlasts a run: p.jpg was added once and is in this second archive too.
    ASSERT_EQ(zip.Zip(), ZipResult::Success);
    EXPECT_EQ(zip.WrittenArchive(), earlier);
    EXPECT_EQ(readArchive(earlier).names(), QStringList{u"p.jpg"_qs});
}

TEST_F(ZipTest, UnreadableDiskFilesAreLeftOutAndReported) {
    const QString good = write(u"in/good.jpg"_qs, imageBytes("JPEG"));
    const QString fifo = dir.filePath(u"in/pipe.jpg"_qs);
    // Opening a pipe for reading normally blocks until something writes to it, so the writer has
    // to skip it without waiting, or this test would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.filePath(u"in/folder.jpg"_qs);
    QDir().mkpath(folder);
    const QString missing = dir.filePath(u"in/missing.jpg"_qs);
    const QString locked = write(u"in/locked.jpg"_qs, "x");
    QFile(locked).setPermissions({});
    // Root can open a file that has no permissions, so the expected lists below depend on who runs
    // the test.
    const bool root = QFile(locked).open(QIODevice::ReadOnly);

    ZipArchive zip;
    applyTable(zip, archive());
    for (const QString& p : {fifo, good, folder, missing, locked}) {
        zip.AddFile(p);
    }
    // FilesSkipped does not mean there is no archive: good.jpg is still written, and
    // WrittenArchive names the result.
    EXPECT_EQ(zip.Zip(), ZipResult::FilesSkipped);
    QStringList skipped = {fifo, folder, missing};
    if (!root) {
        skipped.append(locked);
    }
    // Skipped files are listed in the order they were added.
    EXPECT_EQ(zip.SkippedFiles(), skipped);
    QStringList names = {u"good.jpg"_qs};
    if (root) {
        names.append(u"locked.jpg"_qs);
    }
    EXPECT_EQ(readArchive(zip.WrittenArchive()).names(), names);
}

// Disk files are opened one at a time while the archive is written: many
// photos fit in a few file handles.
TEST_F(ZipTest, ManyDiskFilesNeedFewFileHandles) {
    ZipArchive zip;
    applyTable(zip, archive());
    QStringList names;
    for (int i = 0; i < 300; ++i) {
        const QString name = QStringLiteral("p%1.jpg").arg(i);
        // The JPEG signature followed by the number: tiny files, each with different content.
        zip.AddFile(write(u"many/"_qs + name, QByteArray("\xFF\xD8\xFF") + QByteArray::number(i)));
        names.append(name);
    }
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &previous), 0);
    // Counts the handles this process has open now, from Linux's /proc. With 10 open the limit
    // becomes 74, far too few to hold 300 photos open together.
    const qsizetype open =
        QDir(u"/proc/self/fd"_qs).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size();
    rlimit limit = previous;
    // Lowers the soft limit alone. The hard limit stays, so an ordinary user may raise the soft
    // one back afterwards.
    limit.rlim_cur = rlim_t(open + 64);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    // The result is kept and checked after the limit is restored, so that the checks and the
    // processes readArchive starts run under the normal limit.
    const std::int32_t result = zip.Zip();
    ::setrlimit(RLIMIT_NOFILE, &previous);
    EXPECT_EQ(result, ZipResult::Success);
    EXPECT_TRUE(zip.SkippedFiles().isEmpty());
    EXPECT_EQ(readArchive(archive()).names(), names);
}

TEST_F(ZipTest, FailuresLeaveNoArchive) {
    ZipArchive zip;
    // The missing name is reported first, although there are no files either.
    EXPECT_EQ(zip.Zip(), ZipResult::NoArchiveName);

    applyTable(zip, archive());
    EXPECT_EQ(zip.Zip(), ZipResult::NothingToZip);
    zip.AddFile(dir.filePath(u"gone.jpg"_qs));
    // A run whose only disk file is missing reports FilesSkipped, not NothingToZip, and still
    // leaves no archive.
    EXPECT_EQ(zip.Zip(), ZipResult::FilesSkipped);
    EXPECT_FALSE(QFileInfo::exists(archive())) << "no empty archive is left";
    EXPECT_TRUE(zip.WrittenArchive().isEmpty());

    ZipArchive elsewhere;
    // The writer does not create missing folders for the archive.
    applyTable(elsewhere, dir.filePath(u"no/such/folder/x.zip"_qs));
    elsewhere.AddFile(write(u"p.jpg"_qs, "p"));
    EXPECT_EQ(elsewhere.Zip(), ZipResult::ArchiveNotCreated);
}

TEST_F(ZipTest, PropertiesByIdentifier) {
    ZipArchive zip;
    zip.SetProperty(300, u"made by Zembra"_qs);
    zip.SetProperty(102, 8);
    zip.SetProperty(400, 9);
    zip.SetProperty(201, true);
    EXPECT_EQ(zip.Comment, u"made by Zembra"_qs);
    EXPECT_EQ(zip.CompressionMethod, 8);
    EXPECT_EQ(zip.CompressionLevel, 9);
    EXPECT_TRUE(zip.MemoryFilesWithDiskFiles);
    // An unknown identifier, a level of 0, a level that is no number and a method other than 0 or
    // 8 each throw. The method set above survives this, as the deflated entries at the end show.
    for (const auto& [id, value] :
         {std::pair{999, QVariant(1)}, {400, QVariant(0)}, {400, QVariant(u"x"_qs)}, {102, QVariant(3)}}) {
        EXPECT_THROW(zip.SetProperty(id, value), platform::RuntimeError) << id;
    }

    // Everything deflated, a comment, and memory files after the disk files.
    zip.SetProperty(100, archive());
    zip.AddFile(write(u"in/p.jpg"_qs, imageBytes("JPEG")));
    bool given = false;
    zip.QueryMemoryFile = [&](std::int32_t& tag, QString& name, bool& provided) {
        // True on the first call and false from then on, so exactly one memory file is offered.
        provided = !given;
        given = true;
        // An arbitrary number: it must come back unchanged when the bytes are requested.
        tag = 7;
        name = u"m.png"_qs;
    };
    zip.ZippingMemoryFile = [](std::int32_t tag, const QString&, QByteArray& data, bool& end) {
        EXPECT_EQ(tag, 7);
        data = imageBytes("PNG");
        end = true;
    };
    ASSERT_EQ(zip.Zip(), ZipResult::Success);
    const Read r = readArchive(archive());
    EXPECT_EQ(r.comment, u"made by Zembra"_qs);
    EXPECT_EQ(r.names(), (QStringList{u"p.jpg"_qs, u"m.png"_qs}));
    EXPECT_EQ(r.entry(0).value(u"method"_qs).toInt(), Deflated);
    EXPECT_EQ(r.entry(1).value(u"method"_qs).toInt(), Deflated);
}
