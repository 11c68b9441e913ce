/*
 * Shows a login panel and a progress panel in the same place and drives one print order through
 * clsLifePics. LoginAndUpload runs the whole order synchronously in the window's own thread:
 * session, login, upload, cart, end of session. The client's signals come back as label and meter
 * updates that also pump the event queue, and this is how a Cancel click gets through during an
 * upload. ordering_ turns away a second start and makes closing ask for a cancel; cancel_ carries
 * the confirmed answer to the client. A failed session or login returns to the login panel, while
 * a later outcome goes through endOrder and unloads the window.
 */
#include "connectors/print/frmLifePics.h"

#include "button/qvButton.h"
#include "connectors/SettingsDocument.h"
#include "connectors/print/clsLifePics.h"
#include "foundation/ProgramState.h"
#include "foundation/ServicesConfig.h"
#include "foundation/modMain.h"
#include "foundation/windows/DragForm.h"
#include "foundation/windows/ModalGuard.h"
#include "foundation/windows/frmInternetConnection.h"
#include "foundation/windows/frmMsgAutoClose.h"
#include "foundation/windows/frmMsgBox.h"
#include "platform/core/RuntimeError.h"
#include "platform/shell/ShellOpen.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Twips.h"
#include "platform/ui/ctMeter.h"

#include <QCoreApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QUrl>

namespace connectors {

// The link is built at the first call, so it can be filled at any point of the start-up without
// depending on the order of static initialisation. Everyone gets the same object by reference, and
// an assignment made through it is what the window later calls.
PrintChooserLink& printChooser() {
    static PrintChooserLink link;
    return link;
}

namespace {
using platform::ui::MoveTwips;

// These sizes are twips, 1440 to the inch: 5400 is 3.75 inches, or 360 pixels at 96 dots per inch.
constexpr int PanelWidth = 5400;
constexpr int LoginHeight = 3780;
constexpr int ProgressHeight = 1860;
constexpr int PanelOffset = 90; // the panels sit inside the frame; the window is 180 twips larger
constexpr int TitleHeight = 420;
// The fields end at 1350 + 3750 = 5100, which leaves 300 twips to the panel's right edge.
constexpr int FieldLeft = 1350;
constexpr int FieldWidth = 3750;
constexpr int RowHeight = 330;

QString displayName() {
    return ServicesConfig::value(QStringLiteral("PrintService"), QStringLiteral("DisplayName"),
                                 QStringLiteral("LifePics"));
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text) {
    QLabel* label = platform::ui::MakeMessageLabel(parent, text);
    label->setObjectName(name);
    label->setFont(platform::ui::DialogFont(10));
    return label;
}

// A link label: blue, underlined, with a hand; a left click opens its page.
QLabel* makeLink(QWidget* parent, const QString& name, const QString& text) {
    // The click is not handled here: the constructor installs the window as an event filter on the
    // links, and eventFilter opens the page. A new link needs both parts.
    QLabel* label = makeLabel(parent, name, text);
    label->setWordWrap(false);
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: #1F5FBF;"));
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

// The parent widget owns the panel and deletes it, so the window keeps a plain pointer and never
// frees it.
QFrame* makePanel(QWidget* parent, const QString& name) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    return panel;
}

QFrame* makeTitleFrame(QWidget* parent, const QString& name) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    // A plain child widget does not paint its palette's Window colour by itself; without this flag
    // the strip colour set below would not show.
    frame->setAutoFillBackground(true);
    QPalette strip = frame->palette();
    strip.setColor(QPalette::Window, platform::ui::DialogColors::TitleStrip);
    frame->setPalette(strip);
    return frame;
}

} // namespace

