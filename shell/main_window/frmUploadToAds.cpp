// The advertisement panel's page: the maker's page when its server answers
// 200, else the local "ad.html" of the resources folder.
#include "foundation/ProgramState.h"
#include "foundation/ServicesConfig.h"
#include "platform/core/RuntimeError.h"
#include "platform/msxml/XMLHTTP.h"
#include "shell/main_window/frmUploadTo.h"

#include <QUrl>
#include <algorithm>
#include <chrono>

namespace {

// The request may hold up the window's load only briefly: 5 s to connect,
// 5 s without a byte, and 5 s for the whole request, so a server that
// trickles its page is given up on as surely as one that never answers.
constexpr std::chrono::milliseconds AdvertisementLimit{5000};

std::chrono::milliseconds& advertisementTotal() {
    static std::chrono::milliseconds total = AdvertisementLimit;
    return total;
}

QString localPage() {
    return QUrl::fromLocalFile(ProgramState.strResourcesPath + QStringLiteral("ad.html")).toString();
}

} // namespace

void frmUploadTo::setAdvertisementTotal(std::chrono::milliseconds total) {
    advertisementTotal() = total.count() > 0 ? std::min(total, AdvertisementLimit) : AdvertisementLimit;
}

QString frmUploadTo::chooseAdvertisementAddress() const {
    const QString address =
        ServicesConfig::value(QStringLiteral("Maker"), QStringLiteral("AdvertisementPage"));
    // No address set (the default): the local page, and no request at all.
    // Only a web address is asked for; anything else stays local.
    const QUrl url(address);
    if (address.isEmpty() || !url.isValid() ||
        (url.scheme() != QStringLiteral("http") && url.scheme() != QStringLiteral("https"))) {
        return localPage();
    }
    try {
        platform::msxml::XMLHTTP request;
        platform::msxml::XMLHTTP::Timeouts limits = platform::msxml::XMLHTTP::defaultTimeouts();
        limits.connect = std::min(limits.connect, AdvertisementLimit);
        limits.idle = std::min(limits.idle, AdvertisementLimit);
        limits.total = std::min(limits.total, advertisementTotal());
        request.setTimeouts(limits);
        request.open(QStringLiteral("GET"), address, false);
        request.send();
        if (request.status() == 200) {
            return address;
        }
    } catch (const platform::RuntimeError&) {
        // No answer: the local page.
    }
    return localPage();
}
