#include "connectors/dropbox/clsDropbox.h"

#include "connectors/SettingsDocument.h"
#include "connectors/auth/BrowserHandOff.h"
#include "connectors/auth/frmAuthorize.h"
#include "connectors/auth/frmCompleteAuthorization.h"
#include "connectors/dropbox/DropboxReplies.h"
#include "foundation/OAuthSignature.h"
#include "foundation/ProgramState.h"
#include "foundation/ServicesConfig.h"
#include "foundation/modMain.h"
#include "foundation/modMessages.h"
#include "foundation/windows/ModalGuard.h"
#include "foundation/windows/frmSck.h"
#include "platform/core/RuntimeError.h"
#include "platform/msxml/XMLHTTP.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MousePointer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRandomGenerator>
#include <algorithm>
#include <exception>

namespace connectors {
namespace {
constexpr std::int16_t CannotCommunicate = 602;

const QString Section = QStringLiteral("Dropbox");

void showCannotCommunicate() {
    modMessages::funcMessageDisplay(CannotCommunicate, platform::ui::MsgBoxStyle::Critical,
                                    QStringLiteral("Zembra"));
}

// Closes the busy window however the link ends.
struct BusyWindowCloser {
    ~BusyWindowCloser() { frmSck::Unload(); }
};
} // namespace

clsDropbox::clsDropbox() : objHttp(std::make_unique<platform::msxml::XMLHTTP>()) {
    apiBase_ = ServicesConfig::baseAddress(Section, QStringLiteral("ApiBase"),
                                           QStringLiteral("https://api.dropbox.com"));
    wwwBase_ = ServicesConfig::baseAddress(Section, QStringLiteral("WwwBase"),
                                           QStringLiteral("https://www.dropbox.com"));
    consumerKey_ = ServicesConfig::value(Section, QStringLiteral("ConsumerKey"));
    consumerSecret_ = ServicesConfig::value(Section, QStringLiteral("ConsumerSecret"));
    // Online, construction already sends a blocking account request. Offline the fields stay empty
    // and the account counts as not linked until GetAuthDBUserInfoFromDB is called.
    if (ProgramState.blnInternetOK) {
        GetAuthDBUserInfoFromDB();
    }
}

// Defined here because the header only forward-declares XMLHTTP, and unique_ptr needs the complete
// type to delete it.
clsDropbox::~clsDropbox() = default;

// bounded gives 0 to 9876599, so the largest nonce is 9876599 + 123400 = 9999999 and the smallest
// is 123400.
std::int32_t clsDropbox::GenerateNonce() {
    // The system's generator: requests made within one second get distinct nonces.
    return static_cast<std::int32_t>(QRandomGenerator::global()->bounded(9876600)) + 123400;
}

clsDropbox::Reply clsDropbox::signedRequest(const QString& method, const QString& path, const QString& token,
                                            const QString& tokenSecret,
                                            const QList<std::pair<QString, QString>>& extra) {
    using modMain::OAuthEncode;
    const QString address = apiBase_ + path;
    const QString nonce = QString::number(GenerateNonce());
    const QString timestamp = QString::number(QDateTime::currentSecsSinceEpoch());

    // The parameters in name order, each name and value encoded once and the
    // whole list once more, as the signature base string has it.
    QList<std::pair<QString, QString>> params{
        {QStringLiteral("oauth_consumer_key"), consumerKey_},
        {QStringLiteral("oauth_nonce"), nonce},
        {QStringLiteral("oauth_signature_method"), QStringLiteral("HMAC-SHA1")},
        {QStringLiteral("oauth_timestamp"), timestamp}};
    if (!token.isEmpty()) {
        params.append({QStringLiteral("oauth_token"), token});
    }
    params.append({QStringLiteral("oauth_version"), QStringLiteral("1.0")});
    params.append(extra);
    std::sort(params.begin(), params.end());
    QStringList normalized;
    for (const auto& [name, value] : params) {
        normalized.append(OAuthEncode(name) + QLatin1Char('=') + OAuthEncode(value));
    }
    const QString signature = OAuthSignature::hmacSha1(
        method.toUpper(), address, normalized.join(QLatin1Char('&')), consumerSecret_, tokenSecret);

    // The query in the service's order.
    QString query = QStringLiteral("oauth_consumer_key=") + OAuthEncode(consumerKey_) +
                    QStringLiteral("&oauth_nonce=") + nonce;
    if (!token.isEmpty()) {
        query += QStringLiteral("&oauth_token=") + OAuthEncode(token);
    }
    query += QStringLiteral("&oauth_timestamp=") + timestamp +
             QStringLiteral("&oauth_signature_method=HMAC-SHA1&oauth_version=1.0");
    for (const auto& [name, value] : extra) {
        query += QLatin1Char('&') + OAuthEncode(name) + QLatin1Char('=') + OAuthEncode(value);
    }
    query += QStringLiteral("&oauth_signature=") + OAuthEncode(signature);

    objHttp->abort();
    objHttp->open(method, address + QLatin1Char('?') + query, false);
    objHttp->setRequestHeader(QStringLiteral("Content-Type"),
                              QStringLiteral("application/x-www-form-urlencoded"));
    objHttp->send();
    return Reply{objHttp->status(), objHttp->responseText()};
}

std::int16_t clsDropbox::CreateAccount() {
    // Destroyed on every way out of the method, so the busy window also closes when something
    // raises.
    const BusyWindowCloser closer;
    platform::ui::setMousePointer(platform::ui::MousePointer::Hourglass);
    if (GetRequestTokenAndAuthorize()) {
        // GetAccessToken writes the new link only to the settings document, and this reload brings
        // it into the fields. The return value 1 does not include the outcome of the account
        // check, which IsLinked tells.
        GetAuthDBUserInfoFromDB();
        return 1;
    }
    platform::ui::setMousePointer(platform::ui::MousePointer::Default);
    return 0;
}

bool clsDropbox::GetRequestTokenAndAuthorize() {
    QString requestTokenSecret;
    QString requestToken;
    QString page;
    try {
        const Reply reply = signedRequest(QStringLiteral("POST"), QStringLiteral("/1/oauth/request_token"),
                                          QString(), QString());
        const auto parts = DropboxReplies::requestToken(reply.text);
        if (reply.status != 200 || !parts) {
            showCannotCommunicate();
            return false;
        }
        requestTokenSecret = parts->secret;
        requestToken = parts->token;
        // The page address is made here, before the user is asked anything:
        // a token too long to be encoded is a failed request-token step.
        page =
            wwwBase_ + QStringLiteral("/1/oauth/authorize?oauth_token=") + modMain::URLEncode(requestToken);
    } catch (const std::exception&) {
        showCannotCommunicate();
        return false;
    }

    OK(false);
    {
        frmAuthorize& window = frmAuthorize::Get();
        window.Caller = this;
        modMain::ShowModal(&window);
        frmAuthorize::Unload();
    }
    QCoreApplication::processEvents();
    if (!OK()) {
        return false;
    }

    if (OpenInBrowser(page) >= ShellOpenSucceeded) {
        OK(false);
        frmCompleteAuthorization& window = frmCompleteAuthorization::Get();
        window.Caller = this;
        modMain::ShowModal(&window);
        frmCompleteAuthorization::Unload();
        QCoreApplication::processEvents();
    } else {
        showCannotCommunicate();
    }
    if (!OK()) {
        return false;
    }
    return GetAccessToken(requestTokenSecret, requestToken);
}

// Failures here show no message; the caller only gets false.
bool clsDropbox::GetAccessToken(const QString& requestTokenSecret, const QString& requestToken) {
    try {
        const Reply reply = signedRequest(QStringLiteral("POST"), QStringLiteral("/1/oauth/access_token"),
                                          requestToken, requestTokenSecret);
        if (reply.status != 200) {
            return false;
        }
        const auto parts = DropboxReplies::accessToken(reply.text);
        if (!parts) {
            return false;
        }
        // Stored whether or not the identifier came back; only an identifier
        // makes the link.
        SaveAuthInfo(parts->uid, parts->token, parts->secret);
        return !parts->uid.isEmpty();
    } catch (const std::exception&) {
        return false;
    }
}

// Writes the three values in one call, so identifier and token pair change together. The fields
// are left as they are.
void clsDropbox::SaveAuthInfo(const QString& uid, const QString& token, const QString& tokenSecret) {
    (void)SettingsDocument::write(ProgramState.strSettingsFile,
                                  {{SettingsDocument::Path::DropBoxUid, uid},
                                   {SettingsDocument::Path::DropBoxToken, token},
                                   {SettingsDocument::Path::DropBoxTokenSecret, tokenSecret}});
}

// Reads only the identifier afresh. The account check uses the token pair already in the fields,
// and an empty identifier ends the method without a request.
bool clsDropbox::IsAuthoriseUserExist() {
    const auto values =
        SettingsDocument::read(ProgramState.strSettingsFile, {SettingsDocument::Path::DropBoxUid});
    if (!values) {
        return false;
    }
    uid_ = values->value(SettingsDocument::Path::DropBoxUid);
    if (uid_.isEmpty()) {
        return false;
    }
    IsAppUser();
    return isLinked_;
}

void clsDropbox::GetAuthDBUserInfoFromDB() {
    namespace Path = SettingsDocument::Path;
    const auto values = SettingsDocument::read(
        ProgramState.strSettingsFile, {Path::DropBoxUid, Path::DropBoxToken, Path::DropBoxTokenSecret});
    // When the settings cannot be read, the fields keep their values and the check below runs with
    // those.
    if (values) {
        uid_ = values->value(Path::DropBoxUid);
        accessToken_ = values->value(Path::DropBoxToken);
        accessTokenSecret_ = values->value(Path::DropBoxTokenSecret);
    }
    IsAppUser();
}

void clsDropbox::IsAppUser() {
    // Reset first, so that each early return and a raised error leave the account unlinked.
    appUrl_.clear();
    isLinked_ = false;
    if (accessToken_.isEmpty()) {
        // Nothing stored: no account to ask about.
        return;
    }
    try {
        const Reply reply = signedRequest(QStringLiteral("POST"), QStringLiteral("/1/account/info"),
                                          accessToken_, accessTokenSecret_);
        if (reply.status != 200) {
            return;
        }
        appUrl_ = DropboxReplies::publicAppUrl(reply.text);
        // Status 200 is not enough: a reply in which no application address is found leaves the
        // account unlinked.
        isLinked_ = !appUrl_.isEmpty();
    } catch (const std::exception&) {
        // No answer: the account counts as not linked.
    }
}

QString clsDropbox::GetDBFolderList() {
    if (accessToken_.isEmpty()) {
        return {};
    }
    try {
        const Reply reply = signedRequest(QStringLiteral("GET"), QStringLiteral("/1/metadata/sandbox/"),
                                          accessToken_, accessTokenSecret_);
        // A refusal and a failed request both give empty text, so callers cannot tell them apart.
        return reply.status == 200 ? reply.text : QString();
    } catch (const std::exception&) {
        return {};
    }
}

// The name "Photos" is sent as the path "/Photos". Both extra parameters are signed along with the
// OAuth ones.
bool clsDropbox::CreateFolder(const QString& name) {
    if (accessToken_.isEmpty()) {
        return false;
    }
    try {
        const Reply reply = signedRequest(QStringLiteral("POST"), QStringLiteral("/1/fileops/create_folder"),
                                          accessToken_, accessTokenSecret_,
                                          {{QStringLiteral("root"), QStringLiteral("sandbox")},
                                           {QStringLiteral("path"), QLatin1Char('/') + name}});
        return reply.status == 200;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace connectors
