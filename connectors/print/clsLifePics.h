#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform::msxml {
class XMLHTTP;
class DOMDocument;
} // namespace platform::msxml

namespace connectors {

// The client of the photo-print web service: one object runs one print order
// (partner session, the user's login, the upload of each photo as a SOAP 1.2
// request, the cart with its automatic-login address, the end of the session).
// Every request is synchronous; the progress reaches the order window through
// the two signals.
//
// The service's address, namespace, display name and the partner credentials
// are [PrintService] settings of Data/Services.ini.
class clsLifePics final : public QObject {
    Q_OBJECT
public:
    clsLifePics();
    ~clsLifePics() override;

    // The order window's Cancel, read while window messages run around each
    // upload. Unset means never cancelled.
    void setCancelSource(std::function<bool()> cancel) { cancel_ = std::move(cancel); }

    [[nodiscard]] bool InitiateSession();
    [[nodiscard]] bool GetUserId(const QString& strEmail, const QString& strPassword);
    // Uploads each file of the list in order; true when every file was handled
    // and no cancel came.
    [[nodiscard]] bool UploadFiles(const QStringList& files);
    // The cart's automatic-login address, or empty text.
    [[nodiscard]] QString AddImagesToCart();
    [[nodiscard]] bool TerminateSession();

    // The "ImagesXML" value of the cart request, from the identifiers so far.
    [[nodiscard]] QString ImagesXml() const;
    // The SOAP 1.2 envelope of one upload.
    [[nodiscard]] QString UploadEnvelope(const QString& base64, qint64 size, const QString& fileName) const;

    [[nodiscard]] const QString& strSessionID() const { return strSessionID_; }
    [[nodiscard]] const QString& strUserID() const { return strUserID_; }
    [[nodiscard]] const QString& strMerchantID() const { return strMerchantID_; }
    // Index 0 is the empty first element; identifiers stand at 1 and up.
    [[nodiscard]] const QStringList& arrImageIDs() const { return arrImageIDs_; }

Q_SIGNALS:
    void StatusChange(const QString& strStatus);
    void UploadFileCount(std::int16_t intCount);

private:
    struct Config;
    // POSTs a form to the operation's address; the reply document when the
    // status is 200 and the reply is XML, else nothing.
    std::unique_ptr<platform::msxml::DOMDocument> postForm(const QString& operation,
                                                           const QList<QPair<QString, QString>>& fields);
    [[nodiscard]] bool cancelled() const { return cancel_ && cancel_(); }

    std::unique_ptr<Config> config_;
    std::unique_ptr<platform::msxml::XMLHTTP> objHttp_;
    std::function<bool()> cancel_;
    QString strSessionID_;
    QString strUserID_;
    QString strMerchantID_;
    QStringList arrImageIDs_{QString()};
};

} // namespace connectors
