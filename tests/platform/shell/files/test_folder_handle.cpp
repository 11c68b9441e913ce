// The held folder: what it opens and refuses, that every name it makes lands
// in the folder it opened whatever happens to its path, and that its copy
// never replaces anything nor leaves a temporary file behind.
#include "platform/shell/FolderHandle.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace shell = platform::shell;

namespace {

class FolderHandle : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        root = tmp.path();
        parent = root + QStringLiteral("/sync");
        outside = root + QStringLiteral("/outside");
        ASSERT_TRUE(QDir().mkpath(parent));
        ASSERT_TRUE(QDir().mkpath(outside));
        source = write(root + QStringLiteral("/photo.jpg"), "photo bytes");
    }
    static QString write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(bytes);
        return path;
    }
    static QByteArray bytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
    }
    static QStringList entries(const QString& folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
    }

    QTemporaryDir tmp;
    QString root;
    QString parent;
    QString outside;
    QString source;
};

// Only a real folder directly inside the parent opens; a link, a file, a
// name that is not one component, a missing parent do not, and nothing is
// made outside on the way.
TEST_F(FolderHandle, OpensOnlyARealFolderDirectlyInsideTheParent) {
    ASSERT_TRUE(QDir().mkpath(parent + QStringLiteral("/Here")));
    ASSERT_TRUE(QFile::link(outside, parent + QStringLiteral("/Link")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/missing"), parent + QStringLiteral("/Broken")));
    write(parent + QStringLiteral("/File"), "a file");
    const struct {
        QString parent;
        QString name;
        bool create;
        bool opens;
    } cases[] = {
        {parent, QStringLiteral("Here"), false, true},
        {parent, QStringLiteral("Here"), true, true},
        {parent, QStringLiteral("New & \"odd\" #%?\t\\ x"), true, true},
        {parent, QStringLiteral("Absent"), false, false},
        {parent, QStringLiteral("Link"), true, false},
        {parent, QStringLiteral("Broken"), true, false},
        {parent, QStringLiteral("File"), true, false},
        {parent, QString(), true, false},
        {parent, QStringLiteral("."), true, false},
        {parent, QStringLiteral(".."), true, false},
        {parent, QStringLiteral("../outside"), true, false},
        {parent, QStringLiteral("a/b"), true, false},
        {parent, QStringLiteral("nul") + QChar(0) + QStringLiteral("x"), true, false},
        {root + QStringLiteral("/no parent"), QStringLiteral("Here"), true, false},
        {QString(), QStringLiteral("Here"), true, false},
    };
    for (const auto& c : cases) {
        const shell::FolderHandle folder = shell::FolderHandle::openChild(c.parent, c.name, c.create);
        EXPECT_EQ(folder.isOpen(), c.opens) << c.name.toStdString();
        EXPECT_EQ(folder.inPlace(), c.opens) << c.name.toStdString();
    }
    EXPECT_EQ(entries(parent),
              (QStringList{QStringLiteral("Broken"), QStringLiteral("File"), QStringLiteral("Here"),
                           QStringLiteral("Link"), QStringLiteral("New & \"odd\" #%?\t\\ x")}));
    EXPECT_EQ(entries(outside), QStringList());
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/missing")));
}

// The folder's path swapped for a link to a folder outside after it was
// opened: the copy lands in the folder that was opened, wherever it went,
// never through the link; the handle sees that it is no longer in place.
TEST_F(FolderHandle, NamesLandInTheOpenedFolderAfterItsPathIsSwappedForALink) {
    const QString held = parent + QStringLiteral("/Trip");
    const shell::FolderHandle folder = shell::FolderHandle::openChild(parent, QStringLiteral("Trip"), true);
    ASSERT_TRUE(folder.isOpen());
    EXPECT_TRUE(folder.inPlace());
    ASSERT_EQ(folder.copyFileNoReplace(source, QStringLiteral("one.jpg")), shell::NoReplaceCopy::Copied);
    const QString moved = root + QStringLiteral("/moved");
    ASSERT_TRUE(QDir().rename(held, moved));
    ASSERT_TRUE(QFile::link(outside, held));
    EXPECT_FALSE(folder.inPlace());
    EXPECT_FALSE(folder.entryExists(QStringLiteral("two.jpg")));
    write(outside + QStringLiteral("/only outside.jpg"), "x");
    EXPECT_FALSE(folder.entryExists(QStringLiteral("only outside.jpg")));
    EXPECT_EQ(folder.copyFileNoReplace(source, QStringLiteral("two.jpg")), shell::NoReplaceCopy::Copied);
    EXPECT_EQ(entries(moved), (QStringList{QStringLiteral("one.jpg"), QStringLiteral("two.jpg")}));
    EXPECT_EQ(entries(outside), QStringList{QStringLiteral("only outside.jpg")});
    EXPECT_EQ(bytes(moved + QStringLiteral("/two.jpg")), QByteArray("photo bytes"));

    // The parent itself moved away: not in place either.
    const shell::FolderHandle again = shell::FolderHandle::openChild(parent, QStringLiteral("Other"), true);
    ASSERT_TRUE(again.inPlace());
    ASSERT_TRUE(QDir().rename(parent, root + QStringLiteral("/sync gone")));
    EXPECT_FALSE(again.inPlace());
}

// An entry of the name, of any kind, is never replaced; a source that is
// not a readable regular file fails at once (a FIFO would block a plain
// open); a name that is not one component is refused. No temporary file is
// left by any of them.
TEST_F(FolderHandle, TheCopyNeverReplacesAndLeavesNothingWhenItFails) {
    const QString held = parent + QStringLiteral("/Trip");
    const shell::FolderHandle folder = shell::FolderHandle::openChild(parent, QStringLiteral("Trip"), true);
    ASSERT_TRUE(folder.isOpen());
    write(held + QStringLiteral("/file.jpg"), "mine");
    ASSERT_TRUE(QDir().mkdir(held + QStringLiteral("/dir.jpg")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/target.jpg"), held + QStringLiteral("/link.jpg")));
    const QString fifo = root + QStringLiteral("/fifo.jpg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct {
        QString source;
        QString name;
        shell::NoReplaceCopy result;
    } cases[] = {
        {source, QStringLiteral("file.jpg"), shell::NoReplaceCopy::Exists},
        {source, QStringLiteral("dir.jpg"), shell::NoReplaceCopy::Exists},
        {source, QStringLiteral("link.jpg"), shell::NoReplaceCopy::Exists},
        {fifo, QStringLiteral("fifo.jpg"), shell::NoReplaceCopy::Failed},
        {root, QStringLiteral("folder.jpg"), shell::NoReplaceCopy::Failed},
        {root + QStringLiteral("/absent.jpg"), QStringLiteral("absent.jpg"), shell::NoReplaceCopy::Failed},
        {source, QStringLiteral("../escape.jpg"), shell::NoReplaceCopy::Failed},
        {source, QStringLiteral(".."), shell::NoReplaceCopy::Failed},
        {source, QString(), shell::NoReplaceCopy::Failed},
        {source, QStringLiteral("a & b ? % # \" \\ \t\n.jpg"), shell::NoReplaceCopy::Copied},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(folder.copyFileNoReplace(c.source, c.name), c.result) << c.name.toStdString();
    }
    EXPECT_EQ(entries(held),
              (QStringList{QStringLiteral("a & b ? % # \" \\ \t\n.jpg"), QStringLiteral("dir.jpg"),
                           QStringLiteral("file.jpg"), QStringLiteral("link.jpg")}));
    EXPECT_EQ(bytes(held + QStringLiteral("/file.jpg")), QByteArray("mine"));
    EXPECT_EQ(entries(outside), QStringList());
    EXPECT_FALSE(QFileInfo::exists(parent + QStringLiteral("/escape.jpg")));
    const QFileInfo copied(held + QStringLiteral("/a & b ? % # \" \\ \t\n.jpg"));
    EXPECT_EQ(copied.permissions() & (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                      QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // Names that are not one component count as taken, so no search picks them.
    for (const QString& name : {QString(), QStringLiteral("."), QStringLiteral("a/b")}) {
        EXPECT_TRUE(folder.entryExists(name)) << name.toStdString();
    }
    EXPECT_TRUE(folder.entryExists(QStringLiteral("link.jpg")));
    EXPECT_FALSE(folder.entryExists(QStringLiteral("free.jpg")));
}

// A copy that the disk cannot hold (here: a file size limit below the
// photo's size) fails and leaves neither the name nor a temporary file; the
// next photo that fits is copied.
TEST_F(FolderHandle, ACopyTheDiskCannotHoldFailsAndLeavesNothing) {
    const QString held = parent + QStringLiteral("/Trip");
    const shell::FolderHandle folder = shell::FolderHandle::openChild(parent, QStringLiteral("Trip"), true);
    ASSERT_TRUE(folder.isOpen());
    const QString large = write(root + QStringLiteral("/large.jpg"), QByteArray(1 << 20, 'x'));
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 200 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const shell::NoReplaceCopy tooLarge = folder.copyFileNoReplace(large, QStringLiteral("large.jpg"));
    const shell::NoReplaceCopy fits = folder.copyFileNoReplace(source, QStringLiteral("small.jpg"));
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(tooLarge, shell::NoReplaceCopy::Failed);
    EXPECT_EQ(fits, shell::NoReplaceCopy::Copied);
    EXPECT_EQ(entries(held), QStringList{QStringLiteral("small.jpg")});
}

// A copy is a new file of the user's: its permissions are those the user's
// file mode mask gives any new file, never wider.
TEST_F(FolderHandle, ACopyTakesTheUsersFileModeMask) {
    const QString held = parent + QStringLiteral("/Trip");
    const shell::FolderHandle folder = shell::FolderHandle::openChild(parent, QStringLiteral("Trip"), true);
    ASSERT_TRUE(folder.isOpen());
    const struct {
        mode_t mask;
        mode_t mode;
    } cases[] = {{022, 0644}, {077, 0600}, {002, 0664}, {027, 0640}};
    for (const auto& c : cases) {
        const QString name = QStringLiteral("mask %1.jpg").arg(c.mask, 3, 8, QLatin1Char('0'));
        const mode_t previous = ::umask(c.mask);
        const shell::NoReplaceCopy result = folder.copyFileNoReplace(source, name);
        ::umask(previous);
        ASSERT_EQ(result, shell::NoReplaceCopy::Copied) << name.toStdString();
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(held + QLatin1Char('/') + name).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.mode) << name.toStdString();
    }
}

} // namespace
