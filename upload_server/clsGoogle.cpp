/*
 * Unpacks a queued job's positional arguments and passes them to the Google Drive upload, whose
 * returned text is dropped.
 */
#include "upload_server/clsGoogle.h"

#include "upload_server/JobArguments.h"

using namespace JobArguments;

clsGoogle::clsGoogle() : ServiceObject(QStringLiteral("UploadToGoogle")) {}

void clsGoogle::runJob(const QVariantList& args) {
    const QString token = argText(args, 0);
    const QString files = argText(args, 1);
    const std::int32_t size = argLong(args, 2);
    const QString folder = argText(args, 3);
    // A true result skips the upload.
    if (recordInsteadOfUpload({token, files, size, folder}, 1)) {
        return;
    }
    (void)UploadToGoogle(token, files, size, folder);
}
