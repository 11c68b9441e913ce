/*
 * Unpacks a queued job's positional arguments and passes them to the Flickr upload, whose result
 * is dropped.
 */
#include "upload_server/clsFlickr.h"

#include "upload_server/JobArguments.h"

using namespace JobArguments;

clsFlickr::clsFlickr() : ServiceObject(QStringLiteral("UploadToFlickr")) {}

void clsFlickr::runJob(const QVariantList& args) {
    const QString token = argText(args, 0);
    const QString files = argText(args, 1);
    const QString descriptions = argText(args, 2);
    const QString tag = argText(args, 3);
    const QString title = argText(args, 4);
    // The size comes last here, at position 5, after the tag and the title.
    const std::int32_t size = argLong(args, 5);
    if (recordInsteadOfUpload({token, files, descriptions, tag, title, size}, 1)) {
        return;
    }
    (void)UploadToFlickr(token, files, descriptions, tag, title, size);
}
