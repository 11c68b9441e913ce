/*
 * Shows a service's sign-in pages in an embedded browser and hands back the title or address of
 * the page in view when the window closes. Authorize sets the module and addresses, load fills the
 * labels and starts the first page, and each finished page is compared with the closing prefixes.
 * A match starts a short timer, after which autoClose calls done, where the result is stored and
 * the flags are cleared. The result and the flags live in ProgramState, shared with the rest of
 * the program, so one link runs at a time.
 */
#include "connectors/auth_browser/frmAuthBrowser.h"

#include "connectors/auth/AuthBrowserLink.h"
#include "foundation/ProgramState.h"
#include "foundation/ServicesConfig.h"
#include "foundation/windows/ModalGuard.h"
#include "foundation/windows/frmSck.h"
#include "platform/shell/ShellOpen.h"
#include "platform/ui/DialogStyle.h"
#include "platform/ui/ModalShow.h"
#include "platform/ui/MousePointer.h"
#include "platform/ui/ProgramEnd.h"
#include "platform/ui/TopMost.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WorkArea.h"
#include "platform/web/WebBrowser.h"

#include <QCoreApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QUrl>

namespace connectors {

namespace {

// The title strip's least height and the labels' places, in twips.
constexpr int StripHeight = 1230;
constexpr int LabelLeft = 330;
constexpr int CloseMargin = 70;

// Any number other than the Google and SkyDrive ones, 0 included, counts as Facebook.
QString serviceName(int module) {
    switch (module) {
    case frmAuthBrowser::ModuleGoogle:
        return QStringLiteral("Google");
    case frmAuthBrowser::ModuleSkyDrive:
        return QStringLiteral("Skydrive");
    default:
        return QStringLiteral("Facebook");
    }
}

// The host (and port) of a configured base address.
QString authority(const QString& section, const QString& key, const QString& defaultBase) {
    return QUrl(ServicesConfig::baseAddress(section, key, defaultBase)).authority(QUrl::FullyEncoded);
}

} // namespace

// Builds the controls and connects them, but leaves the labels' texts and the first page to load,
// because the module and the addresses are set after construction.
frmAuthBrowser::frmAuthBrowser() : QDialog(nullptr) {
    setObjectName(QStringLiteral("frmAuthBrowser"));
    setWindowTitle(QStringLiteral("Authorize"));
    // done unloads the window itself, so Qt must not delete it on close as well.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setMouseTracking(true);

    fraBottom_ = new QFrame(this);
    fraBottom_->setObjectName(QStringLiteral("fraBottom"));
    fraBottom_->setAutoFillBackground(true);
    QPalette strip = fraBottom_->palette();
    strip.setColor(QPalette::Window, platform::ui::DialogColors::Frame);
    strip.setColor(QPalette::WindowText, Qt::white);
    fraBottom_->setPalette(strip);

    label1_ = new QLabel(fraBottom_);
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->setFont(platform::ui::DialogFont(11, true));
    label1_->setWordWrap(true);
    label10_ = new QLabel(fraBottom_);
    label10_->setObjectName(QStringLiteral("Label10"));
    label10_->setFont(platform::ui::DialogFont(9));
    label10_->setWordWrap(true);
    lblClose_ = new platform::ui::CloseLabel(fraBottom_);
    lblClose_->setObjectName(QStringLiteral("lblClose"));
    lblClose_->setToolTip(QStringLiteral("Exit"));
    lblClose_->setRestColor(Qt::white);
    connect(lblClose_, &platform::ui::CloseLabel::clicked, this, [this] { done(QDialog::Rejected); });

    browser_ = new platform::web::WebBrowser(platform::web::WebBrowser::Content::Authorization, this);
    browser_->setObjectName(QStringLiteral("AuthBrowser"));
    browser_->setBeforeNavigate(
        [this](const platform::web::NavigationRequest& r) { return beforeNavigate(r); });
    // Returning true holds the key back from the page.
    browser_->setKeyFilter([this](const platform::web::WebBrowser::KeyStroke& key) {
        if (isClosing()) {
            return true;
        }
        if (key.keyCode == 27) {
            // One end per window, however many key events one press makes.
            if (!key.release && !endRequested_) {
                endRequested_ = true;
                platform::ui::End(0);
            }
            return true;
        }
        // With Ctrl held, the codes 75 to 79 are held back, both ends included; without Ctrl they
        // reach the page.
        return key.keyCode == 116 || (key.ctrl && key.keyCode >= 75 && key.keyCode <= 79);
    });
    connect(browser_, &platform::web::WebBrowser::DocumentComplete, this,
            [this](const QString& url, bool) { documentComplete(url); });
    connect(browser_, &platform::web::WebBrowser::NewWindowRequested, this,
            [this](const QUrl& url, bool user) {
                // A new window never opens inside the program; a link the user
                // clicked opens in the user's browser.
                const QString scheme = url.scheme();
                if (user && !isClosing() &&
                    (scheme == QLatin1String("http") || scheme == QLatin1String("https"))) {
                    (void)platform::shell::ShellOpen(url.toString(QUrl::FullyEncoded));
                }
            });

    closeTimer_.setSingleShot(true);
    closeTimer_.setInterval(ClosePauseMs);
    connect(&closeTimer_, &QTimer::timeout, this, &frmAuthBrowser::autoClose);
    platform::ui::ResizeTwips(this, 12000, 9000);
}

// The flags are raised in load, so a window that was never loaded leaves them alone and cannot
// clear those of another.
frmAuthBrowser::~frmAuthBrowser() {
    // However the window ends, it no longer holds the flags.
    if (loaded_) {
        ProgramState.blnAuthBrowserOpen = false;
        ProgramState.blnModalOpen = false;
    }
}

// Asking for the browser loads the window. The module and the addresses must be set before the
// first call, since load reads them once and later changes do not reach the labels or the first
// page.
platform::web::WebBrowser* frmAuthBrowser::AuthBrowser() {
    load();
    return browser_;
}

void frmAuthBrowser::load() {
    if (loaded_) {
        return;
    }
    // Set before the work begins, so a call that comes back here during it returns at once.
    loaded_ = true;
    const QString name = serviceName(Module);
    label1_->setText(
        QStringLiteral("Zembra is establishing a connection with ") + name +
        QStringLiteral(". Depending on your Internet connection, this may take a while. Please do "
                       "be patient."));
    label10_->setText(QStringLiteral("This program does not store your ") + name +
                      QStringLiteral(" credentials."));
    layoutControls();
    if (!ActionURL.isEmpty()) {
        browser_->Navigate(ActionURL);
    }
    platform::ui::setMousePointer(platform::ui::MousePointer::Arrow);
    ProgramState.blnModalOpen = true;
    ProgramState.blnAuthBrowserOpen = true;
}

void frmAuthBrowser::showEvent(QShowEvent* event) {
    // Does the loading when nobody has asked for the browser before the window is shown; otherwise
    // it returns at once.
    load();
    QDialog::showEvent(event);
    fitToWorkArea();
    platform::ui::SetWindowTopMost(this);
}

bool frmAuthBrowser::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        // The work area may have changed while another window was active, so the window is fitted
        // to it again on each activation.
        fitToWorkArea();
        setCursor(Qt::ArrowCursor);
        platform::ui::SetWindowTopMost(this);
    }
    return QDialog::event(event);
}

