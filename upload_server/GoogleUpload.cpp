#include "upload_server/clsGoogle.h"

QString clsGoogle::UploadToGoogle(const QString& strAccessToken, const QString& strFilesToUpload,
                                  std::int32_t lngSize, const QString& sFolderID) {
    Q_UNUSED(strAccessToken);
    Q_UNUSED(strFilesToUpload);
    Q_UNUSED(lngSize);
    Q_UNUSED(sFolderID);
    return {};
}
