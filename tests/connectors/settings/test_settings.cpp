// Tests of the settings document: the shipped elements, sealed tokens and writes that touch only their
// elements.

#include "connectors/ProtectedSetting.h"
#include "connectors/SettingsDocument.h"
#include "platform/crypto/DataProtection.h"
#include "platform/msxml/DOMDocument.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace Path = SettingsDocument::Path;
using SettingsDocument::WriteResult;

namespace {

// The file's permission bits as the system keeps them.
unsigned modeOf(const QString& path) {
    struct stat st {};
    // The mask drops the file type: a regular file with st_mode 0100600 gives 0600. A failed stat
    // gives ~0u, which no masked mode can equal, so a missing file fails the comparison.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777u) : ~0u;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    // An unreadable file looks the same as an empty one here, so a check that some text is absent
    // means little unless another check finds something present.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class SettingsDocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        tmp.installShippedFiles();
        // Joined without a separator, so programFolder() has to end in a slash. The fixture is
        // built anew for each test, and edits go to that test's own copy.
        file = tmp.programFolder() + u"Data/Settings.xml"_qs;
    }
    TempProgramFolder tmp;
    QString file;
};

TEST_F(SettingsDocumentTest, ShippedDocumentHoldsEveryElementWithValuesOfTheirForm) {
    const QList<QString>& all = SettingsDocument::allPaths();
    const auto values = SettingsDocument::read(file, all);
    ASSERT_TRUE(values);
    ASSERT_EQ(values->size(), all.size());
    EXPECT_TRUE(QList<QString>({u"0"_qs, u"800"_qs, u"1024"_qs, u"1600"_qs})
                    .contains(values->value(Path::UploadSize)));
    // toInt gives 0 on failure, which is a valid skin; without ok an empty or non-numeric value
    // would pass.
    bool ok = false;
    const int skin = values->value(Path::Skin).toInt(&ok);
    EXPECT_TRUE(ok && skin >= 0 && skin <= 5);
    for (const QString& p : {Path::UploadPrompt, Path::StartupPrompt}) {
        EXPECT_TRUE(values->value(p) == u"True"_qs || values->value(p) == u"False"_qs);
    }
    // Skips the four general settings checked above, which therefore have to come first in
    // allPaths(). The remaining elements ship empty, and a null QString compares equal to an empty
    // one.
    for (const QString& p : all.mid(4)) {
        EXPECT_EQ(values->value(p), QString()) << p.toStdString();
    }
}

TEST_F(SettingsDocumentTest, TokensAreStoredSealedAndReadBackExactly) {
    const QString token = u"tok&en<with>markup\"'"_qs;
    ASSERT_EQ(SettingsDocument::write(file, {{Path::DropBoxUid, u"1234"_qs},
                                             {Path::DropBoxToken, token},
                                             {Path::DropBoxTokenSecret, u"s3cr3t"_qs}}),
              WriteResult::Written);
    const QByteArray raw = readAll(file);
    EXPECT_FALSE(raw.contains("s3cr3t"));
    // Searching for the whole token would prove nothing, since XML would write its & and < as
    // entities even if it were stored plain. The letters of "markup" survive escaping, so they
    // would show up.
    EXPECT_FALSE(raw.contains("markup"));
    EXPECT_TRUE(raw.contains("<uid>1234</uid>")) << "identifiers stay plain";

    const auto values = SettingsDocument::read(file, {Path::DropBoxToken, Path::DropBoxTokenSecret});
    ASSERT_TRUE(values);
    EXPECT_EQ(values->value(Path::DropBoxToken), token);
    EXPECT_EQ(values->value(Path::DropBoxTokenSecret), u"s3cr3t"_qs);
}

TEST_F(SettingsDocumentTest, WritingTouchesOnlyTheGivenElements) {
    const QByteArray before = readAll(file);
    ASSERT_EQ(SettingsDocument::write(file, {{Path::Skin, u"3"_qs}}), WriteResult::Written);
    // Comparing whole files also catches changes in white space, element order or the other
    // values, not just a wrong Skin.
    QByteArray expected = before;
    expected.replace("<Skin>0</Skin>", "<Skin>3</Skin>");
    EXPECT_EQ(readAll(file), expected);
}

