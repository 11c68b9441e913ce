/*
 * Writes one settings element and turns each outcome, a runtime error included, into a plain yes
 * or no.
 */
#include "shell/notices/NoticeSetting.h"

#include "connectors/SettingsDocument.h"
#include "foundation/ProgramState.h"
#include "platform/core/RuntimeError.h"
#include "platform/ui/MessageBox.h"

namespace NoticeSetting {

bool switchOff(const QString& path, const QString& formName) {
    try {
        // A result other than Written gives false with no message here; only a thrown RuntimeError
        // is shown to the user.
        return SettingsDocument::write(ProgramState.strSettingsFile, {{path, QStringLiteral("False")}}) ==
               SettingsDocument::WriteResult::Written;
    } catch (const platform::RuntimeError& e) {
        platform::ui::MsgBox(QStringLiteral("Error %1 (%2) in procedure cmdOK_Click of Form %3")
                                 .arg(e.number())
                                 .arg(e.description(), formName),
                             platform::ui::MsgBoxStyle::Exclamation, QStringLiteral("Zembra"));
        return false;
    }
}

} // namespace NoticeSetting
