#include "upload_server/ServiceObject.h"

#include "platform/com/ClassRegistry.h"
#include "timer/clsTicklet.h"
#include "upload_server/JobRecorder.h"

#include <utility>

ServiceObject::ServiceObject(QString jobName) : jobName_(std::move(jobName)) {}

// The end of an object releases its timer: a job whose tick has not come is
// dropped.
ServiceObject::~ServiceObject() = default;

void ServiceObject::CallClassFunction(const QString& strFunction, const QVariantList& args) {
    // The timer first: when it cannot be created the error goes to the caller
    // and the job already queued stays as it was.
    std::shared_ptr<clsTicklet> timer =
        platform::com::CreateObject<clsTicklet>(QString::fromUtf16(Ticklet::ProgId));
    m_strFunction = strFunction;
    m_args = args;
    timer->setTimerHandler([this, ticked = timer.get()] { ProcTimer_Timer(ticked); });
    ProcTimer = std::move(timer); // a timer already there is released, which stops it
    ProcTimer->setInterval(20);
    ProcTimer->setEnabled(true);
}

void ServiceObject::ProcTimer_Timer(clsTicklet* ticked) {
    ticked->setInterval(0);
    ticked->setEnabled(false);
    // The job as it stands at the tick: a call arriving while the upload
    // yields to the event loop queues a new job without touching this one.
    // The object keeps none of it once the job has run.
    const QString function = std::exchange(m_strFunction, QString());
    const QVariantList args = std::exchange(m_args, QVariantList());
    ++running_;
    try {
        if (function == jobName_) {
            runJob(args);
        }
    } catch (...) {
        // A missing or unconvertible argument ends the tick without a word.
    }
    --running_;
    // Only the timer that ticked is released; one set up meanwhile by a new
    // call keeps its job.
    if (ProcTimer.get() == ticked) {
        ProcTimer.reset();
    }
    if (tickDone_) {
        tickDone_();
    }
}

bool ServiceObject::recordInsteadOfUpload(QVariantList converted, int secrets) const {
    const JobRecorder::Recorder& recorder = JobRecorder::installed();
    if (!recorder) {
        return false;
    }
    for (int i = 0; i < secrets && i < converted.size(); ++i) {
        converted[i] = QStringLiteral("<%1 characters>").arg(converted[i].toString().size());
    }
    recorder(jobName_, converted);
    return true;
}