TEST_F(SettingsDocumentTest, PlainTokensStillReadAndBecomeSealedOnTheNextWrite) {
    platform::msxml::DOMDocument doc;
    ASSERT_TRUE(doc.load(file));
    // Set directly in the document, so the token reaches the disk without a marker, as an unsealed
    // value.
    doc.selectSingleNode(Path::DropBoxToken).setText(u"plainToken123"_qs);
    ASSERT_TRUE(doc.save(file));

    EXPECT_EQ(SettingsDocument::readValue(file, Path::DropBoxToken), u"plainToken123"_qs);
    ASSERT_EQ(SettingsDocument::write(file, {{Path::DropBoxToken, u"plainToken123"_qs}}),
              WriteResult::Written);
    EXPECT_FALSE(readAll(file).contains("plainToken123"));
    EXPECT_EQ(SettingsDocument::readValue(file, Path::DropBoxToken), u"plainToken123"_qs);
}

TEST_F(SettingsDocumentTest, DocumentFromAnotherComputerLeavesEveryServiceUnlinked) {
    // The identity outlives the test, so it is put back before the result is asserted: a failing
    // ASSERT returns at once and would leave the other identity in place for later tests.
    platform::crypto::setMachineIdentityForTesting("the other computer");
    const auto written = SettingsDocument::write(file, {{Path::GoogleAccessToken, u"ya29.abc"_qs},
                                                        {Path::FlickrAccessToken, u"72157-x"_qs},
                                                        {Path::Skin, u"2"_qs}});
    platform::crypto::setMachineIdentityForTesting({});
    ASSERT_EQ(written, WriteResult::Written);

    const auto values =
        SettingsDocument::read(file, {Path::GoogleAccessToken, Path::FlickrAccessToken, Path::Skin});
    // Tokens that cannot be unsealed do not fail the read as a whole; they come back empty beside
    // the values that are fine.
    ASSERT_TRUE(values);
    EXPECT_EQ(values->value(Path::GoogleAccessToken), QString());
    EXPECT_EQ(values->value(Path::FlickrAccessToken), QString());
    EXPECT_EQ(values->value(Path::Skin), u"2"_qs) << "general settings still apply";
}

TEST_F(SettingsDocumentTest, BadDocumentsAndMissingElementsWriteNothing) {
    const QString missing = tmp.root() + u"/none.xml"_qs;
    EXPECT_FALSE(SettingsDocument::read(missing, {Path::Skin}));
    EXPECT_EQ(SettingsDocument::readValue(missing, Path::Skin, u"def"_qs), u"def"_qs);
    EXPECT_EQ(SettingsDocument::write(missing, {{Path::Skin, u"1"_qs}}), WriteResult::NotLoaded);
    EXPECT_FALSE(QFile::exists(missing));

    // The root element is never closed, so the text is not well-formed and loading fails before
    // anything can be saved.
    const QString broken = tmp.writeFile(u"broken.xml"_qs, "<Settings><Skin>1</Skin>");
    EXPECT_EQ(SettingsDocument::write(broken, {{Path::Skin, u"2"_qs}}), WriteResult::NotLoaded);
    EXPECT_EQ(readAll(broken), QByteArray("<Settings><Skin>1</Skin>"));

    const QByteArray partial = "<Settings><Skin>1</Skin></Settings>";
    const QString lacking = tmp.writeFile(u"lacking.xml"_qs, partial);
    // Skin exists here and the uid does not. One missing element stops the whole write, so Skin
    // stays 1 instead of becoming 2.
    EXPECT_EQ(SettingsDocument::write(lacking, {{Path::Skin, u"2"_qs}, {Path::DropBoxUid, u"9"_qs}}),
              WriteResult::MissingElement);
    EXPECT_EQ(readAll(lacking), partial) << "no element is ever added";
}

