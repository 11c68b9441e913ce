#pragma once

#include "platform/msxml/XMLHTTP.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

// One request of the HTTP client whose completion becomes the object's own
// events: Response when a reply has arrived, whatever its status, and Error
// when the request ended without one (the program is known to be offline, or
// an asynchronous transfer failed). Operation 25, the connectivity probe,
// sets ProgramState's online flag from the reply's status (400: online).
//
// Hold it in a std::shared_ptr (create()). While an asynchronous request runs
// the object keeps itself, so a holder may let go right after Post and the
// request still completes, updates the program state and raises its event.
// Main program thread only: the events come from that thread's event loop.
class clsFBCallback final : public std::enable_shared_from_this<clsFBCallback> {
public:
    static constexpr std::int32_t OperationProbe = 25;
    static constexpr std::int32_t OperationRights = 31;

    [[nodiscard]] static std::shared_ptr<clsFBCallback> create();
    ~clsFBCallback();
    clsFBCallback(const clsFBCallback&) = delete;
    clsFBCallback& operator=(const clsFBCallback&) = delete;

    // The operation code of the next Post; 0 until set.
    void setCurrentOperation(std::int32_t lngOperation) { m_eOperation = lngOperation; }

    // Sends one request, dropping one that still runs. ContentType "" sends
    // the form type, "blank" an empty Content-Type; sAuth, when not empty, is
    // the Authorization header. While the program is offline every operation
    // but the probe sends nothing and raises Error before Post returns. A
    // run-time failure here (a synchronous request that could not be sent, a
    // failing handler of a synchronous reply) shows the connection-error box
    // instead of an event.
    void Post(const QString& URL, const QString& PostString, const QString& Action,
              const QString& ContentType, const QString& ExtraData, bool async, const QString& sAuth);

    // The events. Handlers hold no reference to the object; they may release
    // it. An exception a handler throws from an asynchronous reply is
    // dropped with the event.
    using ResponseHandler = std::function<void(const QString& Response, const QString& lastAction,
                                               std::int32_t eOperation, const QString& ExtraData)>;
    using ErrorHandler = std::function<void(const QString& ExtraData)>;
    void setResponseHandler(ResponseHandler handler) { m_onResponse = std::move(handler); }
    void setErrorHandler(ErrorHandler handler) { m_onError = std::move(handler); }

    // The probe's short limits (5 s to connect, 10 s without data, 15 s in
    // all), so probes never pile up behind the connectivity timer. Tests
    // shorten them.
    static void setProbeTimeouts(const platform::msxml::XMLHTTP::Timeouts& timeouts);
    [[nodiscard]] static platform::msxml::XMLHTTP::Timeouts probeTimeouts();

private:
    clsFBCallback();

    // The HTTP client's ready-state handler.
    void OnReadyStateChange();
    void raiseError();

    std::unique_ptr<platform::msxml::XMLHTTP> m_objXMLHTTP;
    QString m_lastAction;
    QString m_ExtraData;
    std::int32_t m_eOperation = 0;
    ResponseHandler m_onResponse;
    ErrorHandler m_onError;
    // Set while an asynchronous request runs.
    std::shared_ptr<clsFBCallback> m_keepAlive;
};
