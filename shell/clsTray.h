#pragma once

#include "platform/core/OrderedDictionary.h"

#include <QString>
#include <cstdint>
#include <memory>

class cGDIpImage;

// The photo set: the photos gathered for the next destination, in the order
// they were added, keyed by a fingerprint of their content so that a photo
// already in the set is refused whatever its name. Only BMP, GIF, JPEG and PNG
// files (by extension and by content) are taken.
class clsTray final {
public:
    // Field selector of PhotoInfo.
    enum PhotoInfoField : std::int32_t {
        PhotoKey = 0, // the fingerprint
        PhotoFilePath = 1,
        PhotoAttribution = 2,
        PhotoRemarks = 3,
    };

    clsTray();
    ~clsTray();
    clsTray(const clsTray&) = delete;
    clsTray& operator=(const clsTray&) = delete;

    // Adds the file; True when it was added. False without a word for a wrong
    // extension, a file that is not an image of the four formats, or a photo
    // already in the set. An error after the image was read (the fingerprint,
    // the attribution lookup) shows an error box and gives False. The
    // attribution always comes from Data/Remarks.xml; strAttribution is unused.
    bool AddPhoto(const QString& strFilePath, const QString& strAttribution = {},
                  const QString& strRemarks = {});

    [[nodiscard]] std::int32_t Count() const;

    // A field of the photo at a 0-based index; a field above 3 gives empty
    // text. An index outside the set raises error 9.
    [[nodiscard]] QString PhotoInfo(std::int32_t index, std::int32_t field) const;
    // Sets field 1, 2 or 3; the key and other fields are left alone.
    void setPhotoInfo(std::int32_t index, std::int32_t field, const QString& text);

    void RemoveAll();

    // The MD5 text digest of the text itself, or with blnIsFile the
    // fingerprint of the file the text names: its whole content up to 30000
    // bytes, otherwise three 10000-byte samples (first, middle, and the end
    // without the last byte). Only the sampled bytes are read. A file that
    // cannot be read raises error 53 (missing) or 75 (unreadable).
    [[nodiscard]] QString GetMD5Hash(const QString& strText, bool blnIsFile) const;

private:
    using PhotoRecord = platform::OrderedDictionary<QString>;

    [[nodiscard]] const std::pair<QString, PhotoRecord>& entryAt(std::int32_t index) const;
    [[nodiscard]] QString LookUpAttribution(const QString& strFingerprint) const;

    platform::OrderedDictionary<PhotoRecord> colTray;
    std::unique_ptr<cGDIpImage> m_objImage;
};
