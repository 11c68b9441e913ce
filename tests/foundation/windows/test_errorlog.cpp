// Tests of the error log and the fatal-error window: file names, records and the report.

#include "WindowsFixture.h"
#include "button/qvButton.h"
#include "foundation/modErrorHandler.h"
#include "foundation/modMessages.h"
#include "foundation/windows/ModalGuard.h"
#include "foundation/windows/frmError.h"
#include "platform/core/RuntimeError.h"
#include "platform/ui/Twips.h"
#include "support/TempProgramFolder.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTest>

namespace {

// A file that cannot be opened gives the same empty result as an empty file, so callers that need
// the difference must check for it.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Error-log tests run in a program folder of their own, on a fixed clock,
// with the report window closed by its Close button as soon as it shows.
class ErrorLogTest : public WindowsTest {
protected:
    // The base must run first: it resets ProgramState and would wipe the data path set here.
    void SetUp() override {
        WindowsTest::SetUp();
        ProgramState.strAppDataPath = folder.programFolder();
        setDay(QDate(2013, 3, 5));
        platform::ui::setModalPresenter([this](QWidget* w) {
            // Windows of other kinds are left alone. The text and the flag are read before the
            // click, because the click closes the window and with it the guarded stretch.
            if (auto* report = qobject_cast<frmError*>(w)) {
                shownReports.push_back(report->txtErrMsg()->toPlainText());
                modalDuringReport = ProgramState.blnModalOpen;
                clickButton(report->cmdClose());
            }
        });
    }
    // The clock lives in the module, not in the fixture, so it must be given back or the fixed day
    // would reach later tests.
    void TearDown() override {
        modErrorHandler::setClock({});
        WindowsTest::TearDown();
    }
    // May be called again in mid-test to move to another day. The day is captured by value because
    // the clock is asked long after this call has returned.
    void setDay(const QDate& day) {
        modErrorHandler::setClock([day] { return QDateTime(day, QTime(14, 30, 5)); });
    }
    // Only the number varies; the description stays "Type mismatch" whatever the number, which
    // shows that LogError reports the caller's text instead of looking one up.
    void logOne(std::int32_t number = 13) {
        modErrorHandler::LogError(QStringLiteral("clsFlickr"), QStringLiteral("clsFlickr"),
                                  QStringLiteral("CreateFlickrAccount"), number,
                                  QStringLiteral("Type mismatch"), QStringLiteral("Zembra"));
    }
    // Both folder texts end with a slash, so names are appended directly.
    [[nodiscard]] QString logFolder() const { return folder.programFolder() + QStringLiteral("log/"); }

    TempProgramFolder folder;
    std::vector<QString> shownReports;
    // Holds the flag as seen by the latest report only.
    bool modalDuringReport = false;
};

} // namespace

TEST(ErrorFileName, HasDayAndMonthWithoutLeadingZeros) {
    // The day comes first: 5-3 is 5 March. The second date settles the order, as 15 can be no
    // month.
    EXPECT_EQ(modErrorHandler::ErrorFileName(QDate(2013, 3, 5)), QStringLiteral("Zembra-5-3-2013.err"));
    EXPECT_EQ(modErrorHandler::ErrorFileName(QDate(2013, 12, 15)), QStringLiteral("Zembra-15-12-2013.err"));
}

