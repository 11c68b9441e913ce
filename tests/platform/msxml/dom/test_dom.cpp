// Tests of the XML document layer on pugixml: paths, loading, saving and failed saves.

#include "platform/msxml/DOMDocument.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"

#include <QFile>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

using platform::msxml::DOMDocument;

namespace {

// The file's permission bits as the system keeps them.
unsigned modeOf(const QString& path) {
    // A failed stat gives all bits set, which no real mode can equal because the others are masked
    // to twelve bits.
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777u) : ~0u;
}

// Holds two uid elements, the first nested more deeply than the second, plus mixed text and
// attributes. The declaration, comment and indentation are there to be preserved by a save.
const QByteArray kDoc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<!-- user settings -->\n"
                        "<Settings>\n"
                        "  <UploadSize>800</UploadSize>\n"
                        "  <Deep><DropBox><Inner><uid>42</uid></Inner></DropBox></Deep>\n"
                        "  <DropBox><uid>second</uid></DropBox>\n"
                        "  <Mixed a=\"1\" b=\"two\">x<b>y</b>z</Mixed>\n"
                        "</Settings>\n";

TEST(DOMDocument, DescendantPathsSelectTheFirstMatchInDocumentOrder) {
    DOMDocument doc;
    ASSERT_TRUE(doc.loadXML(QString::fromUtf8(kDoc)));
    EXPECT_EQ(doc.selectSingleNode(u"//Settings//UploadSize"_qs).text(), u"800"_qs);
    // The first DropBox sits inside Deep, and its uid is one level further down in Inner. The
    // double slash spans such levels, so 42 is found before "second".
    EXPECT_EQ(doc.selectSingleNode(u"//Settings//DropBox//uid"_qs).text(), u"42"_qs);
    EXPECT_TRUE(doc.selectSingleNode(u"//Settings//Missing"_qs).isNull());
    EXPECT_TRUE(doc.selectSingleNode(u"//settings//UploadSize"_qs).isNull()) << "names are case-sensitive";
    // A path that does not parse gives a null node, the same as a path with no match.
    EXPECT_TRUE(doc.selectSingleNode(u"//[bad xpath"_qs).isNull());
    EXPECT_EQ(doc.selectNodes(u"//uid"_qs).size(), 2);

    const auto mixed = doc.selectSingleNode(u"//Mixed"_qs);
    EXPECT_EQ(mixed.text(), u"xyz"_qs);
    ASSERT_EQ(mixed.attributeCount(), 2);
    EXPECT_EQ(mixed.attributeName(1), u"b"_qs);
    EXPECT_EQ(mixed.attributeValue(1), u"two"_qs);
    EXPECT_EQ(mixed.getAttribute(u"a"_qs), u"1"_qs);
    // An index past the last attribute yields an empty string.
    EXPECT_EQ(mixed.attributeValue(5), QString());
    EXPECT_EQ(mixed.parentNode().nodeName(), u"Settings"_qs);
}

TEST(DOMDocument, LoadRefusesMissingAndMalformedFiles) {
    TempProgramFolder tmp;
    DOMDocument doc;
    EXPECT_FALSE(doc.load(tmp.root() + u"/none.xml"_qs));
    EXPECT_FALSE(doc.load(tmp.writeFile(u"bad.xml"_qs, "<Settings><a></Settings>")));
    EXPECT_FALSE(doc.load(tmp.writeFile(u"empty.xml"_qs, "")));
    EXPECT_FALSE(doc.load(tmp.root())) << "a folder is no document";
    EXPECT_TRUE(doc.selectSingleNode(u"//a"_qs).isNull());
}

