// The shell's "open" verb and program start: what is refused, what the test
// seam sees, and what really reaches xdg-open and a started program.
#include "platform/shell/ShellOpen.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

namespace shell = platform::shell;

namespace {

// One call as the seam received it. It holds its own copies, so a test can compare them long after
// the callback has returned.
struct Call {
    QString verb;
    QString target;
    QStringList arguments;
};

// Records every call the seam receives and answers with a fixed value.
class RecordingShell {
public:
    // Installing a recorder hands back the one that was there, and it is kept for the destructor.
    // The lambda captures `this`, so the object must stay at its address while installed, which is
    // why copying is deleted.
    explicit RecordingShell(int answer) {
        previous_ = shell::setShellRecorder(
            [this, answer](const QString& verb, const QString& target, const QStringList& arguments) {
                // Recorded before the answer goes back, so the list keeps the order of the calls
                // and tests can pick them by position.
                calls.append({verb, target, arguments});
                return answer;
            });
    }
    // Puts the earlier recorder back, so that scopes nest as long as they end in reverse order,
    // and no lambda is left pointing at a dead object.
    ~RecordingShell() { shell::setShellRecorder(std::move(previous_)); }
    RecordingShell(const RecordingShell&) = delete;
    RecordingShell& operator=(const RecordingShell&) = delete;

    QList<Call> calls;

private:
    shell::ShellRecorder previous_;
};

// A stand-in program that writes the arguments it was given, each ended by a
// NUL byte, into a file of its own in `dir` (written aside, then renamed, so a
// reader sees it whole).
QString writeRecordingProgram(const QTemporaryDir& dir, const QString& name) {
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        // An empty path tells the caller that the program could not be written, and the tests
        // assert on it before starting anything.
        return {};
    }
    // The script finds its folder from `$0`, so it needs no path written into it. `$$`, the
    // process id, keeps the records of separate runs apart: process 1234 of `client` writes
    // `.1234`, then renames it to `client.1234`. The first name starts with a dot, which keeps it
    // out of a plain directory listing until the rename.
    f.write("#!/bin/sh\n"
            "out=\"$(dirname \"$0\")/calls\"\n"
            "mkdir -p \"$out\"\n"
            "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$out/.$$\"\n"
            "mv \"$out/.$$\" \"$out/$(basename \"$0\").$$\"\n");
    // Closing flushes the script to disk before it can be started. Linux also refuses to execute a
    // file that is still open for writing.
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The script would make this folder itself, but a file system watcher can watch only a path
    // that already exists, so it has to be there before the first wait.
    QDir(dir.path()).mkpath(QStringLiteral("calls"));
    return path;
}

