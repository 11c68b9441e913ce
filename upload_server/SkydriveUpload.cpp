#include "upload_server/clsSkydrive.h"

bool clsSkydrive::UploadToSkydrive(const QString& strAccessToken, const QString& strFilesToUpload,
                                   std::int32_t lngSize, const QString& sUploadTo) {
    Q_UNUSED(strAccessToken);
    Q_UNUSED(strFilesToUpload);
    Q_UNUSED(lngSize);
    Q_UNUSED(sUploadTo);
    return false;
}