// Members are initialised in the order the class declares them, not in the order written here.
// Each panel has to stay declared before the widgets that take it as parent; with fraMain_
// declared after txtEmailAddress_, the field would receive an uninitialised pointer.
frmLifePics::frmLifePics()
    : objLifePics_(std::make_unique<clsLifePics>()), fraMain_(makePanel(this, QStringLiteral("fraMain"))),
      fraDropbox_(makeTitleFrame(fraMain_, QStringLiteral("fraDropbox"))),
      label1_(new platform::ui::TitleStrip(QStringLiteral("LifePics Authentication"), fraDropbox_)),
      btnClose_(new platform::ui::CloseLabel(fraDropbox_)), txtEmailAddress_(new QLineEdit(fraMain_)),
      txtPassword_(new QLineEdit(fraMain_)),
      lblForgotPassword_(
          makeLink(fraMain_, QStringLiteral("lblForgotPassword"), QStringLiteral("Forgot Password?"))),
      lblCreateAccount_(
          makeLink(fraMain_, QStringLiteral("lblCreateAccount"), QStringLiteral("Create Account"))),
      btnLifePicsLogin_(MakeDialogButton(fraMain_, QStringLiteral("Login"))),
      fraMainProgress_(makePanel(this, QStringLiteral("fraMainProgress"))),
      lblTitle_(new platform::ui::TitleStrip(QStringLiteral("Progress"), fraMainProgress_)),
      pbrStatus_(new platform::ui::ctMeter(fraMainProgress_)),
      lblStatus_(makeLabel(fraMainProgress_, QStringLiteral("lblStatus"), {})),
      btnCancel_(MakeDialogButton(fraMainProgress_, QStringLiteral("Cancel"))) {
    setObjectName(QStringLiteral("frmLifePics"));
    setWindowTitle(QStringLiteral("Zembra"));
    label1_->setObjectName(QStringLiteral("Label1"));
    btnClose_->setObjectName(QStringLiteral("btnClose"));
    btnClose_->setToolTip(QStringLiteral("Close"));
    txtEmailAddress_->setObjectName(QStringLiteral("txtEmailAddress"));
    txtPassword_->setObjectName(QStringLiteral("txtPassword"));
    txtPassword_->setEchoMode(QLineEdit::Password);
    btnLifePicsLogin_->setObjectName(QStringLiteral("btnLifePicsLogin"));
    lblTitle_->setObjectName(QStringLiteral("lblTitle"));
    pbrStatus_->setObjectName(QStringLiteral("pbrStatus"));
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    for (QLineEdit* field : {txtEmailAddress_, txtPassword_}) {
        field->setFont(platform::ui::DialogFont(10));
    }

    // The login panel.
    MoveTwips(fraMain_, PanelOffset, PanelOffset, PanelWidth, LoginHeight);
    MoveTwips(fraDropbox_, 0, 0, PanelWidth, TitleHeight);
    // The strip ends at 5400 - 450 = 4950 and the close label starts at 5010, so a press on the
    // label never begins a drag of the window.
    MoveTwips(label1_, 0, 0, PanelWidth - 450, TitleHeight);
    MoveTwips(btnClose_, PanelWidth - 390, 60, 300, 300);
    MoveTwips(makeLabel(fraMain_, QStringLiteral("lblMessage"), QStringLiteral("E-mail:")), 240, 660, 1050,
              RowHeight);
    MoveTwips(txtEmailAddress_, FieldLeft, 630, FieldWidth, 360);
    MoveTwips(makeLabel(fraMain_, QStringLiteral("Label4"), QStringLiteral("Password:")), 240, 1140, 1050,
              RowHeight);
    MoveTwips(txtPassword_, FieldLeft, 1110, FieldWidth, 360);
    MoveTwips(lblForgotPassword_, FieldLeft, 1560, 1700, RowHeight);
    // The two links share the row under the fields: the first ends at 1350 + 1700 = 3050, the
    // second runs from 3450 to 5100, flush with the fields' right edge.
    MoveTwips(lblCreateAccount_, FieldLeft + 2100, 1560, 1650, RowHeight);
    QLabel* note =
        makeLabel(fraMain_, QStringLiteral("Label2"),
                  QStringLiteral("Photos will be Zembraed in their original resolution only. Any other "
                                 "choice made by you, is ignored for this service."));
    note->setFont(platform::ui::DialogFont(9));
    MoveTwips(note, 240, 2040, PanelWidth - 480, 900);
    // The button spans 3960 to 5160, which keeps the 240 twips margin that the labels have on the
    // left.
    MoveTwips(btnLifePicsLogin_, PanelWidth - 1440, LoginHeight - 660, 1200, 420);

    // The progress panel, in the same place.
    MoveTwips(fraMainProgress_, PanelOffset, PanelOffset, PanelWidth, ProgressHeight);
    MoveTwips(lblTitle_, 0, 0, PanelWidth, TitleHeight);
    MoveTwips(pbrStatus_, 240, 600, PanelWidth - 480, 300);
    MoveTwips(lblStatus_, 240, 960, PanelWidth - 480, RowHeight);
    MoveTwips(btnCancel_, PanelWidth - 1440, ProgressHeight - 600, 1200, 420);

    connect(label1_, &platform::ui::TitleStrip::pressed, this, [this] { modGeneric::DragForm(this); });
    connect(btnClose_, &platform::ui::CloseLabel::clicked, this, [this] { closeClicked(); });
    OnDialogButtonClick(btnLifePicsLogin_, this, [this] { LoginAndUpload(); });
    OnDialogButtonClick(btnCancel_, this, [this] { cancelClicked(); });
    // QLabel has no clicked signal, so the links need the filter for their mouse presses. The
    // password field needs it to catch Enter before the line edit handles it.
    for (QWidget* w : {static_cast<QWidget*>(txtPassword_), static_cast<QWidget*>(lblCreateAccount_),
                       static_cast<QWidget*>(lblForgotPassword_)}) {
        w->installEventFilter(this);
    }
    // The client calls this each time it wants to know, so it sees the current cancel_ and not a
    // copy from the time of construction. The window owns the client, which keeps the captured
    // pointer valid for as long as the client can call it.
    objLifePics_->setCancelSource([this] { return cancel_; });
    // The requests block this thread, so the new text would not be painted, nor a click on Cancel
    // delivered, without pumping the events here. That also lets other handlers run in the middle
    // of an order, which is why they test ordering_.
    connect(objLifePics_.get(), &clsLifePics::StatusChange, this, [this](const QString& message) {
        lblStatus_->setText(message);
        QCoreApplication::processEvents();
    });
    // The signal's own number is ignored; each signal moves the meter on by one from the 1 that a
    // successful login has set.
    connect(objLifePics_.get(), &clsLifePics::UploadFileCount, this, [this](std::int16_t) {
        pbrStatus_->setValue(pbrStatus_->Value() + 1);
        QCoreApplication::processEvents();
    });

    // The remembered address, without its surrounding blanks.
    if (const auto stored =
            SettingsDocument::read(ProgramState.strSettingsFile, {SettingsDocument::Path::LifePicsMail})) {
        txtEmailAddress_->setText(stored->value(SettingsDocument::Path::LifePicsMail).trimmed());
    }
    // Besides choosing the login panel, this gives the window its first fixed size.
    ShowProgress(false);
}

