/*
 * Sends the user's pictures to a print service and gets back the address of a cart that holds
 * them. The calls build on each other: InitiateSession obtains the session identifier, GetUserId
 * the user and merchant, UploadFiles collects an image identifier for uploaded files,
 * AddImagesToCart hands these over, and TerminateSession ends the session. The short operations
 * are form posts that share postForm, while files travel in SOAP envelopes. Both use the same
 * request object and block until the reply is there; progress is reported through signals.
 */
#include "connectors/print/clsLifePics.h"

#include "foundation/ProgramState.h"
#include "foundation/ServicesConfig.h"
#include "foundation/modMain.h"
#include "foundation/windows/ModalGuard.h"
#include "foundation/windows/frmInternetConnection.h"
#include "platform/core/RuntimeError.h"
#include "platform/msxml/DOMDocument.h"
#include "platform/msxml/XMLHTTP.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace connectors {

namespace {

const QString kSection = QStringLiteral("PrintService");

// An element of a reply by its name, wherever it stands and whatever
// namespace prefix it carries; the first in document order.
platform::msxml::XMLDOMNode element(const platform::msxml::DOMDocument& doc, const QString& name) {
    // The reply's elements stand in a default namespace, which a plain XPath name would not match;
    // local-name() compares without it. The name is pasted between apostrophes, so it must not
    // contain one; the callers pass fixed names.
    return doc.selectSingleNode(QStringLiteral("//*[local-name()='%1']").arg(name));
}

// A file name as the envelope carries it: control characters (which XML 1.0
// cannot hold) become "_", then the text is escaped.
QString envelopeFileName(const QString& path) {
    // Only the last part of the path is sent, so the user's folder names stay on this computer.
    QString name = modMain::JustFileName(path);
    for (QChar& c : name) {
        // Each such character is replaced one for one, so a name with a tab, as in "a", tab,
        // "b.jpg", goes out as "a_b.jpg" with its length unchanged.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            c = QLatin1Char('_');
        }
    }
    // Escaping comes last, since it adds characters of its own that belong to the markup.
    return modMain::XmlEscape(name);
}

// The whole file, read only when it is a regular file: a FIFO or device in
// its place would block the program for ever.
bool readFileBytes(const QString& path, QByteArray& bytes) {
    const QFileInfo info(path);
    // QFileInfo follows symbolic links, so a link to a regular file passes, while a folder or a
    // missing path gives false.
    if (!info.isFile()) {
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    bytes = file.readAll();
    // readAll returns what it got before an error and does not report the error itself, so the
    // file's state is checked as well. An empty file is a success with zero bytes.
    return file.error() == QFileDevice::NoError;
}

// Modal, so the caller goes on only after the user has closed the window. UploadFiles shows it for
// a lost connection and also for each RuntimeError it catches, a file that cannot be read
// included.
void showConnectionError() {
    modMain::ShowModal(&frmInternetConnection::Get());
}

} // namespace

// The service's addresses and partner credentials, read once when a connector is made; later
// changes to the configuration reach only new objects. The namespace is a setting of its own
// because it must match what the service expects, even when the address points elsewhere.
struct clsLifePics::Config {
    QString address =
        ServicesConfig::baseAddress(kSection, QStringLiteral("ServiceBase"),
                                    QStringLiteral("https://api.lifepics.com/v3/PartnerService.asmx"));
    QString xmlNamespace = ServicesConfig::value(kSection, QStringLiteral("Namespace"),
                                                 QStringLiteral("https://api.lifepics.com/v3/"));
    QString displayName =
        ServicesConfig::value(kSection, QStringLiteral("DisplayName"), QStringLiteral("LifePics"));
    QString partnerId = ServicesConfig::value(kSection, QStringLiteral("PartnerID"));
    QString partnerPassword = ServicesConfig::value(kSection, QStringLiteral("PartnerPassword"));
    QString partnerSourceId = ServicesConfig::value(kSection, QStringLiteral("PartnerSourceID"));
};

clsLifePics::clsLifePics()
    : config_(std::make_unique<Config>()), objHttp_(std::make_unique<platform::msxml::XMLHTTP>()) {}

// Defined here, where Config and XMLHTTP are complete types, as the unique_ptr members need to
// delete them.
clsLifePics::~clsLifePics() = default;

