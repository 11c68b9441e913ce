#pragma once

#include "platform/ui/FormInstance.h"

#include <QDialog>
#include <QString>
#include <QTimer>
#include <optional>

class QFrame;
class QLabel;

namespace platform::ui {
class CloseLabel;
}
namespace platform::web {
class WebBrowser;
struct NavigationRequest;
} // namespace platform::web

namespace connectors {

// The window in which the user signs in to a service and grants the program
// access. A connector sets Module, SuccessURL, FailedURL (and ActionURL),
// navigates AuthBrowser() when it has no ActionURL, and shows the window
// modally. The window closes itself 2000 ms after a page or frame whose
// address begins with the success or failure address has completed, and
// leaves its hand-back in ProgramState.strAuthResult: the document's title
// for Module 1, the page's fully encoded address otherwise.
//
// While the window is loaded ProgramState.blnModalOpen and
// ProgramState.blnAuthBrowserOpen are set; both are cleared however the
// window ends. Top-level and named "frmAuthBrowser", which the connection
// error box looks for.
class frmAuthBrowser final : public QDialog, public platform::ui::FormInstance<frmAuthBrowser> {
    Q_OBJECT
public:
    static constexpr int ModuleFacebook = 0;
    static constexpr int ModuleGoogle = 1;
    static constexpr int ModuleSkyDrive = 2;
    static constexpr int ClosePauseMs = 2000;

    // The inputs, set before the window is shown.
    int Module = ModuleFacebook;
    QString SuccessURL;
    QString FailedURL;
    QString ActionURL;

    frmAuthBrowser();
    ~frmAuthBrowser() override;

    // The browser control; touching it loads the window first.
    [[nodiscard]] platform::web::WebBrowser* AuthBrowser();

    [[nodiscard]] QFrame* fraBottom() const { return fraBottom_; }
    [[nodiscard]] QLabel* Label1() const { return label1_; }
    [[nodiscard]] QLabel* Label10() const { return label10_; }
    [[nodiscard]] platform::ui::CloseLabel* lblClose() const { return lblClose_; }
    // True from a matching page until the window closes: no navigation, no
    // key and no further match is taken.
    [[nodiscard]] bool isClosing() const { return closeTimer_.isActive() || closed_; }

    // The whole link of a connector in the order the window expects: when no
    // authorization window is open, sets the inputs, navigates to
    // navigateTo (when not empty), shows the window through the modal guard
    // and returns the hand-back of exactly this window. Returns nothing when
    // another authorization window is open, so that a hand-back that this
    // link did not produce is never parsed.
    static std::optional<QString> Authorize(int module, const QString& successURL, const QString& failedURL,
                                            const QString& actionURL, const QString& navigateTo);

    // The prefix test: as many leading characters of the address as the
    // prefix has, lower-cased, against the lower-cased prefix. An address
    // shorter than the prefix never matches.
    [[nodiscard]] static bool PrefixMatches(const QString& address, const QString& prefix);
    // The addresses that open in the user's browser instead (the service's
    // sign-up page over http and https, its report dialog).
    [[nodiscard]] static QStringList ExternalPrefixes();
    // The five addresses whose completion ends the authorization.
    [[nodiscard]] QStringList ClosingPrefixes() const;

    void done(int result) override;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void load();
    void fitToWorkArea();
    bool beforeNavigate(const platform::web::NavigationRequest& request);
    void documentComplete(const QString& url);
    void autoClose();
    void layoutControls();

    platform::web::WebBrowser* browser_;
    QFrame* fraBottom_;
    QLabel* label1_;
    QLabel* label10_;
    platform::ui::CloseLabel* lblClose_;
    QTimer closeTimer_;
    bool loaded_ = false;
    bool closed_ = false;
    bool endRequested_ = false;
};

// Makes the links of the connectors (Google, SkyDrive) open this window;
// the program calls it once at start.
void InstallAuthBrowser();

} // namespace connectors
