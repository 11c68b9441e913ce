// Tests of the folder walk and its scan progress window: order, links, limits and cancel.

#include "button/qvButton.h"
#include "foundation/ProgramState.h"
#include "foundation/image/cGDIpImage.h"
#include "foundation/image/cGDIpToken.h"
#include "platform/ui/MessageBox.h"
#include "shell/clsTray.h"
#include "shell/walk/frmFilesCount.h"
#include "shell/walk/modSendFiles.h"
#include "support/QtPrinters.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The same shade gives the same bytes, and the shade is what makes one picture differ from
// another. The intake test relies on this to build a duplicate.
QByteArray jpeg(int shade) {
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(QColor(shade, 100, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "JPEG"));
    return bytes;
}

// Creates missing parent folders first, so a test can name a deep path directly. A failed open
// ends this helper, not the test that called it.
void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// Opening a FIFO for reading normally blocks until a writer appears, so code that opens this file
// by mistake hangs instead of failing an expectation.
void makeFifo(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
}

// The target is stored as given and need not exist. A target of "." therefore means the folder
// that holds the link, and a missing target gives a dangling link.
void link(const QString& target, const QString& path) {
    ASSERT_TRUE(QFile::link(target, path)) << path.toStdString();
}

// Every path the walk offers, in order.
QStringList walk(const QString& folder, int limit = -1, int cancelAfter = -1) {
    QStringList offered;
    modSendFiles::WalkTarget target;
    // A negative limit means no limit. Otherwise the walk is told to stop as soon as that many
    // paths have been offered.
    target.limitReached = [&] { return limit >= 0 && offered.size() >= limit; };
    target.offer = [&](const QString& path, qint64) {
        offered << path;
        // Sets the cancel flag from inside the callback, while the walk is still running. The
        // default of -1 never equals a list size, so such a walk is not cancelled. Nothing here
        // clears the flag afterwards.
        if (offered.size() == cancelAfter) {
            ProgramState.blnCancelAdding = true;
        }
    };
    modSendFiles::WalkFolder(folder, target);
    return offered;
}

// What find lists under the same root: regular files and links to regular
// files, without following links to folders, with a photo extension and no
// tab or line break in the path.
QStringList findPhotos(const QString& root) {
    QProcess find;
    // The entries are separated by zero bytes because the tree holds names with line breaks. The
    // callers end the root with a slash, so the listed paths have the same form as the walk's.
    find.start(QStringLiteral("find"),
               {root, QStringLiteral("-mindepth"), QStringLiteral("1"), QStringLiteral("-xtype"),
                QStringLiteral("f"), QStringLiteral("-print0")});
    EXPECT_TRUE(find.waitForFinished(60000));
    QStringList photos;
    for (const QByteArray& raw : find.readAllStandardOutput().split('\0')) {
        const QString path = QFile::decodeName(raw);
        // The output ends with a zero byte, so the split leaves one empty piece to skip. Extension
        // and path checks are the program's own functions, which is why the first walk test also
        // names certain files outright.
        if (!raw.isEmpty() && modSendFiles::IsPhotoExtension(path) && !modSendFiles::IsUnsafePath(path)) {
            photos << path;
        }
    }
    return photos;
}

// Builds a new tree for each test. The outside folder lies beside the tree, not in it, so its
// photo could be reached from the root only by following a link.
class FolderWalk : public ::testing::Test {
protected:
    void SetUp() override {
        // The cancel flag lives in this global record and one test ends with it set, so each test
        // starts from a fresh record.
        ProgramState = ProgramStateRecord{};
        ASSERT_TRUE(dir.isValid());
        // Ends with a slash, because the tests append relative names directly.
        root = dir.path() + QStringLiteral("/tree/");
        // A tree with nested folders, photos in mixed case, non-photos, a
        // hidden photo, a link loop, links to a file and to an outside folder,
        // a FIFO and a device named like photos, an unreadable folder and
        // names that cannot travel in a tab-joined list.
        writeFile(root + QStringLiteral("a.jpg"), "x");
        writeFile(root + QStringLiteral("notes.txt"), "x");
        writeFile(root + QStringLiteral("b/c/deep.JPEG"), "x");
        writeFile(root + QStringLiteral("b/c/d/e/deeper.Png"), "x");
        writeFile(root + QStringLiteral("b/.hidden.gif"), "x");
        writeFile(root + QStringLiteral("b/no extension"), "x");
        writeFile(root + QStringLiteral("b/& ? % # \" \\ é.bmp"), "x");
        writeFile(root + QStringLiteral("b/tab\there.jpg"), "x");
        writeFile(root + QStringLiteral("b/line\nbreak.jpg"), "x");
        writeFile(root + QStringLiteral("locked/inside.jpg"), "x");
        writeFile(dir.path() + QStringLiteral("/outside/far.jpg"), "x");
        // This link points to the folder it lies in, so a walk that followed it would go through
        // b/self/self and on without getting anywhere new.
        link(QStringLiteral("."), root + QStringLiteral("b/self"));
        link(root + QStringLiteral("b"), root + QStringLiteral("b/c/up"));
        link(dir.path() + QStringLiteral("/outside"), root + QStringLiteral("out"));
        link(root + QStringLiteral("a.jpg"), root + QStringLiteral("alias.jpg"));
        // The file missing.jpg is never written, which leaves the link dangling despite its photo
        // extension.
        link(root + QStringLiteral("missing.jpg"), root + QStringLiteral("dangling.jpg"));
        link(QStringLiteral("/dev/zero"), root + QStringLiteral("zero.jpg"));
        makeFifo(root + QStringLiteral("b/pipe.jpg"));
        // Comes last because the photo inside has to be written while the folder is still open.
        ASSERT_EQ(::chmod(QFile::encodeName(root + QStringLiteral("locked")).constData(), 0), 0);
    }
    // Gives the locked folder its permissions back before the temporary directory is destroyed.
    // Otherwise an ordinary user could not delete the photo inside, and the tree would stay on
    // disk.
    void TearDown() override {
        (void)::chmod(QFile::encodeName(root + QStringLiteral("locked")).constData(), 0700);
        ProgramState = ProgramStateRecord{};
    }

