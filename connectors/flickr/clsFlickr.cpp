#include "connectors/flickr/clsFlickr.h"

#include "connectors/SettingsDocument.h"
#include "connectors/auth/BrowserHandOff.h"
#include "connectors/auth/frmAuthorize.h"
#include "connectors/auth/frmCompleteAuthorization.h"
#include "connectors/flickr/FlickrReplies.h"
#include "foundation/ProgramState.h"
#include "foundation/ServicesConfig.h"
#include "foundation/modErrorHandler.h"
#include "foundation/modMD5.h"
#include "foundation/modMain.h"
#include "foundation/modMessages.h"
#include "foundation/windows/frmSck.h"
#include "platform/core/RuntimeError.h"
#include "platform/msxml/XMLHTTP.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalShow.h"
#include "platform/ui/MousePointer.h"

#include <QCoreApplication>
#include <exception>
#include <optional>

namespace connectors {
namespace {
constexpr std::int16_t CannotCommunicate = 478;
constexpr std::int16_t FlickrError = 570;
constexpr std::int16_t AuthorizationFailed = 571;

const QString Section = QStringLiteral("Flickr");

void showMessage(std::int16_t number) {
    modMessages::funcMessageDisplay(number, platform::ui::MsgBoxStyle::Critical, QStringLiteral("Zembra"));
}

struct BusyWindowCloser {
    ~BusyWindowCloser() { frmSck::Unload(); }
};
} // namespace

clsFlickr::clsFlickr() : objHttp(std::make_unique<platform::msxml::XMLHTTP>()) {
    restAddress_ = ServicesConfig::baseAddress(Section, QStringLiteral("ApiBase"),
                                               QStringLiteral("https://api.flickr.com")) +
                   QStringLiteral("/services/rest/");
    authAddress_ = ServicesConfig::baseAddress(Section, QStringLiteral("WwwBase"),
                                               QStringLiteral("https://www.flickr.com")) +
                   QStringLiteral("/services/auth/");
    apiKey_ = ServicesConfig::value(Section, QStringLiteral("ApiKey"));
    sharedSecret_ = ServicesConfig::value(Section, QStringLiteral("SharedSecret"));
}

// Defined where XMLHTTP is complete, as deleting objHttp requires.
clsFlickr::~clsFlickr() = default;

// Expects names and values run together without separators, in name order and unencoded; the
// secret goes in front. A parameter added to a request must also be added to this text at its
// sorted place.
QString clsFlickr::apiSig(const QString& signatureText) const {
    return modMD5::Md5HexOfText(sharedSecret_ + signatureText);
}

QString clsFlickr::post(const QString& methodText, const QString& body) {
    // Encoded first because Content-Length counts bytes, not characters: "é" is one character but
    // two bytes in UTF-8.
    const QByteArray bytes = body.toUtf8();
    // Clears the state of the previous request, as the object serves every call.
    objHttp->abort();
    objHttp->open(methodText, restAddress_, false);
    objHttp->setRequestHeader(QStringLiteral("Content-Type"),
                              QStringLiteral("application/x-www-form-urlencoded"));
    objHttp->setRequestHeader(QStringLiteral("Content-Length"), QString::number(bytes.size()));
    objHttp->send(bytes);
    // The HTTP status is not checked; callers judge by the rsp element in the text.
    return objHttp->responseText();
}

// Shows one of the two authorization windows and waits until it closes. The answer is left in OK,
// where a window closed without an answer counts as no.
template <typename Window> void clsFlickr::showTwoStepWindow() {
    OK(false);
    Window& window = Window::Get();
    window.Caller = this;
    // The earlier value is put back afterwards, not simply false, so a modal window that was
    // already open stays marked as open.
    const bool before = ProgramState.blnModalOpen;
    ProgramState.blnModalOpen = true;
    try {
        platform::ui::ShowModal(&window);
    } catch (...) {
        ProgramState.blnModalOpen = before;
        Window::Unload();
        throw;
    }
    ProgramState.blnModalOpen = before;
    Window::Unload();
    QCoreApplication::processEvents();
}

// Returns true only when the token was also written to the settings document. GetFlickrToken runs
// only after GetFrob succeeds, since it needs the approved frob.
bool clsFlickr::CreateFlickrAccount() {
    const BusyWindowCloser closer;
    platform::ui::setMousePointer(platform::ui::MousePointer::Hourglass);
    if (GetFrob() && GetFlickrToken()) {
        try {
            // A token that could not be stored is no link: the next use asks again.
            return SaveFlickrToken();
        } catch (const platform::RuntimeError& e) {
            modErrorHandler::LogError(QStringLiteral("clsFlickr"), QStringLiteral("clsFlickr"),
                                      QStringLiteral("CreateFlickrAccount"),
                                      static_cast<std::int32_t>(e.number()), e.description(), e.source());
            return false;
        }
    }
    platform::ui::setMousePointer(platform::ui::MousePointer::Default);
    return false;
}

bool clsFlickr::GetFrob() {
    frob_.clear();
    authPage_.clear();
    FlickrReplies::Frob reply;
    QString authPage;
    try {
        const QString sig =
            apiSig(QStringLiteral("api_key") + apiKey_ + QStringLiteral("methodflickr.auth.getFrob"));
        reply = FlickrReplies::frob(
            post(QStringLiteral("POST"), QStringLiteral("method=flickr.auth.getFrob&api_key=") + apiKey_ +
                                             QStringLiteral("&api_sig=") + sig));
        if (reply.hasRsp && !reply.frob.isEmpty()) {
            // The frob signs as it is and travels percent-encoded; one too
            // long to be encoded is a failed frob step.
            authPage = authAddress_ + QStringLiteral("?api_key=") + modMain::URLEncode(apiKey_) +
                       QStringLiteral("&perms=write&frob=") + modMain::URLEncode(reply.frob) +
                       QStringLiteral("&api_sig=") +
                       apiSig(QStringLiteral("api_key") + apiKey_ + QStringLiteral("frob") + reply.frob +
                              QStringLiteral("permswrite"));
        }
    } catch (const std::exception&) {
        showMessage(CannotCommunicate);
        return false;
    }
    if (!reply.hasRsp) {
        showMessage(CannotCommunicate);
        return false;
    }
    if (reply.frob.isEmpty()) {
        showMessage(FlickrError);
        return false;
    }
    frob_ = reply.frob;
    authPage_ = authPage;
    platform::ui::setMousePointer(platform::ui::MousePointer::Default);

    showTwoStepWindow<frmAuthorize>();
    if (!OK()) {
        return false;
    }
    if (OpenInBrowser(authPage_) < ShellOpenSucceeded) {
        showMessage(FlickrError);
    } else {
        showTwoStepWindow<frmCompleteAuthorization>();
    }
    return OK();
}

bool clsFlickr::GetFlickrToken() {
    // Shared by each failing exit: it shows the message, empties all three fields so that no
    // earlier account shows through, and returns false for the caller to pass on.
    const auto fail = [this] {
        showMessage(AuthorizationFailed);
        token_.clear();
        userName_.clear();
        fullName_.clear();
        return false;
    };
    std::optional<FlickrReplies::Token> reply;
    try {
        const QString sig = apiSig(QStringLiteral("api_key") + apiKey_ + QStringLiteral("frob") + frob_ +
                                   QStringLiteral("methodflickr.auth.getToken"));
        reply = FlickrReplies::token(
            post(QStringLiteral("post"), QStringLiteral("method=flickr.auth.getToken&api_key=") + apiKey_ +
                                             QStringLiteral("&frob=") + modMain::URLEncode(frob_) +
                                             QStringLiteral("&api_sig=") + sig));
    } catch (const std::exception&) {
        return fail();
    }
    // No value covers both a status other than "ok" and an empty token.
    if (!reply) {
        return fail();
    }
    token_ = reply->token;
    userName_ = reply->userName;
    fullName_ = reply->fullName;
    return true;
}

// Stores the token alone; the user name and full name stay in the fields. Any result other than
// Written gives false, and raised errors are left to CreateFlickrAccount.
bool clsFlickr::SaveFlickrToken() {
    return SettingsDocument::write(ProgramState.strSettingsFile,
                                   {{SettingsDocument::Path::FlickrAccessToken, token_}}) ==
           SettingsDocument::WriteResult::Written;
}

// Checks the token passed in and leaves the fields untouched. False means either that the service
// refused it or that no answer came.
bool clsFlickr::CheckFlickrUser(const QString& token) {
    if (token.isEmpty()) {
        return false;
    }
    try {
        // Name order again: api_key, auth_token, method. The token is signed as it is and
        // percent-encoded only in the body.
        const QString sig = apiSig(QStringLiteral("api_key") + apiKey_ + QStringLiteral("auth_token") +
                                   token + QStringLiteral("methodflickr.auth.checkToken"));
        const QString reply =
            post(QStringLiteral("post"), QStringLiteral("method=flickr.auth.checkToken&api_key=") + apiKey_ +
                                             QStringLiteral("&auth_token=") + modMain::URLEncode(token) +
                                             QStringLiteral("&api_sig=") + sig);
        return FlickrReplies::statusOk(reply);
    } catch (const std::exception&) {
        return false;
    }
}

// Reads the settings document, not token_, so a token that was obtained but not saved does not
// appear here. The result can be handed to CheckFlickrUser, which rejects empty text without a
// request.
QString clsFlickr::GetFlickrUserAuthCode() const {
    return SettingsDocument::readValue(ProgramState.strSettingsFile,
                                       SettingsDocument::Path::FlickrAccessToken);
}

} // namespace connectors