// Waits for the first record a recording program writes; the arguments it got.
std::optional<QStringList> waitForCall(const QTemporaryDir& dir) {
    const QString calls = dir.filePath(QStringLiteral("calls"));
    // The watcher is set up before the first listing. A record that lands between the listing and
    // the wait then still raises a signal, where the opposite order could sleep through it.
    QFileSystemWatcher watcher({calls});
    QSignalSpy changed(&watcher, &QFileSystemWatcher::directoryChanged);
    // A change of the folder does not mean that a record is ready, since creating the dotted file
    // is a change too. So each wake-up leads to a new look, for at most 50 rounds of up to ten
    // seconds each.
    for (int round = 0; round < 50; ++round) {
        // The filter does not ask for hidden files, so `.1234` is passed over and `client.1234` is
        // found.
        const QStringList done = QDir(calls).entryList({QStringLiteral("*.*")}, QDir::Files);
        if (!done.isEmpty()) {
            QFile f(QDir(calls).filePath(done.first()));
            if (!f.open(QIODevice::ReadOnly)) {
                return std::nullopt;
            }
            QStringList args;
            // The NUL ends an argument rather than separating two, so the bytes `a\0\0b\0` split
            // into `a`, empty, `b` and one empty piece too many. The real empty argument in the
            // middle stays. A program started without arguments leaves an empty record, which
            // splits into one empty piece and ends as an empty list.
            for (const QByteArray& a : f.readAll().split('\0')) {
                args.append(QString::fromUtf8(a));
            }
            args.removeLast(); // after the last NUL
            return args;
        }
        if (!changed.wait(10000)) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Puts a folder first on PATH for the life of the object.
class PathFirst {
public:
    // The old value is read in the initialiser, before the body changes it. It stays behind the
    // new folder because the recording script itself needs `dirname`, `mkdir` and `mv` from there.
    explicit PathFirst(const QString& folder) : old_(qgetenv("PATH")) {
        qputenv("PATH", QFile::encodeName(folder) + ':' + old_);
    }
    ~PathFirst() { qputenv("PATH", old_); }
    PathFirst(const PathFirst&) = delete;
    PathFirst& operator=(const PathFirst&) = delete;

private:
    QByteArray old_;
};

} // namespace

// Covers other schemes, web addresses without a host or with control characters, relative paths
// and an existing file, which all give 5. A full path to nothing gives 2 instead, so a caller can
// tell "missing" from "refused".
TEST(ShellOpen, RefusesEverythingButWebAddressesAndExistingFolders) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("photo.jpg"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    struct Case {
        QString target;
        int answer;
    };
    const Case cases[] = {
        {QString(), 5},
        {QStringLiteral("file:///etc/passwd"), 5},
        {QStringLiteral("javascript:alert(1)"), 5},
        {QStringLiteral("ftp://example.test/a"), 5},
        {QStringLiteral("mailto:someone@example.test"), 5},
        {QStringLiteral("http://"), 5},
        {QStringLiteral("https:///path-without-host"), 5},
        {QStringLiteral("https://example.test/a\nb"), 5},
        {QStringLiteral("https://example.test/\tb"), 5},
        {QStringLiteral("relative/folder"), 5},
        {QStringLiteral("."), 5},
        {QStringLiteral("~"), 5},
        {file, 5},
        {dir.filePath(QStringLiteral("missing")), 2},
    };
    // The recorder answers 42, a value no case expects, so a target that slips through shows up as
    // a wrong answer as well as in the call list.
    RecordingShell seam(42);
    for (const Case& c : cases) {
        EXPECT_EQ(shell::ShellOpen(c.target), c.answer) << c.target.toStdString();
    }
    // The refusal has to come before the seam is asked, not merely replace its answer.
    EXPECT_TRUE(seam.calls.isEmpty());
}

// `ShellOpen` returns the recorder's number unchanged, while `StartProgram` turns it into a bool.
// The two blocks use 33 and 31 to land on either side of that limit.
TEST(ShellOpen, TheSeamSeesWhatWouldBeOpenedAndStartedAndAnswersForIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        RecordingShell seam(33);
        EXPECT_EQ(shell::ShellOpen(QStringLiteral("https://example.test/a?b=c&d=e")), 33);
        // The scheme is accepted in capitals too. The target of this call is not compared below,
        // so its exact spelling at the seam is left open.
        EXPECT_EQ(shell::ShellOpen(QStringLiteral("HTTP://Example.test/")), 33);
        EXPECT_EQ(shell::ShellOpen(dir.path()), 33);
        // The second argument is empty on purpose: it must arrive as an argument of its own and
        // not be dropped.
        EXPECT_TRUE(shell::StartProgram(QStringLiteral("/opt/Skype/skype"), {QStringLiteral("a b"), {}}));
        // Asserted, because the lines below index into the list and would run past its end if a
        // call were absent.
        ASSERT_EQ(seam.calls.size(), 4);
        EXPECT_EQ(seam.calls[0].verb, QStringLiteral("open"));
        EXPECT_EQ(seam.calls[0].target, QStringLiteral("https://example.test/a?b=c&d=e"));
        EXPECT_TRUE(seam.calls[0].arguments.isEmpty());
        EXPECT_EQ(seam.calls[2].target, dir.path());
        EXPECT_EQ(seam.calls[3].verb, QStringLiteral("start"));
        EXPECT_EQ(seam.calls[3].target, QStringLiteral("/opt/Skype/skype"));
        EXPECT_EQ(seam.calls[3].arguments, (QStringList{QStringLiteral("a b"), QString()}));
    }
    {
        RecordingShell seam(31);
        EXPECT_EQ(shell::ShellOpen(QStringLiteral("https://example.test/")), 31);
        EXPECT_FALSE(shell::StartProgram(QStringLiteral("/usr/bin/true"), {}));
    }
}

