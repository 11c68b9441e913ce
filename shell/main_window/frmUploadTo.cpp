// The main window's controls and its load.
#include "shell/main_window/frmUploadTo.h"

#include "button/qvButton.h"
#include "connectors/dropbox/clsDropbox.h"
#include "connectors/facebook/clsFacebook.h"
#include "connectors/skydrive/clsSkydrive.h"
#include "foundation/ProgramState.h"
#include "foundation/windows/ProgramIcon.h"
#include "platform/com/LocalServer.h"
#include "platform/ui/DialogStyle.h"
#include "platform/ui/Twips.h"
#include "platform/ui/ctCombo.h"
#include "platform/ui/ctImage.h"
#include "platform/ui/ctMeter.h"
#include "platform/web/WebBrowser.h"
#include "shell/main_window/CrossLabel.h"
#include "shell/main_window/frmUploadToLayout.h"
#include "shell/main_window/frmUploadToPictures.h"
#include "shell/unicode/ctlUMultilineTxtBox.h"

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>

namespace {

namespace layout = frmUploadToLayout;
using platform::ui::MoveTwips;

void place(QWidget* w, const layout::Box& b) {
    MoveTwips(w, b.left, b.top, b.width, b.height);
}

// The parent widget owns the label and deletes it, so the member pointers that keep the result are
// never deleted by hand.
QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text, const QFont& font) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(font);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A label draws only its text: the window's background shows through.
    return label;
}

qvButton* makeButton(QWidget* parent, const QString& name, const QString& caption) {
    auto* button = new qvButton(parent);
    button->setObjectName(name);
    button->setCaption(caption);
    QFont font = platform::ui::DialogFont(10, true);
    button->setFont(font);
    // The same font goes to both settings, so the caption keeps its width when the button's look
    // changes.
    button->setFontOver(font);
    button->setMousePointer(16);
    return button;
}

// The help text's three paragraphs, each on a line of its own.
QString helpText() {
    return QStringLiteral("Uploading photos is so pass\u00E9 - ZEMBRA them instead!. Now you can Zembra and "
                          "Share your Photos (max. 100 at a time) on various services like a breeze. Drag "
                          "Drop or Browse for Photos, and click a service.\n"
                          "You can also order Prints online.\n"
                          "Share Socially | Save in the Cloud | Order Prints Online. Enjoy!");
}

const QString kNote =
    QStringLiteral("Note: Each of the above services may have their own limitations, and are governed by "
                   "their respective terms and conditions.");
// Must be spelled exactly as in kNote: placeLimitationLink looks it up there, case included, to
// find where the link goes.
const QString kLimitations = QStringLiteral("limitations");

} // namespace

// Builds the controls only; pages, skin and size list wait for Form_Load, which relies on every
// control being there. createControls therefore runs before the other two steps.
frmUploadTo::frmUploadTo() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmUploadTo"));
    setWindowTitle(QStringLiteral("Zembra"));
    // Without tracking, Qt sends mouseMoveEvent only while a button is held, and plain movement
    // over the background would go unnoticed.
    setMouseTracking(true);
    // A twip is 1/1440 inch. At 96 dots per inch a pixel is 15 twips, so 9375 x 6930 twips make
    // 625 x 462 pixels.
    platform::ui::ResizeTwips(this, layout::WindowWidth, layout::WindowHeight);
    createControls();
    createProgressPanel();
    connectCloudDestinations();
}

// Defined here and not in the header because the unique_ptr members need the complete connector
// types to delete them, and the header only declares those classes.
frmUploadTo::~frmUploadTo() = default;

