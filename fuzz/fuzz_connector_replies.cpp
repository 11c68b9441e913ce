// Arbitrary text as every reply the Dropbox, Flickr and Facebook connectors
// read: the token replies, the account check's JSON, Flickr's XML and
// Facebook's rights reply.
#include "connectors/dropbox/DropboxReplies.h"
#include "connectors/facebook/FacebookReplies.h"
#include "connectors/flickr/FlickrReplies.h"

#include <QString>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString reply =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    namespace Dropbox = connectors::DropboxReplies;
    namespace Flickr = connectors::FlickrReplies;
    if (const auto t = Dropbox::requestToken(reply)) {
        (void)t->secret.size();
    }
    if (const auto t = Dropbox::accessToken(reply)) {
        (void)t->uid.size();
    }
    (void)Dropbox::publicAppUrl(reply);
    (void)Flickr::frob(reply);
    (void)Flickr::statusOk(reply);
    (void)connectors::FacebookReplies::rights(reply);
    if (const auto t = Flickr::token(reply)) {
        (void)t->userName.size();
    }
    return 0;
}