// Posts one operation and returns its parsed reply, or null for every kind of failure: a
// RuntimeError on the way, a status other than 200, text that is not XML, or XML without an
// element named like the operation. Callers therefore need only one null check before they look
// for their own elements.
std::unique_ptr<platform::msxml::DOMDocument>
clsLifePics::postForm(const QString& operation, const QList<QPair<QString, QString>>& fields) {
    try {
        QString body;
        // The fields go out in the order given, joined by "&". Only the values are encoded, so
        // names must be plain text that needs no encoding.
        for (const auto& [name, value] : fields) {
            if (!body.isEmpty()) {
                body += QLatin1Char('&');
            }
            body += name + QLatin1Char('=') + modMain::URLEncode(value);
        }
        objHttp_->open(QStringLiteral("POST"), config_->address + QLatin1Char('/') + operation, false);
        objHttp_->setRequestHeader(QStringLiteral("Content-Type"),
                                   QStringLiteral("application/x-www-form-urlencoded"));
        objHttp_->send(body.toLatin1());
        if (objHttp_->status() != 200) {
            return nullptr;
        }
        auto doc = std::make_unique<platform::msxml::DOMDocument>();
        // The parse has to come first, as the element search works on the loaded document. The
        // second test tells a real answer from other well-formed XML, such as an error page.
        if (!doc->loadXML(objHttp_->responseText()) || element(*doc, operation).isNull()) {
            return nullptr;
        }
        return doc;
    } catch (const platform::RuntimeError&) {
        return nullptr;
    }
}

// Must succeed before the other operations, which all send strSessionID_. On failure the field
// keeps its earlier value.
bool clsLifePics::InitiateSession() {
    Q_EMIT StatusChange(QStringLiteral("Connecting to ") + config_->displayName + QStringLiteral("..."));
    const auto doc = postForm(QStringLiteral("BeginPartnerSession"),
                              {{QStringLiteral("PartnerID"), config_->partnerId},
                               {QStringLiteral("Password"), config_->partnerPassword}});
    if (!doc) {
        return false;
    }
    const auto session = element(*doc, QStringLiteral("SessionID"));
    if (session.isNull()) {
        return false;
    }
    strSessionID_ = session.text();
    return true;
}

bool clsLifePics::GetUserId(const QString& strEmail, const QString& strPassword) {
    Q_EMIT StatusChange(QStringLiteral("Authenticating the user..."));
    const auto doc = postForm(QStringLiteral("GetUserID"), {{QStringLiteral("SessionID"), strSessionID_},
                                                            {QStringLiteral("EmailAddress"), strEmail},
                                                            {QStringLiteral("Password"), strPassword}});
    if (!doc) {
        return false;
    }
    // Both identifiers are looked up before either is stored, so a reply with only one of them
    // leaves the previous user and merchant unchanged as a pair.
    const auto user = element(*doc, QStringLiteral("UserID"));
    const auto merchant = element(*doc, QStringLiteral("MerchantID"));
    if (user.isNull() || merchant.isNull()) {
        return false;
    }
    strUserID_ = user.text();
    strMerchantID_ = merchant.text();
    return true;
}

// Builds the SOAP 1.2 message for one file as text. The session and user fields must be filled
// before the call. Values from settings, replies and file names are escaped, while the Base64 text
// goes in as it is, since its alphabet holds no markup characters.
QString clsLifePics::UploadEnvelope(const QString& base64, qint64 size, const QString& fileName) const {
    QString xml;
    // Sets room aside for the picture and about a thousand characters of envelope, so that a large
    // text is not copied again and again as it grows.
    xml.reserve(base64.size() + 1024);
    xml += QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                          "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
                          " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
                          " xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
                          "<soap12:Body><UploadFile xmlns=\"");
    xml += modMain::XmlEscape(config_->xmlNamespace);
    xml += QStringLiteral("\"><SessionID>") + modMain::XmlEscape(strSessionID_);
    xml += QStringLiteral("</SessionID><PartnerSourceID>") + modMain::XmlEscape(config_->partnerSourceId);
    xml += QStringLiteral("</PartnerSourceID><UserID>") + modMain::XmlEscape(strUserID_);
    xml += QStringLiteral("</UserID><FileBinaryArray>") + base64;
    // The size of the file itself, not of its Base64 text: a file of 3 bytes gives 3 here, though
    // its encoded form has 4 characters.
    xml += QStringLiteral("</FileBinaryArray><FileStreamSize>") + QString::number(size);
    xml += QStringLiteral("</FileStreamSize><Filename>") + envelopeFileName(fileName);
    xml += QStringLiteral("</Filename></UploadFile></soap12:Body></soap12:Envelope>");
    return xml;
}