    QTemporaryDir dir;
    QString root;
};

TEST_F(FolderWalk, OffersWhatFindListsInTheSameOrder) {
    const QStringList offered = walk(root);
    // Compares order as well as content. Neither list is sorted, so the walk has to visit entries
    // in the same sequence as find.
    EXPECT_EQ(offered, findPhotos(root));
    // These named files guard against both lists being wrong in the same way, for instance both
    // empty.
    EXPECT_TRUE(offered.contains(root + QStringLiteral("b/.hidden.gif")));
    EXPECT_TRUE(offered.contains(root + QStringLiteral("alias.jpg")));
    EXPECT_TRUE(offered.contains(root + QStringLiteral("b/& ? % # \" \\ é.bmp")));
    for (const QString& never : {QStringLiteral("b/pipe.jpg"), QStringLiteral("zero.jpg"),
                                 QStringLiteral("dangling.jpg"), QStringLiteral("b/tab\there.jpg"),
                                 QStringLiteral("b/line\nbreak.jpg"), QStringLiteral("notes.txt")}) {
        EXPECT_FALSE(offered.contains(root + never)) << never.toStdString();
    }
    // Links to folders below the dropped item are not followed.
    for (const QString& path : offered) {
        EXPECT_FALSE(path.contains(QStringLiteral("/self/")) || path.contains(QStringLiteral("/up/")) ||
                     path.contains(QStringLiteral("/out/")))
            << path.toStdString();
    }
    // The unreadable folder adds nothing unless the walker may read it anyway.
    EXPECT_EQ(offered.contains(root + QStringLiteral("locked/inside.jpg")), ::geteuid() == 0);
}

TEST_F(FolderWalk, ADroppedLinkToAFolderIsWalked) {
    const QString dropped = dir.path() + QStringLiteral("/dropped");
    link(dir.path() + QStringLiteral("/outside"), dropped);
    // The offered path keeps the name of the dropped link and is not resolved to the outside
    // folder.
    EXPECT_EQ(walk(dropped + QStringLiteral("/")), QStringList{dropped + QStringLiteral("/far.jpg")});
}

TEST_F(FolderWalk, EveryLevelStopsAtTheLimit) {
    const QStringList all = walk(root);
    // With fewer than three photos a limit of two would cut nothing off, and the test would prove
    // nothing.
    ASSERT_GE(all.size(), 3);
    int asked = 0;
    modSendFiles::WalkTarget target;
    QStringList offered;
    target.limitReached = [&] {
        ++asked;
        return offered.size() >= 2;
    };
    target.offer = [&](const QString& path, qint64) { offered << path; };
    modSendFiles::WalkFolder(root, target);
    EXPECT_EQ(offered, all.mid(0, 2));
    // Once full, the walk does not list on to each level's next photo.
    EXPECT_EQ(asked, 3);
}

TEST_F(FolderWalk, CancelStopsEveryLevelAndLeavesTheFlagSet) {
    // The full list has to be taken first, since the second walk leaves the cancel flag set.
    const QStringList all = walk(root);
    const QStringList offered = walk(root, -1, 2);
    EXPECT_EQ(offered, all.mid(0, 2));
    // The walk does not clear the flag itself, so it must be reset before another walk can run in
    // full.
    EXPECT_TRUE(ProgramState.blnCancelAdding);
}

