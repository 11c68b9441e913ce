// Tests of the Zip and Skype destinations: archive names, scaled photos, unreadable photos and Skype's start.

#include "connectors/SettingsDocument.h"
#include "connectors/clients/frmSkypePath.h"
#include "foundation/image/cGDIpToken.h"
#include "foundation/windows/frmMsgAutoClose.h"
#include "platform/ui/ctMeter.h"
#include "shell/clsTray.h"
#include "shell/main_window/MainWindowFixture.h"
#include "shell/modMain.h"
#include "support/ScriptedPresenter.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <map>
#include <set>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// One member of an archive as readArchive gives it back. The vector keeps the archive's own order,
// so a test that compares by index also checks the order in which the photos were written.
struct Entry {
    QString name;
    QByteArray bytes;
};

// The Zip and Skype buttons on the real main window, with photos made in
// code; archives are read back with Python's zipfile and checked by unzip.
class ZipDestination : public MainWindowTest {
protected:
    // The base set-up runs first because the desktop path is asked for afterwards. The tray must
    // exist before the first addPhoto, which adds through ProgramState.objTray.
    void SetUp() override {
        MainWindowTest::SetUp();
        ProgramState.objGdipToken = std::make_shared<cGDIpToken>();
        ProgramState.objTray = std::make_shared<clsTray>();
        desktop_ = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    }
    // Windows that a test may have left loaded go first, then the tray, and the base fixture is
    // torn down last, in the reverse of SetUp.
    void TearDown() override {
        connectors::frmSkypePath::Unload();
        frmMsgAutoClose::Unload();
        ProgramState.objTray.reset();
        MainWindowTest::TearDown();
    }

    // Encodes a one-colour JPEG in memory, writes it below photos/ in the test's folder and adds
    // it to the tray. The order of the calls is the order of the set, which the archive checks
    // rely on. A subfolder in the relative path allows two photos with the same file name. The
    // result is the full path, for later comparison with fileBytes or for removing the file.
    QString addPhoto(const QString& relative, int width, int height, QColor colour) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "jpeg");
        const QString path = folder().writeFile(QStringLiteral("photos/") + relative, bytes);
        // EXPECT rather than ASSERT, because ASSERT can only be used in a function that returns
        // void.
        EXPECT_TRUE(ProgramState.objTray->AddPhoto(path));
        return path;
    }

    // The archives in a folder below the desktop.
    [[nodiscard]] QStringList archives(const QString& sub) const {
        // A missing folder gives an empty list just as an empty one does, so a test that needs the
        // folder itself to be absent asks QDir::exists. The argument starts with a slash, since it
        // is appended directly to the desktop path.
        return QDir(desktop_ + sub).entryList({QStringLiteral("*.zip")}, QDir::Files, QDir::Name);
    }

    // The entries in order, with their bytes; the archive passes zipfile's
    // CRC test and unzip -t.
    static std::vector<Entry> readArchive(const QString& archive) {
        // The reader script prints a JSON object with "bad" and "entries". The names come from
        // here, and the bytes from a second run of Python further down.
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(ZIP_READER), archive});
        EXPECT_TRUE(python.waitForFinished(30000));
        const QJsonObject result = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
        // A missing key is Undefined in Qt's JSON, not Null. If the script crashes or prints
        // nothing, this check therefore fails too, instead of passing as an archive without a bad
        // entry.
        EXPECT_TRUE(result.value(QStringLiteral("bad")).isNull()) << archive.toStdString();
        // The second opinion of unzip is taken only where the tool is installed; without it the
        // zipfile result stands alone.
        if (!QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty()) {
            QProcess unzip;
            unzip.start(QStringLiteral("unzip"), {QStringLiteral("-tq"), archive});
            EXPECT_TRUE(unzip.waitForFinished(30000));
            EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAll().toStdString();
        }
        // The bytes, extracted by zipfile into a folder beside the archive.
        const QString out = archive + QStringLiteral(".out");
        // The members are written under their index, 0, 1, 2 and so on, not under their names. The
        // files then need no subfolders or special characters, and each number leads back to the
        // same position in the JSON list.
        QProcess extract;
        extract.start(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral("-c"),
                       QStringLiteral("import sys, zipfile\n"
                                      "z = zipfile.ZipFile(sys.argv[1])\n"
                                      "for i, n in enumerate(z.namelist()):\n"
                                      "    open(sys.argv[2] + '/' + str(i), 'wb').write(z.read(n))\n"),
                       archive, out});
        QDir().mkpath(out);
        EXPECT_TRUE(extract.waitForFinished(30000));
        EXPECT_EQ(extract.exitCode(), 0) << extract.readAllStandardError().toStdString();
        std::vector<Entry> entries;
        const QJsonArray list = result.value(QStringLiteral("entries")).toArray();
        for (qsizetype i = 0; i < list.size(); ++i) {
            // Position i in "entries" is matched with extracted file i, so both Python runs must
            // list the archive in the same order. An entry whose file is missing fails here but is
            // still added, with empty bytes.
            QFile file(out + QLatin1Char('/') + QString::number(i));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            entries.push_back(
                {list.at(i).toObject().value(QStringLiteral("name")).toString(), file.readAll()});
        }
        // Takes the extracted copies away, so that only the archives remain in the folder under
        // test.
        QDir(out).removeRecursively();
        return entries;
    }

    // Reads a file whole. One that cannot be opened fails the test and gives empty bytes, so
    // callers need no check of their own.
    static QByteArray fileBytes(const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    QString desktop_;
};

