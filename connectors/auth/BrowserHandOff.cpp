#include "connectors/auth/BrowserHandOff.h"

#include "platform/shell/ShellOpen.h"

#include <QUrl>

namespace connectors {

int OpenInBrowser(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty()) {
        return 0;
    }
    return platform::shell::ShellOpen(address);
}

} // namespace connectors
