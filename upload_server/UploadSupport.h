#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

// What the five upload functions of the service classes share: splitting a
// job's lists, each file's prepared content, and one form-data field.
namespace UploadSupport {

// A tab-separated file list; empty text gives no entries.
[[nodiscard]] QStringList splitFiles(const QString& list);

// A description list joined by "#", tab, "#"; empty text gives no entries.
[[nodiscard]] QStringList splitDescriptions(const QString& list);

// The file's prepared content; raises platform::RuntimeError when the file
// could not be read, so no empty body goes out in place of a photo.
[[nodiscard]] QByteArray preparedContent(const QString& path, std::int32_t size);

// One form-data field: "--" boundary CRLF, the Content-Disposition line with
// the name, CRLF CRLF, the value, CRLF.
void appendField(QByteArray& body, const QByteArray& boundary, const char* name, const QByteArray& value);

// The text as one JSON string, quotes included, written by Qt's JSON
// writer: quotes, backslashes and control characters escaped, the rest as
// UTF-8.
[[nodiscard]] QByteArray jsonString(const QString& text);

// A file name as the value of a form-data part's filename parameter
// (RFC 7578, as browsers send it): UTF-8, with every double quote, CR and LF
// percent-encoded, so that a name cannot end the parameter or the header
// line.
[[nodiscard]] QByteArray formDataFileName(const QString& name);

} // namespace UploadSupport
