/*
 * Gathers photos into an ordered set of text records and refuses one whose content fingerprint is
 * already there. AddPhoto runs its checks from the name to the image type to the fingerprint, then
 * looks up the attribution, and touches the set only after all of these have passed. The helpers
 * report failure by throwing RuntimeError; AddPhoto turns those raised after the image is loaded
 * into a message box and false, while PhotoInfo, setPhotoInfo and GetMD5Hash let them reach the
 * caller. The fingerprint is both the set's key and the value searched for in Remarks.xml.
 */
#include "shell/clsTray.h"

#include "foundation/ProgramState.h"
#include "foundation/image/cGDIpImage.h"
#include "foundation/modMD5.h"
#include "foundation/modMain.h"
#include "platform/core/RegularFile.h"
#include "platform/msxml/DOMDocument.h"
#include "platform/ui/MessageBox.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The keys inside each photo's record. AddPhoto fills all three, so the reads and writes by field
// find an entry for each.
const QString kFilePath = QStringLiteral("FilePath");
const QString kAttribution = QStringLiteral("Attribution");
const QString kRemarks = QStringLiteral("Remarks");

// These sizes decide the fingerprint. Changing them would give larger files a new digest, which
// would no longer match the one stored for them in Remarks.xml.
constexpr qint64 kWholeFileLimit = 30000;
constexpr qint64 kSampleSize = 10000;

// n / 2 - 5000 taken to the nearest whole number, halves to the even one.
qint64 middleSamplePosition(qint64 n) {
    // Integer division drops the half of an odd n. For n = 30001 the exact value is 10000.5 and
    // the floor 10000 is even, so it stays; for n = 30003 it is 10001.5 and the odd floor 10001
    // goes up to 10002.
    const qint64 floor = n / 2 - 5000;
    if (n % 2 == 0) {
        return floor;
    }
    return floor % 2 == 0 ? floor : floor + 1;
}

// Gives exactly count bytes or throws, so a short read can never yield a digest of partial
// content. A count of 0, from an empty file, passes and gives an empty array.
QByteArray readExactly(QFile& file, qint64 offset, qint64 count) {
    if (!file.seek(offset)) {
        throw platform::RuntimeError(platform::errors::PathFileAccess,
                                     QStringLiteral("Path/File access error"));
    }
    QByteArray bytes = file.read(count);
    if (bytes.size() != count) {
        // The file shrank or failed under us.
        throw platform::RuntimeError(platform::errors::PathFileAccess,
                                     QStringLiteral("Path/File access error"));
    }
    return bytes;
}

// The bytes the fingerprint digests: the whole file up to 30000 bytes, else
// the 10000 bytes from the 1-based positions 1, the middle position and
// n - 10000.
QByteArray fingerprintSample(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) {
        throw platform::RuntimeError(platform::errors::FileNotFound, QStringLiteral("File not found"));
    }
    // A FIFO or a device is never opened for the fingerprint: it could block for
    // ever or never end.
    QFile file;
    if (info.isDir() || !platform::OpenRegularFile(file, path)) {
        throw platform::RuntimeError(platform::errors::PathFileAccess,
                                     QStringLiteral("Path/File access error"));
    }
    const qint64 n = file.size();
    if (n <= kWholeFileLimit) {
        return readExactly(file, 0, n);
    }
    QByteArray sample;
    sample.reserve(3 * kSampleSize);
    sample += readExactly(file, 0, kSampleSize);
    // The position is 1-based and seek is 0-based, hence the - 1. For n = 30001 the three reads
    // start at offsets 0, 9999 and 20000, and the last one ends at offset 29999, just before the
    // final byte.
    sample += readExactly(file, middleSamplePosition(n) - 1, kSampleSize);
    sample += readExactly(file, n - kSampleSize - 1, kSampleSize);
    return sample;
}

// Expects the dot and upper case, as AddPhoto passes it; ".jpg" as it stands would be refused.
bool isAcceptedExtension(const QString& extension) {
    static const QList<QString> accepted{QStringLiteral(".JPG"), QStringLiteral(".JPEG"),
                                         QStringLiteral(".GIF"), QStringLiteral(".PNG"),
                                         QStringLiteral(".BMP")};
    return accepted.contains(extension);
}

} // namespace

clsTray::clsTray() : m_objImage(std::make_unique<cGDIpImage>()) {}

// Defined here, where cGDIpImage is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete the image.
clsTray::~clsTray() = default;

