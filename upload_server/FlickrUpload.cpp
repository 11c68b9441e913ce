#include "upload_server/clsFlickr.h"

bool clsFlickr::UploadToFlickr(const QString& strAuthToken, const QString& strFilesToUpload,
                               const QString& strDescription, const QString& strTag, const QString& strTitle,
                               std::int32_t lngSize) {
    Q_UNUSED(strAuthToken);
    Q_UNUSED(strFilesToUpload);
    Q_UNUSED(strDescription);
    Q_UNUSED(strTag);
    Q_UNUSED(strTitle);
    Q_UNUSED(lngSize);
    return false;
}