// Sends the files one after another and stops at the first failure or cancellation; identifiers
// collected up to then stay in arrImageIDs_. An empty list skips the loop and reports completion
// at once.
bool clsLifePics::UploadFiles(const QStringList& files) {
    const auto total = files.size();
    for (qsizetype i = 0; i < total; ++i) {
        // Lets waiting events run, so that a click on cancel or a change of the connection state
        // is seen by the two tests that follow.
        QCoreApplication::processEvents();
        if (!ProgramState.blnInternetOK) {
            showConnectionError();
            return false;
        }
        if (cancelled()) {
            return false;
        }
        Q_EMIT StatusChange(QStringLiteral("Zembraing File %1 of %2 ...").arg(i + 1).arg(total));
        try {
            QByteArray bytes;
            // Raised as an exception so that an unreadable file takes the same way out as a failed
            // transfer.
            if (!readFileBytes(files.at(i), bytes)) {
                throw platform::RuntimeError(platform::errors::FileNotFound,
                                             QStringLiteral("File not found"));
            }
            const QString envelope =
                UploadEnvelope(QString::fromLatin1(bytes.toBase64()), bytes.size(), files.at(i));
            // The envelope already holds the content in encoded form. Dropping the raw bytes
            // before the send keeps a large picture from staying in memory twice during the
            // transfer.
            bytes = {};
            objHttp_->open(QStringLiteral("POST"), config_->address, false);
            objHttp_->setRequestHeader(QStringLiteral("Content-Type"),
                                       QStringLiteral("application/soap+xml; charset=utf-8"));
            // The bytes must be UTF-8, as both the XML declaration and the Content-Type header
            // announce it.
            objHttp_->send(envelope.toUtf8());
            platform::msxml::DOMDocument reply;
            if (reply.loadXML(objHttp_->responseText()) &&
                !element(reply, QStringLiteral("UploadFile")).isNull()) {
                const auto id = element(reply, QStringLiteral("ImageID"));
                if (id.isNull()) {
                    // Caught just below: a reply to the upload without an image identifier ends
                    // the whole batch.
                    throw platform::RuntimeError(platform::errors::ObjectNotSet,
                                                 QStringLiteral("Object variable not set"));
                }
                arrImageIDs_.append(id.text());
            }
        } catch (const platform::RuntimeError&) {
            showConnectionError();
            return false;
        }
        // The send blocks the thread, so a cancel clicked meanwhile is only noticed once the
        // events have run. In that case the file just sent is not reported through
        // UploadFileCount.
        QCoreApplication::processEvents();
        if (cancelled()) {
            return false;
        }
        // Counts finished files from 1: after the third file i is 2 and the signal carries 3.
        Q_EMIT UploadFileCount(static_cast<std::int16_t>(i + 1));
    }
    Q_EMIT StatusChange(QStringLiteral("Activity completed."));
    return true;
}

QString clsLifePics::ImagesXml() const {
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-16\"?><Images>");
    for (qsizetype i = 1; i < arrImageIDs_.size(); ++i) {
        xml += QStringLiteral("<ImageID>") + modMain::XmlEscape(arrImageIDs_.at(i)) +
               QStringLiteral("</ImageID>");
    }
    return xml + QStringLiteral("</Images>");
}

// Needs the session, the user and merchant, and the uploaded images from the earlier calls. The
// result is the address that opens the cart with the user logged in; empty text stands for a
// failed request as well as for a reply without that address.
QString clsLifePics::AddImagesToCart() {
    Q_EMIT StatusChange(QStringLiteral("Adding images to cart..."));
    const auto doc = postForm(QStringLiteral("AddImagesToCart"),
                              {{QStringLiteral("SessionID"), strSessionID_},
                               {QStringLiteral("MerchantID"), strMerchantID_},
                               {QStringLiteral("PartnerSourceID"), config_->partnerSourceId},
                               {QStringLiteral("UserID"), strUserID_},
                               {QStringLiteral("ImagesXML"), ImagesXml()}});
    if (!doc) {
        return {};
    }
    const auto url = element(*doc, QStringLiteral("AutoLoginURL"));
    return url.isNull() ? QString() : url.text();
}

bool clsLifePics::TerminateSession() {
    Q_EMIT StatusChange(QStringLiteral("Closing connection with ") + config_->displayName +
                        QStringLiteral("..."));
    const auto doc = postForm(QStringLiteral("EndSession"), {{QStringLiteral("SessionID"), strSessionID_}});
    if (!doc) {
        return false;
    }
    const auto status = element(*doc, QStringLiteral("Status"));
    // The comparison ignores case, so "Success" and "SUCCESS" both count; a missing element or
    // another text gives false.
    return !status.isNull() && status.text().toLower() == QStringLiteral("success");
}

} // namespace connectors
