#pragma once

#include <QString>
#include <cstdint>
#include <memory>

namespace platform::msxml {
class XMLHTTP;
}

namespace connectors {

// The main program's link to the user's SkyDrive (Windows Live) account:
// the Live OAuth 2.0 authorization-code flow in the embedded authorization
// window, the access, authentication and refresh tokens kept sealed in the
// settings document, the check through the Live REST API (version 5.0) that
// both rights the program needs are granted, the renewal of an expired
// access token, and the folders in the user's photos folder listed and
// created. Every request is sent synchronously.
class clsSkydrive final {
public:
    // Makes the request object; online, also loads the stored tokens.
    clsSkydrive();
    ~clsSkydrive();
    clsSkydrive(const clsSkydrive&) = delete;
    clsSkydrive& operator=(const clsSkydrive&) = delete;

    // Reads the three stored tokens into the object.
    void GetAuthUserInfoFromDB();
    // The interactive link and the rights check: -1 when linked with both
    // rights, else 0. Always closes the busy window.
    std::int16_t CreateAccount();
    // Renews the three tokens with the refresh token, in memory only. A
    // failure leaves them as they were.
    void RefeshToken();
    // A stored access token exists and the rights query grants both rights.
    [[nodiscard]] bool IsAuthoriseUserExist();
    // The reply text of the list of the items in the photos folder.
    // Failures reach the caller.
    QString GetFolderList();
    // Creates a folder in the photos folder; its identifier. Failures reach
    // the caller.
    QString CreateAlbum(const QString& name);

    [[nodiscard]] const QString& AccessToken() const { return accessToken_; }
    [[nodiscard]] const QString& AuthenticationToken() const { return authenticationToken_; }
    [[nodiscard]] const QString& RefreshToken() const { return refreshToken_; }

private:
    bool GetAccessCode();
    bool RequestTokens(const QString& address);
    void SaveTokens();
    void CheckPermissions();
    void XMLIsAppUser_Response(const QString& response);
    void readTokens(const QString& reply);
    [[nodiscard]] QString redirectPage() const;
    [[nodiscard]] QString get(const QString& address, bool formType);

    std::unique_ptr<platform::msxml::XMLHTTP> objHttp;
    QString loginBase_;
    QString apiBase_;
    QString clientId_;

    QString accessToken_;
    QString authenticationToken_;
    QString refreshToken_;
    std::int16_t rights_ = 0;
};

} // namespace connectors
