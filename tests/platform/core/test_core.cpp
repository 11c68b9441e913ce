// Tests of the core layer: ordered dictionaries, one-based lists, Empty and Null, and the class registry.

#include "platform/com/ClassRegistry.h"
#include "platform/core/OrderedDictionary.h"
#include "platform/core/RegularFile.h"
#include "platform/core/Variant.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using platform::OneBasedList;
using platform::OrderedDictionary;
using platform::RuntimeError;

// Checks the core layer's containers, variants, class registry and file opening through their
// public calls. Refusals come in two forms: containers and registry throw a RuntimeError, whose
// number is compared where callers could tell errors apart, while the file functions answer false.
// The tests build their own data and do not depend on one another's order.
TEST(OrderedDictionary, KeepsInsertionOrderThroughRemoveAndSet) {
    OrderedDictionary<int> d;
    d.Add(QStringLiteral("c"), 1);
    d.Add(QStringLiteral("a"), 2);
    d.Add(QStringLiteral("b"), 3);
    EXPECT_TRUE(d.Remove(QStringLiteral("a")));
    d.Set(QStringLiteral("c"), 10);
    // The key was removed, so Set appends it at the end, while Set on the existing "c" kept its
    // place: c, a, b becomes c, b and then c, b, a.
    d.Set(QStringLiteral("a"), 4);
    EXPECT_EQ(d.Keys(), (QList<QString>{QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}));
    EXPECT_EQ(d.Item(QStringLiteral("c")), 10);
    EXPECT_EQ(d.Item(QStringLiteral("b")), 3);
    EXPECT_FALSE(d.Exists(QStringLiteral("C"))) << "keys are case-sensitive";
}

TEST(OrderedDictionary, DuplicateAddAndMissingItemRaise) {
    OrderedDictionary<int> d;
    d.Add(QStringLiteral("k"), 1);
    try {
        d.Add(QStringLiteral("k"), 2);
        // Reached when Add returns normally; FAIL leaves the test at once.
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 457);
    }
    // The refused Add must not have replaced the first value.
    EXPECT_EQ(d.Item(QStringLiteral("k")), 1);
    EXPECT_THROW((void)d.Item(QStringLiteral("x")), RuntimeError);
}

TEST(OneBasedList, IndexesFromOne) {
    OneBasedList<QString> l;
    l.Add(QStringLiteral("first"));
    l.Add(QStringLiteral("second"));
    EXPECT_EQ(l.Item(1), QStringLiteral("first"));
    EXPECT_EQ(l.Item(2), QStringLiteral("second"));
    // With two items the valid indexes are 1 and 2, so 0 and 3 are the nearest ones outside on
    // either side.
    EXPECT_THROW((void)l.Item(0), RuntimeError);
    EXPECT_THROW((void)l.Item(3), RuntimeError);
}

TEST(Variant, NullIsNotEmpty) {
    // A default-constructed QVariant plays Empty; Null is a separate value, and a zero is not
    // Null.
    const QVariant empty;
    const QVariant null = platform::Null();
    EXPECT_TRUE(platform::isEmpty(empty));
    EXPECT_FALSE(platform::isNull(empty));
    EXPECT_TRUE(platform::isNull(null));
    EXPECT_FALSE(platform::isEmpty(null));
    EXPECT_FALSE(platform::isNull(QVariant(0)));
}

namespace {
struct Widget {
    // A value that a default-made object carries, so the test can tell that the factory's object
    // came back.
    int id = 7;
};
// A type that differs from the registered one, used to ask for the wrong class.
struct Other {};
} // namespace

TEST(ClassRegistry, CreatesByProgIdAndRefusesUnknownOrMistyped) {
    platform::com::registerClass<Widget>(QStringLiteral("Test.Widget"),
                                         [] { return std::make_shared<Widget>(); });
    auto w = platform::com::CreateObject<Widget>(QStringLiteral("Test.Widget"));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->id, 7);
    auto second = platform::com::CreateObject<Widget>(QStringLiteral("Test.Widget"));
    // Both objects are still alive here, so different addresses prove different objects.
    EXPECT_NE(w.get(), second.get()) << "each creation makes a new object";

    try {
        (void)platform::com::CreateObject<Widget>(QStringLiteral("Test.Missing"));
        FAIL();
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), 429);
    }
    try {
        (void)platform::com::CreateObject<Other>(QStringLiteral("Test.Widget"));
        FAIL();
    } catch (const RuntimeError& e) {
        // The name is known but makes a Widget, so the error number differs from the 429 of an
        // unknown name.
        EXPECT_EQ(e.number(), 13);
    }
}

// Only a regular file opens, under the whole of its name: a name holding a
// NUL names no file (the system would take the name cut there, another
// file's), and a FIFO, a device or a folder is refused without blocking.
TEST(RegularFile, OpensOnlyARegularFileUnderItsWholeName) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString photo = tmp.filePath(QStringLiteral("photo.jpg"));
    {
        // The block closes the file, so its bytes are written out before the cases open it.
        QFile f(photo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("bytes");
    }
    const QString fifo = tmp.filePath(QStringLiteral("fifo.jpg"));
    // Opening a FIFO for reading normally waits for a writer, and none comes here; an ordinary
    // open would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = tmp.filePath(QStringLiteral("link & \"odd\" #%?\t.jpg"));
    // The link leads to a regular file and must open, whatever odd characters its own name holds.
    ASSERT_TRUE(QFile::link(photo, link));
    const struct {
        QString path;
        bool opens;
    } cases[] = {
        {photo, true},
        {link, true},
        {photo + QChar(0) + QStringLiteral(".png"), false},
        {tmp.path() + QChar(0) + QStringLiteral("/photo.jpg"), false},
        {fifo, false},
        {QStringLiteral("/dev/zero"), false},
        {tmp.path(), false},
        {tmp.filePath(QStringLiteral("absent.jpg")), false},
        {QString(), false},
    };
    for (const auto& c : cases) {
        // A fresh QFile per case, so isOpen tells about this call alone and a refusal must leave
        // it closed.
        QFile file;
        EXPECT_EQ(platform::OpenRegularFile(file, c.path), c.opens) << c.path.toStdString();
        EXPECT_EQ(file.isOpen(), c.opens) << c.path.toStdString();
        EXPECT_EQ(platform::IsRegularFile(c.path), c.opens) << c.path.toStdString();
    }
}
