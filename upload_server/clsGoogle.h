#pragma once

#include "platform/msxml/XMLHTTP.h"
#include "upload_server/ServiceObject.h"

#include <QString>
#include <cstdint>

// The Google Drive service class of the upload server (ProgID
// ZembraCom.clsGoogle), job "UploadToGoogle".
class clsGoogle final : public ServiceObject {
public:
    clsGoogle();

    // Sends every file of the tab-joined list into the folder sFolderID
    // ("root" for the top), scaled to lngSize; returns the upload's outcome.
    QString UploadToGoogle(const QString& strAccessToken, const QString& strFilesToUpload,
                           std::int32_t lngSize, const QString& sFolderID);

protected:
    void runJob(const QVariantList& args) override;

private:
    // The HTTP request object the object keeps from its creation to its end;
    // no job uses it (each upload makes its own for the call).
    platform::msxml::XMLHTTP m_objHttp;
};