frmLifePics::~frmLifePics() = default;

// The window is fitted to the visible panel plus the offset on both sides: 3780 + 180 = 3960 twips
// high for the login, 1860 + 180 = 2040 for the progress. Events are pumped at the end so that the
// switch is painted before a blocking request starts.
void frmLifePics::ShowProgress(bool show) {
    fraMain_->setVisible(!show);
    fraMainProgress_->setVisible(show);
    const QFrame* visible = show ? fraMainProgress_ : fraMain_;
    setFixedSize(visible->width() + platform::ui::TwipsToPixelsX(2 * PanelOffset),
                 visible->height() + platform::ui::TwipsToPixelsY(2 * PanelOffset));
    QCoreApplication::processEvents();
}

void frmLifePics::LoginAndUpload() {
    // The order pumps events while it runs, so another Login click or Enter can arrive here in the
    // middle of it.
    if (ordering_) {
        return;
    }
    // Tested before any state changes: without a connection the login panel simply stays as it
    // was.
    if (!ProgramState.blnInternetOK) {
        modMain::ShowModal(&frmInternetConnection::Get());
        return;
    }
    // Has to be set before ShowProgress, which already pumps events and could otherwise let a
    // queued second click start another order.
    ordering_ = true;
    ShowProgress(true);
    pbrStatus_->setMin(0);
    pbrStatus_->setValue(0);
    // One step for the login and one for each photo: three photos give a maximum of 4.
    pbrStatus_->setMax(std::int32_t(Addfiles.size()) + 1);

    const QString name = displayName();
    // A failure here or at the login undoes only the panel and ordering_. The window stays loaded
    // with the typed text, and the user can try again.
    if (!objLifePics_->InitiateSession()) {
        platform::ui::MsgBox(QStringLiteral("Failed to initiate session with ") + name +
                                 QStringLiteral(". Try again later."),
                             platform::ui::MsgBoxStyle::Information, QStringLiteral("Zembra"));
        ShowProgress(false);
        ordering_ = false;
        return;
    }
    if (!objLifePics_->GetUserId(txtEmailAddress_->text(), txtPassword_->text())) {
        platform::ui::MsgBox(QStringLiteral("Unable to Authenticate with ") + name +
                                 QStringLiteral(".\r\nPlease check E-mail/Password and try again."),
                             platform::ui::MsgBoxStyle::Information, QStringLiteral("Zembra"));
        ShowProgress(false);
        ordering_ = false;
        return;
    }
    // Reached only after the service has accepted the login, so a refused address does not replace
    // the remembered one.
    try {
        (void)SettingsDocument::write(ProgramState.strSettingsFile, {{SettingsDocument::Path::LifePicsMail,
                                                                      txtEmailAddress_->text().trimmed()}});
    } catch (const platform::RuntimeError&) {
        // The address is only remembered for the next order.
    }
    pbrStatus_->setValue(1);

    // Carries the outcome to endOrder: empty means the cart was opened, "-" means end without a
    // message, and other text is shown to the user.
    QString report;
    const bool uploaded = objLifePics_->UploadFiles(Addfiles);
    // True from UploadFiles means the files were handled, not that the service took them. The
    // identifier list starts with one empty element, so a size of 1 means that no photo got
    // through and there is nothing to put in a cart.
    if (uploaded && objLifePics_->arrImageIDs().size() <= 1) {
        report = QStringLiteral("None of the photos could be sent to ") + name +
                 QStringLiteral(". Try again later.");
    } else if (uploaded) {
        const QString cart = objLifePics_->AddImagesToCart();
        const QUrl address(cart, QUrl::StrictMode);
        // The address comes from the service's reply and goes to the shell, which would start
        // whatever program is registered for another scheme. Only web addresses pass; empty text
        // has no scheme and ends in the report below.
        const bool web = address.isValid() && (address.scheme() == QStringLiteral("https") ||
                                               address.scheme() == QStringLiteral("http"));
        if (!web || platform::shell::ShellOpen(cart) < 32) {
            report =
                QStringLiteral("Unable to open your cart at ") + name + QStringLiteral(". Try again later.");
        }
    } else {
        // Cancelled by the user, or the client has shown the connection box.
        report = QStringLiteral("-");
    }
    (void)objLifePics_->TerminateSession();
    endOrder(report);
}

