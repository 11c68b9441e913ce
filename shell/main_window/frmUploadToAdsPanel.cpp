// The advertisement panel: it shows the address chosen at load and nothing
// else (every other navigation is cancelled, so links on the page never
// open), and keeps the browser's own reload and navigation keys from it.
#include "platform/core/RuntimeError.h"
#include "platform/web/HTMLDocument.h"
#include "platform/web/WebBrowser.h"
#include "shell/main_window/frmUploadTo.h"

#include <QUrl>

namespace {

// The wait for the panel's page ends after this even when the page never
// completes, so the load always reaches its end.
constexpr int AdvertisementWaitMs = 15000;

// Addresses compared as the engine reports them (a host without a path gets "/").
QUrl comparable(const QUrl& url) {
    return url.adjusted(QUrl::NormalizePathSegments | QUrl::StripTrailingSlash);
}

} // namespace

bool frmUploadTo::wbAds_BeforeNavigate(const QUrl& url) const {
    return comparable(url) != comparable(QUrl(adsAddress_));
}

bool frmUploadTo::odocAds_KeyDown(int keyCode, bool ctrl) {
    // Ctrl with K to O, and F5 with or without Ctrl: the browser's own keys.
    return keyCode == 116 || (ctrl && keyCode >= 75 && keyCode <= 79);
}

void frmUploadTo::createAdvertisementPanel() {
    wbAds_ = new platform::web::WebBrowser(platform::web::WebBrowser::Content::RemotePage, this);
    wbAds_->setObjectName(QStringLiteral("wbAds"));
    wbAds_->setBeforeNavigate([this](const platform::web::NavigationRequest& request) {
        return wbAds_BeforeNavigate(request.url);
    });
    wbAds_->setKeyFilter([](const platform::web::WebBrowser::KeyStroke& key) {
        return odocAds_KeyDown(key.keyCode, key.ctrl);
    });
}

void frmUploadTo::navigateAdvertisement() {
    wbAds_->Navigate(adsAddress_);
}

bool frmUploadTo::waitForAdvertisement() {
    return wbAds_->waitForComplete(AdvertisementWaitMs);
}

void frmUploadTo::styleAdvertisement() {
    // The page sits flush in the panel, without scroll bars (one round trip
    // to the page). A page that did not complete, or went away meanwhile,
    // keeps its own look.
    try {
        using Write = platform::web::HTMLElement::Write;
        wbAds_->Document().body().write({Write::style(QStringLiteral("borderWidth"), QStringLiteral("0")),
                                         Write::style(QStringLiteral("margin"), QStringLiteral("0 0 0 0")),
                                         Write::attribute(QStringLiteral("scroll"), QStringLiteral("no"))});
    } catch (const platform::RuntimeError&) {
    }
}
