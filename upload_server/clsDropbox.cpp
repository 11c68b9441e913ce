/*
 * Unpacks a queued job's positional arguments and passes them to the Dropbox upload, whose result
 * is dropped.
 */
#include "upload_server/clsDropbox.h"

#include "upload_server/JobArguments.h"

using namespace JobArguments;

clsDropbox::clsDropbox() : ServiceObject(QStringLiteral("UploadToDropBox")) {}

void clsDropbox::runJob(const QVariantList& args) {
    const QString token = argText(args, 0);
    const QString secret = argText(args, 1);
    const QString files = argText(args, 2);
    const std::int32_t size = argLong(args, 3);
    const QString folder = argText(args, 4);
    // When this returns true the job ends here, before UploadToDropBox is reached.
    if (recordInsteadOfUpload({token, secret, files, size, folder}, 2)) {
        return;
    }
    (void)UploadToDropBox(token, secret, files, size, folder);
}
