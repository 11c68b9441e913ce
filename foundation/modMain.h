#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// modMain of the foundation: the path, text and file routines both programs
// share. The other three modMain modules: shell/modMain.h (the main program's
// start routine), connectors/clients/modMain.h (the desktop clients' folders
// and Skype) and upload_server/modMain.h (the upload server's file
// preparation).
namespace modMain {

// Deletes a file or folder tree silently, to the trash when bAllowUndo is set.
[[nodiscard]] bool ShellDeletePath(const QString& strPath, bool bAllowUndo);

// The text after the last separator; empty when the path ends in one.
[[nodiscard]] QString JustFileName(const QString& strPath);

// The text after the last "." anywhere in the path (a dot in a folder name
// counts), with the dot in front when asked; empty without a dot.
[[nodiscard]] QString JustFileExtn(const QString& strPath, bool bWithDot);

// Escapes &, <, >, ' and " for XML text, the ampersand first.
[[nodiscard]] QString XmlEscape(const QString& strText);

// Percent-encodes every character but A-Z, a-z, 0-9, ".", "-" and "_" as
// "%XX" per byte of its UTF-8 form (a blank is %20, never "+"). A text longer
// than 32767 characters raises error 6 (overflow).
[[nodiscard]] QString URLEncode(const QString& strText);

// The percent-encoding of OAuth 1.0 signature texts and parameters: as
// URLEncode, but "~" stays as it is, so a conforming server computes the
// same signature base string.
[[nodiscard]] QString OAuthEncode(const QString& strText);

// Turns "+" into a blank and "%XX" into its byte; the bytes are read as UTF-8.
// Bad escapes, bytes that are not UTF-8, or a text longer than 32767
// characters give empty text.
[[nodiscard]] QString URLDecode(const QString& strText);

// Copies silently, overwriting an existing destination.
[[nodiscard]] bool CopyFile(const QString& strSource, const QString& strDestination);

// Deletes the file or files (wildcards allowed) the path names; folders are
// left alone and every failure is ignored.
void DeleteFileQuiet(const QString& strPath);

// The photo-file preparation both programs share (their GetResizedFileContent
// are thin callers): the file's bytes; an image that IsImageFile accepts and
// whose width or height passes size (size >= 1) is scaled to fit a size x size
// square, keeping its proportions and its format, through a copy in a private
// folder made from tempTemplate (a QTemporaryDir template) and removed before
// the call returns. A failure shows a message box (OK only, boxTitle) naming
// the file being read and the error, and gives empty bytes.
[[nodiscard]] QByteArray ResizedFileContent(const QString& path, std::int32_t size,
                                            const QString& tempTemplate, const QString& boxTitle);

// True when the file's content is a BMP, GIF, JPEG or PNG image; false for any
// other content and for any failure.
[[nodiscard]] bool IsImageFile(const QString& path);

} // namespace modMain