// After "Zembra -" come two digits, at least three word characters, four digits, a dash and six
// digits, then the extension at once. A name numbered with " (1)" does not match, which is why the
// test with two runs accepts that form separately.
const QRegularExpression kArchiveName(QStringLiteral("^Zembra -\\d\\d\\w{3,}\\d{4}-\\d{6}\\.zip$"));

TEST_F(ZipDestination, EmptySetShowsMessage65AndWritesNothing) {
    frmUploadTo& main = frmUploadTo::Load();
    // Pass 0 presses Zip and pass 1 presses Skype. Each pass has its own presenter, so finish()
    // proves that the box came for that very button.
    for (int button = 0; button < 2; ++button) {
        ScriptedPresenter presenter;
        presenter.expectMessageBox({QStringLiteral("Add one or more Photos to the Drop Zone. Then perform "
                                                   "your desired activity."),
                                    64, QStringLiteral("Zembra")},
                                   platform::ui::MsgBoxResult::OK);
        button == 0 ? main.btnZip_Click() : main.btnSkype_Click();
        presenter.finish();
        EXPECT_TRUE(main.isEnabled());
    }
    // Not even the folder may be there, which is stricter than finding no archive in it.
    EXPECT_FALSE(QDir(desktop_ + QStringLiteral("/Zembra")).exists());
    EXPECT_TRUE(opened.isEmpty());
}

