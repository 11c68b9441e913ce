#include "upload_server/clsDropbox.h"

bool clsDropbox::UploadToDropBox(const QString& strAccessToken, const QString& strAccessTokenSecret,
                                 const QString& strFilesToUpload, std::int32_t lngSize,
                                 const QString& sFolderName) {
    Q_UNUSED(strAccessToken);
    Q_UNUSED(strAccessTokenSecret);
    Q_UNUSED(strFilesToUpload);
    Q_UNUSED(lngSize);
    Q_UNUSED(sFolderName);
    return false;
}
