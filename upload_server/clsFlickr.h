#pragma once

#include "platform/msxml/XMLHTTP.h"
#include "upload_server/ServiceObject.h"

#include <QString>
#include <cstdint>

// The Flickr service class of the upload server (ProgID ZembraCom.clsFlickr),
// job "UploadToFlickr".
class clsFlickr final : public ServiceObject {
public:
    clsFlickr();

    // Sends every file of the tab-joined list with its description, the tag
    // and the title, scaled to lngSize; true on success.
    bool UploadToFlickr(const QString& strAuthToken, const QString& strFilesToUpload,
                        const QString& strDescription, const QString& strTag, const QString& strTitle,
                        std::int32_t lngSize);

protected:
    void runJob(const QVariantList& args) override;

private:
    // The HTTP request object the object keeps from its creation to its end;
    // no job uses it (each upload makes its own for the call).
    platform::msxml::XMLHTTP m_objHttp;
};