bool clsTray::AddPhoto(const QString& strFilePath, const QString& /*strAttribution*/,
                       const QString& strRemarks) {
    if (!isAcceptedExtension(modMain::JustFileExtn(strFilePath, true).toUpper())) {
        return false;
    }
    // No file's name holds a NUL; opened, the name would be cut there and
    // read another file (or none).
    if (strFilePath.contains(QChar(u'\0'))) {
        return false;
    }
    if (!m_objImage->LoadPicture_FileName(strFilePath, ProgramState.objGdipToken, true)) {
        return false;
    }
    try {
        // The type comes from the image just loaded, so the load has to come first. A file of
        // another format renamed to .jpg ends in the default branch.
        switch (m_objImage->ImageType()) {
        case cGDIpImage::TypeBmp:
        case cGDIpImage::TypeGif:
        case cGDIpImage::TypeJpeg:
        case cGDIpImage::TypePng:
            break;
        default:
            return false;
        }
        const QString fingerprint = GetMD5Hash(strFilePath, true);
        if (colTray.Exists(fingerprint)) {
            return false;
        }
        // The record is completed before it joins the set, so an error thrown by the attribution
        // lookup leaves the set as it was.
        PhotoRecord record;
        record.Add(kFilePath, strFilePath);
        record.Add(kAttribution, LookUpAttribution(fingerprint));
        record.Add(kRemarks, strRemarks);
        colTray.Add(fingerprint, std::move(record));
        return true;
    } catch (const platform::RuntimeError& e) {
        platform::ui::MsgBox(QStringLiteral("Error %1 (%2) in procedure AddPhoto of Class Module clsTray")
                                 .arg(e.number())
                                 .arg(e.description()),
                             platform::ui::MsgBoxStyle::OKOnly, QStringLiteral("Zembra"));
        return false;
    }
}

std::int32_t clsTray::Count() const {
    return static_cast<std::int32_t>(colTray.Count());
}

const std::pair<QString, clsTray::PhotoRecord>& clsTray::entryAt(std::int32_t index) const {
    if (index < 0 || index >= colTray.Count()) {
        throw platform::RuntimeError(platform::errors::SubscriptOutOfRange,
                                     QStringLiteral("Subscript out of range"));
    }
    return colTray.entries()[index];
}

QString clsTray::PhotoInfo(std::int32_t index, std::int32_t field) const {
    const auto& [key, record] = entryAt(index);
    switch (field) {
    case PhotoKey:
        return key;
    case PhotoFilePath:
        return record.Item(kFilePath);
    case PhotoAttribution:
        return record.Item(kAttribution);
    case PhotoRemarks:
        return record.Item(kRemarks);
    default:
        return {};
    }
}

void clsTray::setPhotoInfo(std::int32_t index, std::int32_t field, const QString& text) {
    // entryAt raises for a bad index before the field is looked at. It gives read-only access, so
    // the key is used to find the record for writing; find cannot miss, as the key was just read
    // from the set.
    const QString key = entryAt(index).first;
    PhotoRecord* record = colTray.find(key);
    switch (field) {
    case PhotoFilePath:
        // The key is not recomputed for the new path: duplicates are still judged by the content
        // fingerprinted when the photo was added.
        record->Set(kFilePath, text);
        break;
    case PhotoAttribution:
        record->Set(kAttribution, text);
        break;
    case PhotoRemarks:
        record->Set(kRemarks, text);
        break;
    default:
        break;
    }
}

void clsTray::RemoveAll() {
    colTray.RemoveAll();
}

QString clsTray::GetMD5Hash(const QString& strText, bool blnIsFile) const {
    if (!blnIsFile) {
        return modMD5::Md5HexOfText(strText);
    }
    const QByteArray sample = fingerprintSample(strText);
    return modMD5::Md5HexOfBytes(sample, sample.size());
}

QString clsTray::LookUpAttribution(const QString& strFingerprint) const {
    platform::msxml::DOMDocument doc;
    // The file name is appended directly, so strDataPath must end in a separator. A file that does
    // not load, like a fingerprint with no match, gives an empty attribution and the photo is
    // still added.
    if (!doc.load(ProgramState.strDataPath + QStringLiteral("Remarks.xml"))) {
        return {};
    }
    // The fingerprint is always 32 hexadecimal digits of our own digest, so
    // it cannot change what the query means.
    const platform::msxml::XMLDOMNode match =
        doc.selectSingleNode(QStringLiteral("//*[.='%1']").arg(strFingerprint));
    if (!match) {
        return {};
    }
    QString name = match.nodeName();
    // Drops a namespace prefix: "a:image" becomes "image". Without a colon indexOf gives -1, so
    // mid starts at 0 and keeps the whole name.
    name = name.mid(name.indexOf(QLatin1Char(':')) + 1);
    // The query compares an element's whole text, descendants included. If the fingerprint is the
    // only text in an image element, that element itself matches first; otherwise the match is the
    // child holding it, and the attribution is looked for beside it.
    const platform::msxml::XMLDOMNode holder = name == QStringLiteral("image") ? match : match.parentNode();
    const platform::msxml::XMLDOMNode attribution = holder.selectSingleNode(QStringLiteral("attribution"));
    if (!attribution) {
        // Unlike a missing match, an entry without an attribution element is an error: AddPhoto
        // reports it and does not add the photo.
        throw platform::RuntimeError(platform::errors::ObjectNotSet,
                                     QStringLiteral("Object variable or With block variable not set"));
    }
    return attribution.text();
}
