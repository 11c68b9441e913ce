/*
 * Unpacks a queued job's positional arguments and passes them to the Facebook upload, whose result
 * is dropped.
 */
#include "upload_server/clsFacebook.h"

#include "upload_server/JobArguments.h"

using namespace JobArguments;

clsFacebook::clsFacebook() : ServiceObject(QStringLiteral("UploadToFacebook")) {}

void clsFacebook::runJob(const QVariantList& args) {
    // The positions are the contract with whoever queues the job; they match the parameter order
    // of UploadToFacebook.
    const QString token = argText(args, 0);
    const QString files = argText(args, 1);
    const QString descriptions = argText(args, 2);
    const std::int32_t size = argLong(args, 3);
    const QString privacy = argText(args, 4);
    const QString target = argText(args, 5);
    if (recordInsteadOfUpload({token, files, descriptions, size, privacy, target}, 1)) {
        return;
    }
    (void)UploadToFacebook(token, files, descriptions, size, privacy, target);
}
