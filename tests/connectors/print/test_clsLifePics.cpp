// Tests of the print service client against its fake: the session, the login, the order and the cart.

#include "PrintFake.h"
#include "connectors/print/clsLifePics.h"
#include "foundation/ProgramState.h"
#include "platform/ui/ModalShow.h"
#include "support/TempProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// One print order against the fake service: the program folder points the
// service's settings at it, and the connection-error box is answered by
// closing it (and counted).
class PrintOrder : public ::testing::Test {
protected:
    // May be called several times in one test: each call replaces the service and the client and
    // sets ProgramState anew, so a test that changes ProgramState does it afterwards. The lists
    // statuses, shownWindows and counts are not emptied here and keep growing across calls.
    void start(const QStringList& faults = {}, const QString& endStatus = QStringLiteral("Success")) {
        fake = startPrintFake(folder, files, faults, {QStringLiteral("--end-status"), endStatus});
        ASSERT_TRUE(fake->started());
        ProgramState = ProgramStateRecord{};
        ProgramState.blnInternetOK = true;
        // Closing the window at once keeps a modal box from waiting for a user; its object name is
        // what the tests compare.
        platform::ui::setModalPresenter([this](QWidget* w) {
            shownWindows << w->objectName();
            w->close();
        });
        client = std::make_unique<connectors::clsLifePics>();
        QObject::connect(client.get(), &connectors::clsLifePics::StatusChange,
                         [this](const QString& s) { statuses << s; });
        QObject::connect(client.get(), &connectors::clsLifePics::UploadFileCount,
                         [this](std::int16_t n) { counts.push_back(n); });
    }
    void TearDown() override {
        // The presenter captures the fixture, so it is taken out before the fixture goes away.
        // Windows waiting for a deferred delete are then destroyed here, since no event loop runs
        // between tests to do it.
        platform::ui::setModalPresenter({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ProgramState = ProgramStateRecord{};
    }
    // The content follows from position and name length, so shifted or cut data shows up in a
    // comparison. For "plain.png" with size 3 the name has 9 characters and the bytes are 9, 16
    // and 23.
    QString addPhoto(const QString& name, int size) {
        QByteArray bytes(size, '\0');
        for (int i = 0; i < size; ++i) {
            bytes[i] = char((i * 7 + name.size()) & 0xFF);
        }
        const QString path = folder.writeFile(QStringLiteral("photos/") + name, bytes);
        files << path;
        return path;
    }
    // Reads the current service, so after a second start() the requests of the earlier one are
    // gone.
    [[nodiscard]] QList<QJsonObject> records(const QString& operation) const {
        return printRecords(*fake, operation);
    }
    void expectNoProblems() const { EXPECT_EQ(printProblems(*fake), QStringList()); }

    // Members are destroyed in reverse order: the client goes before the service, and the folder
    // that holds the photos and settings goes last.
    TempProgramFolder folder;
    std::unique_ptr<FakeServices> fake;
    std::unique_ptr<connectors::clsLifePics> client;
    QStringList files;
    QStringList statuses;
    QStringList shownWindows;
    std::vector<std::int16_t> counts;
};

// Names, ids and the login hold markup characters, quotes or non-ASCII letters, so a missing
// escape or decode at any of these steps changes a compared value. The sizes run from 1 byte to
// 70000.
TEST_F(PrintOrder, WholeOrderReachesTheServiceIntact) {
    addPhoto(QStringLiteral("a&b <c>.jpg"), 70000);
    addPhoto(QStringLiteral("plain.png"), 3);
    addPhoto(QStringLiteral("\u5199\u771f.gif"), 1);
    start();

    ASSERT_TRUE(client->InitiateSession());
    EXPECT_EQ(client->strSessionID(), QStringLiteral("S&1<2>"));
    ASSERT_TRUE(client->GetUserId(kPrintEmail, kPrintPassword));
    EXPECT_EQ(client->strUserID(), QStringLiteral("U-7&8"));
    EXPECT_EQ(client->strMerchantID(), QStringLiteral("M\"9'"));
    ASSERT_TRUE(client->UploadFiles(files));
    // Ids start at index 1 behind an empty entry at index 0, so three photos give four entries.
    EXPECT_EQ(client->arrImageIDs(), (QStringList{QString(), QStringLiteral("I1&x"), QStringLiteral("I2&x"),
                                                  QStringLiteral("I3&x")}));
    EXPECT_EQ(client->AddImagesToCart(), QStringLiteral("https://print.test/cart?login=1&t=2"));
    EXPECT_TRUE(client->TerminateSession());

    expectNoProblems();
    const auto uploads = records(QStringLiteral("UploadFile"));
    ASSERT_EQ(uploads.size(), 3);
    EXPECT_EQ(uploads[0].value(QStringLiteral("filename")).toString(), QStringLiteral("a&b <c>.jpg"));
    EXPECT_EQ(uploads[0].value(QStringLiteral("content_length")).toInt(), 70000);
    EXPECT_EQ(uploads[2].value(QStringLiteral("filename")).toString(), QStringLiteral("\u5199\u771f.gif"));
    // Each entry of "fields" is a name and value pair; [2][1] is the value of the third field, the
    // password as the service decoded it.
    EXPECT_EQ(
        records(QStringLiteral("GetUserID"))[0].value(QStringLiteral("fields")).toArray()[2].toArray()[1],
        kPrintPassword);
    // "Prints" in these texts is the DisplayName from the settings, and the total is the number of
    // files passed to UploadFiles.
    EXPECT_EQ(
        statuses,
        (QStringList{QStringLiteral("Connecting to Prints..."), QStringLiteral("Authenticating the user..."),
                     QStringLiteral("Zembraing File 1 of 3 ..."), QStringLiteral("Zembraing File 2 of 3 ..."),
                     QStringLiteral("Zembraing File 3 of 3 ..."), QStringLiteral("Activity completed."),
                     QStringLiteral("Adding images to cart..."),
                     QStringLiteral("Closing connection with Prints...")}));
    EXPECT_EQ(counts, (std::vector<std::int16_t>{1, 2, 3}));
    EXPECT_TRUE(shownWindows.isEmpty());
}

// No upload comes first here. The list element must still be written, with nothing inside it, and
// the cart address is ignored because only the request's form matters.
TEST_F(PrintOrder, CartWithoutImagesHasAnEmptyList) {
    start();
    ASSERT_TRUE(client->InitiateSession());
    ASSERT_TRUE(client->GetUserId(kPrintEmail, kPrintPassword));
    EXPECT_EQ(client->ImagesXml(),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-16\"?><Images></Images>"));
    (void)client->AddImagesToCart();
    expectNoProblems();
}

// The file keeps its tab and line break on disk; only the name sent changes, with one underscore
// for each control character.
TEST_F(PrintOrder, ControlCharactersInTheFileNameAreReplaced) {
    addPhoto(QStringLiteral("tab\there\nline.jpg"), 10);
    start();
    ASSERT_TRUE(client->InitiateSession());
    ASSERT_TRUE(client->GetUserId(kPrintEmail, kPrintPassword));
    ASSERT_TRUE(client->UploadFiles(files));
    const auto uploads = records(QStringLiteral("UploadFile"));
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads[0].value(QStringLiteral("filename")).toString(), QStringLiteral("tab_here_line.jpg"));
    EXPECT_TRUE(uploads[0].value(QStringLiteral("problems")).toArray().isEmpty());
}

