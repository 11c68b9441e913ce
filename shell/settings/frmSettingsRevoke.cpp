// The settings window's re-authorization row: one button per online service
// blanks the service's stored link and runs a new connector's interactive
// link at once.
#include "button/qvButton.h"
#include "connectors/SettingsDocument.h"
#include "connectors/dropbox/clsDropbox.h"
#include "connectors/facebook/clsFacebook.h"
#include "connectors/flickr/clsFlickr.h"
#include "connectors/google/clsGoogle.h"
#include "connectors/skydrive/clsSkydrive.h"
#include "foundation/ProgramState.h"
#include "foundation/modMessages.h"
#include "platform/core/RuntimeError.h"
#include "platform/ui/MessageBox.h"
#include "shell/settings/frmSettings.h"

#include <exception>

namespace {

namespace Path = SettingsDocument::Path;

// Each connector tells a finished link its own way; each row reads its own
// answer into one meaning: true when the service is linked again.
struct Reauthorization {
    int index;
    QList<QString> blanked; // the elements emptied before the link
    bool (*link)();         // makes the connector, runs its link, releases it
};

const Reauthorization Rows[] = {
    {0,
     {Path::FacebookID, Path::FacebookAccessToken},
     // -1: linked, with the rights the program needs; 0: not.
     [] { return connectors::clsFacebook().CreateFacebookAccount() == -1; }},
    {1,
     {Path::FlickrAccessToken},
     // A link tells by the token it stored: none stored is a failure, and so
     // is a link that says it stored none (a token that was not blanked
     // would otherwise pass for the new one).
     [] {
         connectors::clsFlickr flickr;
         const bool stored = flickr.CreateFlickrAccount();
         return stored && !flickr.GetFlickrUserAuthCode().isEmpty();
     }},
    {2,
     {Path::SkydriveRefreshToken, Path::SkydriveAccessToken},
     // -1: linked with both rights; 0: not.
     [] { return connectors::clsSkydrive().CreateAccount() == -1; }},
    {3,
     {Path::GoogleRefreshToken, Path::GoogleAccessToken},
     // True: linked.
     [] { return connectors::clsGoogle().CreateAccount(); }},
    {4,
     {Path::DropBoxUid, Path::DropBoxToken, Path::DropBoxTokenSecret},
     // 1: linked and the account checked; 0: not.
     [] { return connectors::clsDropbox().CreateAccount() == 1; }},
};

const Reauthorization* rowOf(int index) {
    for (const Reauthorization& row : Rows) {
        if (row.index == index) {
            return &row;
        }
    }
    return nullptr;
}

// The report-and-go-on form of a run-time failure.
void report(const platform::RuntimeError& error) {
    (void)platform::ui::MsgBox(
        QStringLiteral("Error %1 (%2) in procedure btnRevoke_Click of Form frmSettings")
            .arg(error.number())
            .arg(error.description()),
        platform::ui::MsgBoxStyle::Exclamation, QStringLiteral("Zembra"));
}

} // namespace

qvButton* frmSettings::btnRevoke(int index) const {
    return index >= 0 && index < static_cast<int>(btnRevoke_.size())
               ? btnRevoke_[static_cast<std::size_t>(index)]
               : nullptr;
}

void frmSettings::btnRevoke_Click(int index) {
    const Reauthorization* row = rowOf(index);
    if (row == nullptr) {
        return;
    }
    btnRevoke(index)->CheckStatus();
    // The windows of the link and the message after it clear the modal flag
    // when they close, while this window is still up.
    const bool modalOpen = ProgramState.blnModalOpen;

    // A document that does not load blanks nothing, and the link still runs.
    QList<std::pair<QString, QString>> blanks;
    for (const QString& path : row->blanked) {
        blanks.append({path, QString()});
    }
    try {
        (void)SettingsDocument::write(ProgramState.strSettingsFile, blanks);
    } catch (const platform::RuntimeError& error) {
        report(error);
    }

    bool linked = false;
    try {
        linked = row->link();
    } catch (const platform::RuntimeError& error) {
        report(error);
    } catch (const std::exception&) {
        // Counted as a refused link below.
    }
    if (!linked) {
        (void)modMessages::funcMessageDisplay(573, platform::ui::MsgBoxStyle::Information,
                                              QStringLiteral("Zembra"));
    }
    if (index == 0 && facebookRelinked_) {
        facebookRelinked_();
    }
    ProgramState.blnModalOpen = modalOpen;
}
