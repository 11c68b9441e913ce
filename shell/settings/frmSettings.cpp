#include "shell/settings/frmSettings.h"

#include "button/qvButton.h"
#include "connectors/SettingsDocument.h"
#include "foundation/ProgramState.h"
#include "foundation/ProgramVersion.h"
#include "foundation/ServicesConfig.h"
#include "foundation/modApiDeclaration.h"
#include "foundation/windows/DragForm.h"
#include "platform/core/RuntimeError.h"
#include "platform/shell/ShellOpen.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalShow.h"
#include "platform/ui/Twips.h"
#include "platform/ui/ctCombo.h"
#include "shell/walk/frmNote.h"

#include <QFrame>
#include <QMouseEvent>

namespace {
using platform::ui::MoveTwips;

constexpr int FormWidth = 7800;
constexpr int FormHeight = 5100;
constexpr int TitleHeight = 420;
constexpr int MenuLeft = 150;
constexpr int MenuTop = 660;
constexpr int MenuWidth = 1650;
constexpr int MenuHeight = 420;
// Tabs are 420 high, so a step of 480 leaves 60 between them: tops at 660, 1140, 1620 and 2100.
constexpr int MenuStep = 480;
constexpr int PageLeft = 1950;
constexpr int PageTop = 600;
// 7800 - 1950 - 150 = 5700, which leaves the same 150 margin at the right as the menu has at the
// left.
constexpr int PageWidth = FormWidth - PageLeft - 150;
// Pages end at 600 + 3750 = 4350, above the button row at 4500.
constexpr int PageHeight = 3750;

QLabel* makeText(QWidget* parent, const QString& name, const QString& text, double points = 9,
                 bool bold = false) {
    QLabel* label = platform::ui::MakeMessageLabel(parent, text);
    label->setObjectName(name);
    label->setFont(platform::ui::DialogFont(points, bold));
    return label;
}

qvButton* makeButton(QWidget* parent, const QString& name, const QString& caption) {
    auto* button = new qvButton(parent);
    button->setObjectName(name);
    button->setCaption(caption);
    return button;
}

// The plain look every tab and the dialog's own buttons share.
void plainLook(qvButton* b) {
    // btnMode_Click relies on this to take the highlight off the tab shown before, so the back
    // colour and hover bold it changes are set again here.
    b->setBackColor(0xFFFFFF);
    b->setBackColorTo(0xE0E0E0);
    b->setFillType(2);
    b->setForeColor(0);
    b->setFontBold(false);
    b->setFontOverBold(false);
}

// One list line: the text shown and the number stored for it, which is what ProgramState and the
// settings document hold.
struct Entry {
    const char16_t* text;
    std::int32_t data;
};
// 0 stands for the original size. FillControls selects by position, so reordering these lines
// means changing its index mapping too.
constexpr Entry UploadSizes[] = {
    {u"Original size (slowest upload)", 0},
    {u"Large: 1600 pixels", 1600},
    {u"Recommended: 1024 pixels", 1024},
    {u"Small: 800 pixels", 800},
};
// Ordered by name, so position and number differ: skin 5 sits at position 2. The numbers are what
// gets saved, so they must keep their meaning.
constexpr Entry Skins[] = {
    {u"Blue", 1}, {u"Classic Grey", 0}, {u"Dark Grey", 5}, {u"Green", 4}, {u"Purple", 3}, {u"Red", 2},
};

void fill(platform::ui::ctCombo* list, const auto& entries) {
    list->Clear();
    for (const Entry& e : entries) {
        list->AddItem(QString::fromUtf16(e.text));
        list->setItemData(list->ListCount() - 1, e.data);
    }
}

// The position whose item data is the value, or -1 when none has it.
int positionOf(const platform::ui::ctCombo* list, std::int32_t value) {
    for (int i = 0; i < list->ListCount(); ++i) {
        // For skin 4 this returns 3, the position of Green.
        if (list->ItemData(i) == value) {
            return i;
        }
    }
    return -1;
}
} // namespace

