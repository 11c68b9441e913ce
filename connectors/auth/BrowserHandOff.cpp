#include "connectors/auth/BrowserHandOff.h"

#include <QUrl>

namespace connectors {
namespace {
BrowserOpener& opener() {
    static BrowserOpener o;
    return o;
}
bool& busy() {
    static bool b = false;
    return b;
}
} // namespace

int OpenInBrowser(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty()) {
        return 0;
    }
    if (opener()) {
        return opener()(address);
    }
    return 0;
}

BrowserOpener setBrowserOpener(BrowserOpener o) {
    BrowserOpener previous = std::move(opener());
    opener() = std::move(o);
    return previous;
}

void ShowBusyPointer() {
    busy() = true;
}

void ShowDefaultPointer() {
    busy() = false;
}

bool BusyPointerShown() {
    return busy();
}

} // namespace connectors
