#pragma once

#include "platform/msxml/XMLHTTP.h"
#include "upload_server/ServiceObject.h"

#include <QString>
#include <cstdint>

// The Facebook service class of the upload server (ProgID
// ZembraCom.clsFacebook), job "UploadToFacebook".
class clsFacebook final : public ServiceObject {
public:
    clsFacebook();

    // Sends every file of the tab-joined list with its description to the
    // album sUploadTo ("me": the default album), scaled to lngSize; true on
    // success.
    bool UploadToFacebook(const QString& strAccessToken, const QString& strFilesToUpload,
                          const QString& strDescription, std::int32_t lngSize,
                          const QString& sPrivacy = QStringLiteral("ALL_FRIENDS"),
                          const QString& sUploadTo = QStringLiteral("me"));

protected:
    void runJob(const QVariantList& args) override;

private:
    // The HTTP request object the object keeps from its creation to its end;
    // no job uses it (each upload makes its own for the call).
    platform::msxml::XMLHTTP m_objHttp;
};
