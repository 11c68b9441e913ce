// Tests of the desktop clients' sync folders and the Skype location, from the registry file and the clients'
// own files.

#include "connectors/SettingsDocument.h"
#include "connectors/clients/modMain.h"
#include "foundation/ProgramState.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace clients = connectors::modMain;

namespace {

// A host file of the desktop client's layout: the Base64 of a 30-byte key on
// the first line, the Base64 of the sync folder's UTF-8 bytes on the second.
QByteArray hostFile(const QByteArray& key, const QByteArray& folder) {
    // Thirty bytes give exactly 40 Base64 characters without padding, so with either key below the
    // first line is 40 characters long.
    return key.toBase64() + "\n" + folder.toBase64() + "\n";
}

// Thirty single-byte characters, so counting bytes or characters gives the same result; binaryKey
// is the case where a parser that counts characters would cut the folder at the wrong place.
const QByteArray asciiKey = QByteArrayLiteral("0123456789abcdefghijklmnopqrst");
// 30 bytes that are far fewer than 30 UTF-8 characters (and partly no UTF-8 at all).
const QByteArray binaryKey = QByteArray("\xc3\xa9\xe2\x82\xac\xf0\x9f\x93\xb7\xff\xfe\x00\x01\x80\x81"
                                        "\xc3\xa9\xe2\x82\xac\xf0\x9f\x93\xb7\xff\xfe\x00\x01\x80\x81",
                                        30);

// Builds the part of the file that matters to the parser: the marker, four bytes, the folder, then
// 0x1e as its end. Without the separator the folder runs to the end of the data, which must not be
// accepted.
QByteArray syncConfig(const QByteArray& folder, bool separator = true) {
    // QByteArrayLiteral takes its length from the literal, so the NUL inside is kept; read as a
    // plain C string the text would end there.
    QByteArray c = QByteArrayLiteral("SQLite format 3\0\x01\x02 data");
    c += "local_sync_root_pathvalue";
    c += QByteArray("\x01\x02\x03\x04", 4);
    c += folder;
    if (separator) {
        c += '\x1e';
        // A second record after the separator shows that the folder ends at the first 0x1e, not at
        // the last one.
        c += "max_cache_sizevalue\x1e";
    }
    return c;
}

void writeRegistry(TempProgramFolder& tmp, const QByteArray& ini) {
    tmp.writeFile(u"config/Korvanti/registry.ini"_qs, ini);
}

QString makeProgram(TempProgramFolder& tmp, const QString& relative, bool executable = true) {
    const QString path = tmp.writeFile(relative, "#!/bin/sh\n");
    QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner;
    if (executable) {
        p |= QFile::ExeOwner;
    }
    QFile(path).setPermissions(p);
    return path;
}

class ClientsTest : public ::testing::Test {
protected:
    void SetUp() override { ProgramState = ProgramStateRecord{}; }
    TempProgramFolder tmp;
};

} // namespace