TEST(ShellOpen, FallsBackToXdgOpenWithTheTargetAsOneArgument) {
    // On the offscreen platform the desktop opens nothing, so the fallback runs.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_FALSE(writeRecordingProgram(dir, QStringLiteral("xdg-open")).isEmpty());
    const PathFirst path(dir.path());
    struct Case {
        QString target;
        QString argument; // what xdg-open must receive
    };
    // The name is full of characters a shell would act on. If the target ever passed through one,
    // `touch x` would run and leave a file `x` behind, which the last check looks for.
    const QString oddFolder = dir.filePath(QStringLiteral("a b;$(touch x)&'q'\"#%?\\"));
    ASSERT_TRUE(QDir().mkpath(oddFolder));
    // An address arrives percent-encoded where it must be, a space as `%20` and a quote as `%22`,
    // while `;$(id)` stays as typed. A folder arrives as its plain path with nothing encoded.
    const Case cases[] = {
        {QStringLiteral("https://example.test/a b?x=1&y=\"z\";$(id)"),
         QStringLiteral("https://example.test/a%20b?x=1&y=%22z%22;$(id)")},
        {QStringLiteral("http://127.0.0.1:8080/cart?id=7#top"),
         QStringLiteral("http://127.0.0.1:8080/cart?id=7#top")},
        {oddFolder, oddFolder},
    };
    for (const Case& c : cases) {
        // `waitForCall` returns the first record it finds, so one left from the case before would
        // be taken for this one. The folder is made again at once because the watcher needs it.
        QDir(dir.filePath(QStringLiteral("calls"))).removeRecursively();
        QDir().mkpath(dir.filePath(QStringLiteral("calls")));
        EXPECT_GE(shell::ShellOpen(c.target), 32) << c.target.toStdString();
        const std::optional<QStringList> args = waitForCall(dir);
        ASSERT_TRUE(args.has_value()) << c.target.toStdString();
        EXPECT_EQ(*args, QStringList{c.argument});
    }
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("x"))));
}

// PATH is replaced, not extended as `PathFirst` does, since an `xdg-open` installed on the machine
// would otherwise be found further along.
TEST(ShellOpen, AnswersNoHandlerWhenXdgOpenCannotStart) {
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    const QByteArray old = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(empty.path()));
    const int answer = shell::ShellOpen(QStringLiteral("https://example.test/"));
    // Restored before the check, and nothing in between can leave the test early, so later tests
    // get their PATH back.
    qputenv("PATH", old);
    EXPECT_EQ(answer, 31);
}

// Sets the program's own pages folder for the life of the object.
class OwnPages {
public:
    explicit OwnPages(const QString& folder) { shell::setOwnPagesFolder(folder); }
    // Clears the folder instead of bringing back an earlier one, so two of these objects must not
    // overlap.
    ~OwnPages() { shell::setOwnPagesFolder(QString()); }
    OwnPages(const OwnPages&) = delete;
    OwnPages& operator=(const OwnPages&) = delete;
};

// True only if the file opened and took at least one byte. The `QFile` closes on return, so the
// page is on disk when the caller goes on.
bool writeFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write("<html></html>") > 0;
}