// The end status is an argument of the service, so each spelling needs a new start() and a new
// session. "Failed" at the end shows that a well-formed reply alone is not enough.
TEST_F(PrintOrder, EndOfSessionAcceptsAnyCaseOfSuccess) {
    for (const char* status : {"success", "SUCCESS", "Success"}) {
        start({}, QString::fromLatin1(status));
        ASSERT_TRUE(client->InitiateSession());
        EXPECT_TRUE(client->TerminateSession()) << status;
    }
    start({}, QStringLiteral("Failed"));
    ASSERT_TRUE(client->InitiateSession());
    EXPECT_FALSE(client->TerminateSession());
}

// Each failing form request makes its operation fail silently: no box, no
// further request from the operation.
TEST_F(PrintOrder, FailingFormRequestsFailTheirOperation) {
    // A fault is written as operation=kind. The field user counts only where session is true,
    // since login is not tried after a refused session.
    struct Case {
        const char* fault;
        bool session, user;
    } const cases[] = {
        {"BeginPartnerSession=status", false, false},
        {"BeginPartnerSession=notxml", false, false},
        {"BeginPartnerSession=close", false, false},
        {"GetUserID=nomerchant", true, false},
        {"GetUserID=status", true, false},
        {"GetUserID=close", true, false},
    };
    for (const Case& c : cases) {
        start({QString::fromLatin1(c.fault)});
        EXPECT_EQ(client->InitiateSession(), c.session) << c.fault;
        if (c.session) {
            EXPECT_EQ(client->GetUserId(kPrintEmail, kPrintPassword), c.user) << c.fault;
        }
        // The list is not cleared between cases, so a box shown in an earlier case would fail the
        // later ones too.
        EXPECT_TRUE(shownWindows.isEmpty()) << c.fault;
    }
    start();
    ASSERT_TRUE(client->InitiateSession());
    EXPECT_FALSE(client->GetUserId(kPrintEmail, QStringLiteral("wrong")));
    // The cart and end requests are tried on a new client without a session or login, so the fault
    // on that one operation is what the service meets first.
    start({QStringLiteral("AddImagesToCart=status")});
    EXPECT_EQ(client->AddImagesToCart(), QString());
    start({QStringLiteral("EndSession=notxml")});
    EXPECT_FALSE(client->TerminateSession());
}

