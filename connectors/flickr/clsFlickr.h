#pragma once

#include "connectors/auth/AuthorizeCaller.h"

#include <QString>
#include <memory>

namespace platform::msxml {
class XMLHTTP;
}

namespace connectors {

// The main program's link to the user's Flickr account: obtains a token
// through Flickr's frob flow (a frob from the REST API, the user's consent
// on the authorization page in the user's browser, the token for the frob),
// stores it sealed in the settings document and checks a stored token. Every
// call is signed with api_sig, the MD5 of the shared secret followed by the
// call's parameters in name order.
class clsFlickr final : public AuthorizeCaller {
public:
    clsFlickr();
    ~clsFlickr();
    clsFlickr(const clsFlickr&) = delete;
    clsFlickr& operator=(const clsFlickr&) = delete;

    // The interactive authorization; true when a token was obtained and
    // stored. Always closes the busy window.
    bool CreateFlickrAccount();
    // True when the token is not empty and flickr.auth.checkToken accepts it.
    [[nodiscard]] bool CheckFlickrUser(const QString& token);
    // The stored token; empty text when the document does not load.
    [[nodiscard]] QString GetFlickrUserAuthCode() const;

    void OK(bool value) override { ok_ = value; }
    [[nodiscard]] bool OK() const override { return ok_; }

    // From the last token reply.
    [[nodiscard]] const QString& userName() const { return userName_; }
    [[nodiscard]] const QString& fullName() const { return fullName_; }

    // The api_sig of a signature text: its MD5, 32 upper-case hexadecimal digits.
    [[nodiscard]] QString apiSig(const QString& signatureText) const;

private:
    bool GetFrob();
    bool GetFlickrToken();
    // True when the token was written to the settings document.
    bool SaveFlickrToken();

    // One signed form POST to the REST endpoint; the reply's text. Transport
    // failures raise platform::RuntimeError.
    QString post(const QString& methodText, const QString& body);
    // Shows a two-step window modally with the modal-window flag set, and
    // gives the flag back the value it had before.
    template <typename Window> void showTwoStepWindow();

    std::unique_ptr<platform::msxml::XMLHTTP> objHttp;
    QString restAddress_;
    QString authAddress_;
    QString apiKey_;
    QString sharedSecret_;

    QString frob_;
    QString authPage_;
    QString token_;
    QString userName_;
    QString fullName_;
    bool ok_ = false;
};

} // namespace connectors
