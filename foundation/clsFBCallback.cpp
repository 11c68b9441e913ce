/*
 * Sends one HTTP request at a time and turns its end into a handler call. Post prepares the client
 * and starts the transfer; the client then calls OnReadyStateChange, which waits for the final
 * state, records a probe's outcome in ProgramState and calls the matching handler. The operation
 * code has to be set before Post, because both methods branch on it. During an asynchronous
 * request m_keepAlive points to the object itself, and both methods move it to a local so the
 * object outlives the call.
 */
#include "foundation/clsFBCallback.h"

#include "foundation/ProgramState.h"
#include "foundation/windows/ModalGuard.h"
#include "foundation/windows/frmInternetConnection.h"
#include "platform/core/RuntimeError.h"
#include "platform/text/CodePage.h"

using platform::msxml::XMLHTTP;

namespace {

// One set of limits shared by all objects and built at first use; the body rate stays at the
// client's default.
XMLHTTP::Timeouts& probeLimits() {
    static XMLHTTP::Timeouts limits{std::chrono::seconds(5), std::chrono::seconds(10),
                                    std::chrono::seconds(15), XMLHTTP::Timeouts{}.bodyBytesPerSecond};
    return limits;
}

} // namespace

std::shared_ptr<clsFBCallback> clsFBCallback::create() {
    // make_shared could not reach the private constructor. Shared ownership from the start is what
    // shared_from_this in Post relies on.
    return std::shared_ptr<clsFBCallback>(new clsFBCallback());
}

clsFBCallback::clsFBCallback() : m_objXMLHTTP(std::make_unique<XMLHTTP>()) {}

clsFBCallback::~clsFBCallback() = default;

void clsFBCallback::setProbeTimeouts(const XMLHTTP::Timeouts& timeouts) {
    probeLimits() = timeouts;
}

XMLHTTP::Timeouts clsFBCallback::probeTimeouts() {
    return probeLimits();
}

void clsFBCallback::Post(const QString& URL, const QString& PostString, const QString& Action,
                         const QString& ContentType, const QString& ExtraData, bool async,
                         const QString& sAuth) {
    // A request still running is dropped below; the object stays alive for
    // the rest of this call even when that request was all that held it.
    const std::shared_ptr<clsFBCallback> previous = std::move(m_keepAlive);
    try {
        m_lastAction = Action;
        m_ExtraData = ExtraData;
        QString contentType = ContentType;
        if (contentType.isEmpty()) {
            contentType = QStringLiteral("application/x-www-form-urlencoded");
        } else if (contentType == QLatin1String("blank")) {
            contentType.clear();
        }
        m_objXMLHTTP->abort();
        m_objXMLHTTP->open(Action, URL, async);
        m_objXMLHTTP->setRequestHeader(QStringLiteral("Content-Type"), contentType);
        if (!sAuth.isEmpty()) {
            m_objXMLHTTP->setRequestHeader(QStringLiteral("Authorization"), sAuth);
        }
        m_objXMLHTTP->setOnReadyStateChange([this] { OnReadyStateChange(); });
        // The probe has to go out even while the program counts as offline, since its reply is
        // what can set the flag back to true.
        if (m_eOperation == OperationProbe) {
            m_objXMLHTTP->setTimeouts(probeTimeouts());
        } else {
            if (!ProgramState.blnInternetOK) {
                m_objXMLHTTP->abort();
                raiseError();
                return;
            }
            m_objXMLHTTP->setTimeouts(XMLHTTP::defaultTimeouts());
        }
        // Taken before send, so an asynchronous request never runs without an owner.
        if (async) {
            m_keepAlive = shared_from_this();
        }
        m_objXMLHTTP->send(platform::text::toSystemCodePage(PostString));
    } catch (const platform::RuntimeError&) {
        // No completion will follow to release this self-reference, and the object would otherwise
        // hold itself for good.
        m_keepAlive.reset();
        modMain::ShowModal(&frmInternetConnection::Get());
    }
}

void clsFBCallback::raiseError() {
    // The handler may install another one or let go of the object while it runs; the copy keeps
    // the running function alive.
    const ErrorHandler handler = m_onError;
    if (handler) {
        handler(m_ExtraData);
    }
}

void clsFBCallback::OnReadyStateChange() {
    if (m_objXMLHTTP->readyState() != 4) {
        return;
    }
    // The request is over: the object lives on only while someone holds it,
    // and at least until this call ends.
    const std::shared_ptr<clsFBCallback> self = std::move(m_keepAlive);
    if (m_objXMLHTTP->transferFailed()) {
        // No reply came (no connection, a time limit): as if none arrived.
        if (m_eOperation == OperationProbe) {
            ProgramState.bytProbeDone = 1;
            ProgramState.blnInternetOK = false;
        } else {
            raiseError();
        }
        return;
    }
    const QString strResponse = m_objXMLHTTP->responseText();
    if (m_eOperation == OperationProbe) {
        ProgramState.bytProbeDone = 1;
        // Only 400 counts as online, so even a 200 clears the flag. The state is set before the
        // handler runs, which therefore sees the new value.
        ProgramState.blnInternetOK = m_objXMLHTTP->status() == 400;
    }
    const ResponseHandler handler = m_onResponse;
    if (handler) {
        handler(strResponse, m_lastAction, m_eOperation, m_ExtraData);
    }
}