// Upload size 0: the photos enter unchanged, once each, in the set's order;
// a second photo of the same name gets its own entry; the folder is opened
// and "Done!" shown; a second archive of the same second never replaces the
// first.
TEST_F(ZipDestination, OriginalsInOrderThenFolderOpenedAndDone) {
    const QString a = addPhoto(QStringLiteral("one/a.jpg"), 120, 80, Qt::red);
    const QString b = addPhoto(QStringLiteral("one/b.jpg"), 90, 60, Qt::green);
    const QString a2 = addPhoto(QStringLiteral("two/a.jpg"), 60, 90, Qt::blue);
    frmUploadTo& main = frmUploadTo::Load();
    // Both runs use the same three photos and usually fall within one second, so the second wants
    // a name that is already taken. The list of opened folders is not cleared in between, hence
    // its expected size equals the run number.
    for (int run = 1; run <= 2; ++run) {
        ScriptedPresenter presenter;
        presenter.expectWindow({QStringLiteral("frmMsgAutoClose")}, ScriptedPresenter::close());
        main.btnZip_Click();
        presenter.finish();
        EXPECT_EQ(main.pbrProgress()->Max(), 3);
        EXPECT_EQ(main.pbrProgress()->Value(), 3);
        EXPECT_EQ(main.lblUpdateCaption()->text(), QStringLiteral("Zip"));
        EXPECT_FALSE(main.fraProgress()->isVisible());
        EXPECT_TRUE(main.isEnabled());
        EXPECT_EQ(opened.size(), run);
        EXPECT_EQ(opened.value(run - 1), QStringLiteral("open ") + desktop_ + QStringLiteral("/Zembra"));
    }
    const QStringList names = archives(QStringLiteral("/Zembra"));
    // ASSERT, because an overwritten first archive would leave one name here and the loop below
    // would still pass on it.
    ASSERT_GE(names.size(), 2) << "the second archive is a new file";
    for (const QString& name : names) {
        // Which form the second name takes depends on the clock: if the second has changed between
        // the runs both names are plain, otherwise one carries " (1)".
        EXPECT_TRUE(name.contains(kArchiveName) || name.contains(QStringLiteral(" (1).zip")))
            << name.toStdString();
        const std::vector<Entry> entries = readArchive(desktop_ + QStringLiteral("/Zembra/") + name);
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_EQ(entries[0].name, QStringLiteral("a.jpg"));
        EXPECT_EQ(entries[1].name, QStringLiteral("b.jpg"));
        // The space between the closing bracket and the dot belongs to the expected name. The
        // number goes to the later photo; the first a.jpg keeps its name.
        EXPECT_EQ(entries[2].name, QStringLiteral("a (1) .jpg"));
        // JPEG is lossy, so equal bytes show that the file was copied as it is and not decoded and
        // saved again.
        EXPECT_EQ(entries[0].bytes, fileBytes(a));
        EXPECT_EQ(entries[1].bytes, fileBytes(b));
        EXPECT_EQ(entries[2].bytes, fileBytes(a2));
    }
}

// Upload size 1024: larger photos enter scaled to fit, smaller ones
// unchanged; the meter follows the memory files.
TEST_F(ZipDestination, UploadSizeScalesLargerPhotos) {
    addPhoto(QStringLiteral("big.jpg"), 3000, 2000, Qt::darkCyan);
    const QString small = addPhoto(QStringLiteral("small.jpg"), 800, 600, Qt::yellow);
    // Must be set before the click. 800 × 600 already fits within 1024, so only the first photo
    // has to change.
    ProgramState.lngUploadSize = 1024;
    frmUploadTo& main = frmUploadTo::Load();
    ScriptedPresenter presenter;
    presenter.expectWindow({QStringLiteral("frmMsgAutoClose")}, ScriptedPresenter::close());
    main.btnZip_Click();
    presenter.finish();
    EXPECT_EQ(main.pbrProgress()->Value(), 2);
    const QStringList names = archives(QStringLiteral("/Zembra"));
    ASSERT_EQ(names.size(), 1);
    const std::vector<Entry> entries = readArchive(desktop_ + QStringLiteral("/Zembra/") + names[0]);
    ASSERT_EQ(entries.size(), 2u) << "each photo enters once";
    EXPECT_EQ(entries[0].name, QStringLiteral("big.jpg"));
    const QImage big = QImage::fromData(entries[0].bytes);
    EXPECT_EQ(big.width(), 1024);
    // 2000 × 1024 / 3000 is 682.67, so 683 is expected, with one pixel of tolerance for the way
    // the scaling rounds.
    EXPECT_NEAR(big.height(), 683, 1);
    EXPECT_EQ(entries[1].name, QStringLiteral("small.jpg"));
    EXPECT_EQ(entries[1].bytes, fileBytes(small));
}

