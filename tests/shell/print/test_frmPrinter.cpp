// Tests of the print chooser: the local printer, the online order and the empty set.

#include "button/qvButton.h"
#include "connectors/print/frmLifePics.h"
#include "foundation/image/cGDIpToken.h"
#include "foundation/windows/WindowsFixture.h"
#include "platform/ui/ctRadio.h"
#include "platform/wia/PhotoPrinting.h"
#include "shell/clsTray.h"
#include "shell/main_window/MainWindowFixture.h"
#include "shell/print/frmPrinter.h"
#include "shell/unicode/ctlUMultilineTxtBox.h"
#include "support/LargeBmp.h"
#include "support/ScriptedPresenter.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {

// The print button and its chooser on the real main window, with a photo set
// of solid-coloured photos.
class PrintChooser : public MainWindowTest {
protected:
    // The base goes first, so the token and the empty photo set are placed on top of the state it
    // prepares.
    void SetUp() override {
        MainWindowTest::SetUp();
        ProgramState.objGdipToken = std::make_shared<cGDIpToken>();
        ProgramState.objTray = std::make_shared<clsTray>();
    }
    // Unloads the windows even if a test stopped half-way, while the photo set still exists. The
    // printer preparer is cleared because it refers to local variables of the finished test.
    void TearDown() override {
        frmPrinter::Unload();
        connectors::frmLifePics::Unload();
        platform::wia::setPrinterPreparer({});
        ProgramState.objTray.reset();
        MainWindowTest::TearDown();
    }
    // The colour makes the content unique: a second photo of the same colour and size would have
    // the same bytes and be refused as a duplicate. A failed ASSERT here leaves only this helper,
    // not the calling test.
    void addPhoto(const QString& name, QColor colour) {
        QImage image(120, 80, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "jpeg");
        ASSERT_TRUE(
            ProgramState.objTray->AddPhoto(folder().writeFile(QStringLiteral("photos/") + name, bytes)));
    }
};

TEST_F(PrintChooser, EmptySetShowsMessage65AndNoChooser) {
    frmUploadTo& main = frmUploadTo::Load();
    ScriptedPresenter presenter;
    // Expectations are registered before the click, because the box is shown and answered while
    // the click handler runs.
    presenter.expectMessageBox(
        {QStringLiteral("Add one or more Photos to the Drop Zone. Then perform your desired "
                        "activity."),
         64, QStringLiteral("Zembra")},
        platform::ui::MsgBoxResult::OK);
    main.btnPrinter_Click();
    presenter.finish();
    EXPECT_TRUE(main.isEnabled());
    EXPECT_FALSE(frmPrinter::IsLoaded());
}

// "Local Printer" hands every photo, in the set's order, to the printing
// wizard; the chooser stays open and the main window disabled until Cancel.
TEST_F(PrintChooser, LocalPrinterPrintsEveryPhotoAndTheChooserStays) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()) {
        GTEST_SKIP() << "pdfinfo is not installed";
    }
    addPhoto(QStringLiteral("red.jpg"), Qt::red);
    addPhoto(QStringLiteral("green.jpg"), Qt::green);
    addPhoto(QStringLiteral("blue.jpg"), Qt::blue);
    const QString pdf = folder().root() + QStringLiteral("/out.pdf");
    // Sends the print job to a PDF file, so no real printer is needed and the pages can be
    // counted. `pdf` is captured by reference and has to outlive the click below.
    platform::wia::setPrinterPreparer([&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    });
    frmUploadTo& main = frmUploadTo::Load();
    // These are recorded inside the callback: once btnPrinter_Click returns, the chooser is gone
    // and the main window is enabled again.
    bool disabledAfterPrinting = false;
    bool chooserOpenAfterPrinting = false;
    ScriptedPresenter presenter;
    presenter.expectWindow({QStringLiteral("frmPrinter")}, [&](QWidget* w) {
        auto* chooser = static_cast<frmPrinter*>(w);
        chooser->rdoExisiting()->click();
        // The print dialog opens and is accepted inside this click, so the next two lines see the
        // state after printing.
        clickButton(chooser->cmdOK());
        disabledAfterPrinting = !main.isEnabled();
        chooserOpenAfterPrinting = chooser->isVisible();
        clickButton(chooser->cmdExit());
    });
    presenter.expectWindow({{}, QStringLiteral("QPrintDialog")}, ScriptedPresenter::accept());
    main.btnPrinter_Click();
    presenter.finish();
    EXPECT_TRUE(disabledAfterPrinting);
    EXPECT_TRUE(chooserOpenAfterPrinting);
    EXPECT_TRUE(main.isEnabled());
    EXPECT_FALSE(frmPrinter::IsLoaded());
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished(30000);
    // One page per photo. The spaces belong to pdfinfo's column layout.
    EXPECT_TRUE(info.readAllStandardOutput().contains("Pages:           3"));
}

