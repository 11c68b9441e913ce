#pragma once

#include "upload_server/ServiceObject.h"

#include <QString>
#include <cstdint>

// The SkyDrive service class of the upload server (ProgID
// ZembraCom.clsSkydrive), job "UploadToSkydrive".
class clsSkydrive final : public ServiceObject {
public:
    clsSkydrive();

    // Sends every file of the tab-joined list to the folder sUploadTo, scaled
    // to lngSize; true on success.
    bool UploadToSkydrive(const QString& strAccessToken, const QString& strFilesToUpload,
                          std::int32_t lngSize, const QString& sUploadTo = QStringLiteral("me"));

protected:
    void runJob(const QVariantList& args) override;

private:
    // The HTTP request object kept from creation to end (no job uses it); it
    // becomes the HTTP layer's request type once that layer is in the tree.
    struct HttpRequestPlaceholder {
    } m_objHttp;
};
