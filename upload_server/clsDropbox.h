#pragma once

#include "platform/msxml/XMLHTTP.h"
#include "upload_server/ServiceObject.h"

#include <QString>
#include <cstdint>

// The Dropbox service class of the upload server (ProgID ZembraCom.clsDropbox),
// job "UploadToDropBox".
class clsDropbox final : public ServiceObject {
public:
    clsDropbox();

    // Sends every file of the tab-joined list to the folder (empty: the
    // application folder's top), scaled to lngSize; true on success.
    bool UploadToDropBox(const QString& strAccessToken, const QString& strAccessTokenSecret,
                         const QString& strFilesToUpload, std::int32_t lngSize,
                         const QString& sFolderName = {});

protected:
    void runJob(const QVariantList& args) override;

private:
    // The OAuth nonce of each request: a whole number from 123400 to 9999999.
    [[nodiscard]] static std::int32_t GenerateNonce();

    // The HTTP request object the object keeps from its creation to its end;
    // no job uses it (each upload makes its own for the call).
    platform::msxml::XMLHTTP m_objHttp;
};