void frmAuthBrowser::mouseMoveEvent(QMouseEvent* event) {
    setCursor(Qt::ArrowCursor);
    QDialog::mouseMoveEvent(event);
}

void frmAuthBrowser::fitToWorkArea() {
    // When the work area cannot be found, the window keeps the size and place it has.
    if (const std::optional<QRect> area = platform::ui::GetWorkArea()) {
        setGeometry(*area);
    }
}

void frmAuthBrowser::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    layoutControls();
}

void frmAuthBrowser::layoutControls() {
    using namespace platform::ui;
    const int innerWidth = PixelsToTwipsX(width());
    const int innerHeight = PixelsToTwipsY(height());
    // Placed with its least height first, because the strip's width is needed to wrap the labels,
    // and the wrapped labels decide the final height set further down.
    MoveTwips(fraBottom_, 0, 0, innerWidth, StripHeight);
    const int stripWidth = WidthTwips(fraBottom_);
    // The close label takes 300 + 70 = 370 twips at the right edge. The texts stop 600 short of
    // that edge, which leaves 230 between them and the label.
    MoveTwips(lblClose_, stripWidth - (300 + CloseMargin), 120, 300, 300);
    // On a narrow screen the labels wrap, and the strip grows to hold them.
    const int textWidth = std::max(0, stripWidth - LabelLeft - 600);
    const auto textHeight = [textWidth](QLabel* label, int least) {
        // The least height also covers a label that reports -1 because its height does not depend
        // on its width.
        return std::max(least, PixelsToTwipsY(label->heightForWidth(TwipsToPixelsX(textWidth))));
    };
    const int label1Height = textHeight(label1_, 420);
    const int label10Top = 240 + label1Height + 60;
    const int label10Height = textHeight(label10_, 330);
    // With both labels at their least height the sum is 720 + 330 + 180 = 1230, just StripHeight.
    // If the first label wraps to 840, the second starts at 1140 and the strip becomes 1650, so
    // the browser begins 420 lower.
    const int stripHeight = std::max(StripHeight, label10Top + label10Height + 180);
    MoveTwips(fraBottom_, 0, 0, innerWidth, stripHeight);
    MoveTwips(label1_, LabelLeft, 240, textWidth, label1Height);
    MoveTwips(label10_, LabelLeft, label10Top, textWidth, label10Height);
    MoveTwips(browser_, 0, stripHeight, innerWidth, std::max(0, innerHeight - stripHeight));
}

