#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

namespace platform::msxml {
class XMLHTTP;
}

namespace connectors {

// The main program's link to the user's Facebook account: the login dialog
// in the embedded authorization browser hands the access token back in the
// fragment of its last address; the token is checked, the token (sealed) and
// the user's identifier are kept in the settings document, and a rights
// query decides whether the program may go on. Albums are listed with the
// query interface and created on the Graph server. Requests are synchronous.
class clsFacebook final {
public:
    static inline const QString Scopes =
        QStringLiteral("offline_access,user_photos,read_stream,publish_stream");
    static inline const QString RightsQuery =
        QStringLiteral("select user_photos, publish_stream, read_stream from permissions where uid = me()");
    static inline const QString AlbumQuery =
        QStringLiteral("SELECT aid, name, object_id,can_upload FROM album where owner=me() and can_upload=1");
    static inline const QString RightsMissingText = QStringLiteral(
        "It seems that all the Facebook rights required to install the program have not been granted by you. "
        "Please grant all the required rights to proceed. Zembra will now exit. Please retry.");

    clsFacebook();
    ~clsFacebook();
    clsFacebook(const clsFacebook&) = delete;
    clsFacebook& operator=(const clsFacebook&) = delete;

    // The interactive link and the rights check: -1 linked with the rights, else 0.
    std::int16_t CreateFacebookAccount();
    void GetAuthFBUserInfoFromDB();
    void InsertFacebookProfile(const QString& userId, bool storeToken);
    void DeleteFacebookUser();
    [[nodiscard]] bool IsAuthoriseUserExist();
    // The rights query; its outcome is the rights flag.
    void IsAppUser();
    [[nodiscard]] static QByteArray ADO_EncodeUTF8(const QString& text);
    [[nodiscard]] const QString& AccessToken() const { return accessToken_; }
    [[nodiscard]] const QString& FaceBookID() const { return faceBookID_; }
    [[nodiscard]] std::int16_t RightsFlag() const { return rights_; }
    [[nodiscard]] const QString& AppId() const { return appId_; }
    void Signout();
    [[nodiscard]] QString FillFBAlbumList();
    QString CreateAlbum(const QString& name);

    // The user query for an identifier (the identifier must be all digits).
    [[nodiscard]] static QString UserQuery(const QString& userId);
    // The token of a hand-back address: after the first "#access_token=" up
    // to the next "&", once decoded. Empty when the address holds none.
    [[nodiscard]] static QString TokenOfAddress(const QString& address);
    // True for a user identifier that may go into a query: digits only.
    [[nodiscard]] static bool IsUserId(const QString& id);

    // The login dialog's address for this application.
    [[nodiscard]] QString DialogAddress() const;
    [[nodiscard]] QString SuccessPage() const;
    [[nodiscard]] QString FailurePage() const;

private:
    // The application identifier: the first tab-separated field of the
    // resources folder's auth.txt when that file exists (an empty, oversized
    // or unreadable one raises), else the configured one.
    void LoadAppId();
    bool GetAccessCode();
    void ParseAccessToken(const QString& address);
    bool CheckToken();
    bool GetAuthFBAccountDetails(const QString& userId, bool storeToken);
    void XMLIsAppUser_Response(const QString& reply);
    void XMLIsAppUser_Error();
    [[nodiscard]] QString fqlAddress(const QString& query) const;
    // One synchronous request with the form content type and no body.
    QString request(const QString& method, const QString& address);

    std::unique_ptr<platform::msxml::XMLHTTP> http_;
    QString appId_;
    QString graphBase_;
    QString wwwBase_;
    QString restBase_;
    std::int16_t rights_ = 0;
    QString faceBookID_;
    QString accessToken_;
};

} // namespace connectors
