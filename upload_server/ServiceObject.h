#pragma once

#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

class clsTicklet;

// What every service class of the upload server shares: one queued job
// (its name and a copy of its arguments), the 20 ms timer that runs it on the
// object's own thread, and the public strAuthURL. A service class names its
// job and converts the queued arguments for its upload function.
//
// An object lives on one thread, which must run an event loop for the tick
// to come.
class ServiceObject {
public:
    explicit ServiceObject(QString jobName);
    virtual ~ServiceObject();
    ServiceObject(const ServiceObject&) = delete;
    ServiceObject& operator=(const ServiceObject&) = delete;

    // Stored and never read.
    QString strAuthURL;

    // Queues the job: the name and the arguments by value, run on a tick 20 ms
    // from now; a job still waiting for its tick is replaced. Raises error 429
    // when no timer can be created (the timer component is not registered).
    void CallClassFunction(const QString& strFunction, const QVariantList& args);

    [[nodiscard]] const QString& jobName() const { return jobName_; }
    [[nodiscard]] bool jobQueued() const { return ProcTimer != nullptr; }
    [[nodiscard]] bool jobRunning() const { return running_ > 0; }

    // Called at the end of every tick, after the job has returned.
    void setTickDone(std::function<void()> tickDone) { tickDone_ = std::move(tickDone); }

protected:
    // Converts the job's arguments as its table says and calls the upload
    // function; a missing or unconvertible argument raises RuntimeError.
    virtual void runJob(const QVariantList& args) = 0;

    // The test seam (JobRecorder): true when a recorder took the converted
    // arguments, whose first `secrets` values are tokens and are handed over
    // as their length only; the caller then does not upload.
    bool recordInsteadOfUpload(QVariantList converted, int secrets) const;

private:
    void ProcTimer_Timer(clsTicklet* ticked);

    QString jobName_;
    QString m_strFunction;
    QVariantList m_args;
    std::shared_ptr<clsTicklet> ProcTimer;
    int running_ = 0;
    std::function<void()> tickDone_;
};