// The order has run: back to the login panel, both windows of the print flow
// unloaded, then "Done!" when the cart was opened, or the report.
void frmLifePics::endOrder(const QString& report) {
    ShowProgress(false);
    ordering_ = false;
    Unload(this);
    hide();
    // Calling an empty std::function throws, so the link is tested first.
    if (printChooser().unload) {
        printChooser().unload();
    }
    // The message comes last, when the order window is hidden and can't cover it.
    if (report.isEmpty()) {
        frmMsgAutoClose::ShowDone();
    } else if (report != QStringLiteral("-")) {
        platform::ui::MsgBox(report, platform::ui::MsgBoxStyle::Information, QStringLiteral("Zembra"));
    }
}

// Only records the wish. The order is still active further up the call stack and waits while this
// box is open; it stops when the client next reads the cancel source, so a request already sent is
// not broken off. A return code of 0 is taken as Yes.
void frmLifePics::cancelClicked() {
    frmMsgBox& box = frmMsgBox::Get();
    box.SetMessage(QStringLiteral("Are you sure?"));
    box.ShowYes(true);
    box.ShowNo(true);
    box.ShowCancel(false);
    modMain::ShowModal(&box);
    if (frmMsgBox::ReturnCode() == 0) {
        cancel_ = true;
    }
}

void frmLifePics::closeClicked() {
    // Keeps the window from being unloaded underneath an order that is still running in it.
    if (ordering_) {
        return;
    }
    Unload(this);
    hide();
    if (printChooser().showAgain) {
        printChooser().showAgain();
    }
}

void frmLifePics::done(int result) {
    // Esc and the window manager's close: during an order they ask to
    // cancel it; otherwise they close the window as its close label does.
    if (ordering_) {
        cancelClicked();
        // Leaving without the base call keeps the dialog open, and the order goes on behind the
        // answered question until it ends by itself.
        return;
    }
    StyledDialog::done(result);
    closeClicked();
}

// The two parts are joined as they stand, so the path has to begin with a slash.
void frmLifePics::openSite(const QString& path) {
    const QString site =
        ServicesConfig::baseAddress(QStringLiteral("PrintService"), QStringLiteral("WebSite"),
                                    QStringLiteral("https://www.lifepics.com"));
    (void)platform::shell::ShellOpen(site + path);
}

void frmLifePics::keyPressEvent(QKeyEvent* event) {
    // Enter in a field other than the password does nothing.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // QLineEdit passes Enter on to its parent, and QDialog would then press its default
        // button. Accepting the key here keeps it from the base class; Enter in the password field
        // never gets this far, because eventFilter consumes it.
        event->accept();
        return;
    }
    StyledDialog::keyPressEvent(event);
}

// Returning true consumes the event; whatever is not handled goes to the base class. The event
// type is tested before each cast, since the cast is valid only for that type.
bool frmLifePics::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtPassword_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The whole order runs inside this call, so the filter returns only when the order has
            // ended or failed.
            LoginAndUpload();
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == lblCreateAccount_) {
            // The partner's identifier comes from the settings and is encoded, so that characters
            // such as & can't break the query.
            openSite(QStringLiteral("/Order-Prints.asp?psrc=") +
                     modMain::URLEncode(ServicesConfig::value(QStringLiteral("PrintService"),
                                                              QStringLiteral("PartnerSourceID"))));
            return true;
        }
        if (watched == lblForgotPassword_) {
            openSite(QStringLiteral("/Help/passwordfinder.aspx"));
            return true;
        }
    }
    return StyledDialog::eventFilter(watched, event);
}

} // namespace connectors
