#pragma once

#include <QString>
#include <cstdint>

// The numbered messages of the program, shown in the standard message box.
namespace modMessages {

// Shows message `number` (999: the caller's `text`) with the caller's box
// style and title and returns the box's answer. An empty title becomes
// "Zembra", in the caller's variable too. ProgramState.blnModalOpen is set
// while the box is up and cleared afterwards, whatever it was before (unlike
// the modal guard). A number without a text shows an empty message.
std::int16_t funcMessageDisplay(std::int16_t number, std::int16_t style, QString& title,
                                const QString& text = {});
std::int16_t funcMessageDisplay(std::int16_t number, std::int16_t style,
                                const QString& title = QStringLiteral("Zembra"), const QString& text = {});

// The catalogue text of a number; empty for a number it does not hold.
[[nodiscard]] QString MessageText(std::int16_t number);

} // namespace modMessages
