// Tests of the file, path, URL, XML and registry utilities.

#include "foundation/modBrowseDialog.h"
#include "foundation/modGeneric.h"
#include "foundation/modMain.h"
#include "foundation/modRegistry.h"
#include "platform/core/RuntimeError.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Both texts end at their first zero, since q() gets no length.
struct TextCase {
    const char16_t* input;
    const char16_t* expected;
};

QString q(const char16_t* s) {
    return QString::fromUtf16(s);
}

TEST(PathSplitting, FileNameAndExtension) {
    EXPECT_EQ(modMain::JustFileName(u"/home/u/photo.JPG"_qs), u"photo.JPG"_qs);
    // Only what follows the last slash counts, so a path ending in a slash has an empty file name.
    EXPECT_EQ(modMain::JustFileName(u"/home/u/folder/"_qs), QString());
    EXPECT_EQ(modMain::JustFileName(u"bare.png"_qs), u"bare.png"_qs);

    struct Ext {
        const char16_t* path;
        const char16_t* without;
        const char16_t* with;
    };
    // The split is at the last dot of the whole text, so a dot in a folder name counts as well. A
    // final dot gives an empty extension, or just "." when the dot is asked for; without any dot
    // both forms are empty.
    const Ext cases[] = {
        {u"photo.JPG", u"JPG", u".JPG"}, {u"archive.tar.gz", u"gz", u".gz"}, {u"noext", u"", u""},
        {u"trailing.", u"", u"."},       {u"/a.b/c", u"b/c", u".b/c"},
    };
    for (const Ext& c : cases) {
        EXPECT_EQ(modMain::JustFileExtn(q(c.path), false), q(c.without)) << q(c.path).toStdString();
        EXPECT_EQ(modMain::JustFileExtn(q(c.path), true), q(c.with)) << q(c.path).toStdString();
    }
}

// The ampersand has to be replaced first: otherwise < would become &lt; and then &amp;lt;. Text
// that already holds an entity is escaped once more and not recognised as such.
TEST(XmlEscape, EscapesAmpersandFirstAndEntitiesAgain) {
    const TextCase cases[] = {
        {u"a<b&c''", u"a&lt;b&amp;c&apos;&apos;"},
        {u"&lt;", u"&amp;lt;"},
        {u"\"x\">", u"&quot;x&quot;&gt;"},
        {u"", u""},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(modMain::XmlEscape(q(c.input)), q(c.expected));
    }
}

