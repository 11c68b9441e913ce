#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>

// The error log and the fatal-error report. A procedure that treats its
// failures as fatal calls LogError from its handler and leaves when LogError
// returns (it returns only when the report could not be written).
namespace modErrorHandler {

// Appends the report to the day's log file (the program folder's log/
// folder, "Zembra-D-M-YYYY.err", created when missing), shows it in frmError
// through the modal guard, and ends the program when that window closes.
// When the report cannot be written, a message box with the failure's number,
// two spaces and its description, titled "Zembra", takes the window's place
// and the program goes on.
void LogError(const QString& option, const QString& module, const QString& procedure, std::int32_t number,
              const QString& description, const QString& source);

// Starts the report afresh with its header: the banner, date and time, user,
// product, log file, the system's version (when it can be read), processor and
// memory lines.
void BuildErrorHeader();

// A byte count for people: "999 bytes", "0.98 KB", "999 KB", "3.00 GB".
[[nodiscard]] QString FormatBytes(double bytes);
// Below 100 with two decimals (the user's decimal separator), else rounded
// to a whole number, halves to even.
[[nodiscard]] QString FormatSizeNumber(double value);

// The processor's name for the report, from the system-information type code.
[[nodiscard]] QString ProcessorName(std::uint32_t processorType);

// The log file's name for a day: "Zembra-5-3-2013.err".
[[nodiscard]] QString ErrorFileName(const QDate& day);

// The module's state: the day's log file and the report last built.
[[nodiscard]] const QString& strErrorFile();
[[nodiscard]] const QString& strErrorReport();

// The clock the log file's day and the report's times come from; tests set
// their own. Returns the previous clock; an empty one restores the real clock.
using Clock = std::function<QDateTime()>;
Clock setClock(Clock clock);

} // namespace modErrorHandler