// A document with about 100,000 elements nested inside a value that is read
// at every start: the value reads, and a write replaces the deep content.
TEST_F(SettingsDocumentTest, DeeplyNestedValueReadsAndIsReplaced) {
    // Deep enough that a parser or tree walk recursing once per element would be likely to exhaust
    // the stack.
    constexpr int kDepth = 100000;
    QByteArray doc = readAll(file);
    ASSERT_TRUE(doc.contains("<Skin>0</Skin>"));
    doc.replace("<Skin>0</Skin>", "<Skin>" + QByteArray("<x>").repeated(kDepth) + "4" +
                                      QByteArray("</x>").repeated(kDepth) + "</Skin>");
    // writeFile takes a path relative to the root, so the root and the slash after it are cut off:
    // /tmp/a/Data/S.xml under /tmp/a becomes Data/S.xml.
    tmp.writeFile(file.mid(tmp.root().size() + 1), doc);

    const auto values = SettingsDocument::read(file, SettingsDocument::allPaths());
    ASSERT_TRUE(values);
    EXPECT_EQ(values->value(Path::Skin), u"4"_qs);
    ASSERT_EQ(SettingsDocument::write(file, {{Path::Skin, u"2"_qs}}), WriteResult::Written);
    EXPECT_TRUE(readAll(file).contains("<Skin>2</Skin>"));
    EXPECT_EQ(SettingsDocument::readValue(file, Path::Skin), u"2"_qs);
}

// The document holds the tokens: a write leaves it readable by its owner
// only, whatever mode an older installation gave it.
TEST_F(SettingsDocumentTest, WriteKeepsTheDocumentPrivateToItsOwner) {
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                QFile::ReadOther));
    ASSERT_EQ(SettingsDocument::write(file, {{Path::FlickrAccessToken, u"72157-abc"_qs}}),
              WriteResult::Written);
    EXPECT_EQ(modeOf(file), 0600);
    ASSERT_EQ(SettingsDocument::write(file, {{Path::Skin, u"1"_qs}}), WriteResult::Written);
    EXPECT_EQ(modeOf(file), 0600);
    EXPECT_EQ(SettingsDocument::readValue(file, Path::FlickrAccessToken), u"72157-abc"_qs);
}

// Plain tokens of an older document are sealed by the next write of any
// value, not only when their own element is written again.
TEST_F(SettingsDocumentTest, AnyWriteSealsPlainTokensOfAnOlderDocument) {
    platform::msxml::DOMDocument doc;
    ASSERT_TRUE(doc.load(file));
    doc.selectSingleNode(Path::GoogleRefreshToken).setText(u"1/plainRefresh"_qs);
    doc.selectSingleNode(Path::DropBoxTokenSecret).setText(u"plainSecret"_qs);
    doc.selectSingleNode(Path::DropBoxUid).setText(u"778899"_qs);
    ASSERT_TRUE(doc.save(file));

    ASSERT_EQ(SettingsDocument::write(file, {{Path::Skin, u"5"_qs}}), WriteResult::Written);
    const QByteArray raw = readAll(file);
    EXPECT_FALSE(raw.contains("plainRefresh"));
    EXPECT_FALSE(raw.contains("plainSecret"));
    EXPECT_TRUE(raw.contains("<uid>778899</uid>")) << "identifiers are no tokens";
    const auto values = SettingsDocument::read(file, SettingsDocument::allPaths());
    ASSERT_TRUE(values);
    EXPECT_EQ(values->value(Path::GoogleRefreshToken), u"1/plainRefresh"_qs);
    EXPECT_EQ(values->value(Path::DropBoxTokenSecret), u"plainSecret"_qs);
    EXPECT_EQ(values->value(Path::Skin), u"5"_qs);
    EXPECT_EQ(values->value(Path::FacebookAccessToken), QString()) << "empty stays empty";
}

TEST(ProtectedSetting, MarkerFormAndFailures) {
    EXPECT_EQ(modMain::ProtectSetting(QString()), QString());
    const QString stored = modMain::ProtectSetting(u"abc"_qs);
    EXPECT_TRUE(stored.startsWith(QString::fromUtf16(modMain::kProtectedMarker)));
    EXPECT_EQ(modMain::UnprotectSetting(stored), u"abc"_qs);
    // Text without the marker passes through unchanged, which is what lets plain tokens of older
    // documents still be read.
    EXPECT_EQ(modMain::UnprotectSetting(u"plain"_qs), u"plain"_qs);
    const QString marker = QString::fromUtf16(modMain::kProtectedMarker);
    // Once the marker is present, failure gives an empty string and never the stored text. The
    // three cases are text that is not base64, base64 that ProtectSetting did not make, and a
    // sealed value that lost its last four characters.
    EXPECT_EQ(modMain::UnprotectSetting(marker + u"not base64!"_qs), QString());
    EXPECT_EQ(modMain::UnprotectSetting(marker + u"AAAA"_qs), QString());
    EXPECT_EQ(modMain::UnprotectSetting(stored.left(stored.size() - 4)), QString());
}

} // namespace
