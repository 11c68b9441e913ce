#include "connectors/google/clsGoogle.h"

#include "connectors/SettingsDocument.h"
#include "connectors/auth/AuthBrowserLink.h"
#include "connectors/auth/JsonReply.h"
#include "foundation/ProgramState.h"
#include "foundation/ServicesConfig.h"
#include "foundation/modMain.h"
#include "foundation/modMessages.h"
#include "foundation/windows/frmSck.h"
#include "platform/msxml/XMLHTTP.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MousePointer.h"

#include <QCoreApplication>
#include <exception>

namespace connectors {
namespace {

const QString Section = QStringLiteral("Google");
// Goes out both in the consent address and in the code exchange; OAuth requires the two to be
// equal, so they share this constant.
const QString Redirect = QStringLiteral("urn:ietf:wg:oauth:2.0:oob");
// Serves as the filter in GetFolderList and as the type given in CreateAlbum, so folders created
// here match the listing's type filter.
const QString FolderType = QStringLiteral("application/vnd.google-apps.folder");
constexpr int GoogleModule = 1;
constexpr std::int16_t CallerText = 999;

using modMain::URLEncode;
namespace Path = SettingsDocument::Path;

// QString::toInt gives 0 for text that is not a number, so "3599" becomes 3599 and an empty text
// becomes 0 without an error.
std::int32_t wholeNumber(const JSON::Dictionary& reply, const QString& name) {
    return JsonReply::text(reply, name).toInt();
}

} // namespace

// The order matters: the last step posts a token renewal, which needs the request object from the
// first step and the addresses and credentials from the second.
clsGoogle::clsGoogle() {
    try {
        objHttp = std::make_unique<platform::msxml::XMLHTTP>();
        LoadClientCredentials();
        GetAuthGoogleUserInfoFromDB();
    } catch (const std::exception&) {
        // The object stays with what was set before the failure.
    }
}

clsGoogle::~clsGoogle() = default;

void clsGoogle::LoadClientCredentials() {
    // The three bases can be overridden separately in the configuration; the literals are the
    // defaults. The other methods only append paths to them, beginning with a slash.
    accountsBase_ = ServicesConfig::baseAddress(Section, QStringLiteral("AccountsBase"),
                                                QStringLiteral("https://accounts.google.com"));
    apiBase_ = ServicesConfig::baseAddress(Section, QStringLiteral("ApiBase"),
                                           QStringLiteral("https://www.googleapis.com"));
    scopeBase_ = ServicesConfig::baseAddress(Section, QStringLiteral("ScopeBase"),
                                             QStringLiteral("https://www.googleapis.com"));
    // The application's registration, whatever else lies in the resources folder.
    clientId_ = ServicesConfig::value(Section, QStringLiteral("ClientId"));
    clientSecret_ = ServicesConfig::value(Section, QStringLiteral("ClientSecret"));
}

// Each scope is encoded on its own and the plus is put between them afterwards, so it stays a bare
// separator, which a query string reads as a space. GetAccessCode therefore inserts the result
// without encoding it again.
QString clsGoogle::scopes() const {
    return URLEncode(scopeBase_ + QStringLiteral("/auth/drive")) + QLatin1Char('+') +
           URLEncode(scopeBase_ + QStringLiteral("/auth/drive.file"));
}

// Sends one synchronous form POST and returns the reply whatever its HTTP status, so callers judge
// success by the content. The body must already be encoded. gdataVersion adds one header, which
// the renewal asks for and the code exchange does not.
QString clsGoogle::post(const QString& address, const QByteArray& body, bool gdataVersion) {
    // The object is reused for every request, so what remains of the previous one is dropped
    // before it is opened again.
    objHttp->abort();
    objHttp->open(QStringLiteral("POST"), address, false);
    objHttp->setRequestHeader(QStringLiteral("Content-Type"),
                              QStringLiteral("application/x-www-form-urlencoded"));
    // Counts bytes, not characters, which is why the body arrives here already converted to a
    // QByteArray.
    objHttp->setRequestHeader(QStringLiteral("Content-Length"), QString::number(body.size()));
    if (gdataVersion) {
        objHttp->setRequestHeader(QStringLiteral("GData-Version"), QStringLiteral("1.4"));
    }
    objHttp->send(body);
    return objHttp->responseText();
}

void clsGoogle::GetAuthGoogleUserInfoFromDB() {
    const auto values = SettingsDocument::read(
        ProgramState.strSettingsFile, {Path::GoogleAccessToken, Path::GoogleRefreshToken, Path::GoogleID});
    // Without a readable document nothing is sent and the token fields keep their values.
    if (!values) {
        return;
    }
    accessToken_ = values->value(Path::GoogleAccessToken);
    refreshToken_ = values->value(Path::GoogleRefreshToken);
    // Needs refreshToken_ from the line before. If it throws, the write below is skipped and the
    // document keeps its stored access token.
    RefreshAccessToken();
    (void)SettingsDocument::write(ProgramState.strSettingsFile, {{Path::GoogleAccessToken, accessToken_}});
    googleId_ = values->value(Path::GoogleID);
}

// Trades the stored refresh token for a new access token without any user action. refreshToken_
// itself is not touched, so the same one serves the next renewal. Exceptions pass through to
// GetAuthGoogleUserInfoFromDB and its caller.
void clsGoogle::RefreshAccessToken() {
    const QString body = QStringLiteral("refresh_token=") + URLEncode(refreshToken_) +
                         QStringLiteral("&client_id=") + URLEncode(clientId_) +
                         QStringLiteral("&client_secret=") + URLEncode(clientSecret_) +
                         QStringLiteral("&grant_type=refresh_token");
    const JSON::Dictionary reply =
        JsonReply::object(post(accountsBase_ + QStringLiteral("/o/oauth2/token"), body.toUtf8(), true));
    accessToken_ = JsonReply::text(reply, QStringLiteral("access_token"));
    // The lifetime in seconds, counted from the reply; 3600 means one hour. It is a duration, not
    // a point in time.
    tokenExpiresIn_ = wholeNumber(reply, QStringLiteral("expires_in"));
}

// GetAccessCode already turns failures of the flow into false. The catch here covers what escapes
// it, such as an exception while its message is displayed, so that the pointer and the busy window
// are restored on every path.
bool clsGoogle::CreateAccount() {
    bool result = false;
    platform::ui::setMousePointer(platform::ui::MousePointer::Hourglass);
    try {
        result = GetAccessCode();
    } catch (const std::exception&) {
        result = false;
    }
    platform::ui::setMousePointer(platform::ui::MousePointer::Default);
    frmSck::Unload();
    return result;
}

// Runs the three stages in order: consent, code exchange, user data. Each needs the result of the
// one before, and the first failure ends the link with false.
bool clsGoogle::GetAccessCode() {
    try {
        // access_type=offline asks for a refresh token besides the access token.
        // approval_prompt=force shows the consent page even to a user who agreed earlier, because
        // Google otherwise leaves the refresh token out of a repeated approval.
        const QString address = accountsBase_ + QStringLiteral("/o/oauth2/auth?") +
                                QStringLiteral("redirect_uri=") + Redirect +
                                QStringLiteral("&response_type=code&client_id=") + URLEncode(clientId_) +
                                QStringLiteral("&approval_prompt=force") + QStringLiteral("&scope=") +
                                scopes() + QStringLiteral("&access_type=offline");
        AuthBrowserRequest request;
        request.module = GoogleModule;
        request.successUrl = accountsBase_ + QStringLiteral("/o/oauth2/approval?");
        // No page of the flow goes there: consent and refusal both end on the
        // approval page, whose title tells them apart.
        request.failedUrl = accountsBase_ + QStringLiteral("/o/oauth2/approval?error=");
        request.actionUrl = address;
        // Holds the title of the page on which the flow ended, or nothing when the window gave no
        // result.
        const std::optional<QString> title = RunAuthBrowser(request);
        // Only an approval is exchanged; "Denied ..." and any other page end the link.
        if (!title || !title->startsWith(QStringLiteral("Success"))) {
            return false;
        }
        if (!RequestTokens(*title)) {
            return false;
        }
        // Also stores the tokens, through InsertGoogleProfile, so they reach the settings document
        // only after the user data has been fetched.
        return GetUserInfo();
    } catch (const std::exception&) {
        // RequestTokens and GetUserInfo catch their own exceptions and report only false, so this
        // message appears for failures in preparing or running the authorization window.
        modMessages::funcMessageDisplay(CallerText, platform::ui::MsgBoxStyle::Critical,
                                        QStringLiteral("Zembra"),
                                        QStringLiteral("Cannot communicate with Google."));
        return false;
    }
}

// Takes the code from the approval page's title and exchanges it for tokens. "Success code=4/abc"
// splits into "Success code" and "4/abc", and the second piece is sent; a title without an equals
// sign gives one piece and ends here with false.
bool clsGoogle::RequestTokens(const QString& title) {
    try {
        const QStringList pieces = title.split(QLatin1Char('='));
        if (pieces.size() < 2 || pieces.at(1).isEmpty()) {
            return false;
        }
        const QString body =
            QStringLiteral("code=") + URLEncode(pieces.at(1)) + QStringLiteral("&client_id=") +
            URLEncode(clientId_) + QStringLiteral("&client_secret=") + URLEncode(clientSecret_) +
            QStringLiteral("&redirect_uri=") + Redirect + QStringLiteral("&grant_type=authorization_code");
        const JSON::Dictionary reply =
            JsonReply::object(post(accountsBase_ + QStringLiteral("/o/oauth2/token"), body.toUtf8(), false));
        const QString access = JsonReply::text(reply, QStringLiteral("access_token"));
        if (access.isEmpty()) {
            // A refused exchange: the tokens held so far stay.
            return false;
        }
        // The fields are assigned only from here on, after the reply has proved to hold an access
        // token.
        accessToken_ = access;
        tokenExpiresIn_ = wholeNumber(reply, QStringLiteral("expires_in"));
        refreshToken_ = JsonReply::text(reply, QStringLiteral("refresh_token"));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool clsGoogle::GetUserInfo() {
    try {
        objHttp->abort();
        objHttp->open(
            QStringLiteral("GET"),
            apiBase_ + QStringLiteral("/oauth2/v1/userinfo?access_token=") + URLEncode(accessToken_), false);
        objHttp->setRequestHeader(QStringLiteral("Content-Type"),
                                  QStringLiteral("application/x-www-form-urlencoded"));
        objHttp->send();
        const JSON::Dictionary reply = JsonReply::object(objHttp->responseText());
        googleId_ = JsonReply::text(reply, QStringLiteral("id"));
        name_ = JsonReply::text(reply, QStringLiteral("name"));
        // A link that could not be stored is no link: the next use links again.
        return InsertGoogleProfile(googleId_, name_);
    } catch (const std::exception&) {
        return false;
    }
}

bool clsGoogle::InsertGoogleProfile(const QString& googleId, const QString& /*userName*/) {
    try {
        return SettingsDocument::write(ProgramState.strSettingsFile,
                                       {{Path::GoogleAccessToken, accessToken_},
                                        {Path::GoogleRefreshToken, refreshToken_},
                                        {Path::GoogleID, googleId}}) ==
               SettingsDocument::WriteResult::Written;
    } catch (const std::exception&) {
        // A document that cannot be saved keeps its earlier values.
        return false;
    }
}

// Tests presence only; a stored token that has expired still counts.
bool clsGoogle::IsAuthoriseUserExist() const {
    return !SettingsDocument::readValue(ProgramState.strSettingsFile, Path::GoogleAccessToken).isEmpty();
}

QString clsGoogle::GetFolderList() {
    // The three conditions keep folders only, leave out those in the trash and limit the list to
    // direct children of the root, so nested folders do not appear.
    const QString query = QStringLiteral("mimeType = '") + FolderType +
                          QStringLiteral("' and trashed = false and  'root' in parents");
    objHttp->abort();
    objHttp->open(QStringLiteral("GET"), apiBase_ + QStringLiteral("/drive/v2/files?q=") + URLEncode(query),
                  false);
    objHttp->setRequestHeader(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    objHttp->setRequestHeader(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + accessToken_);
    objHttp->send();
    // Handles the user interface events that queued up while the synchronous request blocked the
    // thread.
    QCoreApplication::processEvents();
    return objHttp->responseText();
}

// Builds the JSON by hand and returns the new folder's identifier from the reply. Only the
// emptiness of parent counts; its text does not enter the body. Drive also places an entry without
// parents in the root, so both forms lead there.
QString clsGoogle::CreateAlbum(const QString& title, const QString& parent) {
    const QString crlf = QStringLiteral("\r\n");
    // JsonReply::quoted supplies the quotation marks around the title, so none are written here.
    QString body = QStringLiteral("{") + crlf + QStringLiteral("  \"title\": ") + JsonReply::quoted(title);
    if (!parent.isEmpty()) {
        body += QLatin1Char(',') + crlf + QStringLiteral("  \"parents\": [{\"id\": \"root\"}]");
    }
    body += QLatin1Char(',') + crlf + QStringLiteral("  \"mimeType\": \"") + FolderType + QLatin1Char('"') +
            crlf + QLatin1Char('}');
    objHttp->abort();
    objHttp->open(QStringLiteral("POST"), apiBase_ + QStringLiteral("/drive/v2/files"), false);
    objHttp->setRequestHeader(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    objHttp->setRequestHeader(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + accessToken_);
    objHttp->send(body.toUtf8());
    QCoreApplication::processEvents();
    return JsonReply::text(JsonReply::object(objHttp->responseText()), QStringLiteral("id"));
}

} // namespace connectors
