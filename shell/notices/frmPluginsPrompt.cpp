#include "shell/notices/frmPluginsPrompt.h"

#include "button/qvButton.h"
#include "connectors/SettingsDocument.h"
#include "foundation/ProgramState.h"
#include "foundation/ServicesConfig.h"
#include "platform/shell/ShellOpen.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WorkArea.h"
#include "platform/ui/ctCheck.h"
#include "shell/notices/DownloadLink.h"
#include "shell/notices/NoticeLayout.h"
#include "shell/notices/NoticeSetting.h"

#include <QFontMetrics>

namespace {
constexpr int FormWidth = 6000;
constexpr int FormHeight = 3600;
using NoticeLayout::Margin;
// The message ends at 420 + 180 + 960 = 1560, so the first row starts 60 below it; the third spans
// 2340 to 2670, above the check box at 3055.
constexpr int RowTop = 1620;
constexpr int RowHeight = 330;
constexpr int RowGap = 360;
constexpr int LinkWidth = 1500;

QLabel* makeRow(QWidget* parent, const QString& name, const QString& text, int row) {
    QLabel* label = platform::ui::MakeMessageLabel(parent, text);
    label->setObjectName(name);
    // A row has to stay on one line, because placeLink measures its text as a single run.
    label->setWordWrap(false);
    platform::ui::MoveTwips(label, Margin, RowTop + row * RowGap, FormWidth - 2 * Margin, RowHeight);
    return label;
}

DownloadLink* makeLink(QWidget* parent, const QString& name) {
    auto* link = new DownloadLink(QStringLiteral("Click to Download"), parent);
    link->setObjectName(name);
    // Hidden until Form_Load finds the client missing and a page to open.
    link->hide();
    return link;
}

} // namespace

frmPluginsPrompt::frmPluginsPrompt()
    : lblCaption_(new platform::ui::TitleStrip(QStringLiteral("Information"), this)),
      lblMessage_(platform::ui::MakeMessageLabel(
          this, QStringLiteral("Zembra has found that you do not have the Desktop versions of one or more of "
                               "the following services. It is recommended that you download these "
                               "versions:"))),
      lblSkydrive_(makeRow(this, QStringLiteral("lblSkydrive"), QStringLiteral("1) Skydrive - "), 0)),
      lblgdrive_(makeRow(this, QStringLiteral("lblgdrive"), QStringLiteral("2) Google Drive -"), 1)),
      lbldropbox_(makeRow(this, QStringLiteral("lbldropbox"), QStringLiteral("3) Dropbox -"), 2)),
      lblskydrivedownload_(makeLink(this, QStringLiteral("lblskydrivedownload"))),
      lblgdrivedownload_(makeLink(this, QStringLiteral("lblgdrivedownload"))),
      lbldropboxdownload_(makeLink(this, QStringLiteral("lbldropboxdownload"))),
      chkDoNotShowMeAgain_(new platform::ui::ctCheck(QStringLiteral("Don't show this message again"), this)),
      cmdOK_(MakeDialogButton(this, QStringLiteral("OK"))) {
    setObjectName(QStringLiteral("frmPluginsPrompt"));
    setWindowTitle(QStringLiteral("Information"));
    NoticeLayout::place(this, FormWidth, FormHeight, lblCaption_, lblMessage_, 960, chkDoNotShowMeAgain_,
                        cmdOK_);
    OnDialogButtonClick(cmdOK_, this, [this] { cmdOK_Click(); });
    const struct {
        DownloadLink* link;
        QString (*page)();
    } links[] = {{lblskydrivedownload_, &SkyDriveDownloadPage},
                 {lblgdrivedownload_, &GoogleDriveDownloadPage},
                 {lbldropboxdownload_, &DropboxDownloadPage}};
    for (const auto& l : links) {
        connect(l.link, &DownloadLink::MouseDown, this, &frmPluginsPrompt::link_MouseDown);
        // The lambda keeps the page function, not its result, so the setting is read at the click.
        // The button is known by then, since MouseDown precedes Click.
        connect(l.link, &DownloadLink::Click, this, [this, page = l.page] { link_Click(page()); });
    }
    Form_Load();
    platform::ui::CentreOnScreen(this);
}

QString frmPluginsPrompt::SkyDriveDownloadPage() {
    return ServicesConfig::value(QStringLiteral("SkyDrive"), QStringLiteral("DownloadPage"));
}
QString frmPluginsPrompt::GoogleDriveDownloadPage() {
    return ServicesConfig::value(QStringLiteral("Google"), QStringLiteral("DriveDownloadPage"));
}
QString frmPluginsPrompt::DropboxDownloadPage() {
    return ServicesConfig::value(QStringLiteral("Dropbox"), QStringLiteral("DownloadPage"));
}

void frmPluginsPrompt::Form_Load() {
    const struct {
        const QString& folder;
        QLabel* label;
        DownloadLink* link;
        QString page;
    } rows[] = {
        {ProgramState.strDropboxFolder, lbldropbox_, lbldropboxdownload_, DropboxDownloadPage()},
        {ProgramState.strSkyDriveFolder, lblSkydrive_, lblskydrivedownload_, SkyDriveDownloadPage()},
        {ProgramState.strGoogleDriveFolder, lblgdrive_, lblgdrivedownload_, GoogleDriveDownloadPage()},
    };
    for (const auto& row : rows) {
        // A folder of blanks counts as missing, just as an empty one does.
        if (!row.folder.trimmed().isEmpty()) {
            // The word is added to the text already there, giving "1) Skydrive - Installed"; a
            // second run would add it again.
            row.label->setText(row.label->text() + QStringLiteral("Installed"));
        } else if (!row.page.trimmed().isEmpty()) {
            // Without a configured download page there is nothing to offer.
            placeLink(row.label, row.link);
            row.link->show();
        }
    }
}

void frmPluginsPrompt::placeLink(QLabel* label, DownloadLink* link) {
    // The link starts 4 pixels past the drawn text, measured in the label's own font, because the
    // label itself spans nearly the whole form width.
    const int advance = QFontMetrics(label->font()).horizontalAdvance(label->text());
    link->setGeometry(label->x() + advance + 4, label->y(), platform::ui::TwipsToPixelsX(LinkWidth),
                      label->height());
}

void frmPluginsPrompt::link_MouseDown(Qt::MouseButton button) {
    // Overwritten at each press, so it describes the press that the coming Click belongs to.
    RightButtonDown_ = button == Qt::RightButton;
}

void frmPluginsPrompt::link_Click(const QString& page) {
    // Only a right press is ignored; a middle press opens the page like a left one.
    if (RightButtonDown_) {
        return;
    }
    (void)platform::shell::ShellOpen(page);
}

void frmPluginsPrompt::reject() {
    cmdOK_Click();
}

void frmPluginsPrompt::cmdOK_Click() {
    if (chkDoNotShowMeAgain_->Value()) {
        // Off for this run whatever the document says.
        ProgramState.blnStartupPrompt = false;
        (void)NoticeSetting::switchOff(SettingsDocument::Path::StartupPrompt,
                                       QStringLiteral("frmPluginsPrompt"));
    }
    // The dialog's result is set before the form is unloaded.
    done(Accepted);
    Unload(this);
}
