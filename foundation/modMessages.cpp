/*
 * Looks a message number up in a small fixed table and shows the text in a message box, handing
 * the user's answer back as a 16-bit number. The overload with a const title works on a copy and
 * passes it to the other one, which does the work and gets the text from MessageText. That one
 * raises ProgramState.blnModalOpen just before the box and lowers it after a normal answer and
 * after a caught RuntimeError.
 */
#include "foundation/modMessages.h"

#include "foundation/ProgramState.h"
#include "foundation/modErrorHandler.h"
#include "platform/core/RuntimeError.h"
#include "platform/ui/MessageBox.h"

#include <array>
#include <utility>

namespace modMessages {
namespace {
constexpr std::int16_t CallerText = 999;

// The text points at a string literal, so an entry owns nothing and the whole table can be
// constexpr.
struct Entry {
    std::int16_t number;
    const char16_t* text;
};

constexpr std::array<Entry, 7> Catalogue{{
    {65, u"Add one or more Photos to the Drop Zone. Then perform your desired activity."},
    {385,
     u"Oops, it seems that there is a problem with a folder or file. If it's a folder you are trying to drop "
     u"(and it won't), trying opening it and dragging the files to Zembra. You may need to skip one or more "
     u"files that seem troublesome."},
    {478, u"Cannot communicate with FlickR."},
    {570, u"Flickr returned an error. Authorization failed."},
    {571, u"Authorization failed."},
    {573, u"Authorization process unsuccessful."},
    {602, u"Cannot communicate with Dropbox."},
}};
} // namespace

QString MessageText(std::int16_t number) {
    for (const Entry& e : Catalogue) {
        if (e.number == number) {
            return QString::fromUtf16(e.text);
        }
    }
    return {};
}

std::int16_t funcMessageDisplay(std::int16_t number, std::int16_t style, QString& title,
                                const QString& text) {
    try {
        if (title.isEmpty()) {
            title = QStringLiteral("Zembra");
        }
        ProgramState.blnModalOpen = true;
        // The caller's text counts for 999 alone: with number 65 and a text given, the catalogue
        // entry is shown and the text is ignored.
        const QString message = number == CallerText ? text : MessageText(number);
        const int answer = platform::ui::MsgBox(message, style, title);
        ProgramState.blnModalOpen = false;
        return static_cast<std::int16_t>(answer);
    } catch (const platform::RuntimeError& e) {
        // No box is up any more: tray clicks must not stay refused.
        ProgramState.blnModalOpen = false;
        modErrorHandler::LogError(QStringLiteral("Message Module"), QStringLiteral("modMessages"),
                                  QStringLiteral("funcMessageDisplay"), static_cast<std::int32_t>(e.number()),
                                  e.description(), e.source());
        // The error is logged and not passed on, so a caller notices the failed box only by the
        // answer 0.
        return 0;
    }
}

std::int16_t funcMessageDisplay(std::int16_t number, std::int16_t style, const QString& title,
                                const QString& text) {
    QString local = title;
    return funcMessageDisplay(number, style, local, text);
}

} // namespace modMessages