// Returns a reference to one shared function, so assigning to it replaces the note for every
// settings window; an empty function turns the note off.
std::function<void()>& frmSettings::importantNote() {
    static std::function<void()> note = [] { (void)platform::ui::ShowModal(&frmNote::Get()); };
    return note;
}

frmSettings::frmSettings()
    : fraTitleBar_(new QFrame(this)),
      lblCaption_(new platform::ui::TitleStrip(QStringLiteral("Settings"), fraTitleBar_)),
      btnClose_(new platform::ui::CloseLabel(this)) {
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(QStringLiteral("Settings"));
    fraTitleBar_->setObjectName(QStringLiteral("fraTitleBar"));
    lblCaption_->setObjectName(QStringLiteral("lblCaption"));
    btnClose_->setObjectName(QStringLiteral("btnClose"));
    fraTitleBar_->setAutoFillBackground(true);
    QPalette strip = fraTitleBar_->palette();
    strip.setColor(QPalette::Window, platform::ui::DialogColors::TitleStrip);
    fraTitleBar_->setPalette(strip);

    const int frame = platform::ui::PixelsToTwipsX(platform::ui::DialogFrameWidth);
    platform::ui::ResizeTwips(this, FormWidth, FormHeight);
    MoveTwips(fraTitleBar_, frame, frame, FormWidth - 2 * frame, TitleHeight);
    MoveTwips(lblCaption_, 0, 0, FormWidth - 2 * frame, TitleHeight);
    MoveTwips(btnClose_, FormWidth - frame - 360, frame + 60, 300, 300);
    // The label and the title strip overlap as siblings, so the label must be on top to be seen
    // and clicked.
    btnClose_->raise();

    // The tabs, top to bottom, by their design indexes.
    const struct {
        // Fixed number of the tab, used for its object name, its slot in btnMode_ and the page
        // choice in btnMode_Click.
        int index;
        const char16_t* caption;
    } tabs[] = {{0, u"Skin"}, {5, u"Zembra"}, {1, u"Authorization"}, {3, u"About"}};
    int row = 0;
    for (const auto& tab : tabs) {
        qvButton* b =
            makeButton(this, QStringLiteral("btnMode%1").arg(tab.index), QString::fromUtf16(tab.caption));
        b->setProperty("Tag", QStringLiteral("LeftMenu"));
        // Kept as a list so btnMode_Click can restyle all tabs without knowing their indexes.
        leftMenu_.append(b);
        btnMode_[static_cast<std::size_t>(tab.index)] = b;
        // The row counter, not the index, sets the place: Zembra has index 5 but lies second, at
        // 1140.
        MoveTwips(b, MenuLeft, MenuTop + row++ * MenuStep, MenuWidth, MenuHeight);
        connect(b, &qvButton::Click, this, [this, i = tab.index] { btnMode_Click(i); });
    }

    fraSkin_ = makePage(QStringLiteral("fraSkin"), QStringLiteral("Skin"));
    MoveTwips(makeText(fraSkin_, QStringLiteral("lblSelectSkin"), QStringLiteral("Select Skin:")), 150, 660,
              2400, 300);
    cboSkin_ = new platform::ui::ctCombo(fraSkin_);
    cboSkin_->setObjectName(QStringLiteral("cboSkin"));
    MoveTwips(cboSkin_, 150, 990, 3300, 330);

    fraUploadSettings_ = makePage(QStringLiteral("fraUploadSettings"), QStringLiteral("Zembra"));
    MoveTwips(
        makeText(fraUploadSettings_, QStringLiteral("lblSelectSize"), QStringLiteral("Select a Photo Size:")),
        150, 660, 2400, 300);
    cboUploadSize_ = new platform::ui::ctCombo(fraUploadSettings_);
    cboUploadSize_->setObjectName(QStringLiteral("cboUploadSize"));
    MoveTwips(cboUploadSize_, 150, 990, 3300, 330);
    MoveTwips(
        makeText(fraUploadSettings_, QStringLiteral("lblSizeNote"),
                 QStringLiteral("Note: Zembraing Photos in their original size is a time consuming activity, "
                                "and depends on their size/internet connection speed. To Zembra quickly, use "
                                "the 1024 pixels setting.")),
        150, 1560, PageWidth - 300, 900);
    // Connected before Form_Load selects a size, so that selection may arrive in the handler;
    // IsLoading screens it out.
    connect(cboUploadSize_, &platform::ui::ctCombo::Change, this, &frmSettings::cboUploadSize_Change);

    fraAuth_ = makePage(QStringLiteral("fraAuth"), QStringLiteral("Authorization"));
    MoveTwips(
        makeText(fraAuth_, QStringLiteral("lblAuthNote"),
                 QStringLiteral("For some reason, if the Service Authorization is lost or removed, you can "
                                "re-authorize from here.")),
        150, 600, PageWidth - 300, 600);
    // Rows top to bottom; the buttons keep their design indexes.
    const struct {
        // Passed to btnRevoke_Click and used for the names; Dropbox, on the first row, has index
        // 4.
        int index;
        const char16_t* service;
    } rows[] = {
        {4, u"Dropbox:"}, {3, u"Google Drive:"}, {2, u"Skydrive:"}, {1, u"Flickr:"}, {0, u"Facebook:"}};
    // Reused from the tabs, so it has to start again from 0.
    row = 0;
    for (const auto& r : rows) {
        // Rows start at 1320, 1770, 2220, 2670 and 3120; the last button ends at 3480, inside the
        // 3750 high page.
        const int top = 1320 + row++ * 450;
        MoveTwips(makeText(fraAuth_, QStringLiteral("lblRevoke%1").arg(r.index),
                           QString::fromUtf16(r.service), 9, true),
                  300, top + 60, 1800, 300);
        qvButton* b =
            makeButton(fraAuth_, QStringLiteral("btnRevoke%1").arg(r.index), QStringLiteral("Authorize"));
        plainLook(b);
        MoveTwips(b, 2250, top, 1200, 360);
        btnRevoke_[static_cast<std::size_t>(r.index)] = b;
        connect(b, &qvButton::Click, this, [this, i = r.index] { btnRevoke_Click(i); });
    }

    fraAbout_ = makePage(QStringLiteral("fraAbout"), QStringLiteral("About"));
    MoveTwips(makeText(fraAbout_, QStringLiteral("lblProduct"), QStringLiteral("Zembra"), 12, true), 150, 540,
              3000, 330);
    MoveTwips(
        makeText(fraAbout_, QStringLiteral("lblAboutText"),
                 QStringLiteral("You can Zembra and Share your Photos to various services like a breeze. You "
                                "can also order Prints online.")),
        150, 900, PageWidth - 300, 480);
    MoveTwips(
        makeText(fraAbout_, QStringLiteral("lblApis"),
                 QStringLiteral("Zembra uses various APIs provided by the relevant services. This program is "
                                "not endorsed by or affiliated by any of them. Each service is the owner of "
                                "its respective Trade Marks, and/or other rights.")),
        150, 1530, PageWidth - 300, 900);
    MoveTwips(makeText(fraAbout_, QStringLiteral("lblWebsite"), QStringLiteral("Website: ")), 150, 2490, 900,
              300);
    // Read here for display only; Label4_Click reads the setting again when the link is used.
    const QString site = ServicesConfig::value(QStringLiteral("Maker"), QStringLiteral("WebSite"));
    label4_ = makeText(fraAbout_, QStringLiteral("Label4"), site);
    QFont link = label4_->font();
    link.setUnderline(true);
    label4_->setFont(link);
    label4_->setStyleSheet(QStringLiteral("color: #0000FF"));
    label4_->setCursor(Qt::PointingHandCursor);
    // Shows the configured text literally; QLabel would otherwise detect and render markup in it.
    label4_->setTextFormat(Qt::PlainText);
    MoveTwips(label4_, 1000, 2490, PageWidth - 1150, 300);
    // QLabel has no click signal, so eventFilter turns a left release on it into Label4_Click.
    label4_->installEventFilter(this);
    lblVersion_ = makeText(fraAbout_, QStringLiteral("lblVersion"), QStringLiteral("Version: "));
    MoveTwips(lblVersion_, 150, 2820, 3000, 300);
    MoveTwips(
        makeText(fraAbout_, QStringLiteral("lblLegal"),
                 QStringLiteral("This program is provided as it is, without warranty of any kind. The names "
                                "of the services belong to their owners."),
                 8),
        150, 3150, PageWidth - 300, 570);

    btnAction_ = makeButton(this, QStringLiteral("btnAction"), QStringLiteral("OK"));
    cmdCancel_ = makeButton(this, QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
    for (qvButton* b : {btnAction_, cmdCancel_}) {
        plainLook(b);
    }
    // Cancel spans 6450 to 7650 and OK 5100 to 6300, so 150 separates them.
    MoveTwips(cmdCancel_, FormWidth - 150 - 1200, FormHeight - 600, 1200, 390);
    MoveTwips(btnAction_, FormWidth - 300 - 2400, FormHeight - 600, 1200, 390);
    connect(btnAction_, &qvButton::Click, this, &frmSettings::btnAction_Click);
    // Rejecting leaves ProgramState and the document untouched, so the lists' selections are
    // dropped.
    connect(cmdCancel_, &qvButton::Click, this, [this] { done(Rejected); });
    connect(btnClose_, &platform::ui::CloseLabel::clicked, this, [this] { done(Rejected); });

    connect(lblCaption_, &platform::ui::TitleStrip::pressed, this, [this] { modGeneric::DragForm(this); });
    fraTitleBar_->installEventFilter(this);
    modApiDeclaration::CenterFormInWorkArea(this);
    // Comes last because it needs the lists, the version label, the tabs and all four pages.
    Form_Load();
}

frmSettings::~frmSettings() = default;

QFrame* frmSettings::makePage(const QString& name, const QString& heading) {
    auto* page = new QFrame(this);
    page->setObjectName(name);
    MoveTwips(page, PageLeft, PageTop, PageWidth, PageHeight);
    MoveTwips(makeText(page, name + QStringLiteral("Heading"), heading, 12, true), 150, 60, PageWidth - 300,
              390);
    // Pages share one spot and start hidden; btnMode_Click shows the chosen one.
    page->hide();
    return page;
}

qvButton* frmSettings::btnMode(int index) const {
    // An index out of range gives null instead of reading past the array, which lets btnMode_Click
    // test the result.
    return index >= 0 && index < static_cast<int>(btnMode_.size()) ? btnMode_[static_cast<std::size_t>(index)]
                                                                   : nullptr;
}

void frmSettings::Form_Load() {
    // Set before the lists are filled: a stored size of 0 selects the first line, and without the
    // flag opening the window could raise the note.
    IsLoading = true;
    FillControls();
    btnMode_Click(0);
    IsLoading = false;
    loaded_ = true;
}

void frmSettings::FillControls() {
    lblVersion_->setText(
        QStringLiteral("Version: %1.%2").arg(ProgramMajorVersion()).arg(ProgramMinorVersion()));
    fill(cboUploadSize_, UploadSizes);
    fill(cboSkin_, Skins);
    const std::int32_t size = ProgramState.lngUploadSize;
    // The mapping follows UploadSizes: 1600 gives 1 and 1024 gives 2. A value outside the list,
    // such as 640, shows as the 800 pixel line.
    cboUploadSize_->setListIndex(size == 0 ? 0 : size == 1600 ? 1 : size == 1024 ? 2 : 3);
    // A stored skin outside the six selects nothing.
    cboSkin_->setListIndex(positionOf(cboSkin_, ProgramState.lngSkin));
}

void frmSettings::btnMode_Click(int index) {
    for (qvButton* b : leftMenu_) {
        plainLook(b);
    }
    if (qvButton* pressed = btnMode(index)) {
        pressed->setBackColor(0xC0C0C0);
        pressed->setFontOverBold(true);
        pressed->setBackColorOver(0xF4F4F4);
        pressed->setForeColor(0);
    }
    // Hiding all four pages first leaves at most one visible, whichever was shown before.
    for (QFrame* page : {fraSkin_, fraUploadSettings_, fraAuth_, fraAbout_}) {
        page->hide();
    }
    // Cases are the tabs' fixed indexes; another index leaves all pages hidden.
    switch (index) {
    case 0:
        fraSkin_->show();
        break;
    case 1:
        fraAuth_->show();
        break;
    case 3:
        fraAbout_->show();
        break;
    case 5:
        fraUploadSettings_->show();
        break;
    default:
        break;
    }
}

void frmSettings::cboUploadSize_Change(int index) {
    // Choosing the entry already shown is no change to the slowest size.
    const bool toOriginal = index == 0 && cboUploadSize_->PreviousIndex() != 0;
    if (toOriginal && !IsLoading && !ProgramState.blnDontShowNote && importantNote()) {
        importantNote()();
    }
}

void frmSettings::btnAction_Click() {
    btnAction_->CheckStatus();
    const int sizeAt = cboUploadSize_->ListIndex();
    const int skinAt = cboSkin_->ListIndex();
    // An item's number, not its position, is stored: position 1 gives 1600.
    const std::int32_t size = sizeAt >= 0 ? cboUploadSize_->ItemData(sizeAt) : ProgramState.lngUploadSize;
    // No skin chosen (a stored skin outside the six): the current one stays.
    const std::int32_t skin = skinAt >= 0 ? cboSkin_->ItemData(skinAt) : ProgramState.lngSkin;
    // Kept for the catch block, since the state changes before the write is attempted.
    const std::int32_t oldSize = ProgramState.lngUploadSize;
    const std::int32_t oldSkin = ProgramState.lngSkin;
    ProgramState.lngUploadSize = size;
    ProgramState.lngSkin = skin;
    try {
        // Both values go in one write call. A result other than Written raises no message here and
        // skips applySkin_, while the state keeps the new values.
        const auto result = SettingsDocument::write(
            ProgramState.strSettingsFile, {{SettingsDocument::Path::UploadSize, QString::number(size)},
                                           {SettingsDocument::Path::Skin, QString::number(skin)}});
        if (result == SettingsDocument::WriteResult::Written && applySkin_) {
            applySkin_();
        }
    } catch (const platform::RuntimeError& error) {
        // The save failed: the state keeps what it had, the failure is told
        // and the window still closes.
        ProgramState.lngUploadSize = oldSize;
        ProgramState.lngSkin = oldSkin;
        (void)platform::ui::MsgBox(
            QStringLiteral("Error %1 (%2) in procedure btnAction_Click of Form frmSettings")
                .arg(error.number())
                .arg(error.description()),
            platform::ui::MsgBoxStyle::Exclamation, QStringLiteral("Zembra"));
    }
    done(Accepted);
}

void frmSettings::Label4_Click() {
    // Only a web address opens; an empty setting opens nothing.
    (void)platform::shell::ShellOpen(
        ServicesConfig::value(QStringLiteral("Maker"), QStringLiteral("WebSite")));
}

// Every way the window closes (OK, Cancel, the close label, Esc, the window
// manager) unloads it.
void frmSettings::done(int result) {
    StyledDialog::done(result);
    Form_Unload();
}

void frmSettings::Form_Unload() {
    // A repeated done() finds the flag set, which keeps Unload to a single call.
    if (unloaded_) {
        return;
    }
    unloaded_ = true;
    Unload(this);
}

bool frmSettings::eventFilter(QObject* watched, QEvent* event) {
    if (watched == fraTitleBar_ && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        modGeneric::DragForm(this);
        return true;
    }
    if (watched == label4_ && event->type() == QEvent::MouseButtonRelease) {
        // Releasing outside the label cancels the click; position() and rect() are both in the
        // label's coordinates.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A right press makes the click do nothing.
        if (mouse->button() == Qt::LeftButton && label4_->rect().contains(mouse->position().toPoint())) {
            Label4_Click();
        }
        // Each release on the label ends here, whichever button it was, so QLabel does not handle
        // it.
        return true;
    }
    return StyledDialog::eventFilter(watched, event);
}