TEST(DropboxHostFile, DecodesTheFolderAfterTheKeyBytes) {
    const struct {
        const char* what;
        QByteArray content;
        QString folder;
    } cases[] = {
        {"plain", hostFile(asciiKey, "/home/u/Dropbox"), u"/home/u/Dropbox"_qs},
        {"key of multi-byte and invalid bytes", hostFile(binaryKey, "/home/u/Dropbox"),
         u"/home/u/Dropbox"_qs},
        {"non-ASCII folder", hostFile(asciiKey, "/home/u/Fotos M\xc3\xbcller \xe5\x86\x99\xe7\x9c\x9f"),
         QString::fromUtf8("/home/u/Fotos Müller 写真")},
        {"CR LF lines", asciiKey.toBase64() + "\r\n" + QByteArray("/d/x").toBase64() + "\r\n", u"/d/x"_qs},
        {"trailing separator", hostFile(asciiKey, "/home/u/Dropbox/"), u"/home/u/Dropbox"_qs},
        {"key only", asciiKey.toBase64() + "\n", QString()},
        {"a first line shorter than 40 characters: the skip eats the folder's start",
         QByteArray(24, 'k').toBase64() + "\n" + QByteArray("/home/u/Dropbox").toBase64(), QString()},
        {"empty folder", hostFile(asciiKey, ""), QString()},
        {"relative folder", hostFile(asciiKey, "Dropbox"), QString()},
        {"root", hostFile(asciiKey, "/"), QString()},
        {"a Qt resource path", hostFile(asciiKey, ":/images"), QString()},
        {"folder not UTF-8", hostFile(asciiKey, "/home/\xff\xfe"), QString()},
        {"NUL in folder", hostFile(asciiKey, QByteArray("/home/a\0b", 9)), QString()},
        {"length not a multiple of 4", "abc", QString()},
        {"empty file", QByteArray(), QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(clients::DropboxFolderFromHostFile(c.content), c.folder) << c.what;
    }
}

TEST(GoogleDriveSyncConfig, TakesTheFolderUpToTheRecordSeparator) {
    // The "no marker" row lacks the word value behind local_sync_root_path, and the row with the
    // marker at the end has only two of the four bytes that stand before a folder.
    const struct {
        const char* what;
        QByteArray content;
        QString folder;
    } cases[] = {
        {"plain", syncConfig("/home/u/Google Drive"), u"/home/u/Google Drive"_qs},
        {"non-ASCII", syncConfig("/home/u/Dokumente \xc3\xa4"), QString::fromUtf8("/home/u/Dokumente ä")},
        {"no separator", syncConfig("/home/u/Google Drive", false), QString()},
        {"no marker", QByteArrayLiteral("local_sync_root_path /x\x1e"), QString()},
        {"marker at the very end", QByteArrayLiteral("local_sync_root_pathvalue\x01\x02"), QString()},
        {"empty folder", syncConfig(""), QString()},
        {"relative folder", syncConfig("Google Drive"), QString()},
        {"a Qt resource path", syncConfig(":\x03//"), QString()},
        {"not UTF-8", syncConfig("/home/\xc3"), QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(clients::GoogleDriveFolderFromSyncConfig(c.content), c.folder) << c.what;
    }
}

TEST_F(ClientsTest, DropboxCreatesAppsAndTheProgramFolderInAnExistingSyncFolder) {
    // The home folder itself holds a "bin" component: only the final one names the host file.
    const QString dropboxDir = tmp.root() + u"/bin/u/.dropbox"_qs;
    const QString sync = tmp.root() + u"/bin/u/Dropbox Fotos"_qs;
    QDir().mkpath(sync);
    tmp.writeFile(u"bin/u/.dropbox/host.db"_qs, hostFile(binaryKey, sync.toUtf8()));
    // The host file is looked for in place of the last bin: root/bin/u/.dropbox/bin leads to
    // root/bin/u/.dropbox/host.db. Cutting at the first bin would end in the temporary root, where
    // there is no host file.
    writeRegistry(tmp, "[Software\\Dropbox]\nInstallPath=" + dropboxDir.toUtf8() + "/bin\n");

    EXPECT_EQ(clients::GetDropboxFolder(), sync + u"/Apps/Zembra/"_qs);
    EXPECT_TRUE(QFileInfo(sync + u"/Apps/Zembra"_qs).isDir());
    // Again: the existing folders are reused.
    EXPECT_EQ(clients::GetDropboxFolder(), sync + u"/Apps/Zembra/"_qs);
}

TEST_F(ClientsTest, DropboxOfTheLinuxClientIsFoundWithoutARegistryValue) {
    const QString sync = tmp.root() + u"/home/Dropbox"_qs;
    // Writing the host file also makes the folder home, so the sync folder lacks only its own last
    // level.
    tmp.writeFile(u"home/.dropbox/host.db"_qs, hostFile(asciiKey, sync.toUtf8()));
    // The sync folder itself is missing: it is created, then Apps and Zembra.
    EXPECT_EQ(clients::GetDropboxFolder(), sync + u"/Apps/Zembra/"_qs);
    EXPECT_TRUE(QFileInfo(sync + u"/Apps/Zembra"_qs).isDir());

    // A registry value wins over the trace.
    writeRegistry(tmp, "[Software\\Dropbox]\nInstallPath=" + tmp.root().toUtf8() + "/nowhere/bin\n");
    // The value leads to a host file that does not exist, and the lookup ends there: the trace
    // under home is still in place but is not tried.
    EXPECT_EQ(clients::GetDropboxFolder(), QString());
}

TEST_F(ClientsTest, DropboxGivesEmptyTextWithoutAUsableHostFile) {
    const QString sync = tmp.root() + u"/sync"_qs;
    // This host file exists and names a valid folder, so the rows below fail on the install path
    // alone. The name clientbin ends in the letters bin but has no component of that name.
    const QString host = tmp.writeFile(u"client/host.db"_qs, hostFile(asciiKey, sync.toUtf8()));
    const struct {
        const char* what;
        QByteArray installPath;
    } cases[] = {
        {"no final bin", tmp.root().toUtf8() + "/client"},
        {"bin inside a name", tmp.root().toUtf8() + "/clientbin"},
        {"the host file itself", host.toUtf8()},
        {"no host file there", tmp.root().toUtf8() + "/other/bin"},
    };
    for (const auto& c : cases) {
        writeRegistry(tmp, "[Software\\Dropbox]\nInstallPath=" + c.installPath + "\n");
        EXPECT_EQ(clients::GetDropboxFolder(), QString()) << c.what;
    }
    EXPECT_FALSE(QFileInfo::exists(sync)) << "nothing is created for a client that is not found";

    // Host files that name no folder: nothing is created anywhere.
    writeRegistry(tmp, "[Software\\Dropbox]\nInstallPath=" + tmp.root().toUtf8() + "/client/bin\n");
    // The path now leads to client/host.db, so only its content decides. Apps is a relative name,
    // which would be made in the current folder if it were taken.
    for (const QByteArray& content :
         {hostFile(asciiKey, ""), hostFile(asciiKey, "Apps"), QByteArray("%%%")}) {
        tmp.writeFile(u"client/host.db"_qs, content);
        EXPECT_EQ(clients::GetDropboxFolder(), QString());
    }
    EXPECT_FALSE(QFileInfo::exists(QDir::currentPath() + u"/Apps"_qs));

    // A host file that is a folder, or a sync folder whose parent is missing.
    QFile::remove(host);
    // A folder at this path exists but cannot be read as a file, so a test for existence alone is
    // not enough.
    QDir().mkpath(host);
    EXPECT_EQ(clients::GetDropboxFolder(), QString());
    QDir(host).removeRecursively();
    // Only the last level of the sync folder may be missing. Here a and a/b are missing too, so
    // the lookup gives an empty text.
    tmp.writeFile(u"client/host.db"_qs, hostFile(asciiKey, (tmp.root() + u"/a/b/c"_qs).toUtf8()));
    EXPECT_EQ(clients::GetDropboxFolder(), QString());
}

TEST_F(ClientsTest, GoogleDriveIsReadWhereTheClientKeepsItAndLeavesNoCopy) {
    EXPECT_EQ(clients::GetGoogleDriveFolder(), QString());
    const QString sync = tmp.root() + u"/home/Google Drive"_qs;
    tmp.writeFile(u"config/Google/Drive/sync_config.db"_qs, syncConfig(sync.toUtf8()));
    // A stale copy where the program once copied the file is never read.
    tmp.writeFile(u"data/Korvanti/Zembra/Resources/gtemp.db"_qs, syncConfig("/stale"));
    EXPECT_EQ(clients::GetGoogleDriveFolder(), sync + u"/"_qs);
    EXPECT_FALSE(QFileInfo::exists(sync)) << "the Google Drive folder is not created";
    // With the stale copy gone, a gtemp.db found after the next call could only come from that
    // call.
    QFile::remove(tmp.programFolder() + u"Resources/gtemp.db"_qs);
    EXPECT_EQ(clients::GetGoogleDriveFolder(), sync + u"/"_qs);
    EXPECT_FALSE(QFileInfo::exists(tmp.programFolder() + u"Resources/gtemp.db"_qs));

    // The same client file, now without the end mark, gives nothing although the calls before
    // found the folder: no earlier result is kept.
    tmp.writeFile(u"config/Google/Drive/sync_config.db"_qs, syncConfig(sync.toUtf8(), false));
    EXPECT_EQ(clients::GetGoogleDriveFolder(), QString());
}

TEST_F(ClientsTest, SkyDriveFolderIsCreatedAgainWhenDeleted) {
    EXPECT_EQ(clients::GetSkyDriveFolder(), QString());
    writeRegistry(tmp, "[Software\\Microsoft\\SkyDrive]\nUserFolder=\n");
    EXPECT_EQ(clients::GetSkyDriveFolder(), QString());

    const QString folder = tmp.root() + u"/home/SkyDrive"_qs;
    writeRegistry(tmp, "[Software\\Microsoft\\SkyDrive]\nUserFolder=" + folder.toUtf8() + "\n");
    EXPECT_EQ(clients::GetSkyDriveFolder(), folder + u"/"_qs);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // Asserted, since the creation checked below proves nothing while the folder still exists.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    EXPECT_EQ(clients::GetSkyDriveFolder(), folder + u"/"_qs);
    EXPECT_TRUE(QFileInfo(folder).isDir());

    writeRegistry(tmp, "[Software\\Microsoft\\SkyDrive]\nUserFolder=SkyDrive\n");
    EXPECT_EQ(clients::GetSkyDriveFolder(), QString())
        << "a relative folder is not made in the current folder";
}

TEST_F(ClientsTest, SkypeFromTheSettingsThenTheRegistry) {
    tmp.installShippedFiles();
    ProgramState.strSettingsFile = tmp.programFolder() + u"Data/Settings.xml"_qs;
    const QString fromSettings = makeProgram(tmp, u"opt/Skype/skype"_qs);
    const QString fromRegistry = makeProgram(tmp, u"usr/bin/skype"_qs);
    const QString notRunnable = makeProgram(tmp, u"usr/bin/skype.txt"_qs, false);
    // Folders usually carry execute permission too, so a lookup that checked only that bit would
    // take this one for a program.
    const QString folder = tmp.root() + u"/usr"_qs;
    using SettingsDocument::write;
    using SettingsDocument::WriteResult;
    const QString skypePath = SettingsDocument::Path::SkypePath;

    // Both sources name a runnable program here, so the result shows which one is asked first.
    ASSERT_EQ(write(ProgramState.strSettingsFile, {{skypePath, fromSettings}}), WriteResult::Written);
    writeRegistry(tmp, "[Software\\Skype\\Phone]\nSkypePath=" + fromRegistry.toUtf8() + "\n");
    EXPECT_TRUE(clients::GetSkypePath());
    EXPECT_EQ(ProgramState.strSkypePath, fromSettings);

    // A stale path in the settings falls back to the registry value.
    QFile::remove(fromSettings);
    EXPECT_TRUE(clients::GetSkypePath());
    EXPECT_EQ(ProgramState.strSkypePath, fromRegistry);

    // Neither runs: not found, and the path is empty.
    for (const QString& bad : {notRunnable, folder, tmp.root() + u"/usr/bin/sky*"_qs, QString()}) {
        // The settings still name the deleted program, so each round has to fail on both sources.
        // The text sky* would match the runnable skype if it were treated as a pattern.
        writeRegistry(tmp, "[Software\\Skype\\Phone]\nSkypePath=" + bad.toUtf8() + "\n");
        // A leftover value shows that a failed lookup clears the path instead of leaving the old
        // one.
        ProgramState.strSkypePath = u"old"_qs;
        EXPECT_FALSE(clients::GetSkypePath()) << bad.toStdString();
        EXPECT_EQ(ProgramState.strSkypePath, QString());
    }

    // A settings document that does not load is passed over.
    ProgramState.strSettingsFile = tmp.root() + u"/missing.xml"_qs;
    writeRegistry(tmp, "[Software\\Skype\\Phone]\nSkypePath=" + fromRegistry.toUtf8() + "\n");
    EXPECT_TRUE(clients::GetSkypePath());
    EXPECT_EQ(ProgramState.strSkypePath, fromRegistry);
}