// Creation order matters: a later sibling lies above an earlier one and gets the mouse first where
// they overlap. Keep a label that sits on another control after that control.
void frmUploadTo::createControls() {
    using namespace frmUploadToPictures;
    const QFont text = platform::ui::DialogFont(9);
    const QFont bold = platform::ui::DialogFont(9, true);

    // Picture stores: the six backgrounds and the drop zone's four pictures,
    // each drawn when it is first shown.
    ctImgBk_ = new platform::ui::ctImage(this);
    for (int skin = 0; skin < BackgroundCount; ++skin) {
        // The index is captured by value because the function runs long after the loop variable is
        // gone.
        ctImgBk_->Add([skin] { return QPixmap::fromImage(SkinBackground(skin)); });
    }
    ctImage1_ = new platform::ui::ctImage(this);
    // DropZonePicture is numbered from 1 to DropZoneCount, unlike SkinBackground, which takes 0 to
    // BackgroundCount - 1.
    for (int item = 1; item <= DropZoneCount; ++item) {
        ctImage1_->Add([item] { return QPixmap::fromImage(DropZonePicture(item)); });
    }

    lblHC_ = makeLabel(this, QStringLiteral("lblHC"), helpText(), text);
    lblHC_->setWordWrap(true);
    place(lblHC_, layout::HelpText);

    picDropZone_ = new QLabel(this);
    picDropZone_->setObjectName(QStringLiteral("picDropZone"));
    place(picDropZone_, layout::DropZone);
    // Made after picDropZone_ so that the count is drawn on top of the picture and not behind it.
    lblFileCount_ =
        makeLabel(this, QStringLiteral("lblFileCount"), QString(), platform::ui::DialogFont(18, true));
    lblFileCount_->setAlignment(Qt::AlignCenter);
    QPalette countPalette = lblFileCount_->palette();
    countPalette.setColor(QPalette::WindowText, platform::ui::DialogColors::Frame);
    lblFileCount_->setPalette(countPalette);
    place(lblFileCount_, layout::FileCount);
    // Qt shows a window's children along with it unless they were hidden explicitly, so this call
    // keeps the label out of sight until something shows it.
    lblFileCount_->hide();
    lblTotalSize_ = makeLabel(this, QStringLiteral("lblTotalSize"), QStringLiteral("Total Size:"), text);
    place(lblTotalSize_, layout::TotalSize);
    lblTotalSize_->hide();

    // The button field is a reference to the window's member pointer, so assigning through a row
    // fills that member. A new destination needs its own member, a row below and a free place in
    // the grid.
    struct DestinationButton {
        qvButton*& button;
        const char16_t* name;
        Destination picture;
        int left;
        int top;
    };
    const DestinationButton destinations[] = {
        {btnFacebook_, u"btnFacebook", Destination::Facebook, layout::Columns[0], layout::TopRow},
        {btnFlickr_, u"btnFlickr", Destination::Flickr, layout::Columns[1], layout::TopRow},
        {btnSkype_, u"btnSkype", Destination::Skype, layout::Columns[2], layout::TopRow},
        {btnPrinter_, u"btnPrinter", Destination::Printer, layout::Columns[3], layout::TopRow},
        {btnSkyDrive_, u"btnSkyDrive", Destination::SkyDrive, layout::Columns[0], layout::SecondRow},
        {btnGoogle_, u"btnGoogle", Destination::Google, layout::Columns[1], layout::SecondRow},
        {btnDropbox_, u"btnDropbox", Destination::Dropbox, layout::Columns[2], layout::SecondRow},
        {btnZip_, u"btnZip", Destination::Zip, layout::Columns[3], layout::SecondRow},
    };
    for (const DestinationButton& d : destinations) {
        // The row is const, but that does not extend to what its reference refers to, so the
        // member can be set. The fifth row, for example, stores its new button in btnSkyDrive_ and
        // puts it at Columns[0] in SecondRow.
        d.button = makeButton(this, QString::fromUtf16(d.name), QString());
        d.button->setPicture(QPixmap::fromImage(DestinationPicture(d.picture)));
        d.button->setPicPosition(4);
        MoveTwips(d.button, d.left, d.top, layout::DestinationWidth, layout::DestinationHeight);
    }
    btnSettings_ = makeButton(this, QStringLiteral("btnSettings"), QString());
    btnSettings_->setPicture(QPixmap::fromImage(SettingsPicture()));
    btnSettings_->setPicPosition(4);
    place(btnSettings_, layout::Settings);

    lblImgSize_ = makeLabel(this, QStringLiteral("lblImgSize"), QStringLiteral("Select Photo Size:"), bold);
    place(lblImgSize_, layout::ImgSizeLabel);
    cboUploadSize_ = new platform::ui::ctCombo(this);
    cboUploadSize_->setObjectName(QStringLiteral("cboUploadSize"));
    place(cboUploadSize_, layout::UploadSize);
    // Connected while the list is still empty. Form_Load fills and selects it later, so
    // cboUploadSize_Change has to cope with a Change that the load itself causes.
    connect(cboUploadSize_, &platform::ui::ctCombo::Change, this, &frmUploadTo::cboUploadSize_Change);

    lblDesc_ = makeLabel(this, QStringLiteral("lblDesc"),
                         QStringLiteral("Description (will be applied to all Photos):"), bold);
    place(lblDesc_, layout::DescLabel);
    WBRemarks_ = new ctlUMultilineTxtBox(this);
    WBRemarks_->setObjectName(QStringLiteral("WBRemarks"));
    place(WBRemarks_, layout::Remarks);
    lblClearDesc_ = new CrossLabel(QStringLiteral("Clear Description"), this);
    lblClearDesc_->setObjectName(QStringLiteral("lblClearDesc"));
    place(lblClearDesc_, layout::ClearDesc);
    connect(lblClearDesc_, &CrossLabel::MouseDown, this, &frmUploadTo::btnClose_MouseDown);

    const QFont small = platform::ui::DialogFont(8);
    lblHCBottom_ = makeLabel(this, QStringLiteral("lblHCBottom"), kNote, small);
    lblHCBottom_->setWordWrap(true);
    place(lblHCBottom_, layout::HelpBottom);
    QFont link = small;
    link.setUnderline(true);
    // Made after lblHCBottom_, so the link lies above the note and receives the clicks on the
    // word.
    lblLimitation_ = makeLabel(this, QStringLiteral("lblLimitation"), kLimitations, link);
    lblLimitation_->setCursor(Qt::PointingHandCursor);
    place(lblLimitation_, layout::Limitation);
    // Needs both labels in their layout places: it measures against the note, and the layout place
    // of the link remains when the measured one does not fit.
    placeLimitationLink();

    btnAddImages_ = makeButton(this, QStringLiteral("btnAddImages"), QStringLiteral("Browse"));
    place(btnAddImages_, layout::Browse);
    cmdClear_ = makeButton(this, QStringLiteral("cmdClear"), QStringLiteral("Clear"));
    place(cmdClear_, layout::Clear);
    cmdCancel_ = makeButton(this, QStringLiteral("cmdCancel"), QStringLiteral("Exit"));
    place(cmdCancel_, layout::Exit);
    connect(cmdCancel_, &qvButton::Click, this, &frmUploadTo::cmdCancel_Click);
    connect(btnPrinter_, &qvButton::Click, this, &frmUploadTo::btnPrinter_Click);
    connect(btnZip_, &qvButton::Click, this, &frmUploadTo::btnZip_Click);
    connect(btnSkype_, &qvButton::Click, this, &frmUploadTo::btnSkype_Click);
    connect(btnSettings_, &qvButton::Click, this, &frmUploadTo::btnSettings_Click);

    btnClose_ = new CrossLabel(QStringLiteral("Hide"), this);
    btnClose_->setObjectName(QStringLiteral("btnClose"));
    // Counted from the right edge, so the cross follows if WindowWidth changes.
    MoveTwips(btnClose_, layout::WindowWidth - layout::CloseFromRight, layout::CloseTop, layout::CloseSide,
              layout::CloseSide);
    // The press is reported before Click, which carries no button. The window can thus know which
    // button was used by the time btnClose_Click runs.
    connect(btnClose_, &CrossLabel::MouseDown, this, &frmUploadTo::btnClose_MouseDown);
    connect(btnClose_, &CrossLabel::Click, this, &frmUploadTo::btnClose_Click);

    // QLabel has no click signal, so the window watches this label's events through its own
    // eventFilter.
    lblLimitation_->installEventFilter(this);
    setUpIntake();

    // Has to come before the next line, which positions wbAds_; until the panel is created that
    // pointer is null.
    createAdvertisementPanel();
    place(wbAds_, layout::Ads);
}