TEST_F(FolderWalk, AFolderThatCannotBeListedAddsNothing) {
    EXPECT_TRUE(walk(dir.path() + QStringLiteral("/nowhere/")).isEmpty());
    // The trailing slash makes a regular file look like a folder. The walk must return nothing for
    // it, just as for a path that does not exist.
    EXPECT_TRUE(walk(root + QStringLiteral("a.jpg/")).isEmpty());
}

TEST(FolderWalkTree, LargeTreeEndsWithEveryPhoto) {
    QTemporaryDir dir;
    // 2000 non-photos in 40 folders and 10 photos deep inside.
    for (int f = 0; f < 40; ++f) {
        const QString folder = dir.path() + QStringLiteral("/f%1/g/").arg(f);
        QDir().mkpath(folder);
        for (int i = 0; i < 50; ++i) {
            writeFile(folder + QStringLiteral("n%1.txt").arg(i), {});
        }
        // True for f = 0, 4, 8 and so on up to 36, which gives the ten photos.
        if (f % 4 == 0) {
            writeFile(folder + QStringLiteral("p%1.jpg").arg(f), {});
        }
    }
    // This root has no trailing slash while the one given to find has. Equal lists show that the
    // walk adds the separator itself.
    const QStringList offered = walk(dir.path());
    EXPECT_EQ(offered.size(), 10);
    EXPECT_EQ(offered, findPhotos(dir.path() + QStringLiteral("/")));
}

// The image check and the fingerprint never open a FIFO or a device: they
// return at once instead of waiting for a writer.
TEST(RegularFilesOnly, ImageAndFingerprintRefuseFifosAndDevices) {
    QTemporaryDir dir;
    const QString fifo = dir.path() + QStringLiteral("/x.jpg");
    makeFifo(fifo);
    const QString device = dir.path() + QStringLiteral("/zero.jpg");
    link(QStringLiteral("/dev/zero"), device);
    ProgramState = ProgramStateRecord{};
    ProgramState.objGdipToken = std::make_shared<cGDIpToken>();
    ProgramState.strDataPath = dir.path() + QStringLiteral("/");
    cGDIpImage image;
    clsTray tray;
    for (const QString& path : {fifo, device}) {
        // The three calls refuse in different ways: the image load and AddPhoto return false,
        // while GetMD5Hash throws. Reading /dev/zero would never reach an end, so a missing check
        // could hang the test.
        EXPECT_FALSE(image.LoadPicture_FileName(path, ProgramState.objGdipToken, true)) << path.toStdString();
        EXPECT_FALSE(tray.AddPhoto(path)) << path.toStdString();
        EXPECT_ANY_THROW((void)tray.GetMD5Hash(path, true)) << path.toStdString();
    }
    EXPECT_EQ(tray.Count(), 0);
    // This test has no fixture to reset the global record, so it does so itself.
    ProgramState = ProgramStateRecord{};
}

class ProgressWindow : public ::testing::Test {
protected:
    void SetUp() override { ProgramState = ProgramStateRecord{}; }
    // The window, the message box presenter and the program state outlive a test, so all three are
    // put back. The state goes last, which also wipes anything that closing the window may have
    // written to it.
    void TearDown() override {
        frmFilesCount::CloseIfOpen();
        platform::ui::setMessageBoxPresenter({});
        ProgramState = ProgramStateRecord{};
    }
};

// A name of 25 characters is shown whole. From 26 on, the label shows the first 22 and three dots,
// 25 in all. The last case uses é to show that characters are counted, not bytes. The property
// itself keeps the full name.
TEST_F(ProgressWindow, FileNameShownWholeBelow26Characters) {
    frmFilesCount& form = frmFilesCount::Get();
    const struct {
        QString name;
        QString shown;
    } cases[] = {
        {QStringLiteral("short.jpg"), QStringLiteral("short.jpg")},
        {QString(25, QLatin1Char('a')), QString(25, QLatin1Char('a'))},
        {QString(26, QLatin1Char('b')), QString(22, QLatin1Char('b')) + QStringLiteral("...")},
        {QString(300, QChar(0x00E9)), QString(22, QChar(0x00E9)) + QStringLiteral("...")},
    };
    for (const auto& c : cases) {
        form.setStrFileName(c.name);
        EXPECT_EQ(form.strFileName(), c.name);
        EXPECT_EQ(form.lblFileName()->text(), c.shown);
    }
}