void frmAuthBrowser::keyPressEvent(QKeyEvent* event) {
    // Esc outside the page does nothing (a dialog would close).
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Ignores case over the whole prefix, path included. An empty prefix matches every address.
bool frmAuthBrowser::PrefixMatches(const QString& address, const QString& prefix) {
    if (address.size() < prefix.size()) {
        return false;
    }
    return address.left(prefix.size()).toLower() == prefix.toLower();
}

// The host comes from the configured base address, so these prefixes follow a change of that
// setting.
QStringList frmAuthBrowser::ExternalPrefixes() {
    const QString host = authority(QStringLiteral("Facebook"), QStringLiteral("WwwBase"),
                                   QStringLiteral("https://www.facebook.com"));
    return {QStringLiteral("http://") + host + QStringLiteral("/r.php?api_key="),
            QStringLiteral("https://") + host + QStringLiteral("/r.php?api_key"),
            QStringLiteral("https://") + host + QStringLiteral("/dialog/report.application/")};
}

QStringList frmAuthBrowser::ClosingPrefixes() const {
    QString secureSuccess = SuccessURL;
    secureSuccess.replace(QStringLiteral("http"), QStringLiteral("https"));
    QString secureFailed = FailedURL;
    secureFailed.replace(QStringLiteral("http"), QStringLiteral("https"));
    const QString dropbox = QStringLiteral("https://") +
                            authority(QStringLiteral("Dropbox"), QStringLiteral("WwwBase"),
                                      QStringLiteral("https://www.dropbox.com")) +
                            QStringLiteral("/home");
    return {SuccessURL, FailedURL, secureSuccess, secureFailed, dropbox};
}

// Returning true refuses the navigation. An address with an external prefix is refused here and
// opened in the user's browser instead.
bool frmAuthBrowser::beforeNavigate(const platform::web::NavigationRequest& request) {
    // While the window waits to close, the page stays as it is.
    if (isClosing()) {
        return true;
    }
    browser_->execute(QStringLiteral("if (document.body) { document.body.style.borderWidth = '0'; }"));
    // Fully encoded, as the configured host is in the prefixes, so both sides of the comparison
    // are spelled alike.
    const QString address = request.url.toString(QUrl::FullyEncoded);
    for (const QString& prefix : ExternalPrefixes()) {
        if (PrefixMatches(address, prefix)) {
            // Opened from the event loop: this check runs inside the engine.
            QTimer::singleShot(0, [address] { (void)platform::shell::ShellOpen(address); });
            return true;
        }
    }
    return false;
}

void frmAuthBrowser::documentComplete(const QString& url) {
    // An empty success address would match any page, and the window would close after the first
    // one.
    if (SuccessURL.isEmpty() || isClosing()) {
        return;
    }
    for (const QString& prefix : ClosingPrefixes()) {
        if (PrefixMatches(url, prefix)) {
            // The pause keeps the last page in view without blocking the
            // thread: the window takes no navigation, key or match meanwhile.
            closeTimer_.start();
            return;
        }
    }
}

void frmAuthBrowser::autoClose() {
    // Copied first because done unloads the window; nothing after that call touches a member.
    const int module = Module;
    done(QDialog::Accepted);
    if (module == ModuleFacebook) {
        frmSck& busy = frmSck::Get();
        busy.SetMessage(QStringLiteral("Busy"));
        platform::ui::ShowModeless(&busy);
    }
    // Handles the waiting events now, so the busy window can be drawn before control goes back.
    QCoreApplication::processEvents();
}

void frmAuthBrowser::done(int result) {
    // The first close decides the result. A later call, such as the one in Authorize, does not
    // overwrite it.
    if (!closed_) {
        closed_ = true;
        closeTimer_.stop();
        // Read before the unload, while the browser still exists. A cancelled window stores its
        // page's title or address too, so the caller has to judge from the text whether the link
        // succeeded.
        ProgramState.strAuthResult =
            Module == ModuleGoogle ? browser_->LocationName() : browser_->LocationURL();
        ProgramState.blnAuthBrowserOpen = false;
        ProgramState.blnModalOpen = false; // the window unloads
    }
    QDialog::done(result);
    Unload(this);
}

std::optional<QString> frmAuthBrowser::Authorize(int module, const QString& successURL,
                                                 const QString& failedURL, const QString& actionURL,
                                                 const QString& navigateTo) {
    // Another link's window is up: its flag and result stay untouched.
    if (IsLoaded() && ProgramState.blnAuthBrowserOpen) {
        return std::nullopt;
    }
    // A flag left set without a window is stale.
    ProgramState.blnAuthBrowserOpen = false;
    ProgramState.strAuthResult.clear();
    // The pointer becomes null if the window is destroyed during the modal show, which the check
    // after it relies on.
    QPointer<frmAuthBrowser> window = &Get();
    window->Module = module;
    window->SuccessURL = successURL;
    window->FailedURL = failedURL;
    window->ActionURL = actionURL;
    if (!navigateTo.isEmpty()) {
        // AuthBrowser loads the window first, so the action address, if there is one, is started
        // and this navigation then takes its place.
        window->AuthBrowser()->Navigate(navigateTo);
    }
    modMain::ShowModal(window);
    if (window && !window->closed_) {
        // The modal show ended without the window's own close.
        window->done(QDialog::Rejected);
    }
    // The text may be empty; RunAuthBrowser turns that into no value. It also stays in
    // ProgramState until the next link clears it.
    return ProgramState.strAuthResult;
}

// Once this has run, RunAuthBrowser hands each link to Authorize and no longer uses the window
// maker. The last argument is empty, so the first page is the request's action address.
void InstallAuthBrowser() {
    (void)setAuthBrowserRunner([](const AuthBrowserRequest& request) {
        return frmAuthBrowser::Authorize(request.module, request.successUrl, request.failedUrl,
                                         request.actionUrl, {});
    });
}

} // namespace connectors