TEST_F(ErrorLogTest, FirstErrorCreatesTheLogFolderAndWritesOneQuotedRecord) {
    ASSERT_FALSE(QDir(logFolder()).exists());
    logOne();
    const QString path = logFolder() + QStringLiteral("Zembra-5-3-2013.err");
    EXPECT_EQ(modErrorHandler::strErrorFile(), path);
    const QByteArray log = readAll(path);
    ASSERT_FALSE(log.isEmpty());
    const QByteArray report = modErrorHandler::strErrorReport().toUtf8();
    // The whole file is compared, so a second record or a stray byte would fail. The report itself
    // ends with CR LF, which puts the closing quote on a line of its own.
    EXPECT_EQ(log, '"' + report + "\"\r\n") << "exactly one record";
    ASSERT_EQ(shownReports.size(), 1u);
    // QPlainTextEdit hands back its text with bare LF, so the report is converted first; the copy
    // is needed because replace works in place.
    EXPECT_EQ(shownReports[0].toUtf8(), QByteArray(report).replace("\r\n", "\n"))
        << "the window shows the report";
    EXPECT_TRUE(modalDuringReport) << "the report window is guarded";
    EXPECT_EQ(endCodes.size(), 1u) << "closing the report window ends the program";
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ErrorLogTest, ReportHoldsTheHeaderAndTheCallersTexts) {
    logOne(91);
    const QStringList lines = modErrorHandler::strErrorReport().split(QStringLiteral("\r\n"));
    // The least count the checks below rely on: with the CPU line at 7 at the earliest, the last
    // caller's text is at 7 + 11 = 18, and the empty piece after the final CR LF is number 19,
    // making 20.
    ASSERT_GE(lines.size(), 20);
    EXPECT_EQ(lines[0], QStringLiteral("-----------------Error Occured----------------"));
    EXPECT_EQ(lines[2], QString(50, QLatin1Char('-')));
    EXPECT_EQ(lines[3], QStringLiteral("User Name: GUEST"));
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("Product: ORBENTA "))) << lines[4].toStdString();
    EXPECT_EQ(lines[5], QStringLiteral("Destination File: ") + modErrorHandler::strErrorFile());
    EXPECT_EQ(lines[6], QString(50, QLatin1Char('-')));
    // What stands between the header and the CPU line is not fixed here, so everything after it is
    // counted from that line.
    const qsizetype cpu = lines.indexOf(QRegularExpression(QStringLiteral("^CPU: .+")));
    ASSERT_GT(cpu, 6);
    EXPECT_EQ(lines[cpu + 1], QString());
    EXPECT_TRUE(lines[cpu + 2].startsWith(QStringLiteral("Total RAM: ")));
    EXPECT_TRUE(lines[cpu + 3].startsWith(QStringLiteral("Available RAM: ")));
    EXPECT_EQ(lines[cpu + 4], QString());
    EXPECT_EQ(lines.mid(cpu + 5, 3),
              (QStringList{QStringLiteral("Option: clsFlickr"), QStringLiteral("Module: clsFlickr"),
                           QStringLiteral("Procedure: CreateFlickrAccount")}));
    EXPECT_TRUE(lines[cpu + 8].startsWith(QStringLiteral("Time: ")));
    EXPECT_EQ(lines.mid(cpu + 9, 3),
              (QStringList{QStringLiteral("Error No: 91"), QStringLiteral("Description: Type mismatch"),
                           QStringLiteral("Source: Zembra")}));
    EXPECT_EQ(lines.last(), QString()) << "every line ends with CR LF";
    EXPECT_FALSE(lines[cpu + 2].contains(QLatin1Char('-'))) << "memory is never negative";
}

TEST_F(ErrorLogTest, TwoErrorsOfOneDayLeaveTwoRecordsAndANewDayANewFile) {
    logOne(5);
    logOne(6);
    const QByteArray log = readAll(logFolder() + QStringLiteral("Zembra-5-3-2013.err"));
    // The search text starts with the quote that opens a record, so it counts records.
    EXPECT_EQ(log.count("\"-----------------Error Occured"), 2);
    EXPECT_TRUE(log.contains("Error No: 5\r\n")) << "the first record is kept";
    // The file must end with the second error, which proves appending, in order.
    EXPECT_TRUE(log.endsWith("Error No: 6\r\nDescription: Type mismatch\r\nSource: Zembra\r\n\"\r\n"));

    setDay(QDate(2013, 12, 15));
    logOne(7);
    EXPECT_TRUE(QFile::exists(logFolder() + QStringLiteral("Zembra-15-12-2013.err")));
    // The earlier day's file must stay byte for byte the same once the date has changed.
    EXPECT_EQ(readAll(logFolder() + QStringLiteral("Zembra-5-3-2013.err")), log);
    EXPECT_EQ(endCodes.size(), 3u);
}