// Encoding works on the UTF-8 bytes, so é, which is C3 A9, becomes %C3%A9. A space becomes %20 and
// not a plus, and the tilde is encoded too.
TEST(URLEncode, EncodesEveryByteButTheUnreservedFew) {
    const TextCase cases[] = {
        {u" ~.-_", u"%20%7E.-_"}, {u"", u""},
        {u"AZaz09", u"AZaz09"},   {u"\t\n+/", u"%09%0A%2B%2F"},
        {u"\u00e9", u"%C3%A9"},   {u"\U0001F600", u"%F0%9F%98%80"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(modMain::URLEncode(q(c.input)), q(c.expected)) << q(c.input).toStdString();
    }
}

// The tilde is the one character in these cases that comes out differently from URLEncode, which
// turns it into %7E.
TEST(OAuthEncode, KeepsTheTildeAndEncodesTheRestAsUrlEncode) {
    const TextCase cases[] = {
        {u"x~y", u"x~y"},
        {u" ~.-_&=?%+#/", u"%20~.-_%26%3D%3F%25%2B%23%2F"},
        {u"\u00e9", u"%C3%A9"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(modMain::OAuthEncode(q(c.input)), q(c.expected)) << q(c.input).toStdString();
    }
}

TEST(URLEncode, OverlongTextRaisesOverflow) {
    // 32767 characters, the largest signed 16-bit value, is the longest text accepted; one more
    // raises error 6.
    EXPECT_NO_THROW((void)modMain::URLEncode(QString(32767, u'a')));
    try {
        (void)modMain::URLEncode(QString(32768, u'a'));
        // Without this the test would pass when nothing is thrown.
        FAIL();
    } catch (const platform::RuntimeError& e) {
        EXPECT_EQ(e.number(), 6);
    }
}

// A percent sign with fewer than two characters after it stays as written, so x%4 is unchanged.
// Two characters that are not both hex digits empty the whole result, and so do bytes that do not
// form complete UTF-8, such as %C3 alone. Characters outside ASCII pass through as they are.
TEST(URLDecode, DecodesPlusAndEscapesAndRefusesBadOnes) {
    const TextCase cases[] = {
        {u"a+b", u"a b"},
        {u"%41", u"A"},
        {u"%4a%4A", u"JJ"},
        {u"100%", u"100%"},
        {u"x%4", u"x%4"},
        {u"%zz", u""},
        {u"ok%2", u"ok%2"},
        {u"%+1", u""},
        {u"%C3%A9t%C3%A9", u"\u00e9t\u00e9"},
        {u"%C3", u""},
        {u"\u00e9%20", u"\u00e9 "},
        {u"", u""},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(modMain::URLDecode(q(c.input)), q(c.expected)) << q(c.input).toStdString();
    }
    // Overlong text gives empty text here, where URLEncode raises an error.
    EXPECT_EQ(modMain::URLDecode(QString(32768, u'a')), QString());
}

TEST(URLCoding, RoundTripsAnyText) {
    // The sample holds a literal percent sign, spaces and characters of two, three and four UTF-8
    // bytes, so each must be encoded in a way that URLDecode can undo.
    const QString text = u"Grüße & 100% \"quoted\" / ? = 東京 \U0001F600"_qs;
    EXPECT_EQ(modMain::URLDecode(modMain::URLEncode(text)), text);
}

// The lowest byte of the number is red and the third is blue, while HTML writes red first:
// 0x123456 has red 56, green 34 and blue 12, giving #563412.
TEST(ColorToHTML, SwapsBlueAndRed) {
    EXPECT_EQ(modGeneric::ColorToHTML(0xFF), u"#FF0000"_qs);
    EXPECT_EQ(modGeneric::ColorToHTML(0), u"#000000"_qs);
    EXPECT_EQ(modGeneric::ColorToHTML(0x123456), u"#563412"_qs);
    EXPECT_EQ(modGeneric::ColorToHTML(static_cast<std::int32_t>(0x80000005u)), u"#050080"_qs);
}

TEST(FileExists, FilesFoldersPatternsAndBadPaths) {
    TempProgramFolder tmp;
    const QString file = tmp.writeFile(u"d/photo.jpg"_qs, "x");
    const QString hidden = tmp.writeFile(u"d/.hidden"_qs, "x");
    const QString folder = tmp.root() + u"/d"_qs;

    EXPECT_TRUE(modGeneric::FileExists(file));
    // Qt's folder listings leave out dot files unless asked for them, so a lookup built on them
    // has to include hidden entries.
    EXPECT_TRUE(modGeneric::FileExists(hidden));
    EXPECT_FALSE(modGeneric::FileExists(folder)) << "a folder is no file";
    EXPECT_FALSE(modGeneric::FileExists(folder + u"/"_qs));
    EXPECT_FALSE(modGeneric::FileExists(QString()));
    EXPECT_FALSE(modGeneric::FileExists(folder + u"/missing.jpg"_qs));
    // A pattern in the last part of the path is true as soon as one file matches.
    EXPECT_TRUE(modGeneric::FileExists(folder + u"/*.jpg"_qs));
    EXPECT_FALSE(modGeneric::FileExists(folder + u"/*.png"_qs));
    EXPECT_FALSE(modGeneric::FileExists(u"bad\0name"_qs));

    // With vbDirectory the answer turns round: folders count, with or without a final slash, and
    // plain files do not.
    EXPECT_TRUE(modGeneric::FileExists(folder, modGeneric::vbDirectory));
    EXPECT_TRUE(modGeneric::FileExists(folder + u"/"_qs, modGeneric::vbDirectory));
    EXPECT_FALSE(modGeneric::FileExists(file, modGeneric::vbDirectory));
}

TEST(ShellFileOperations, CopyOverwritesAndDeleteRemovesTrees) {
    TempProgramFolder tmp;
    const QString a = tmp.writeFile(u"a.jpg"_qs, "new content");
    const QString b = tmp.writeFile(u"b.jpg"_qs, "old");
    // QFile::copy refuses a target that already exists, so CopyFile has to replace it. The content
    // is read back below because the return value alone would not prove that.
    EXPECT_TRUE(modMain::CopyFile(a, b));
    QFile fb(b);
    ASSERT_TRUE(fb.open(QIODevice::ReadOnly));
    EXPECT_EQ(fb.readAll(), QByteArray("new content"));
    EXPECT_FALSE(modMain::CopyFile(tmp.root() + u"/missing"_qs, b));

    tmp.writeFile(u"tree/sub/x.txt"_qs, "x");
    // With false as the second argument the folder goes with everything in it, and a second call
    // reports false because the path is gone.
    EXPECT_TRUE(modMain::ShellDeletePath(tmp.root() + u"/tree"_qs, false));
    EXPECT_FALSE(QDir(tmp.root() + u"/tree"_qs).exists());
    EXPECT_FALSE(modMain::ShellDeletePath(tmp.root() + u"/tree"_qs, false)) << "nothing left to delete";

    // To the trash: the file leaves its folder and lands in the XDG trash.
    const QString c = tmp.writeFile(u"home/c.jpg"_qs, "c");
    EXPECT_TRUE(modMain::ShellDeletePath(c, true));
    EXPECT_FALSE(QFile::exists(c));
}

TEST(ShellFileOperations, DeleteFileQuietTakesPatternsAndLeavesFolders) {
    TempProgramFolder tmp;
    const QString one = tmp.writeFile(u"t/1.tmp"_qs, "1");
    const QString two = tmp.writeFile(u"t/2.tmp"_qs, "2");
    const QString keep = tmp.writeFile(u"t/keep.jpg"_qs, "k");
    // This folder matches the pattern as well, so only its being a folder keeps it from deletion.
    QDir().mkpath(tmp.root() + u"/t/dir.tmp"_qs);
    modMain::DeleteFileQuiet(tmp.root() + u"/t/*.tmp"_qs);
    EXPECT_FALSE(QFile::exists(one));
    EXPECT_FALSE(QFile::exists(two));
    EXPECT_TRUE(QFile::exists(keep));
    EXPECT_TRUE(QDir(tmp.root() + u"/t/dir.tmp"_qs).exists());
    modMain::DeleteFileQuiet(tmp.root() + u"/t/none"_qs); // ignored
}

TEST(Registry, ReadsValuesOrGivesTheDefault) {
    TempProgramFolder tmp;
    // The registry is an INI file whose sections are key paths. It is written before the first
    // lookup, and UserFolder is present with no text after the equals sign.
    tmp.writeFile(u"config/Korvanti/registry.ini"_qs, "[Software\\Dropbox]\n"
                                                      "InstallPath=/home/u/.dropbox-dist\n"
                                                      "[Software\\Microsoft\\SkyDrive]\n"
                                                      "UserFolder=\n");
    const auto hkcu = modRegistry::HKEY_CURRENT_USER;
    EXPECT_EQ(modRegistry::GetRegistryString(hkcu, u"Software\\Dropbox"_qs, u"InstallPath"_qs, u"def"_qs),
              u"/home/u/.dropbox-dist"_qs);
    EXPECT_EQ(modRegistry::GetRegistryString(hkcu, u"Software\\Dropbox"_qs, u"Missing"_qs, u"def"_qs),
              u"def"_qs);
    EXPECT_EQ(modRegistry::GetRegistryString(hkcu, u"Software\\Nobody"_qs, u"InstallPath"_qs, u"def"_qs),
              u"def"_qs);
    // The default stands in only for a missing key or value; a value that exists but is empty
    // comes back as empty text.
    EXPECT_EQ(modRegistry::GetRegistryString(hkcu, u"Software\\Microsoft\\SkyDrive"_qs, u"UserFolder"_qs,
                                             u"def"_qs),
              QString())
        << "an empty string value is empty text";
    // The same key and value exist under the current user, so getting the default proves that the
    // root key is taken into account.
    EXPECT_EQ(
        modRegistry::GetRegistryString(0x80000002u, u"Software\\Dropbox"_qs, u"InstallPath"_qs, u"def"_qs),
        u"def"_qs)
        << "only the current user's keys are there";
}

TEST(SpecialFolders, FollowTheSignedInUsersFolders) {
    TempProgramFolder tmp;
    // These three results lie under the temporary root, so the lookup must follow the folders set
    // up by tmp and not the real user's.
    EXPECT_EQ(modBrowseDialog::GetShellFolderPath(35), tmp.root() + u"/data"_qs);
    EXPECT_EQ(modBrowseDialog::GetShellFolderPath(28), tmp.root() + u"/config"_qs);
    EXPECT_EQ(modBrowseDialog::GetShellFolderPath(32), tmp.root() + u"/cache"_qs);
    EXPECT_EQ(modBrowseDialog::GetShellFolderPath(38), u"/opt"_qs);
    EXPECT_FALSE(modBrowseDialog::GetShellFolderPath(16).isEmpty());
    // No final slash, so a caller can append one and a file name without doubling it.
    EXPECT_FALSE(modBrowseDialog::GetShellFolderPath(16).endsWith(u'/'));
    // A number with no folder behind it gives empty text and raises nothing.
    EXPECT_EQ(modBrowseDialog::GetShellFolderPath(9999), QString());
    // The text is cut at its first zero character; text without one comes back whole.
    EXPECT_EQ(modBrowseDialog::TrimAtNul(u"abc\0def"_qs), u"abc"_qs);
    EXPECT_EQ(modBrowseDialog::TrimAtNul(u"abc"_qs), u"abc"_qs);
}

} // namespace