// A page must end in an HTML suffix in either case, be a regular file and really lie below the
// folder. Each refused case breaks one of these or is not a plain full path.
TEST(ShellOpen, OpensOnlyThePagesBelowTheProgramsOwnPagesFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pages = dir.filePath(QStringLiteral("Resources"));
    const QString data = dir.filePath(QStringLiteral("Data"));
    ASSERT_TRUE(QDir().mkpath(pages + QStringLiteral("/sub")));
    ASSERT_TRUE(QDir().mkpath(data));
    const QString page = pages + QStringLiteral("/HowItWorks.html");
    const QString odd = pages + QStringLiteral("/a b&c?d%e#f\"g\\h.htm");
    ASSERT_TRUE(writeFile(page));
    ASSERT_TRUE(writeFile(odd));
    ASSERT_TRUE(writeFile(pages + QStringLiteral("/sub/deeper.HTML")));
    ASSERT_TRUE(writeFile(pages + QStringLiteral("/run.desktop")));
    ASSERT_TRUE(writeFile(pages + QStringLiteral("/picture.png")));
    ASSERT_TRUE(writeFile(data + QStringLiteral("/outside.html")));
    // The link's own path lies below the pages folder but the file it leads to does not, so this
    // case fails if paths are compared without resolving links.
    ASSERT_TRUE(QFile::link(data + QStringLiteral("/outside.html"), pages + QStringLiteral("/link.html")));
    ASSERT_TRUE(QDir().mkpath(pages + QStringLiteral("/folder.html")));
    // A pipe with a fitting name: the suffix alone must not be enough. Opening it to read would
    // also block, as nobody writes to it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pages + QStringLiteral("/fifo.html")).constData(), 0600), 0);
    // The folder given through a link is the same folder.
    const QString linkedPages = dir.filePath(QStringLiteral("Pages"));
    ASSERT_TRUE(QFile::link(pages, linkedPages));

    struct Case {
        QString target;
        int answer;
    };
    // Both `..` cases start with the pages folder as text. `sub/../HowItWorks.html` still ends
    // inside and gives 42, `../Data/outside.html` ends outside and gives 5, so a comparison of
    // prefixes would not do.
    const Case cases[] = {
        {page, 42},
        {odd, 42},
        {pages + QStringLiteral("/sub/deeper.HTML"), 42},
        {pages + QStringLiteral("/sub/../HowItWorks.html"), 42},
        {linkedPages + QStringLiteral("/HowItWorks.html"), 42},
        {pages + QStringLiteral("/../Data/outside.html"), 5},
        {data + QStringLiteral("/outside.html"), 5},
        {pages + QStringLiteral("/link.html"), 5},
        {pages + QStringLiteral("/run.desktop"), 5},
        {pages + QStringLiteral("/picture.png"), 5},
        {pages + QStringLiteral("/fifo.html"), 5},
        {pages + QStringLiteral("/missing.html"), 2},
        {QStringLiteral("file://") + page, 5},
        {QStringLiteral("Resources/HowItWorks.html"), 5},
        {page + QStringLiteral("\n"), 5},
    };
    RecordingShell seam(42);
    {
        // The folder is set through its link while most targets use the real path, so both sides
        // have to be resolved before they are compared.
        const OwnPages own(linkedPages);
        for (const Case& c : cases) {
            EXPECT_EQ(shell::ShellOpen(c.target), c.answer) << c.target.toStdString();
        }
        // A folder below it is still a folder, opened as folders are.
        EXPECT_EQ(shell::ShellOpen(pages + QStringLiteral("/folder.html")), 42);
    }
    // Five pages answered 42 in the table, and the folder named like a page makes six. The refused
    // cases added nothing.
    EXPECT_EQ(seam.calls.size(), 6);
    // Without the folder set no page is opened.
    EXPECT_EQ(shell::ShellOpen(page), 5);
    EXPECT_EQ(seam.calls.size(), 6);
}

TEST(ShellOpen, HandsAnOwnPageToXdgOpenAsItsFileAddress) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_FALSE(writeRecordingProgram(dir, QStringLiteral("xdg-open")).isEmpty());
    const PathFirst path(dir.path());
    const QString pages = dir.filePath(QStringLiteral("Resources"));
    ASSERT_TRUE(QDir().mkpath(pages));
    // An unencoded `#` would cut the address off at that point and a bare `%` would be read as the
    // start of an escape, so the name shows whether the path was properly turned into a URL.
    const QString page = pages + QStringLiteral("/a b;$(touch x)&#%.html");
    ASSERT_TRUE(writeFile(page));
    const OwnPages own(pages);
    EXPECT_GE(shell::ShellOpen(page), 32);
    const std::optional<QStringList> args = waitForCall(dir);
    ASSERT_TRUE(args.has_value());
    ASSERT_EQ(args->size(), 1);
    // Decoding the address must give back the very same file. The canonical path is used because
    // the temporary folder may itself be reached through a link.
    EXPECT_EQ(QUrl(args->first()).toLocalFile(), QFileInfo(page).canonicalFilePath());
    EXPECT_TRUE(args->first().startsWith(QStringLiteral("file:///"))) << args->first().toStdString();
    EXPECT_FALSE(args->first().contains(QLatin1Char(' ')));
}

TEST(StartProgram, PassesEachArgumentAsGivenWithoutAShell) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = writeRecordingProgram(dir, QStringLiteral("client"));
    ASSERT_FALSE(program.isEmpty());
    // Each entry would change if the arguments were joined into one command line and split again:
    // spaces, substitutions, an empty string, a tab and a leading dash.
    const QStringList arguments{QStringLiteral("/callto:user name"), QStringLiteral("$(touch y); `id` | cat"),
                                QString(), QStringLiteral("tab\there"), QStringLiteral("-x")};
    ASSERT_TRUE(shell::StartProgram(program, arguments));
    const std::optional<QStringList> args = waitForCall(dir);
    ASSERT_TRUE(args.has_value());
    EXPECT_EQ(*args, arguments);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("y"))));

    // A program that does not exist and an empty name are both reported to the caller as false.
    EXPECT_FALSE(shell::StartProgram(dir.filePath(QStringLiteral("not-there")), {}));
    EXPECT_FALSE(shell::StartProgram(QString(), {}));
}