// The label counts the calls and ignores the values: after 7, 7 and -3 it shows 3, while
// intFileCount returns the last value, -3.
TEST_F(ProgressWindow, EachCountSetAddsOneToTheShownCount) {
    frmFilesCount& form = frmFilesCount::ShowFor(nullptr);
    EXPECT_EQ(form.lblFileCount()->text(), QStringLiteral("0"));
    form.setIntFileCount(7);
    form.setIntFileCount(7);
    form.setIntFileCount(-3);
    EXPECT_EQ(form.intFileCount(), -3);
    EXPECT_EQ(form.lblFileCount()->text(), QStringLiteral("3"));
    // A new intake opens with "0" again.
    EXPECT_EQ(frmFilesCount::ShowFor(nullptr).lblFileCount()->text(), QStringLiteral("0"));
}

TEST_F(ProgressWindow, CancelWorksWhileTheOwnerIsDisabled) {
    QWidget owner;
    owner.resize(400, 300);
    owner.show();
    frmFilesCount& form = frmFilesCount::ShowFor(&owner);
    // Disabling a parent widget in Qt also disables its child widgets, but not a separate window.
    // The progress window must stay usable here, or nobody could cancel.
    owner.setEnabled(false);
    ASSERT_NE(form.windowHandle(), nullptr);
    EXPECT_EQ(form.windowHandle()->transientParent(), owner.windowHandle());
    EXPECT_TRUE(form.isEnabled());
    EXPECT_TRUE(form.btnCancel()->isEnabled());
    // A user's click on the innermost widget of the button.
    QWidget* button = form.btnCancel();
    const QPoint centre = button->rect().center();
    // A simulated click goes to exactly the widget it is given, with no search for a child under
    // the pointer. The test therefore finds the child at the centre itself and maps the point into
    // that child's coordinates.
    QWidget* target = button->childAt(centre) != nullptr ? button->childAt(centre) : button;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(button, centre));
    EXPECT_TRUE(ProgramState.blnCancelAdding);
    // Cancel also unloads the window, so the form reference must not be used from here on.
    EXPECT_FALSE(frmFilesCount::IsLoaded());
}

TEST_F(ProgressWindow, AddFolderFilesFillsTheSetUpToTheLimit) {
    QTemporaryDir dir;
    for (int i = 0; i < 6; ++i) {
        // Photos 0 and 3 go to l0, 1 and 4 to l1, 2 and 5 to l2. Each has its own shade, so the
        // set can fill up to its limit of 4.
        writeFile(dir.path() + QStringLiteral("/l%1/m/photo%2.jpg").arg(i % 3).arg(i), jpeg(i * 40));
    }
    // The same bytes as photo0, so whichever of the two is offered second is refused as a
    // duplicate.
    writeFile(dir.path() + QStringLiteral("/l0/dup.jpg"), jpeg(0));
    makeFifo(dir.path() + QStringLiteral("/l1/pipe.jpg"));
    ProgramState.objGdipToken = std::make_shared<cGDIpToken>();
    ProgramState.strDataPath = dir.path() + QStringLiteral("/Data/");
    ProgramState.objTray = std::make_shared<clsTray>();
    ProgramState.intMaxPhotos = 4;
    ProgramState.blnAddingFiles = true;
    frmFilesCount& form = frmFilesCount::ShowFor(nullptr);
    modSendFiles::AddFolderFiles(dir.path() + QStringLiteral("/"));
    EXPECT_EQ(ProgramState.objTray->Count(), 4);
    const qsizetype shown = form.lblFileCount()->text().toInt();
    // Four accepted photos need at least four offers. The count is 5 if both copies turn up before
    // the set is full, which depends on the listing order.
    EXPECT_GE(shown, 4);
    // Refused files (the duplicate) are counted and sized as well.
    qint64 total = 0;
    // An unlimited walk gives the same order again, so its first entries are the files that were
    // counted.
    const QStringList offered = walk(dir.path() + QStringLiteral("/")).mid(0, shown);
    for (const QString& path : offered) {
        total += QFileInfo(path).size();
    }
    EXPECT_EQ(ProgramState.dblTotalSize, static_cast<double>(total));
    EXPECT_FALSE(form.strFileName().isEmpty());
}

TEST_F(ProgressWindow, ReleasedSetStopsTheWalk) {
    QTemporaryDir dir;
    writeFile(dir.path() + QStringLiteral("/a.jpg"), jpeg(10));
    writeFile(dir.path() + QStringLiteral("/b/c.jpg"), jpeg(90));
    // No clsTray is assigned in this test. The limit is far above the two photos, so it cannot be
    // what stops the walk.
    ProgramState.intMaxPhotos = 100;
    modSendFiles::AddFolderFiles(dir.path() + QStringLiteral("/"));
    // The intake adds up the sizes of refused files too, so a total of zero means that neither
    // photo was processed.
    EXPECT_EQ(ProgramState.dblTotalSize, 0.0);
}

} // namespace
