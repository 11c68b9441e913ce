#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// modMain of the upload server: its file preparation. The other three modMain
// modules: foundation/modMain.h (the path, text and file routines of both
// programs), shell/modMain.h (the main program's start routine) and
// connectors/clients/modMain.h (the desktop clients' folders and Skype).
//
// The upload server's file preparation: each file's content, scaled down when
// it is an image larger than the job's upload size, and the small text
// routines the upload functions use. File content and UTF-8 text travel as
// bytes.
namespace modMain {

// The file's content; an image (BMP, GIF, JPEG, PNG) whose width or height
// passes size (size >= 1) is scaled to fit a size x size square, keeping its
// proportions and its format. A failure shows the server's message box and
// gives empty bytes. Temporary files live in a private folder of the call.
[[nodiscard]] QByteArray GetResizedFileContent(const QString& path, const std::int32_t& size);

// True when the file's content is a BMP, GIF, JPEG or PNG image; false for any
// other content and for any failure.
[[nodiscard]] bool IsImage(const QString& path);

// The UTF-8 bytes (no byte-order mark) of the text without its leading and
// trailing blanks.
[[nodiscard]] QByteArray ADO_EncodeUTF8(const QString& text);

// The text after the last "/" (the whole path when there is none).
[[nodiscard]] QString GetFileName(const QString& path);

// The text after the last "." of the whole path, with the dot when asked;
// empty text when the path holds no dot.
[[nodiscard]] QString GetFileExtension(const QString& path, const bool& withDot);

} // namespace modMain