// A photo that went missing is left out and named to the user; the others
// are still archived and the run ends as a success.
TEST_F(ZipDestination, UnreadablePhotoIsSkippedAndTheOthersArchived) {
    const QString gone = addPhoto(QStringLiteral("gone.jpg"), 50, 50, Qt::red);
    const QString kept = addPhoto(QStringLiteral("kept.jpg"), 50, 50, Qt::blue);
    // Removed only after it was added, so the set still holds the path while the file is gone.
    ASSERT_TRUE(QFile::remove(gone));
    frmUploadTo& main = frmUploadTo::Load();
    ScriptedPresenter presenter;
    // The empty prompt matches any text, and the answer function then looks for the missing path
    // in it. Steps are matched in order, so the warning has to come before the closing "Done!"
    // window.
    presenter.expectMessageBox({{}, 48, QStringLiteral("Zembra")},
                               [&](const platform::ui::MessageBoxRequest& request) {
                                   EXPECT_TRUE(request.prompt.contains(gone)) << request.prompt.toStdString();
                                   return platform::ui::MsgBoxResult::OK;
                               });
    presenter.expectWindow({QStringLiteral("frmMsgAutoClose")}, ScriptedPresenter::close());
    main.btnZip_Click();
    presenter.finish();
    const QStringList names = archives(QStringLiteral("/Zembra"));
    ASSERT_EQ(names.size(), 1);
    const std::vector<Entry> entries = readArchive(desktop_ + QStringLiteral("/Zembra/") + names[0]);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, QStringLiteral("kept.jpg"));
    EXPECT_EQ(entries[0].bytes, fileBytes(kept));
    EXPECT_EQ(opened.size(), 1);
}

// Counts the times each file of a folder is opened, as the system sees it.
class OpenCounter {
public:
    // Non-blocking, so that take() ends when the queue is empty instead of waiting for the next
    // event; close-on-exec, so that programs started by the test do not inherit the descriptor.
    // The watch covers files directly in the folder, not those in its subfolders, and counts from
    // this moment on.
    explicit OpenCounter(const QString& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_GE(fd_, 0);
        // Closes are watched too: the system merges an event into an
        // identical one just before it, so open, close, open counts two.
        EXPECT_GE(::inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_OPEN | IN_CLOSE), 0);
    }
    // Closing the descriptor also drops its watch. A copy would close the same descriptor twice,
    // so copying is ruled out.
    ~OpenCounter() { ::close(fd_); }
    OpenCounter(const OpenCounter&) = delete;
    OpenCounter& operator=(const OpenCounter&) = delete;

    // The opens since the last call, by file name.
    std::map<QString, int> take() {
        std::map<QString, int> opens;
        // The kernel's records are read in place through a cast pointer, so the buffer needs the
        // alignment of inotify_event.
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0) {
                return opens;
            }
            // One read can return several records of different length. Each is a fixed header
            // followed by len bytes of padded name, so the step to the next is the sum of both.
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // An overflow means that the kernel has dropped events, and the counts would then
                // be too low.
                EXPECT_FALSE(event->mask & IN_Q_OVERFLOW);
                // An event without a name concerns the watched folder itself, not a file in it.
                if (event->len > 0 && (event->mask & IN_OPEN)) {
                    ++opens[QFile::decodeName(event->name)];
                }
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int fd_;
};

