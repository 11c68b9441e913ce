#pragma once

#include "connectors/auth/AuthorizeCaller.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <memory>

namespace platform::msxml {
class XMLHTTP;
}

namespace connectors {

// The main program's link to the user's Dropbox account (API version 1):
// links the account through OAuth 1.0 in the user's browser, keeps the user
// identifier and the access token pair in the settings document (the tokens
// sealed), checks whether the stored link is still accepted, and lists and
// creates folders in the application's own folder ("sandbox"). Every request
// is signed with HMAC-SHA1 and sent synchronously.
class clsDropbox final : public AuthorizeCaller {
public:
    // Makes the request object; online, also loads the stored link and checks it.
    clsDropbox();
    ~clsDropbox();
    clsDropbox(const clsDropbox&) = delete;
    clsDropbox& operator=(const clsDropbox&) = delete;

    // The interactive link: 1 linked (tokens stored, fields loaded, account
    // checked), 0 not. Always closes the busy window.
    std::int16_t CreateAccount();
    // True when the stored uid is not empty and the service accepts the link.
    [[nodiscard]] bool IsAuthoriseUserExist();
    // Loads uid and the token pair from the settings document, then checks
    // the account.
    void GetAuthDBUserInfoFromDB();
    // The account check: sets AppUrl and IsLinked. Never raises; any failure
    // leaves the account unlinked.
    void IsAppUser();

    [[nodiscard]] QString AccessToken() const { return accessToken_; }
    [[nodiscard]] QString AccessTokenSecret() const { return accessTokenSecret_; }
    [[nodiscard]] const QString& AppUrl() const { return appUrl_; }
    [[nodiscard]] bool IsLinked() const { return isLinked_; }
    [[nodiscard]] const QString& uid() const { return uid_; }

    void OK(bool value) override { ok_ = value; }
    [[nodiscard]] bool OK() const override { return ok_; }

    // Creates "/" + name under the application's folder; true when the
    // service answered 200. A failed request is not raised.
    bool CreateFolder(const QString& name);
    // The reply text of the metadata request for the application folder's
    // root; empty text when the request failed or was refused.
    [[nodiscard]] QString GetDBFolderList();

    // A whole number from 123400 to 9999999.
    [[nodiscard]] static std::int32_t GenerateNonce();

private:
    struct Reply {
        int status = 0;
        QString text;
    };

    bool GetRequestTokenAndAuthorize();
    bool GetAccessToken(const QString& requestTokenSecret, const QString& requestToken);
    void SaveAuthInfo(const QString& uid, const QString& token, const QString& tokenSecret);

    // Sends one signed request and waits for its reply. Extra parameters are
    // (name, value) pairs that sort after the OAuth ones. Transport failures
    // raise platform::RuntimeError.
    Reply signedRequest(const QString& method, const QString& path, const QString& token,
                        const QString& tokenSecret, const QList<std::pair<QString, QString>>& extra = {});

    std::unique_ptr<platform::msxml::XMLHTTP> objHttp;
    QString apiBase_;
    QString wwwBase_;
    QString consumerKey_;
    QString consumerSecret_;

    QString uid_;
    QString accessToken_;
    QString accessTokenSecret_;
    QString appUrl_;
    bool isLinked_ = false;
    bool ok_ = false;
};

} // namespace connectors