// A reply without an id is no reason to stop: the upload returns true, both files are sent and
// counted, and just the empty entry at index 0 remains in the id list.
TEST_F(PrintOrder, UploadRepliesWithoutTheElementAreSkipped) {
    addPhoto(QStringLiteral("one.jpg"), 5);
    addPhoto(QStringLiteral("two.jpg"), 6);
    for (const char* fault : {"UploadFile=soapfault", "UploadFile=notxml"}) {
        // start() leaves the counts alone, so without this the second fault would see 1, 2, 1, 2.
        counts.clear();
        start({QString::fromLatin1(fault)});
        ASSERT_TRUE(client->InitiateSession());
        ASSERT_TRUE(client->GetUserId(kPrintEmail, kPrintPassword));
        EXPECT_TRUE(client->UploadFiles(files)) << fault;
        EXPECT_EQ(client->arrImageIDs(), QStringList{QString()}) << fault;
        EXPECT_EQ(counts, (std::vector<std::int16_t>{1, 2}));
        EXPECT_EQ(records(QStringLiteral("UploadFile")).size(), 2);
    }
    // A reply with a good body under a failing status still counts.
    start({QStringLiteral("UploadFile=status")});
    ASSERT_TRUE(client->InitiateSession());
    ASSERT_TRUE(client->GetUserId(kPrintEmail, kPrintPassword));
    EXPECT_TRUE(client->UploadFiles(files));
    // The empty first entry plus one id for each of the two photos makes 3.
    EXPECT_EQ(client->arrImageIDs().size(), 3);
}