// With an upload size, photos that cannot be read among readable ones: each
// photo is read (and scaled) once, however many fail, and the archive holds
// the readable ones in order.
TEST_F(ZipDestination, UnreadablePhotosLeaveEveryOtherPhotoReadOnce) {
    QStringList paths;
    // The number is padded to two digits, p00.jpg to p19.jpg, and each photo gets its own colour.
    for (int i = 0; i < 20; ++i) {
        paths.append(addPhoto(QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0')), 60, 40,
                              QColor(i * 10, 100, 200 - i * 5)));
    }
    // A photo like these outside the set.
    const QString spare = QFileInfo(paths[0]).absolutePath() + QStringLiteral("/spare.jpg");
    ASSERT_TRUE(QFile::copy(paths[0], spare));
    // Below the photos' width of 60, so each readable one has to be scaled.
    ProgramState.lngUploadSize = 30;
    // Created after the photos and the spare are written, so that making them is not counted.
    OpenCounter counter(QFileInfo(spare).absolutePath());
    // One reading of a photo like these, alone.
    ASSERT_FALSE(modMain::GetResizedFileContent(spare).isEmpty());
    // One reading may open the file more than once, so the number is measured here instead of
    // being taken as 1. The call also empties the queue, and the later take() covers only the
    // click.
    const int opensOfOneRead = counter.take()[QStringLiteral("spare.jpg")];
    ASSERT_GT(opensOfOneRead, 0);

    // Single gaps, then two failures in a row that are also the end of the set. The set iterates
    // in ascending order, so the boxes below are expected in the order of the photos.
    const std::set<int> unreadable = {4, 11, 16, 18, 19};
    for (int i : unreadable) {
        ASSERT_TRUE(QFile::remove(paths[i]));
    }
    frmUploadTo& main = frmUploadTo::Load();
    ScriptedPresenter presenter;
    for (int i : unreadable) {
        presenter.expectMessageBox(
            {{}, 0, {}}, [path = paths[i]](const platform::ui::MessageBoxRequest& request) {
                EXPECT_TRUE(request.prompt.contains(path)) << request.prompt.toStdString();
                return platform::ui::MsgBoxResult::OK;
            });
    }
    presenter.expectWindow({QStringLiteral("frmMsgAutoClose")}, ScriptedPresenter::close());
    main.btnZip_Click();
    presenter.finish();

    std::map<QString, int> opens = counter.take();
    QStringList expectedNames;
    for (int i = 0; i < 20; ++i) {
        const QString name = QFileInfo(paths[i]).fileName();
        if (!unreadable.count(i)) {
            expectedNames.append(name);
            // A photo that was never opened reads as 0 from the map. That fails as well, because
            // the measured number was asserted to be above 0.
            EXPECT_EQ(opens[name], opensOfOneRead) << "opens of " << name.toStdString();
        }
    }
    const QStringList names = archives(QStringLiteral("/Zembra"));
    ASSERT_EQ(names.size(), 1);
    const std::vector<Entry> entries = readArchive(desktop_ + QStringLiteral("/Zembra/") + names[0]);
    QStringList entryNames;
    for (const Entry& e : entries) {
        entryNames.append(e.name);
        // 60 × 40 scaled to fit 30 gives a width of 30, so an original that slipped in unscaled
        // would show as 60.
        EXPECT_EQ(QImage::fromData(e.bytes).width(), 30) << e.name.toStdString();
    }
    EXPECT_EQ(entryNames, expectedNames);
    // The meter counts photos dealt with, not entries written: it reaches 20 although the archive
    // holds 15.
    EXPECT_EQ(main.pbrProgress()->Value(), 20);
}