TEST_F(ErrorLogTest, UnwritableLogFallsBackToAMessageBoxAndGoesOn) {
    // spoil puts one obstacle in the way of the log, just before the error is raised.
    struct Case {
        const char* name;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        // A file where the log folder should be: the folder cannot be made.
        {"log is a file", [this] { folder.writeFile(QStringLiteral("data/Korvanti/Zembra/log"), "x"); }},
        // A folder where the day's file should be: it cannot be opened.
        {"file is a folder", [this] { QDir().mkpath(logFolder() + QStringLiteral("Zembra-5-3-2013.err")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous round left. One call removes a folder at the log path, the
        // other a file there; whichever does not fit has no effect, so both are needed.
        QDir(logFolder()).removeRecursively();
        QFile::remove(folder.programFolder() + QStringLiteral("log"));
        boxes.clear();
        endCodes.clear();
        shownReports.clear();
        c.spoil();
        logOne();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].prompt, QStringLiteral("75  Path/File access error"));
        EXPECT_EQ(boxes[0].title, QStringLiteral("Zembra"));
        EXPECT_EQ(boxes[0].style, platform::ui::MsgBoxStyle::OKOnly);
        // The end of the program hangs on closing the report window. With no window shown, nothing
        // ends, and the message box alone tells the user.
        EXPECT_TRUE(shownReports.empty()) << "no report window";
        EXPECT_TRUE(endCodes.empty()) << "the program goes on";
    }
}

TEST_F(ErrorLogTest, ReportWindowFoldsOutAndEndsTheProgramHoweverItCloses) {
    frmError& window = frmError::Get();
    window.ErrMsg(QStringLiteral("line one\r\nline two"));
    const int folded = platform::ui::TwipsToPixelsY(frmError::FoldedHeight);
    const int unfolded = platform::ui::TwipsToPixelsY(frmError::UnfoldedHeight);
    EXPECT_EQ(window.height(), folded);
    EXPECT_EQ(DialogButtonCaption(window.cmdDetails()), QStringLiteral("&Details >>"));
    // Folding only shortens the window: the text box stays where it is, below the lower edge,
    // instead of being hidden.
    EXPECT_GE(window.txtErrMsg()->y(), folded) << "folded, the report is out of sight";
    // Several rounds show that unfolding and folding return to the same two heights without
    // drifting.
    for (int i = 0; i < 3; ++i) {
        clickButton(window.cmdDetails());
        EXPECT_EQ(window.height(), unfolded);
        EXPECT_EQ(DialogButtonCaption(window.cmdDetails()), QStringLiteral("<< &Details"));
        EXPECT_LE(window.txtErrMsg()->geometry().bottom(), unfolded);
        clickButton(window.cmdDetails());
        EXPECT_EQ(window.height(), folded);
        EXPECT_EQ(DialogButtonCaption(window.cmdDetails()), QStringLiteral("&Details >>"));
    }
    EXPECT_TRUE(window.lblMsg()->text().startsWith(QStringLiteral("An unexpected error has occurred")));
    EXPECT_EQ(window.lblCaption()->text(), QStringLiteral("Error"));
    // Replaces the fixture's presenter, so the window goes by close() and not by its button, and
    // must still end the program once.
    platform::ui::setModalPresenter([](QWidget* w) { w->close(); }); // the system's close command
    modMain::ShowModal(&window);
    EXPECT_EQ(endCodes.size(), 1u);
    EXPECT_FALSE(frmError::IsLoaded());
}

TEST(FormatBytes, FollowsTheUnitSteps) {
    struct Case {
        double bytes;
        const char* text;
    };
    // A unit is used up to 999 of it: 1022976 is 999 x 1024 and stays "999 KB", one byte more
    // becomes 0.98 MB. Likewise 1000 bytes is already 1000 / 1024 = 0.98 KB. Scaled values below
    // 100 get two decimals (101888 / 1024 = 99.50), those from 100 up get none.
    const Case cases[] = {
        {0, "0 bytes"},
        {999, "999 bytes"},
        {1000, "0.98 KB"},
        {1022976, "999 KB"},
        {1022977, "0.98 MB"},
        {3221225472.0, "3.00 GB"},
        {102400, "100 KB"},
        {101888, "99.50 KB"},
        {4294967295.0, "4.00 GB"},
        {1.5 * 1099511627776.0, "1.50 TB"},
    };
    // Fixes the decimal point for the expected texts. The default locale belongs to the whole
    // process and stays set after this test.
    QLocale::setDefault(QLocale::c());
    for (const Case& c : cases) {
        EXPECT_EQ(modErrorHandler::FormatBytes(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
    }
    // Rounding half up would give 101 here; the next line alone could not tell the two rules
    // apart, since both give 102.
    EXPECT_EQ(modErrorHandler::FormatSizeNumber(100.5), QStringLiteral("100")) << "halves go to even";
    EXPECT_EQ(modErrorHandler::FormatSizeNumber(101.5), QStringLiteral("102"));
    EXPECT_EQ(modErrorHandler::ProcessorName(8664), QStringLiteral("(unknown)"));
    EXPECT_EQ(modErrorHandler::ProcessorName(586), QStringLiteral("Intel Pentium"));
}

TEST_F(WindowsTest, CatalogueShowsNumberedAndCallersTexts) {
    struct Case {
        std::int16_t number;
        std::int16_t style;
        QString text;
        QString shown;
    };
    // Number 999 shows the caller's text; 65 and 573 have their own, and the caller's is ignored.
    // An unknown number such as 1234 still brings up a box, with empty text.
    const Case cases[] = {
        {999, 16, QStringLiteral("Cannot communicate with Facebook."),
         QStringLiteral("Cannot communicate with Facebook.")},
        {65, 64, QString(),
         QStringLiteral("Add one or more Photos to the Drop Zone. Then perform your desired activity.")},
        {573, 64, QStringLiteral("ignored"), QStringLiteral("Authorization process unsuccessful.")},
        {1234, 64, QStringLiteral("ignored"), QString()},
    };
    for (const Case& c : cases) {
        boxes.clear();
        // Passed by reference and filled in by the call, hence a fresh empty one for each round.
        QString title;
        EXPECT_EQ(modMessages::funcMessageDisplay(c.number, c.style, title, c.text), 1);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].prompt, c.shown) << c.number;
        EXPECT_EQ(boxes[0].style, c.style);
        EXPECT_EQ(boxes[0].title, QStringLiteral("Zembra"));
        EXPECT_EQ(title, QStringLiteral("Zembra")) << "the caller's empty title becomes Zembra";
    }
}

TEST_F(WindowsTest, CatalogueClearsTheFlagEvenUnderAGuardedDialog) {
    QDialog dialog;
    // Both start at the value that would fail, so a presenter that never ran cannot pass.
    bool duringBox = false;
    bool afterBox = true;
    platform::ui::setMessageBoxPresenter([&](const platform::ui::MessageBoxRequest&) {
        duringBox = ProgramState.blnModalOpen;
        return platform::ui::MsgBoxResult::OK;
    });
    platform::ui::setModalPresenter([&](QWidget*) {
        // Called while ShowModal still guards the dialog, so the flag is already set when the box
        // comes up and is cleared when the call returns.
        modMessages::funcMessageDisplay(602, 16);
        afterBox = ProgramState.blnModalOpen;
        dialog.reject();
    });
    modMain::ShowModal(&dialog);
    EXPECT_TRUE(duringBox);
    EXPECT_FALSE(afterBox) << "the box clears the flag although the dialog is still open";
}

TEST_F(WindowsTest, CatalogueFailureIsFatal) {
    TempProgramFolder folder;
    // This test uses the plain fixture, so it must give the error log a folder itself.
    ProgramState.strAppDataPath = folder.programFolder();
    // The body only throws, so the return type is spelled out; it would otherwise be deduced as
    // void and not fit a presenter that yields a result.
    platform::ui::setMessageBoxPresenter([](const platform::ui::MessageBoxRequest&) -> int {
        throw platform::RuntimeError(7, QStringLiteral("Out of memory"), QStringLiteral("Zembra"));
    });
    QString report;
    platform::ui::setModalPresenter([&](QWidget* w) {
        // The cast is unchecked: the report window is the only modal window expected here. Its
        // text is read before it closes.
        report = static_cast<frmError*>(w)->txtErrMsg()->toPlainText();
        w->close();
    });
    // Nothing is thrown to the caller: the failure is caught inside and goes to the log under the
    // catalogue's own names, which the next checks look for.
    modMessages::funcMessageDisplay(65, 64);
    EXPECT_TRUE(report.contains(QStringLiteral("Option: Message Module\nModule: modMessages\n"
                                               "Procedure: funcMessageDisplay\n")));
    EXPECT_TRUE(report.contains(QStringLiteral("Error No: 7\nDescription: Out of memory\nSource: Zembra")));
    EXPECT_EQ(endCodes.size(), 1u);
    EXPECT_FALSE(ProgramState.blnModalOpen);
}