TEST(DOMDocument, SaveKeepsEverythingUntouchedAndEscapesNewText) {
    TempProgramFolder tmp;
    const QString path = tmp.writeFile(u"s.xml"_qs, kDoc);
    {
        DOMDocument doc;
        ASSERT_TRUE(doc.load(path));
        doc.selectSingleNode(u"//UploadSize"_qs).setText(u"a&b<c>\"d\""_qs);
        ASSERT_TRUE(doc.save(path));
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray expected = kDoc;
    // In element text the ampersand and angle brackets are escaped, while the double quotes stay
    // as they are.
    expected.replace("<UploadSize>800</UploadSize>", "<UploadSize>a&amp;b&lt;c&gt;\"d\"</UploadSize>");
    EXPECT_EQ(f.readAll(), expected);

    DOMDocument again;
    ASSERT_TRUE(again.load(path));
    EXPECT_EQ(again.selectSingleNode(u"//UploadSize"_qs).text(), u"a&b<c>\"d\""_qs);
}

TEST(DOMDocument, FailedSaveLeavesTheOldFile) {
    TempProgramFolder tmp;
    const QString path = tmp.writeFile(u"s.xml"_qs, kDoc);
    DOMDocument doc;
    ASSERT_TRUE(doc.load(path));
    doc.selectSingleNode(u"//UploadSize"_qs).setText(u"1600"_qs);
    EXPECT_FALSE(doc.save(tmp.root() + u"/no/such/folder/s.xml"_qs));
    EXPECT_FALSE(doc.save(tmp.root())) << "a folder cannot be replaced by the document";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), kDoc);
}

// A write the file system cuts short (here the file size limit, which holds
// for root too; a full disk acts the same) fails the save and leaves the old
// document whole, instead of putting the truncated bytes in its place.
TEST(DOMDocument, ASaveCutShortFailsAndLeavesTheOldFile) {
    TempProgramFolder tmp;
    const QString path = tmp.writeFile(u"s.xml"_qs, kDoc);
    DOMDocument doc;
    ASSERT_TRUE(doc.load(path));
    doc.selectSingleNode(u"//UploadSize"_qs).setText(u"1600"_qs);
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Exceeding the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
    // write fail with an error that save can report.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered, so it can be raised again without special rights. Sixteen
    // bytes end well inside the document.
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is only kept here and judged after the limit and the signal handler are back,
    // because a failure report written to a file would run into the limit too.
    const bool saved = doc.save(path);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(saved);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), kDoc);
}

// The atomic save writes a new file: it must not fall back to the default
// mode, and it takes the mode asked for before any content is in it.
TEST(DOMDocument, SaveKeepsTheModeOrTakesTheGivenPermissions) {
    TempProgramFolder tmp;
    const QString path = tmp.writeFile(u"s.xml"_qs, kDoc);
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    ASSERT_TRUE(QFile::setPermissions(path, ownerOnly));
    DOMDocument doc;
    ASSERT_TRUE(doc.load(path));
    ASSERT_TRUE(doc.save(path));
    EXPECT_EQ(modeOf(path), 0600) << "an owner-only file stays so";

    // The file is now readable by everyone, so this checks that permissions passed to save win
    // over the mode of the file being replaced.
    ASSERT_TRUE(QFile::setPermissions(path, ownerOnly | QFile::ReadGroup | QFile::ReadOther));
    ASSERT_TRUE(doc.save(path, ownerOnly));
    EXPECT_EQ(modeOf(path), 0600);

    // No earlier file exists here to take a mode from, so the given permissions alone decide.
    const QString fresh = tmp.root() + u"/fresh.xml"_qs;
    ASSERT_TRUE(doc.save(fresh, ownerOnly));
    EXPECT_EQ(modeOf(fresh), 0600);
    DOMDocument again;
    ASSERT_TRUE(again.load(fresh));
    EXPECT_EQ(again.xml(), doc.xml());
}

// A settings document whose UploadSize holds its value 100,000 elements deep
// (about 700 KB): reading the text, replacing it and saving must neither
// recurse nor fail.
QByteArray deepDocument(int depth) {
    return "<Settings><UploadSize>" + QByteArray("<a>").repeated(depth) + "800" +
           QByteArray("</a>").repeated(depth) + "</UploadSize><Skin>1</Skin></Settings>";
}