// The link lies over the word "limitations" of the note: the word's place in
// the note's first line, with the fonts this desktop has.
void frmUploadTo::placeLimitationLink() {
    const QFontMetrics metrics(lblHCBottom_->font());
    // The word starts at index 52 of the note, so this is the text "Note: Each of the above
    // services may have their own " with its final space, which counts towards the width.
    const QString before = kNote.left(kNote.indexOf(kLimitations));
    const int advance = metrics.horizontalAdvance(before);
    // Shrinks the label to its text, so that the test below uses the word's real width and not
    // that of the layout box.
    lblLimitation_->adjustSize();
    // With a wide font the word wraps to the second line and the measured advance no longer tells
    // its place; the link then stays where it was. With a note 500 pixels wide, an advance of 300
    // and a word of 60, 360 fits and the link moves 300 to the right.
    if (advance + lblLimitation_->width() <= lblHCBottom_->width()) {
        lblLimitation_->move(lblHCBottom_->x() + advance, lblHCBottom_->y());
    }
}

frmUploadTo& frmUploadTo::Load() {
    frmUploadTo& window = Get();
    if (!window.loaded_ && !window.loading_) {
        window.loading_ = true;
        try {
            window.Form_Load();
        } catch (...) {
            window.loading_ = false;
            window.showAfterLoad_ = false;
            window.unloadAfterLoad_ = false;
            throw;
        }
        window.loading_ = false;
        window.loaded_ = true;
        if (window.unloadAfterLoad_) {
            FormInstance<frmUploadTo>::Unload(&window);
            window.Form_Unload();
        } else if (window.showAfterLoad_) {
            window.show();
        }
        window.showAfterLoad_ = false;
        window.unloadAfterLoad_ = false;
    }
    return window;
}

