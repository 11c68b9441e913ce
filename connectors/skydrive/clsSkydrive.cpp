/*
 * Links the user's SkyDrive account by the OAuth 2.0 authorization code flow and makes the photo
 * folder requests with the access token it yields. CreateAccount runs the browser login, exchanges
 * the code for tokens, stores them and then asks which permissions were granted;
 * IsAuthoriseUserExist checks an account linked earlier. The three tokens and rights_ are the
 * state these steps share, and the constructor loads the tokens from the settings when there is a
 * connection. Token and folder requests share one synchronous objHttp, while the permission check
 * has a request object of its own. The folder methods send accessToken_ as it is, so an account
 * has to be linked first.
 */
#include "connectors/skydrive/clsSkydrive.h"

#include "connectors/SettingsDocument.h"
#include "connectors/auth/AuthBrowserLink.h"
#include "connectors/auth/JsonReply.h"
#include "foundation/ProgramState.h"
#include "foundation/ServicesConfig.h"
#include "foundation/clsFBCallback.h"
#include "foundation/modMain.h"
#include "foundation/modMessages.h"
#include "foundation/windows/frmSck.h"
#include "platform/msxml/XMLHTTP.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MousePointer.h"

#include <exception>

namespace connectors {
namespace {

const QString Section = QStringLiteral("SkyDrive");
// XMLIsAppUser_Response looks for these same two names in the permissions reply; a change here has
// to be made there too.
const QString Scopes = QStringLiteral("wl.offline_access,wl.skydrive_update");
constexpr int SkydriveModule = 2;
constexpr std::int16_t CallerText = 999;
// The permission check sets rights_ to 0 or to this value. IsAuthoriseUserExist tests only for a
// value other than 0, while CreateAccount hands the number itself to its caller.
constexpr std::int16_t Linked = -1;

using modMain::URLEncode;
namespace Path = SettingsDocument::Path;

// A member that is present with a value other than 0.
bool granted(const JSON::Dictionary& rights, const QString& name) {
    // The value may arrive as a number, a boolean or a number in text: 1, true and "1" grant the
    // right, while 0, false, "0" and "yes" do not. A missing member, a null dictionary and a value
    // of another type count as not granted.
    const QVariant* value = rights ? rights->find(name) : nullptr;
    if (value == nullptr) {
        return false;
    }
    switch (value->typeId()) {
    case QMetaType::Int:
    case QMetaType::Double:
        return value->toDouble() != 0;
    case QMetaType::Bool:
        return value->toBool();
    case QMetaType::QString: {
        bool ok = false;
        const double number = value->toString().toDouble(&ok);
        return ok && number != 0;
    }
    default:
        return false;
    }
}

} // namespace

clsSkydrive::clsSkydrive() : objHttp(std::make_unique<platform::msxml::XMLHTTP>()) {
    loginBase_ = ServicesConfig::baseAddress(Section, QStringLiteral("LoginBase"),
                                             QStringLiteral("https://login.live.com"));
    apiBase_ = ServicesConfig::baseAddress(Section, QStringLiteral("ApiBase"),
                                           QStringLiteral("https://apis.live.net"));
    clientId_ = ServicesConfig::value(Section, QStringLiteral("ClientId"));
    // Without a connection the stored tokens are not loaded.
    if (ProgramState.blnInternetOK) {
        GetAuthUserInfoFromDB();
    }
}

clsSkydrive::~clsSkydrive() = default;

// The authorization request and both token requests have to name the same redirect address, and
// the login browser recognises success by it. Building it in one place keeps them equal.
QString clsSkydrive::redirectPage() const {
    return loginBase_ + QStringLiteral("/oauth20_desktop.srf");
}

// Aborting first drops whatever the shared request object still holds from the call before. The
// request is synchronous, so the text is complete when send returns. The status is not examined:
// an error reply comes back as text too, and the caller has to look for the members it needs.
QString clsSkydrive::get(const QString& address, bool formType) {
    objHttp->abort();
    objHttp->open(QStringLiteral("GET"), address, false);
    if (formType) {
        objHttp->setRequestHeader(QStringLiteral("Content-Type"),
                                  QStringLiteral("application/x-www-form-urlencoded"));
    }
    objHttp->send();
    return objHttp->responseText();
}

void clsSkydrive::GetAuthUserInfoFromDB() {
    const auto values = SettingsDocument::read(
        ProgramState.strSettingsFile,
        {Path::SkydriveAccessToken, Path::SkydriveAuthenticationToken, Path::SkydriveRefreshToken});
    if (!values) {
        // With no settings to read, the tokens keep their present values.
        return;
    }
    accessToken_ = values->value(Path::SkydriveAccessToken);
    authenticationToken_ = values->value(Path::SkydriveAuthenticationToken);
    refreshToken_ = values->value(Path::SkydriveRefreshToken);
}

// Returns 0 when the login did not succeed, otherwise the rights found. The permission check must
// follow GetAccessCode because it sends the new access token. Exceptions are caught inside, so
// that the mouse pointer is restored and frmSck unloaded after a failure as well.
std::int16_t clsSkydrive::CreateAccount() {
    std::int16_t result = 0;
    platform::ui::setMousePointer(platform::ui::MousePointer::Hourglass);
    try {
        if (GetAccessCode()) {
            CheckPermissions();
            result = rights_;
        }
    } catch (const std::exception&) {
        result = 0;
    }
    platform::ui::setMousePointer(platform::ui::MousePointer::Default);
    frmSck::Unload();
    return result;
}

// The browser hands back the address it ended on, and the code is read from that address. A login
// without a final address or a refused exchange returns false without a message; only an exception
// shows the box.
bool clsSkydrive::GetAccessCode() {
    try {
        const QString address = loginBase_ + QStringLiteral("/oauth20_authorize.srf?client_id=") +
                                URLEncode(clientId_) + QStringLiteral("&redirect_uri=") + redirectPage() +
                                QStringLiteral("&scope=") + Scopes +
                                QStringLiteral("&response_type=code&display=popup");
        AuthBrowserRequest request;
        request.module = SkydriveModule;
        request.successUrl = redirectPage();
        // Live's own error page; the flow normally ends on the redirect page.
        request.failedUrl = loginBase_ + QStringLiteral("/err.srf");
        request.actionUrl = address;
        const std::optional<QString> finalAddress = RunAuthBrowser(request);
        // The empty result is tested first, since the address may be read only when there is one.
        // SaveTokens below runs only after a successful exchange, so a failed login leaves the
        // stored tokens alone.
        if (!finalAddress || !RequestTokens(*finalAddress)) {
            return false;
        }
        SaveTokens();
        return true;
    } catch (const std::exception&) {
        modMessages::funcMessageDisplay(CallerText, platform::ui::MsgBoxStyle::Critical,
                                        QStringLiteral("Zembra"),
                                        QStringLiteral("Cannot communicate with SkyDrive."));
        return false;
    }
}

bool clsSkydrive::RequestTokens(const QString& address) {
    try {
        // The code is decoded here and encoded again when it is sent; sending it as found in the
        // address would encode its percent signs a second time.
        const QString decoded = modMain::URLDecode(address);
        const QString marker = QStringLiteral("?code=");
        const qsizetype at = decoded.indexOf(marker);
        // A login that was turned down ends on an address without this marker, and there is
        // nothing to exchange.
        if (at < 0) {
            return false;
        }
        QString code = decoded.mid(at + marker.size());
        // Cuts off whatever follows the code: "?code=ABC&lc=1033" leaves "ABC&lc=1033" after the
        // marker and "ABC" after the first pass. The second pass ends the code at a repeated
        // marker.
        for (const QString& end : {QStringLiteral("&"), marker}) {
            const qsizetype stop = code.indexOf(end);
            if (stop >= 0) {
                code.truncate(stop);
            }
        }
        if (code.isEmpty()) {
            return false;
        }
        const JSON::Dictionary reply = JsonReply::object(
            get(loginBase_ + QStringLiteral("/oauth20_token.srf?client_id=") + URLEncode(clientId_) +
                    QStringLiteral("&redirect_uri=") + redirectPage() + QStringLiteral("&code=") +
                    URLEncode(code) + QStringLiteral("&grant_type=authorization_code"),
                true));
        // Read into a local first: the members are replaced only once the reply is known to hold
        // an access token, and then all three together.
        const QString access = JsonReply::text(reply, QStringLiteral("access_token"));
        if (access.isEmpty()) {
            // A refused exchange: the tokens held so far stay.
            return false;
        }
        accessToken_ = access;
        authenticationToken_ = JsonReply::text(reply, QStringLiteral("authentication_token"));
        refreshToken_ = JsonReply::text(reply, QStringLiteral("refresh_token"));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The three tokens go out in one write because they belong to the same grant. The result is not
// used; the tokens in memory serve this object either way.
void clsSkydrive::SaveTokens() {
    (void)SettingsDocument::write(ProgramState.strSettingsFile,
                                  {{Path::SkydriveAccessToken, accessToken_},
                                   {Path::SkydriveAuthenticationToken, authenticationToken_},
                                   {Path::SkydriveRefreshToken, refreshToken_}});
}

// Both callers read rights_ as soon as this returns, so they depend on the response handler having
// run by then. The handler captures this and writes the result into rights_.
void clsSkydrive::CheckPermissions() {
    const std::shared_ptr<clsFBCallback> XMLIsAppUser = clsFBCallback::create();
    XMLIsAppUser->setCurrentOperation(clsFBCallback::OperationRights);
    XMLIsAppUser->setResponseHandler([this](const QString& response, const QString&, std::int32_t,
                                            const QString&) { XMLIsAppUser_Response(response); });
    XMLIsAppUser->Post(
        apiBase_ + QStringLiteral("/v5.0/me/permissions?access_token=") + URLEncode(accessToken_), QString(),
        QStringLiteral("GET"), QStringLiteral("blank"), QString(), false, QString());
}

void clsSkydrive::XMLIsAppUser_Response(const QString& response) {
    // A reply that cannot be read as expected leaves the flag as it was.
    try {
        // An empty reply clears the flag, unlike one that can't be parsed.
        if (response.trimmed().isEmpty()) {
            rights_ = 0;
            return;
        }
        const JSON::Dictionary reply = JsonReply::object(response);
        if (const QVariant* error = reply->find(QStringLiteral("error"))) {
            if (JsonReply::text(JSON::asDictionary(*error), QStringLiteral("code")) ==
                QStringLiteral("request_token_expired")) {
                // An expired token is renewed instead of being reported as unlinked. If the
                // service answers the renewal without an access token, readTokens leaves
                // accessToken_ empty and the flag becomes 0. The permissions are not asked for a
                // second time.
                RefeshToken();
                rights_ = accessToken_.isEmpty() ? std::int16_t{0} : Linked;
            } else {
                rights_ = 0;
            }
            return;
        }
        const QVariant* data = reply->find(QStringLiteral("data"));
        const JSON::List list = data ? JSON::asList(*data) : nullptr;
        // A reply without a usable list also leaves the flag unchanged. The list counts from 1, so
        // this test is what makes Item(1) below valid.
        if (!list || list->Count() < 1) {
            return;
        }
        const JSON::Dictionary first = JSON::asDictionary(list->Item(1));
        // Both rights are needed: 1 and 1 give Linked, while 1 and 0, or a missing second member,
        // give 0.
        rights_ = granted(first, QStringLiteral("wl.offline_access")) &&
                          granted(first, QStringLiteral("wl.skydrive_update"))
                      ? Linked
                      : std::int16_t{0};
    } catch (const std::exception&) {
    }
}

// Unlike RequestTokens, this replaces all three tokens without a test, and a member missing from
// the reply becomes empty text. Parsing comes first, so an exception there leaves the old tokens
// untouched.
void clsSkydrive::readTokens(const QString& reply) {
    const JSON::Dictionary tokens = JsonReply::object(reply);
    accessToken_ = JsonReply::text(tokens, QStringLiteral("access_token"));
    authenticationToken_ = JsonReply::text(tokens, QStringLiteral("authentication_token"));
    refreshToken_ = JsonReply::text(tokens, QStringLiteral("refresh_token"));
}

// Called from within the permission handler. It can use objHttp there because the permission
// request runs on a separate object.
void clsSkydrive::RefeshToken() {
    try {
        readTokens(get(loginBase_ + QStringLiteral("/oauth20_token.srf?client_id=") + URLEncode(clientId_) +
                           QStringLiteral("&redirect_uri=") + redirectPage() +
                           QStringLiteral("&grant_type=refresh_token&refresh_token=") +
                           URLEncode(refreshToken_),
                       true));
    } catch (const std::exception&) {
        // No answer: the tokens stay as they were.
    }
}

// Looks in the settings file first, so a user who never linked an account causes no request to the
// service.
bool clsSkydrive::IsAuthoriseUserExist() {
    if (SettingsDocument::readValue(ProgramState.strSettingsFile, Path::SkydriveAccessToken).isEmpty()) {
        return false;
    }
    CheckPermissions();
    return rights_ != 0;
}

// Returns the service's reply as raw text; reading the folders out of it, or noticing an error
// reply, is left to the caller.
QString clsSkydrive::GetFolderList() {
    return get(apiBase_ + QStringLiteral("/v5.0/me/skydrive/my_photos/files?access_token=") +
                   URLEncode(accessToken_),
               false);
}

QString clsSkydrive::CreateAlbum(const QString& name) {
    // The template has no quotation marks around the name because JsonReply::quoted supplies them:
    // the name Paris gives {"name": "Paris"}.
    const QByteArray body =
        (QStringLiteral("{\"name\": ") + JsonReply::quoted(name) + QLatin1Char('}')).toUtf8();
    objHttp->abort();
    objHttp->open(QStringLiteral("POST"),
                  apiBase_ + QStringLiteral("/v5.0/me/skydrive/my_photos?access_token=") +
                      URLEncode(accessToken_),
                  false);
    objHttp->setRequestHeader(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    // The length counts bytes, not characters, so it is taken from the UTF-8 body: "Café" has four
    // characters but five bytes.
    objHttp->setRequestHeader(QStringLiteral("Content-Length"), QString::number(body.size()));
    objHttp->send(body);
    // The result is the new folder's identifier. The HTTP status is not examined here either, so
    // the identifier in the reply is the only sign of success.
    return JsonReply::text(JsonReply::object(objHttp->responseText()), QStringLiteral("id"));
}

} // namespace connectors
