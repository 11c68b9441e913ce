#pragma once

#include "platform/msxml/XMLHTTP.h"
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
    // The HTTP request object the object keeps from its creation to its end;
    // no job uses it (each upload makes its own for the call).
    platform::msxml::XMLHTTP m_objHttp;
};