void frmUploadTo::Show() {
    if (IsLoaded() && Get().loading_) {
        // The running load shows the window once it has ended.
        Get().showAfterLoad_ = true;
        Get().unloadAfterLoad_ = false;
        return;
    }
    frmUploadTo& window = Load();
    if (IsLoaded() && &Get() == &window) {
        window.show();
    }
}

void frmUploadTo::Form_Load() {
    // 1. The Facebook connector, kept for the window's life.
    mobjClsFacebook_ = std::make_unique<connectors::clsFacebook>();
    // 2. The window icon is the tray's.
    setWindowIcon(ProgramIcon::Icon());
    // 3. to 5. The description box and the advertisement panel. Their two
    // pages load side by side: the box's page starts loading, the panel's
    // address is chosen and its page starts loading, and only then does the
    // box wait for its page and bind it; the wait for the panel's page
    // (with a limit) comes last. The first pictures are drawn meanwhile.
    WBRemarks_->setAutoDisplayText(
        QStringLiteral("Description applies for Zembraing photos to Facebook and Flickr only"));
    WBRemarks_->BeginInitialize();
    adsAddress_ = chooseAdvertisementAddress();
    navigateAdvertisement();
    drawFirstPictures();
    WBRemarks_->UserControlInitialize();
    adsComplete_ = waitForAdvertisement();
    // 6. No list of upload objects: each hand-off releases its own object.
    // 7. The panel's document: its keys are filtered from the start; its body
    // sits flush.
    if (adsComplete_) {
        styleAdvertisement();
    }
    // 8. to 10.
    ApplySkin();
    AddToolTips();
    fillUploadSizes();
    selectUploadSize();
}

void frmUploadTo::drawFirstPictures() {
    showDropZonePicture(1);
    (void)ctImgBk_->Item(backgroundItem());
    // The labels' text is drawn once off screen: the fonts' glyphs are then
    // ready for the window's first paint.
    QImage scratch(size(), QImage::Format_ARGB32_Premultiplied);
    for (QLabel* label : skinLabels()) {
        label->render(&scratch, label->pos());
    }
}

void frmUploadTo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The fill comes first so that every pixel is defined where the picture does not reach, or
    // when there is none.
    p.fillRect(rect(), palette().window());
    // The picture is null until a skin has been applied, so a paint during the load's waits shows
    // the plain window colour.
    if (!background_.isNull()) {
        p.drawPixmap(0, 0, background_);
    }
}