TEST(DOMDocument, DeeplyNestedDocumentsReadReplaceAndSave) {
    constexpr int kDepth = 100000;
    TempProgramFolder tmp;
    const QString path = tmp.writeFile(u"deep.xml"_qs, deepDocument(kDepth));
    {
        DOMDocument doc;
        ASSERT_TRUE(doc.load(path));
        EXPECT_EQ(doc.selectSingleNode(u"//Settings//UploadSize"_qs).text(), u"800"_qs);
        // The root's text joins the texts below it without a separator: "800" and the "1" of Skin.
        EXPECT_EQ(doc.documentElement().text(), u"8001"_qs);
        EXPECT_EQ(doc.selectSingleNode(u"//Settings//Skin"_qs).text(), u"1"_qs);
        ASSERT_TRUE(doc.save(path)) << "the untouched deep content is written back";
    }
    {
        DOMDocument doc;
        ASSERT_TRUE(doc.load(path));
        EXPECT_EQ(doc.selectSingleNode(u"//UploadSize"_qs).text(), u"800"_qs);
        // Replacing the text drops all the nested elements, as the short document expected at the
        // end shows.
        doc.selectSingleNode(u"//UploadSize"_qs).setText(u"1600"_qs);
        ASSERT_TRUE(doc.save(path));
    }
    DOMDocument doc;
    ASSERT_TRUE(doc.load(path));
    EXPECT_EQ(doc.xml(), u"<Settings><UploadSize>1600</UploadSize><Skin>1</Skin></Settings>\n"_qs);
}

TEST(DOMDocument, TextOfMixedContentKeepsDocumentOrder) {
    DOMDocument doc;
    // The expected text follows the source from a to g: CDATA counts as text, the comment's x is
    // left out, and empty elements add nothing.
    ASSERT_TRUE(doc.loadXML(u"<r>a<b>b<c/>c<d>d<e>e</e></d></b><![CDATA[f]]><!--x-->g<h><i/></h></r>"_qs));
    EXPECT_EQ(doc.documentElement().text(), u"abcdefg"_qs);
    EXPECT_EQ(doc.selectSingleNode(u"//d"_qs).text(), u"de"_qs);
    EXPECT_EQ(doc.selectSingleNode(u"//h"_qs).text(), QString());
    // Only direct children of r are counted: "a", the CDATA "f", then "g". The text inside b does
    // not take a number.
    EXPECT_EQ(doc.selectSingleNode(u"//r/text()[3]"_qs).text(), u"g"_qs);
}

// Only regular files of a sane size are documents: a FIFO in the place of the
// file must not block the load (nothing will ever write to it), a device
// must not be read for ever.
TEST(DOMDocument, LoadReadsOnlyRegularFilesOfSaneSize) {
    TempProgramFolder tmp;
    DOMDocument doc;
    const QString fifo = tmp.root() + u"/fifo.xml"_qs;
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(doc.load(fifo));
    EXPECT_FALSE(doc.load(u"/dev/zero"_qs));
    EXPECT_FALSE(doc.load(u"/dev/null"_qs));

    const QString big = tmp.writeFile(u"big.xml"_qs, "<Settings/>");
    // This load succeeds first, so the null node after the refused one shows that a failed load
    // also discards the document held before.
    ASSERT_TRUE(doc.load(big));
    QFile f(big);
    // One byte beyond the limit, to test the boundary itself.
    ASSERT_TRUE(f.resize(DOMDocument::kMaxDocumentBytes + 1));
    EXPECT_FALSE(doc.load(big)) << "a file over the limit is not read";
    EXPECT_TRUE(doc.selectSingleNode(u"//Settings"_qs).isNull());

    const QString link = tmp.root() + u"/link.xml"_qs;
    ASSERT_TRUE(QFile::link(tmp.writeFile(u"target.xml"_qs, "<Settings/>"), link));
    EXPECT_TRUE(doc.load(link)) << "a link to a regular file is that file";
}

} // namespace