// A failed write (no photo readable, or the folder cannot be made) is
// reported; neither "Done!" nor the folder follows, and no archive is left.
TEST_F(ZipDestination, FailureIsReportedWithoutDoneOrFolder) {
    const QString gone = addPhoto(QStringLiteral("gone.jpg"), 50, 50, Qt::red);
    ASSERT_TRUE(QFile::remove(gone));
    frmUploadTo& main = frmUploadTo::Load();
    {
        ScriptedPresenter presenter;
        // With the set's only photo gone, two boxes follow each other: first the warning for the
        // photo, then the error that ends the run.
        presenter.expectMessageBox({{}, 48, {}}, platform::ui::MsgBoxResult::OK);
        presenter.expectMessageBox(
            {QStringLiteral("Error 3 (No photo could be read) in procedure btnZip_Click of Form frmUploadTo"),
             0, QStringLiteral("Zembra")},
            platform::ui::MsgBoxResult::OK);
        main.btnZip_Click();
        presenter.finish();
    }
    EXPECT_TRUE(archives(QStringLiteral("/Zembra")).isEmpty());
    // The archive folder's place taken by a file.
    addPhoto(QStringLiteral("here.jpg"), 50, 50, Qt::blue);
    ASSERT_TRUE(QDir(desktop_ + QStringLiteral("/Zembra")).removeRecursively());
    // writeFile takes a path relative to the test's folder, so the desktop path is converted
    // first. A plain file of this name prevents a folder from being made there.
    folder().writeFile(QDir(folder().root()).relativeFilePath(desktop_ + QStringLiteral("/Zembra")), "x");
    {
        ScriptedPresenter presenter;
        // The missing photo is still in the set, yet no warning for it is expected. The run has to
        // stop at the folder before it reports on photos.
        presenter.expectMessageBox(
            {QStringLiteral("Error 76 (Path not found) in procedure btnZip_Click of Form frmUploadTo"),
             0,
             {}},
            platform::ui::MsgBoxResult::OK);
        main.btnZip_Click();
        presenter.finish();
    }
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(main.isEnabled());
    EXPECT_FALSE(main.fraProgress()->isVisible());
}

// The Skype program, a script in the test's folder that writes its
// arguments one per line.
class SkypeDestination : public ZipDestination {
protected:
    void SetUp() override {
        // The base set-up comes first, because the settings file and the tray must be in place
        // before Skype's path is stored.
        ZipDestination::SetUp();
        record_ = folder().root() + QStringLiteral("/args.txt");
        // The arguments go to a .part file that is then renamed. The record therefore appears
        // complete or not at all, and a test waiting for it cannot read half of it.
        skype_ = folder().writeFile(QStringLiteral("opt/skype"),
                                    "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                        record_.toUtf8() + ".part\"\nmv \"" + record_.toUtf8() +
                                        ".part\" \"" + record_.toUtf8() + "\"\n");
        // The script is started as a program, so it needs the execute permission.
        QFile::setPermissions(skype_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The path goes into the settings file and not into ProgramState, so the click has to find
        // it there.
        ASSERT_EQ(SettingsDocument::write(ProgramState.strSettingsFile,
                                          {{SettingsDocument::Path::SkypePath, skype_}}),
                  SettingsDocument::WriteResult::Written);
    }
    // The recorded arguments, once the detached program has written them.
    QStringList recordedArguments() {
        const QDeadlineTimer deadline(20000);
        while (!QFile::exists(record_) && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::yieldCurrentThread();
        }
        QString text = QString::fromUtf8(fileBytes(record_));
        // Each argument ends with a line break. Without dropping the last one, split would add an
        // empty argument: two lines would give three items.
        text.chop(1);
        return text.split(QLatin1Char('\n'));
    }
    QString record_;
    QString skype_;
};

TEST_F(SkypeDestination, ArchiveHandedToSkypeAsOneArgument) {
    addPhoto(QStringLiteral("big.jpg"), 3000, 2000, Qt::darkCyan);
    addPhoto(QStringLiteral("small.jpg"), 300, 200, Qt::yellow);
    ProgramState.lngUploadSize = 1024;
    // An empty recorder lets the start go through to the script, whose record is read below.
    platform::shell::setShellRecorder({});
    frmUploadTo& main = frmUploadTo::Load();
    ScriptedPresenter presenter;
    presenter.expectWindow({QStringLiteral("frmMsgAutoClose")}, ScriptedPresenter::close());
    main.btnSkype_Click();
    presenter.finish();
    EXPECT_EQ(main.lblUpdateCaption()->text(), QStringLiteral("Progress..."));
    EXPECT_EQ(main.pbrProgress()->Max(), 2);
    const QStringList names = archives(QStringLiteral("/Zembra/Skype"));
    ASSERT_EQ(names.size(), 1);
    EXPECT_TRUE(names[0].contains(kArchiveName)) << names[0].toStdString();
    const QString archive = desktop_ + QStringLiteral("/Zembra/Skype/") + names[0];
    // The archive's name contains a space, after "Zembra", so a command line split at spaces would
    // give more than these two arguments.
    EXPECT_EQ(recordedArguments(), QStringList({QStringLiteral("/sendto:"), archive}));
    const std::vector<Entry> entries = readArchive(archive);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(QImage::fromData(entries[0].bytes).width(), 1024);
    EXPECT_EQ(QImage::fromData(entries[1].bytes).size(), QSize(300, 200));
}

TEST_F(SkypeDestination, StartFailureIsReportedAndNoDone) {
    addPhoto(QStringLiteral("a.jpg"), 50, 50, Qt::red);
    QStringList started;
    // Notes each start as verb, target and arguments joined by bars, and answers with a failure,
    // so the script itself does not run.
    platform::shell::setShellRecorder(
        [&](const QString& verb, const QString& target, const QStringList& args) {
            started.append(verb + QLatin1Char(' ') + target + QLatin1Char('|') + args.join(QLatin1Char('|')));
            return platform::shell::ShellOpenResult::FolderNotFound;
        });
    frmUploadTo& main = frmUploadTo::Load();
    ScriptedPresenter presenter;
    // This box is the only step, so a "Done!" window after the failure would be unexpected and
    // fail the test.
    presenter.expectMessageBox(
        {QStringLiteral(
             "Error 53 (Skype could not be started) in procedure btnSkype_Click of Form frmUploadTo"),
         0, QStringLiteral("Zembra")},
        platform::ui::MsgBoxResult::OK);
    main.btnSkype_Click();
    presenter.finish();
    const QStringList names = archives(QStringLiteral("/Zembra/Skype"));
    // The archive is written before the start is tried, and it stays on the disk when the start
    // fails.
    ASSERT_EQ(names.size(), 1);
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0], QStringLiteral("start ") + skype_ + QStringLiteral("|/sendto:|") + desktop_ +
                              QStringLiteral("/Zembra/Skype/") + names[0]);
}

