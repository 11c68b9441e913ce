#pragma once

#include <QString>
#include <QVariantList>
#include <functional>

// A seam for the server's own tests: when a recorder is installed (once, at
// start, before any object exists), a job's tick hands the converted
// arguments to it instead of calling the service's upload function. Direct
// calls of an upload function are not affected. Without a recorder the tick
// calls the upload function.
namespace JobRecorder {

// jobName, the converted arguments in the job's order; secrets (tokens) are
// already replaced by their length.
using Recorder = std::function<void(const QString& jobName, const QVariantList& converted)>;

void install(Recorder recorder);
[[nodiscard]] const Recorder& installed();

// The zembracom executable's seam: when ZEMBRACOM_JOB_RECORDER names a D-Bus
// service, every tick calls Record(s thread, x monotonicMs, s job, av args) on
// its object /Recorder (interface com.korvanti.ZembraCom.Recorder) and
// waits for the reply before the tick ends, so a test decides when a job
// "finishes". Returns whether a recorder was installed.
bool installFromEnvironment();

} // namespace JobRecorder
