#include "upload_server/clsFacebook.h"

bool clsFacebook::UploadToFacebook(const QString& strAccessToken, const QString& strFilesToUpload,
                                   const QString& strDescription, std::int32_t lngSize,
                                   const QString& sPrivacy, const QString& sUploadTo) {
    Q_UNUSED(strAccessToken);
    Q_UNUSED(strFilesToUpload);
    Q_UNUSED(strDescription);
    Q_UNUSED(lngSize);
    Q_UNUSED(sPrivacy);
    Q_UNUSED(sUploadTo);
    return false;
}