TEST_F(PrintOrder, UnreadableFileOrDroppedConnectionShowsTheBoxAndStops) {
    addPhoto(QStringLiteral("one.jpg"), 5);
    // This path goes into the list without a file being written, so the second of three uploads
    // fails on reading. The first has been sent and counted by then, and three.jpg is never tried.
    files << folder.root() + QStringLiteral("/photos/missing.jpg");
    addPhoto(QStringLiteral("three.jpg"), 5);
    start();
    ASSERT_TRUE(client->InitiateSession());
    ASSERT_TRUE(client->GetUserId(kPrintEmail, kPrintPassword));
    EXPECT_FALSE(client->UploadFiles(files));
    EXPECT_EQ(shownWindows, QStringList{QStringLiteral("frmInternetConnection")});
    EXPECT_EQ(records(QStringLiteral("UploadFile")).size(), 1);
    EXPECT_EQ(counts, std::vector<std::int16_t>{1});

    // Emptied so that the next check proves exactly one box for the dropped connection, although
    // three files were waiting.
    shownWindows.clear();
    start({QStringLiteral("UploadFile=close")});
    ASSERT_TRUE(client->InitiateSession());
    ASSERT_TRUE(client->GetUserId(kPrintEmail, kPrintPassword));
    EXPECT_FALSE(client->UploadFiles(files));
    EXPECT_EQ(shownWindows, QStringList{QStringLiteral("frmInternetConnection")});
}

TEST_F(PrintOrder, OfflineShowsTheBoxBeforeAnyUpload) {
    addPhoto(QStringLiteral("one.jpg"), 5);
    start();
    // Has to follow start(), which sets the flag to true.
    ProgramState.blnInternetOK = false;
    EXPECT_FALSE(client->UploadFiles(files));
    EXPECT_EQ(shownWindows, QStringList{QStringLiteral("frmInternetConnection")});
    EXPECT_TRUE(records(QStringLiteral("UploadFile")).isEmpty());
}

// A Cancel confirmed while window messages run after the third of five files:
// no count for the third, no fourth request.
TEST_F(PrintOrder, CancelAfterTheThirdFileStopsTheUpload) {
    for (int i = 1; i <= 5; ++i) {
        addPhoto(QStringLiteral("p%1.jpg").arg(i), 10);
    }
    start();
    ASSERT_TRUE(client->InitiateSession());
    ASSERT_TRUE(client->GetUserId(kPrintEmail, kPrintPassword));
    bool cancel = false;
    // The client asks this function whether to stop; the flag is a local variable, so the function
    // must not be called after the test body ends.
    client->setCancelSource([&] { return cancel; });
    QObject::connect(client.get(), &connectors::clsLifePics::StatusChange, [&](const QString& s) {
        // This status comes before the third file is sent. The zero timer fires only when events
        // are next processed, so the flag turns true after the slot has returned. That gives three
        // requests but only the counts 1 and 2.
        if (s == QStringLiteral("Zembraing File 3 of 5 ...")) {
            // Confirmed while the messages after this file's upload run.
            QTimer::singleShot(0, [&] { cancel = true; });
        }
    });
    EXPECT_FALSE(client->UploadFiles(files));
    EXPECT_EQ(counts, (std::vector<std::int16_t>{1, 2}));
    EXPECT_EQ(records(QStringLiteral("UploadFile")).size(), 3);
}

// Opening a FIFO for reading normally blocks until a writer appears, so a client that opened it
// would hang this test. It must be turned down by its file type and handled like an unreadable
// photo. No service is started, and the globals that the fixture would manage are set and reset by
// hand.
TEST(PrintEnvelope, FifoInPlaceOfAPhotoIsNotOpened) {
    TempProgramFolder folder;
    const QString fifo = folder.root() + QStringLiteral("/photo.jpg");
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    ProgramState = ProgramStateRecord{};
    ProgramState.blnInternetOK = true;
    QStringList shown;
    platform::ui::setModalPresenter([&](QWidget* w) {
        shown << w->objectName();
        w->close();
    });
    connectors::clsLifePics client;
    EXPECT_FALSE(client.UploadFiles({fifo}));
    EXPECT_EQ(shown, QStringList{QStringLiteral("frmInternetConnection")});
    // The presenter refers to the local list, so it is removed before that list goes out of scope.
    platform::ui::setModalPresenter({});
    ProgramState = ProgramStateRecord{};
}

} // namespace