// Every photo the set accepted prints, a BMP above Qt's own allocation limit
// among them (36 megapixels, 144 MB decoded; Qt's limit as a fresh process
// has it); a photo gone since it joined the set is named to the user.
TEST_F(PrintChooser, EveryAcceptedPhotoPrintsAndThoseLeftOutAreNamed) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()) {
        GTEST_SKIP() << "pdfinfo is not installed";
    }
    // Set explicitly because the limit applies to the whole process and may have been changed
    // earlier. It is in megabytes: 6000 x 6000 pixels at 4 bytes make 144,000,000 bytes, above 128
    // MB (134,217,728).
    QImageReader::setAllocationLimit(128);
    addPhoto(QStringLiteral("red.jpg"), Qt::red);
    // The blanks, "&" and "#" in the name check that the path reaches the printing unharmed, since
    // such characters have a meaning in markup and URLs.
    const QString large =
        support::writeLargeBmp(folder().root() + QStringLiteral("/photos/large & odd #1.bmp"), 6000, 6000);
    ASSERT_FALSE(large.isEmpty());
    ASSERT_TRUE(ProgramState.objTray->AddPhoto(large)) << "the set accepts it";
    addPhoto(QStringLiteral("gone.jpg"), Qt::green);
    // Index 2 is the third photo added. The path is read before the file is removed; the set keeps
    // its entry, so printing meets a photo that no longer exists.
    const QString gone = ProgramState.objTray->PhotoInfo(2, clsTray::PhotoFilePath);
    ASSERT_TRUE(QFile::remove(gone));
    const QString pdf = folder().root() + QStringLiteral("/out.pdf");
    platform::wia::setPrinterPreparer([&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    });
    frmUploadTo& main = frmUploadTo::Load();
    ScriptedPresenter presenter;
    presenter.expectWindow({QStringLiteral("frmPrinter")}, [&](QWidget* w) {
        auto* chooser = static_cast<frmPrinter*>(w);
        chooser->rdoExisiting()->click();
        clickButton(chooser->cmdOK());
        clickButton(chooser->cmdExit());
    });
    presenter.expectWindow({{}, QStringLiteral("QPrintDialog")}, ScriptedPresenter::accept());
    // The answer function looks at the prompt itself: it must name the missing photo and must not
    // name the large one, which would mean that it was left out too.
    presenter.expectMessageBox(
        {{}, 48, QStringLiteral("Zembra")}, [&](const platform::ui::MessageBoxRequest& request) {
            EXPECT_TRUE(request.prompt.contains(gone)) << request.prompt.toStdString();
            EXPECT_FALSE(request.prompt.contains(large)) << request.prompt.toStdString();
            return platform::ui::MsgBoxResult::OK;
        });
    main.btnPrinter_Click();
    presenter.finish();
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished(30000);
    // Three photos are in the set, but only the red and the large one can be printed.
    EXPECT_TRUE(info.readAllStandardOutput().contains("Pages:           2"));
}

// The online option hides the chooser before the order window shows; closing
// the order window brings the chooser back.
TEST_F(PrintChooser, OnlineOrderHidesTheChooserAndItComesBack) {
    addPhoto(QStringLiteral("a.jpg"), Qt::red);
    addPhoto(QStringLiteral("b.jpg"), Qt::blue);
    frmUploadTo& main = frmUploadTo::Load();
    bool hiddenDuringOrder = false;
    bool backAfterClose = false;
    QStringList handedOver;
    ScriptedPresenter presenter;
    // The two callbacks nest: OK in the chooser opens the order window, whose callback runs and
    // closes it before clickButton returns. Only then is backAfterClose read.
    presenter.expectWindow({QStringLiteral("frmPrinter")}, [&](QWidget* w) {
        auto* chooser = static_cast<frmPrinter*>(w);
        // The online order is already selected when the chooser opens, so no option is clicked
        // first.
        ASSERT_TRUE(chooser->rdoNew()->Value());
        clickButton(chooser->cmdOK());
        backAfterClose = chooser->isVisible();
        chooser->reject(); // Esc
    });
    presenter.expectWindow({QStringLiteral("frmLifePics")}, [&](QWidget* w) {
        // IsLoaded is asked first, so that Get is reached only while the chooser exists. Hidden
        // but still loaded is the state expected here.
        hiddenDuringOrder = frmPrinter::IsLoaded() && !frmPrinter::Get().isVisible();
        // The list is copied out before the window closes, so it can be checked after the run.
        handedOver = static_cast<connectors::frmLifePics*>(w)->Addfiles;
        static_cast<connectors::frmLifePics*>(w)->reject();
    });
    main.btnPrinter_Click();
    presenter.finish();
    EXPECT_TRUE(hiddenDuringOrder);
    EXPECT_TRUE(backAfterClose);
    ASSERT_EQ(handedOver.size(), 2);
    EXPECT_TRUE(handedOver[0].endsWith(QStringLiteral("/a.jpg")));
    EXPECT_TRUE(handedOver[1].endsWith(QStringLiteral("/b.jpg")));
    EXPECT_TRUE(main.isEnabled());
    EXPECT_FALSE(frmPrinter::IsLoaded());
}

// The description is stored before the chooser appears, so rejecting the chooser does not take it
// back.
TEST_F(PrintChooser, DescriptionReachesEveryPhotoBeforeTheChooser) {
    addPhoto(QStringLiteral("a.jpg"), Qt::red);
    addPhoto(QStringLiteral("b.jpg"), Qt::blue);
    frmUploadTo& main = frmUploadTo::Load();
    // The two characters beyond Latin-1 show that the text is not narrowed on its way to the
    // photos.
    main.WBRemarks()->setText(QStringLiteral("Beach \u5199\u771f"));
    ScriptedPresenter presenter;
    presenter.expectWindow({QStringLiteral("frmPrinter")}, ScriptedPresenter::reject());
    main.btnPrinter_Click();
    presenter.finish();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(ProgramState.objTray->PhotoInfo(i, clsTray::PhotoRemarks),
                  QStringLiteral("Beach \u5199\u771f"));
    }
    EXPECT_TRUE(main.isEnabled());
}

} // namespace