// No Skype found: the Skype-path window; when it closes without a choice
// nothing is written. No connection: the connection-error box.
TEST_F(SkypeDestination, NoSkypeOrNoConnectionStops) {
    addPhoto(QStringLiteral("a.jpg"), 50, 50, Qt::red);
    // The settings still name this path, but there is no longer a program behind it.
    QFile::remove(skype_);
    frmUploadTo& main = frmUploadTo::Load();
    {
        ScriptedPresenter presenter;
        presenter.expectWindow({QStringLiteral("frmSkypePath")}, ScriptedPresenter::close());
        main.btnSkype_Click();
        presenter.finish();
    }
    EXPECT_TRUE(main.isEnabled());
    EXPECT_FALSE(QDir(desktop_ + QStringLiteral("/Zembra/Skype")).exists());
    // Clears the path held in memory before the second part, so that it starts without one left
    // over from the first click.
    ProgramState.strSkypePath.clear();
    // A program is put back at the stored path, so that the missing connection is the only
    // obstacle left. QFile::copy does not overwrite, which works here because the script was
    // removed above.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/true"), skype_));
    ProgramState.blnInternetOK = false;
    {
        ScriptedPresenter presenter;
        presenter.expectWindow({QStringLiteral("frmInternetConnection")}, ScriptedPresenter::close());
        main.btnSkype_Click();
        presenter.finish();
    }
    EXPECT_TRUE(main.isEnabled());
    // The folder is still absent after both attempts, so each has to stop before anything is
    // written.
    EXPECT_FALSE(QDir(desktop_ + QStringLiteral("/Zembra/Skype")).exists());
}

} // namespace
