/*
 * Unpacks a queued job's positional arguments and passes them to the SkyDrive upload, whose result
 * is dropped.
 */
#include "upload_server/clsSkydrive.h"

#include "upload_server/JobArguments.h"

using namespace JobArguments;

clsSkydrive::clsSkydrive() : ServiceObject(QStringLiteral("UploadToSkydrive")) {}

void clsSkydrive::runJob(const QVariantList& args) {
    const QString token = argText(args, 0);
    const QString files = argText(args, 1);
    const std::int32_t size = argLong(args, 2);
    const QString target = argText(args, 3);
    // A true result ends the job without an upload.
    if (recordInsteadOfUpload({token, files, size, target}, 1)) {
        return;
    }
    (void)UploadToSkydrive(token, files, size, target);
}
