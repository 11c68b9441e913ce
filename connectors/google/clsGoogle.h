#pragma once

#include <QString>
#include <cstdint>
#include <memory>

namespace platform::msxml {
class XMLHTTP;
}

namespace connectors {

// The main program's link to the user's Google account: OAuth 2.0 for
// installed applications (the user consents in the embedded authorization
// window, the approval page's title carries the code), the access and
// refresh tokens kept sealed in the settings document, the access token
// renewed each time a connector is made, and the folders in the root of the
// user's Drive (API version 2) listed and created. Every request is sent
// synchronously.
class clsGoogle final {
public:
    // Makes the request object, reads the application's credentials and runs
    // GetAuthGoogleUserInfoFromDB; a failure on the way ends creation
    // silently with the fields set so far.
    clsGoogle();
    ~clsGoogle();
    clsGoogle(const clsGoogle&) = delete;
    clsGoogle& operator=(const clsGoogle&) = delete;

    // Loads the stored tokens, renews the access token, stores it and reads
    // the user identifier. Failures (no answer, a reply that is not a JSON
    // object) reach the caller.
    void GetAuthGoogleUserInfoFromDB();
    // The interactive link; true when linked. Always closes the busy window.
    bool CreateAccount();
    // Stores the access and refresh tokens and the user identifier; false
    // when the document did not load, lacks an element or was not saved.
    bool InsertGoogleProfile(const QString& googleId, const QString& userName);

    [[nodiscard]] const QString& AccessToken() const { return accessToken_; }
    [[nodiscard]] std::int32_t TokenExpiresIn() const { return tokenExpiresIn_; }
    [[nodiscard]] const QString& RefreshToken() const { return refreshToken_; }
    [[nodiscard]] const QString& name() const { return name_; }
    [[nodiscard]] const QString& GoogleID() const { return googleId_; }

    // True when the settings document holds a non-empty access token. Sends nothing.
    [[nodiscard]] bool IsAuthoriseUserExist() const;
    // Creates a folder in the Drive root (a non-empty parent places it there
    // explicitly); its identifier. Failures reach the caller.
    QString CreateAlbum(const QString& title, const QString& parent);
    // The reply text of the list of the folders in the Drive root. Failures
    // reach the caller.
    QString GetFolderList();

private:
    void LoadClientCredentials();
    void RefreshAccessToken();
    bool GetAccessCode();
    bool RequestTokens(const QString& title);
    bool GetUserInfo();

    QString post(const QString& address, const QByteArray& body, bool gdataVersion);
    [[nodiscard]] QString scopes() const;

    std::unique_ptr<platform::msxml::XMLHTTP> objHttp;
    QString accountsBase_;
    QString apiBase_;
    QString scopeBase_;
    QString clientId_;
    QString clientSecret_;

    QString googleId_;
    QString accessToken_;
    std::int32_t tokenExpiresIn_ = 0;
    QString refreshToken_;
    QString name_;
};

} // namespace connectors
