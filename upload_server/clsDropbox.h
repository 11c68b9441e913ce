#pragma once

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
    // The HTTP request object each service object keeps from its creation to
    // its end (no job uses it); it becomes the HTTP layer's request type once
    // that layer is in the tree.
    struct HttpRequestPlaceholder {
    } m_objHttp;
};
