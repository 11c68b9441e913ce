#include "connectors/facebook/clsFacebook.h"

#include "connectors/SettingsDocument.h"
#include "connectors/auth_browser/frmAuthBrowser.h"
#include "connectors/facebook/FacebookReplies.h"
#include "foundation/JSON.h"
#include "foundation/ProgramExit.h"
#include "foundation/ProgramState.h"
#include "foundation/ServicesConfig.h"
#include "foundation/clsFBCallback.h"
#include "foundation/modGeneric.h"
#include "foundation/modMain.h"
#include "foundation/modMessages.h"
#include "foundation/windows/frmSck.h"
#include "platform/core/RegularFile.h"
#include "platform/core/RuntimeError.h"
#include "platform/msxml/DOMDocument.h"
#include "platform/msxml/XMLHTTP.h"
#include "platform/text/CodePage.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MousePointer.h"

#include <QFile>
#include <exception>

namespace connectors {

namespace {
const QString Section = QStringLiteral("Facebook");
const QString FormType = QStringLiteral("application/x-www-form-urlencoded");
// An identifier file is a line or two; a larger one is not read.
constexpr qint64 kAuthFileLimit = 64 * 1024;

// Gives empty text when the tree is no dictionary, the member is absent, or its value is neither a
// string nor an int. A member held as the int 42 gives "42"; one held as a double or a list gives
// nothing.
QString memberText(const QVariant& tree, const QString& name) {
    const JSON::Dictionary d = JSON::asDictionary(tree);
    if (!d || !d->Exists(name)) {
        return {};
    }
    const QVariant v = d->Item(name);
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::Int ? v.toString() : QString();
}
} // namespace

clsFacebook::clsFacebook() : http_(std::make_unique<platform::msxml::XMLHTTP>()) {
    graphBase_ = ServicesConfig::baseAddress(Section, QStringLiteral("GraphBase"),
                                             QStringLiteral("https://graph.facebook.com"));
    wwwBase_ = ServicesConfig::baseAddress(Section, QStringLiteral("WwwBase"),
                                           QStringLiteral("https://www.facebook.com"));
    restBase_ = ServicesConfig::baseAddress(Section, QStringLiteral("RestBase"),
                                            QStringLiteral("https://api.facebook.com"));
    try {
        LoadAppId();
        GetAuthFBUserInfoFromDB();
    } catch (const std::exception&) {
        // Creation ends here: the values not yet loaded stay empty.
    }
}

void clsFacebook::LoadAppId() {
    // The resources folder's auth.txt, when there is one, names the
    // application; otherwise the configured identifier does.
    const QString authFile = ProgramState.strResourcesPath.isEmpty()
                                 ? QString()
                                 : ProgramState.strResourcesPath + QStringLiteral("auth.txt");
    if (authFile.isEmpty() || !modGeneric::FileExists(authFile)) {
        appId_ = ServicesConfig::value(Section, QStringLiteral("AppId"));
        return;
    }
    QFile file;
    if (!platform::OpenRegularFile(file, authFile)) {
        throw platform::RuntimeError(platform::errors::FileNotFound, QStringLiteral("File not found"));
    }
    const QByteArray content = file.read(kAuthFileLimit + 1);
    if (content.size() > kAuthFileLimit) {
        throw platform::RuntimeError(platform::errors::Overflow, QStringLiteral("Overflow"));
    }
    // The first field: the text before the first tab, or all of it. An
    // empty file has no field at all.
    if (content.isEmpty()) {
        throw platform::RuntimeError(platform::errors::SubscriptOutOfRange,
                                     QStringLiteral("Subscript out of range"));
    }
    appId_ = platform::text::fromSystemCodePage(content).section(QLatin1Char('\t'), 0, 0);
}

// Needs the complete XMLHTTP type, which the header only forward-declares.
clsFacebook::~clsFacebook() = default;

QString clsFacebook::SuccessPage() const {
    return wwwBase_ + QStringLiteral("/connect/login_success.html");
}

QString clsFacebook::FailurePage() const {
    return wwwBase_ + QStringLiteral("/login_failure.html");
}

// The redirect address comes from SuccessPage, as does the page GetAccessCode names to the login
// window, so the two agree. With response_type=token the service puts the token in the fragment of
// that address, where TokenOfAddress looks for it.
QString clsFacebook::DialogAddress() const {
    return wwwBase_ + QStringLiteral("/dialog/oauth?client_id=") + modMain::URLEncode(appId_) +
           QStringLiteral("&redirect_uri=") + SuccessPage() + QStringLiteral("&scope=") + Scopes +
           QStringLiteral("&response_type=token&display=popup");
}

// The identifier is appended as it stands, without quotes or escaping. Callers must pass it
// through IsUserId first, as GetAuthFBAccountDetails does.
QString clsFacebook::UserQuery(const QString& userId) {
    return QStringLiteral("select uid, first_name, last_name, name, ") +
           QStringLiteral("pic_square, pic_big, affiliations, ") +
           QStringLiteral("timezone, birthday_date, sex, ") +
           QStringLiteral("relationship_status,hometown_location, current_location, activities, ") +
           QStringLiteral("interests, music, tv, movies, books,quotes,about_me, ") +
           QStringLiteral("hs_info, education_history, work_history, ") +
           QStringLiteral("family, website, email ") + QStringLiteral("FROM user where uid=") + userId;
}

// Accepts 1 to 32 characters from "0" to "9": "1234" passes, while "12a" and empty text do not.
bool clsFacebook::IsUserId(const QString& id) {
    if (id.isEmpty() || id.size() > 32) {
        return false;
    }
    for (const QChar c : id) {
        // Compared with the ASCII digits, because QChar::isDigit would also accept digits of other
        // scripts.
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

// Uses whatever token is in accessToken_ at the moment of the call.
QString clsFacebook::fqlAddress(const QString& query) const {
    return restBase_ + QStringLiteral("/method/fql.query?query=") + modMain::URLEncode(query) +
           QStringLiteral("&access_token=") + modMain::URLEncode(accessToken_);
}

// The HTTP status is not looked at, so an error answer comes back as text like any other and
// callers judge by its content.
QString clsFacebook::request(const QString& method, const QString& address) {
    http_->open(method, address, false);
    http_->setRequestHeader(QStringLiteral("Content-Type"), FormType);
    http_->send();
    return http_->responseText();
}

void clsFacebook::GetAuthFBUserInfoFromDB() {
    const auto values =
        SettingsDocument::read(ProgramState.strSettingsFile, {SettingsDocument::Path::FacebookAccessToken,
                                                              SettingsDocument::Path::FacebookID});
    // Unreadable settings leave the fields as they were. After a successful read both are
    // replaced, even by empty values.
    if (!values) {
        return;
    }
    accessToken_ = values->value(SettingsDocument::Path::FacebookAccessToken);
    faceBookID_ = values->value(SettingsDocument::Path::FacebookID);
}

// With storeToken false only the identifier is written, and the stored token is not touched.
void clsFacebook::InsertFacebookProfile(const QString& userId, bool storeToken) {
    try {
        QList<std::pair<QString, QString>> values;
        if (storeToken) {
            values.append({SettingsDocument::Path::FacebookAccessToken, accessToken_});
        }
        values.append({SettingsDocument::Path::FacebookID, userId});
        (void)SettingsDocument::write(ProgramState.strSettingsFile, values);
    } catch (const std::exception&) {
        // A failed save ends the step silently.
    }
}

// Overwrites both stored values with empty text. The fields keep theirs, and Signout still needs
// the token after this call.
void clsFacebook::DeleteFacebookUser() {
    try {
        (void)SettingsDocument::write(
            ProgramState.strSettingsFile,
            {{SettingsDocument::Path::FacebookAccessToken, {}}, {SettingsDocument::Path::FacebookID, {}}});
    } catch (const std::exception&) {
    }
}

std::int16_t clsFacebook::CreateFacebookAccount() {
    std::int16_t result = 0;
    platform::ui::setMousePointer(platform::ui::MousePointer::Hourglass);
    try {
        if (GetAccessCode()) {
            (void)GetAuthFBAccountDetails(faceBookID_, true);
            GetAuthFBUserInfoFromDB();
            IsAppUser();
            // IsAppUser has set rights_ by now, so the caller gets -1 or 0.
            result = rights_;
        }
    } catch (const std::exception&) {
        result = 0;
    }
    platform::ui::setMousePointer(platform::ui::MousePointer::Default);
    // Reached on success and failure alike, since errors raised above are caught before it.
    frmSck::Unload();
    return result;
}

bool clsFacebook::GetAccessCode() {
    try {
        const std::optional<QString> handBack = frmAuthBrowser::Authorize(
            frmAuthBrowser::ModuleFacebook, SuccessPage(), FailurePage(), QString(), DialogAddress());
        // Only the hand-back of the window this link opened is read.
        if (handBack && !handBack->isEmpty()) {
            ParseAccessToken(*handBack);
        }
        if (handBack && !accessToken_.isEmpty()) {
            return CheckToken();
        }
        return false;
    } catch (const std::exception&) {
        modMessages::funcMessageDisplay(999, platform::ui::MsgBoxStyle::Critical, QStringLiteral("Zembra"),
                                        QStringLiteral("Cannot communicate with Facebook."));
        return false;
    }
}

// An address ending in "#access_token=AB12&expires_in=0" gives "AB12". Without a following "&" the
// whole rest is the token.
QString clsFacebook::TokenOfAddress(const QString& address) {
    const QString decoded = modMain::URLDecode(address);
    const QString marker = QStringLiteral("#access_token=");
    const qsizetype at = decoded.indexOf(marker);
    if (at < 0) {
        return {};
    }
    return decoded.mid(at + marker.size()).section(QLatin1Char('&'), 0, 0);
}

void clsFacebook::ParseAccessToken(const QString& address) {
    const QString token = TokenOfAddress(address);
    if (!token.isEmpty()) {
        accessToken_ = token;
    }
}

// True means that the request and the reading of its reply raised nothing, not that an identifier
// was found. An empty one is turned away later by IsUserId.
bool clsFacebook::CheckToken() {
    try {
        const QString reply =
            request(QStringLiteral("GET"),
                    graphBase_ + QStringLiteral("/me?access_token=") + modMain::URLEncode(accessToken_));
        faceBookID_ = memberText(JSON::ReadJson(reply), QStringLiteral("id"));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Saves the link only when the reply is XML with at least one user element. An error answer
// therefore never replaces what is stored.
bool clsFacebook::GetAuthFBAccountDetails(const QString& userId, bool storeToken) {
    // An identifier that is not all digits never goes into a query.
    if (!IsUserId(userId)) {
        return false;
    }
    const QString reply = request(QStringLiteral("GET"), fqlAddress(UserQuery(userId)));
    platform::msxml::DOMDocument doc;
    if (!doc.loadXML(reply) || doc.selectNodes(QStringLiteral("//user")).isEmpty()) {
        return false;
    }
    InsertFacebookProfile(userId, storeToken);
    return true;
}

bool clsFacebook::IsAuthoriseUserExist() {
    const auto values =
        SettingsDocument::read(ProgramState.strSettingsFile, {SettingsDocument::Path::FacebookAccessToken});
    if (!values || values->value(SettingsDocument::Path::FacebookAccessToken).isEmpty()) {
        return false;
    }
    // Asks the service even though a token is stored, because rights can be withdrawn after the
    // link was made. The query uses the token in the field, not the one just read.
    IsAppUser();
    return rights_ != 0;
}

void clsFacebook::IsAppUser() {
    const std::shared_ptr<clsFBCallback> query = clsFBCallback::create();
    query->setCurrentOperation(clsFBCallback::OperationRights);
    // The handlers capture this object, so it must outlive the query. Callers read rights_ as soon
    // as IsAppUser returns, which requires that a handler has run by then.
    query->setResponseHandler([this](const QString& reply, const QString&, std::int32_t, const QString&) {
        XMLIsAppUser_Response(reply);
    });
    query->setErrorHandler([this](const QString&) { XMLIsAppUser_Error(); });
    query->Post(fqlAddress(RightsQuery), QString(), QStringLiteral("GET"), FormType, QString(), false,
                QString());
}

void clsFacebook::XMLIsAppUser_Error() {
    rights_ = 0;
}

void clsFacebook::XMLIsAppUser_Response(const QString& reply) {
    rights_ = 0;
    // Only a reply that states the rights decides: anything else (a query
    // error, a page that is not XML, an element missing) leaves the link as
    // it is stored.
    const FacebookReplies::Rights rights = FacebookReplies::rights(reply);
    if (rights == FacebookReplies::Rights::Granted) {
        rights_ = -1;
        return;
    }
    if (rights != FacebookReplies::Rights::Missing) {
        return;
    }
    DeleteFacebookUser();
    try {
        Signout();
    } catch (const std::exception&) {
        // The exit goes on whether or not the revocation reached the server.
    }
    frmSck::Unload();
    platform::ui::MsgBox(RightsMissingText, platform::ui::MsgBoxStyle::Information, QStringLiteral("Zembra"));
    ProgramExit::ExitProgram();
}

// Revokes the permissions on the server only; the fields and the settings document stay unchanged.
void clsFacebook::Signout() {
    (void)request(QStringLiteral("DELETE"), graphBase_ + QStringLiteral("/me/permissions?access_token=") +
                                                modMain::URLEncode(accessToken_));
}

// Returns the raw reply text; reading the albums, or an error, out of it is up to the caller.
QString clsFacebook::FillFBAlbumList() {
    return request(QStringLiteral("GET"), fqlAddress(AlbumQuery));
}

QByteArray clsFacebook::ADO_EncodeUTF8(const QString& text) {
    return text.toUtf8();
}

QString clsFacebook::CreateAlbum(const QString& name) {
    // Reloads the stored token first, so an album is created for the account linked at this
    // moment.
    GetAuthFBUserInfoFromDB();
    const QString reply = request(QStringLiteral("POST"),
                                  graphBase_ + QStringLiteral("/me/albums?name=") + modMain::URLEncode(name) +
                                      QStringLiteral("&access_token=") + modMain::URLEncode(accessToken_));
    // The new album's identifier, or empty text when the reply has none.
    return memberText(JSON::ReadJson(reply), QStringLiteral("id"));
}

} // namespace connectors
