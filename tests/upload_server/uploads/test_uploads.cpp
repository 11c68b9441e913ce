// The five upload functions against local fake services that check what
// arrives on their own: OAuth signatures with oauthlib, multipart bodies with
// Python's email parser, Flickr's api_sig with hashlib.
#include "UploadFixture.h"
#include "upload_server/clsDropbox.h"
#include "upload_server/clsFacebook.h"
#include "upload_server/clsFlickr.h"
#include "upload_server/clsGoogle.h"
#include "upload_server/clsSkydrive.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QUrl>
#include <QUrlQuery>
#include <functional>
#include <set>

namespace {

// The recorded path holds the query too. Without a question mark indexOf gives -1, so mid starts
// at 0 and the whole path is read as a query.
QUrlQuery queryOf(const QJsonObject& record) {
    const QString path = record.value(QStringLiteral("path")).toString();
    return QUrlQuery(path.mid(path.indexOf(QLatin1Char('?')) + 1));
}

// Without a question mark left receives -1 and returns the whole path, so this also works for
// addresses that have no query.
QString pathOf(const QJsonObject& record) {
    const QString path = record.value(QStringLiteral("path")).toString();
    return path.left(path.indexOf(QLatin1Char('?')));
}

QJsonObject multipart(const QJsonObject& record) {
    return record.value(QStringLiteral("multipart")).toObject();
}

// A missing key reads as false, so expecting false also passes when the fake recorded nothing
// under that name.
bool flag(const QJsonObject& o, const char* key) {
    return o.value(QLatin1String(key)).toBool();
}

// File names Linux allows that mean something in an address, a JSON text or
// a part header, and one made to add a header of its own.
const QStringList OddNames = {
    QStringLiteral("a&b=c.jpg"),
    QStringLiteral("what?.jpg"),
    QStringLiteral("100%.jpg"),
    QStringLiteral("1+1 %41.jpg"),
    QStringLiteral("#1.jpg"),
    QStringLiteral("say \"hi\".jpg"),
    QStringLiteral("back\\slash.jpg"),
    QStringLiteral("line\r\nbreak.jpg"),
    QStringLiteral("tilde~.jpg"),
    QStringLiteral("f\u00fcr & m\u00e9.jpg"),
    QStringLiteral("x\"\r\nX-Added: 1\r\n\r\n.jpg"),
};

QStringList stringsOf(const QJsonValue& array) {
    QStringList out;
    for (const QJsonValue& v : array.toArray()) {
        out.append(v.toString());
    }
    return out;
}

// The names come back as a list, so comparing it as a whole finds an added header as well as a
// missing or moved one.
QStringList headerNames(const QJsonObject& part) {
    return stringsOf(part.value(QStringLiteral("header_names")));
}

// One object of each service class, called directly as a client may call it.
class UploadFunctions : public UploadTest {
protected:
    // The objects live as long as the test, so a test that uploads twice also checks that the
    // first call leaves nothing behind that disturbs the second.
    clsDropbox dropbox;
    clsGoogle google;
    clsSkydrive skydrive;
    clsFacebook facebook;
    clsFlickr flickr;
};

} // namespace

// ---- Dropbox ----------------------------------------------------------------

TEST_F(UploadFunctions, DropboxSignsEveryFileAndSendsItsBytes) {
    // The second file is answered with 500, yet the call gives true and the third file is still
    // sent: a refused file does not end the job, and the result follows the last answer.
    start({QStringLiteral("200"), QStringLiteral("500"), QStringLiteral("200")});
    const QString a = photo(QStringLiteral("my photo.jpg"));
    const QString b = photo(QStringLiteral("b.png"), 50, 50, "png");
    const QString c = photo(QStringLiteral("f\u00fcr.jpg"));
    // Clock readings before and after the call bracket the signed timestamps, which are whole
    // seconds like these.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    EXPECT_TRUE(dropbox.UploadToDropBox(QStringLiteral("tok123"), QLatin1String(TokenSecret), list({a, b, c}),
                                        0, QStringLiteral("Trips")));
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    const QList<QJsonObject> r = records();
    ASSERT_EQ(r.size(), 3);
    const QStringList wirePaths{QStringLiteral("/1/files_put/sandbox/Trips/my%20photo.jpg"),
                                QStringLiteral("/1/files_put/sandbox/Trips/b.png"),
                                QStringLiteral("/1/files_put/sandbox/Trips/f%C3%BCr.jpg")};
    const QStringList files{a, b, c};
    std::set<QString> nonces;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(str(r[i], "method"), QStringLiteral("PUT"));
        EXPECT_EQ(pathOf(r[i]), wirePaths[i]);
        EXPECT_TRUE(flag(r[i], "oauth_valid")) << i;
        EXPECT_EQ(FakeServices::body(r[i]), fileBytes(files[i]));
        EXPECT_EQ(FakeServices::header(r[i], QStringLiteral("Content-Type")), QStringLiteral("text/plain"));
        EXPECT_EQ(FakeServices::header(r[i], QStringLiteral("Expect")), QString());
        const QUrlQuery q = queryOf(r[i]);
        EXPECT_EQ(q.queryItemValue(QStringLiteral("oauth_token")), QStringLiteral("tok123"));
        EXPECT_EQ(q.queryItemValue(QStringLiteral("oauth_version")), QStringLiteral("1.0"));
        const qint64 ts = q.queryItemValue(QStringLiteral("oauth_timestamp")).toLongLong();
        EXPECT_GE(ts, before);
        EXPECT_LE(ts, after);
        // Missing or unreadable text converts to 0, which lies below the lower bound, so the range
        // check also catches an absent nonce.
        const int nonce = q.queryItemValue(QStringLiteral("oauth_nonce")).toInt();
        EXPECT_GE(nonce, 123400);
        EXPECT_LE(nonce, 9999999);
        // A set drops duplicates, so a nonce used twice within the call would leave fewer than
        // three entries.
        nonces.insert(q.queryItemValue(QStringLiteral("oauth_nonce")));
        // One connection serves the whole call.
        EXPECT_EQ(r[i].value(QStringLiteral("client_port")), r[0].value(QStringLiteral("client_port")));
    }
    EXPECT_EQ(nonces.size(), 3u);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(UploadFunctions, DropboxWithoutAFolderScalesToTheTopOfTheAppFolderAndReportsTheLastFile) {
    // The last file gets 403, so the call gives false even though the first one was accepted.
    start({QStringLiteral("200"), QStringLiteral("403")});
    const QString a = photo(QStringLiteral("big.jpg"), 1200, 800);
    const QString b = photo(QStringLiteral("c.jpg"));
    EXPECT_FALSE(
        dropbox.UploadToDropBox(QStringLiteral("tok"), QLatin1String(TokenSecret), list({a, b}), 300));
    const QList<QJsonObject> r = records();
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(pathOf(r[0]), QStringLiteral("/1/files_put/sandbox/big.jpg"));
    EXPECT_TRUE(flag(r[0], "oauth_valid"));
    // The photo of 1200 x 800 is limited to 300 on its longer side, so its height becomes 800 *
    // 300 / 1200 = 200.
    const QImage sent = QImage::fromData(FakeServices::body(r[0]), "JPEG");
    EXPECT_EQ(sent.size(), QSize(300, 200));
    // With no file there is no answer to report, and the result is false.
    EXPECT_FALSE(dropbox.UploadToDropBox(QStringLiteral("tok"), QLatin1String(TokenSecret), QString(), 0));
}

TEST_F(UploadFunctions, DropboxOddNamesArriveWholeAndSigned) {
    // The single scripted answer serves all the files here, so the test can concentrate on what
    // arrives.
    start();
    QStringList files;
    for (const QString& name : OddNames) {
        files.append(photo(name));
    }
    const QString folder = QStringLiteral("Trips & Co #1 ~50%");
    EXPECT_TRUE(
        dropbox.UploadToDropBox(QStringLiteral("tok"), QLatin1String(TokenSecret), list(files), 0, folder));
    const QList<QJsonObject> r = records();
    ASSERT_EQ(r.size(), OddNames.size());
    for (qsizetype i = 0; i < r.size(); ++i) {
        // The path begins with a slash, so the first segment is empty. The segments are compared
        // in decoded form: a name holding a question mark or # must not end the path early, and
        // %41 must arrive as these three characters, not as A.
        const QStringList wanted{
            QString(), QStringLiteral("1"), QStringLiteral("files_put"), QStringLiteral("sandbox"),
            folder,    OddNames[i]};
        EXPECT_EQ(stringsOf(r[i].value(QStringLiteral("path_segments"))), wanted) << i;
        EXPECT_TRUE(flag(r[i], "oauth_valid")) << i;
        EXPECT_EQ(FakeServices::body(r[i]), fileBytes(files[i])) << i;
        EXPECT_EQ(queryOf(r[i]).queryItemValue(QStringLiteral("oauth_token")), QStringLiteral("tok")) << i;
    }
    // RFC 5849 leaves the tilde as it is.
    EXPECT_TRUE(
        str(r[8], "path")
            .startsWith(QStringLiteral("/1/files_put/sandbox/Trips%20%26%20Co%20%231%20~50%25/tilde~.jpg?")))
        << str(r[8], "path").toStdString();
}

TEST_F(UploadFunctions, DropboxSignatureFailsWithAWrongSecret) {
    start();
    // The fake answers 200 whatever the signature, so the upload reports success. The wrong secret
    // shows just in the record's oauth_valid flag, which proves that the flag in the other tests
    // can really fail.
    EXPECT_TRUE(dropbox.UploadToDropBox(QStringLiteral("tok"), QStringLiteral("not-the-secret"),
                                        photo(QStringLiteral("a.jpg")), 0));
    ASSERT_EQ(records().size(), 1);
    EXPECT_FALSE(flag(records()[0], "oauth_valid"));
}

TEST_F(UploadFunctions, DropboxStopsAtTheFirstFault) {
    struct Case {
        const char* what;
        QStringList script;
        bool missingSecond;
        int requests;
    };
    // The middle one of three files fails in each case, by a missing file, a broken connection or
    // silence. Unlike a bad status, these faults end the job, so the third file must not be sent.
    // The request counts are 1, 1 and 2.
    const Case cases[] = {
        {"missing file", {QStringLiteral("200")}, true, 1},
        {"connection closed mid-body", {QStringLiteral("200"), QStringLiteral("close")}, false, 1},
        {"no answer", {QStringLiteral("200"), QStringLiteral("hang")}, false, 2},
    };
    for (const Case& c : cases) {
        // Starts a new fake for each case, so the counts below do not include requests from the
        // case before.
        start(c.script);
        const QString a = photo(QStringLiteral("a.jpg"));
        // The photo of 900 x 900 makes a larger body than the default one, giving the fake
        // something to cut off in the middle.
        const QString b = c.missingSecond ? folder_.root() + QStringLiteral("/photos/none.jpg")
                                          : photo(QStringLiteral("b.jpg"), photoBytes(900, 900, "jpeg"));
        const QString d = photo(QStringLiteral("d.jpg"));
        EXPECT_FALSE(
            dropbox.UploadToDropBox(QStringLiteral("tok"), QLatin1String(TokenSecret), list({a, b, d}), 0))
            << c.what;
        // The hung request was logged on arrival; the closed one never completed.
        EXPECT_EQ(records().size(), c.requests) << c.what;
        for (const QJsonObject& r : records()) {
            EXPECT_NE(pathOf(r), QStringLiteral("/1/files_put/sandbox/d.jpg")) << c.what;
        }
    }
}

// ---- Google Drive -----------------------------------------------------------

TEST_F(UploadFunctions, GoogleSendsMetadataAndContentAsRelatedParts) {
    start();
    const QString jpg = photo(QStringLiteral("a.jpg"));
    const QString png = photo(QStringLiteral("b.png"), 30, 30, "png");
    const QString doc = photo(QStringLiteral("notes.txt"), QByteArray("just text\r\n"));
    // The result is text, not a bool: "True" or "False". The folder "root" stands for the top
    // level, and the metadata then has no parents entry, as the exact JSON below shows.
    EXPECT_EQ(google.UploadToGoogle(QStringLiteral("gtok"), list({jpg, png, doc}), 0, QStringLiteral("root")),
              QStringLiteral("True"));
    const QList<QJsonObject> r = records();
    ASSERT_EQ(r.size(), 3);
    // The PNG is announced as image/jpeg too, while the text file gets the general binary type.
    const QStringList types{QStringLiteral("image/jpeg"), QStringLiteral("image/jpeg"),
                            QStringLiteral("application/octet-stream")};
    const QStringList files{jpg, png, doc};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(str(r[i], "path"), QStringLiteral("/upload/drive/v2/files?uploadType=multipart"));
        EXPECT_EQ(FakeServices::header(r[i], QStringLiteral("Authorization")), QStringLiteral("OAuth gtok"));
        EXPECT_EQ(FakeServices::header(r[i], QStringLiteral("Content-Type")),
                  QStringLiteral("multipart/related; boundary=\"END_OF_PART\""));
        const QJsonObject m = multipart(r[i]);
        EXPECT_TRUE(m.value(QStringLiteral("defects")).toArray().isEmpty());
        EXPECT_TRUE(flag(m, "ends_with_close_delimiter_crlf"));
        const QList<QJsonObject> parts = FakeServices::parts(r[i]);
        // The parts are indexed below, so a wrong count has to stop the test here.
        ASSERT_EQ(parts.size(), 2);
        EXPECT_EQ(str(parts[0], "content_type"), QStringLiteral("application/json; charset=UTF-8"));
        // The metadata is compared byte for byte, including the CRLF before the delimiter line.
        EXPECT_EQ(FakeServices::partContent(parts[0]),
                  "{\r\n  \"title\": \"" + QFileInfo(files[i]).fileName().toUtf8() + "\"}\r\n");
        EXPECT_EQ(str(parts[1], "content_type"), types[i]);
        // The content and the one CRLF the body adds before the delimiter line.
        EXPECT_EQ(FakeServices::partContent(parts[1]), fileBytes(files[i]) + "\r\n");
    }
}

TEST_F(UploadFunctions, GoogleNamesTheParentFolderAndReportsTheLastFile) {
    // Three answers for three files; the last one, 401, decides the result, so the two accepted
    // files still end in "False".
    start({QStringLiteral("200"), QStringLiteral("200"), QStringLiteral("401")});
    const QString a = photo(QStringLiteral("a.jpg"));
    // The same path given three times is sent three times: duplicates in the list are not merged.
    EXPECT_EQ(google.UploadToGoogle(QStringLiteral("t"), list({a, a, a}), 0, QStringLiteral("0BxF0lder")),
              QStringLiteral("False"));
    const QList<QJsonObject> r = records();
    ASSERT_EQ(r.size(), 3);
    // A folder other than "root" adds a parents entry with its id. Spaces and line ends are part
    // of the comparison.
    EXPECT_EQ(
        FakeServices::partContent(FakeServices::parts(r[0])[0]),
        QByteArray("{\r\n  \"title\": \"a.jpg\",\r\n  \"parents\": [{\r\n  \"kind\": \"drive#file\",\r\n"
                   "  \"id\": \"0BxF0lder\"\r\n    }]\r\n}\r\n"));
    // An empty list gives empty text, which is neither "True" nor "False", so a caller has three
    // results to tell apart.
    EXPECT_EQ(google.UploadToGoogle(QStringLiteral("t"), QString(), 0, QStringLiteral("root")), QString());
    // An error stops the job with "False" and sends nothing more.
    EXPECT_EQ(google.UploadToGoogle(QStringLiteral("t"),
                                    list({folder_.root() + QStringLiteral("/none.jpg"), a}), 0,
                                    QStringLiteral("root")),
              QStringLiteral("False"));
    // Still the three requests of the first call: the empty list sent nothing, and the missing
    // file stopped its job before the file after it.
    EXPECT_EQ(records().size(), 3);
}

TEST_F(UploadFunctions, GoogleMetadataStaysValidJsonWhateverTheName) {
    start();
    QStringList files;
    for (const QString& name : OddNames) {
        files.append(photo(name));
    }
    // Put into the JSON without escaping, this name would close the title and add a parents entry
    // of its own. It has to arrive as one plain title.
    const QString crafted = QStringLiteral("x\", \"parents\": [{\"id\": \"evil\"}], \"y\": \"z.jpg");
    files.append(photo(crafted));
    // The folder id comes from the caller too, so its quote and backslash need the same escaping
    // as a file name.
    const QString folderId = QStringLiteral("0B\"\\id");
    EXPECT_EQ(google.UploadToGoogle(QStringLiteral("t"), list(files), 0, folderId), QStringLiteral("True"));
    // Sends the last file once more to the top level. With 11 odd names and the crafted one,
    // records 0 to 11 have a parent and record 12 has none.
    EXPECT_EQ(google.UploadToGoogle(QStringLiteral("t"), files.last(), 0, QStringLiteral("root")),
              QStringLiteral("True"));
    const QList<QJsonObject> r = records();
    ASSERT_EQ(r.size(), files.size() + 1);
    for (qsizetype i = 0; i < r.size(); ++i) {
        const QList<QJsonObject> parts = FakeServices::parts(r[i]);
        ASSERT_EQ(parts.size(), 2) << i;
        EXPECT_TRUE(parts[0].value(QStringLiteral("json_error")).isNull()) << i;
        const QJsonObject metadata = parts[0].value(QStringLiteral("json")).toObject();
        const bool top = i == files.size();
        // QJsonObject returns its keys sorted, so parents comes before title whatever their order
        // in the request. The exact list also shows that no name managed to add a key.
        const QStringList keys = top ? QStringList{QStringLiteral("title")}
                                     : QStringList{QStringLiteral("parents"), QStringLiteral("title")};
        EXPECT_EQ(metadata.keys(), keys) << i;
        // Record 12 is beyond the end of files, so it is matched with the last entry, which it
        // repeats.
        EXPECT_EQ(metadata.value(QStringLiteral("title")).toString(),
                  QFileInfo(files[top ? files.size() - 1 : i]).fileName());
        if (!top) {
            const QJsonArray parents = metadata.value(QStringLiteral("parents")).toArray();
            ASSERT_EQ(parents.size(), 1);
            EXPECT_EQ(parents[0].toObject().value(QStringLiteral("id")).toString(), folderId);
            EXPECT_EQ(parents[0].toObject().value(QStringLiteral("kind")).toString(),
                      QStringLiteral("drive#file"));
        }
        EXPECT_EQ(FakeServices::partContent(parts[1]), fileBytes(files[top ? files.size() - 1 : i]) + "\r\n");
    }
}

// ---- Form-data file names -------------------------------------------------

TEST_F(UploadFunctions, FormDataFileNamesCannotBreakTheirHeader) {
    struct Case {
        const char* service;
        // One shape for the three services, so the checks below can be shared; SkyDrive takes no
        // descriptions and ignores the second argument.
        std::function<bool(const QString& files, const QString& descriptions)> upload;
        QStringList headers; // of the file's part
    };
    const Case cases[] = {
        {"SkyDrive",
         [&](const QString& f, const QString&) {
             return skydrive.UploadToSkydrive(QStringLiteral("t"), f, 0);
         },
         {QStringLiteral("Content-Disposition"), QStringLiteral("Content-Type")}},
        {"Facebook",
         [&](const QString& f, const QString& d) {
             return facebook.UploadToFacebook(QStringLiteral("t"), f, d, 0);
         },
         {QStringLiteral("Content-Disposition"), QStringLiteral("Content-Transfer-Encoding"),
          QStringLiteral("Content-Type")}},
        {"Flickr",
         [&](const QString& f, const QString& d) {
             return flickr.UploadToFlickr(QStringLiteral("t"), f, d, QString(), QString(), 0);
         },
         {QStringLiteral("Content-Disposition"), QStringLiteral("Content-Transfer-Encoding"),
          QStringLiteral("Content-Type")}},
    };
    QStringList files;
    QStringList descriptions;
    for (const QString& name : OddNames) {
        files.append(photo(name));
        // One description for each file, because Facebook and Flickr stop at a photo that has
        // none.
        descriptions.append(QStringLiteral(" d"));
    }
    for (const Case& c : cases) {
        // Each service gets its own fake, so record i belongs to file i.
        start();
        EXPECT_TRUE(c.upload(list(files), descriptions.join(QStringLiteral("#\t#")))) << c.service;
        const QList<QJsonObject> r = records();
        ASSERT_EQ(r.size(), files.size()) << c.service;
        for (qsizetype i = 0; i < r.size(); ++i) {
            const QList<QJsonObject> parts = FakeServices::parts(r[i]);
            ASSERT_FALSE(parts.isEmpty());
            // The file comes last in the body: Facebook and Flickr put their text fields in front
            // of it, and SkyDrive sends just this part.
            const QJsonObject& file = parts.last();
            EXPECT_EQ(str(file, "filename_decoded"), OddNames[i]) << c.service << " " << i;
            // A bare quote inside the quoted file name would end it early. The name must arrive
            // without one and still decode to the original.
            EXPECT_FALSE(str(file, "filename").contains(QLatin1Char('"'))) << c.service << " " << i;
            // A line break copied from a name would start a new header, and X-Added would then
            // show up in this list.
            EXPECT_EQ(headerNames(file), c.headers) << c.service << " " << i;
            EXPECT_EQ(FakeServices::partContent(file), fileBytes(files[i])) << c.service << " " << i;
            EXPECT_TRUE(multipart(r[i]).value(QStringLiteral("defects")).toArray().isEmpty()) << c.service;
        }
    }
    EXPECT_TRUE(boxes_.empty());
}

// ---- SkyDrive ---------------------------------------------------------------

TEST_F(UploadFunctions, SkydriveTypesByExtensionAndMovesDocumentsForTheRestOfTheCall) {
    // Both 200 and 201 are used as answers and the call gives true, but it is the 201 for the last
    // file that decides this.
    start({QStringLiteral("201"), QStringLiteral("200"), QStringLiteral("200"), QStringLiteral("201")});
    const QString png = photo(QStringLiteral("a.png"), 20, 20, "png");
    const QString jpeg = photo(QStringLiteral("b.jpeg"));
    const QString doc = photo(QStringLiteral("c.txt"), QByteArray("text"));
    const QString jpg = photo(QStringLiteral("d.JPG"));
    EXPECT_TRUE(skydrive.UploadToSkydrive(QStringLiteral("live-token"), list({png, jpeg, doc, jpg}), 0,
                                          QStringLiteral("folder.123")));
    const QList<QJsonObject> r = records();
    ASSERT_EQ(r.size(), 4);
    // The text file goes to the documents folder instead of the one asked for, and the target then
    // stays changed: d.JPG follows it there although it is a photo. The order of files in a call
    // therefore decides where they land.
    const QStringList targets{QStringLiteral("folder.123"), QStringLiteral("folder.123"),
                              QStringLiteral("me/skydrive/my_documents"),
                              QStringLiteral("me/skydrive/my_documents")};
    // The type follows the extension, not the content: .jpeg gives image/jpeg, while .JPG gives
    // image/jpg, whatever its letter case.
    const QStringList types{QStringLiteral("image/png"), QStringLiteral("image/jpeg"),
                            QStringLiteral("text/plain"), QStringLiteral("image/jpg")};
    const QStringList files{png, jpeg, doc, jpg};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(str(r[i], "path"),
                  QStringLiteral("/v5.0/") + targets[i] +
                      QStringLiteral("/files?access_token=live-token&downsize_photo_uploads=false"));
        EXPECT_EQ(FakeServices::header(r[i], QStringLiteral("Content-Type")),
                  QStringLiteral("multipart/form-data; boundary=AMMTuKU7d44e178b0434"));
        const QList<QJsonObject> parts = FakeServices::parts(r[i]);
        ASSERT_EQ(parts.size(), 1);
        EXPECT_EQ(str(parts[0], "name"), QStringLiteral("file"));
        EXPECT_EQ(str(parts[0], "filename"), QFileInfo(files[i]).fileName());
        EXPECT_EQ(str(parts[0], "content_type"), types[i]);
        EXPECT_EQ(FakeServices::partContent(parts[0]), fileBytes(files[i]));
        // The body ends right at the closing delimiter, without the CRLF that the Google body has
        // there.
        EXPECT_TRUE(flag(multipart(r[i]), "ends_with_close_delimiter"));
        EXPECT_FALSE(flag(multipart(r[i]), "ends_with_close_delimiter_crlf"));
    }
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(UploadFunctions, SkydriveTokenAndFolderFromOutsideCannotChangeTheAddress) {
    start();
    const QString a = photo(QStringLiteral("a.jpg"));
    // Copied as it is, the token's & would start another parameter and its # would cut the address
    // short. Encoded, + becomes %2B, / becomes %2F and # becomes %23, while the dot and
    // exclamation mark in the folder stay.
    EXPECT_TRUE(skydrive.UploadToSkydrive(QStringLiteral("EwB+a/b=&x=1#f"), a, 0,
                                          QStringLiteral("folder.8C!129 ?x=1#frag%")));
    ASSERT_EQ(records().size(), 1);
    EXPECT_EQ(
        str(records()[0], "path"),
        QStringLiteral("/v5.0/folder.8C!129%20%3Fx=1%23frag%25/files?access_token=EwB%2Ba%2Fb%3D%26x%3D1%23f"
                       "&downsize_photo_uploads=false"));
}

TEST_F(UploadFunctions, SkydriveDefaultsToMeAndShowsFailuresWithoutTheToken) {
    // A 500 from the service gives false without a box; a box appears for an error in making the
    // request, as the end of this test shows.
    start({QStringLiteral("500")});
    const QString a = photo(QStringLiteral("a.jpg"));
    // No folder is given, so the upload goes to me.
    EXPECT_FALSE(skydrive.UploadToSkydrive(QStringLiteral("live-token"), a, 0));
    ASSERT_EQ(records().size(), 1);
    EXPECT_EQ(pathOf(records()[0]), QStringLiteral("/v5.0/me/files"));
    EXPECT_FALSE(skydrive.UploadToSkydrive(QStringLiteral("live-token"), QString(), 0));
    EXPECT_TRUE(boxes_.empty());

    // Nothing listens there any more: the box shows the error, never the token.
    writeIni(QStringLiteral("http://127.0.0.1:1"));
    // Rewriting the settings is enough to redirect the same skydrive object, so the address is not
    // fixed when the object is made. Two files give just one box, because the first error ends the
    // job.
    EXPECT_FALSE(skydrive.UploadToSkydrive(QStringLiteral("live-token"), list({a, a}), 0));
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].title, QStringLiteral("ZembraCom"));
    EXPECT_FALSE(boxes_[0].prompt.isEmpty());
    EXPECT_FALSE(boxes_[0].prompt.contains(QStringLiteral("live-token")));
}

// ---- Facebook ---------------------------------------------------------------

TEST_F(UploadFunctions, FacebookSendsTokenPrivacyMessageAndPhoto) {
    start();
    const QString a = photo(QStringLiteral("a.jpg"));
    const QString b = photo(QStringLiteral("b.PNG"), 40, 40, "png");
    // Descriptions are joined by #, tab, #. The second one is empty but present, so its photo is
    // still sent, with an empty message; the first loses the blanks around it and keeps those
    // inside.
    const QString descriptions =
        QStringLiteral("  Sommer am See \u00fc ") + QStringLiteral("#\t#") + QString();
    EXPECT_TRUE(facebook.UploadToFacebook(QStringLiteral("fb-token"), list({a, b}), descriptions, 0));
    const QList<QJsonObject> r = records();
    ASSERT_EQ(r.size(), 2);
    const QList<QByteArray> messages{QByteArray("Sommer am See \xc3\xbc"), QByteArray()};
    const QStringList files{a, b};
    // The extension decides the type without regard to case, so b.PNG gives image/png.
    const QStringList types{QStringLiteral("image/jpg"), QStringLiteral("image/png")};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(str(r[i], "path"), QStringLiteral("/me/photos"));
        EXPECT_TRUE(flag(r[i], "content_length_matches"));
        EXPECT_EQ(FakeServices::header(r[i], QStringLiteral("Content-Length")),
                  QString::number(r[i].value(QStringLiteral("length")).toInt()));
        const QList<QJsonObject> parts = FakeServices::parts(r[i]);
        ASSERT_EQ(parts.size(), 4);
        EXPECT_EQ(str(parts[0], "name"), QStringLiteral("access_token"));
        EXPECT_EQ(FakeServices::partContent(parts[0]), QByteArray("fb-token"));
        EXPECT_EQ(str(parts[1], "name"), QStringLiteral("privacy"));
        // No privacy was passed, so this is the default value.
        EXPECT_EQ(FakeServices::partContent(parts[1]), QByteArray("{\"value\":\"ALL_FRIENDS\"}"));
        EXPECT_EQ(str(parts[2], "name"), QStringLiteral("message"));
        EXPECT_EQ(FakeServices::partContent(parts[2]), messages[i]);
        // The photo's part carries a file name but no field name, unlike the three text fields
        // before it.
        EXPECT_TRUE(parts[3].value(QStringLiteral("name")).isNull());
        EXPECT_EQ(str(parts[3], "filename"), QFileInfo(files[i]).fileName());
        EXPECT_EQ(str(parts[3], "transfer_encoding"), QStringLiteral("binary"));
        EXPECT_EQ(str(parts[3], "content_type"), types[i]);
        EXPECT_EQ(FakeServices::partContent(parts[3]), fileBytes(files[i]));
        EXPECT_FALSE(flag(multipart(r[i]), "ends_with_close_delimiter_crlf"));
        EXPECT_TRUE(flag(multipart(r[i]), "ends_with_close_delimiter"));
    }
}

TEST_F(UploadFunctions, FacebookAlbumPrivacyAndAShortDescriptionList) {
    // The answers run on across both uploads below: the first gets 200 and the next request 400.
    start({QStringLiteral("200"), QStringLiteral("400")});
    const QString a = photo(QStringLiteral("a.jpg"));
    // One description for two files: the first photo is sent and accepted, yet the call gives
    // false because the job could not finish.
    EXPECT_FALSE(facebook.UploadToFacebook(QStringLiteral("t"), list({a, a}), QStringLiteral(" x"), 0,
                                           QStringLiteral("SELF"), QStringLiteral("album42")));
    ASSERT_EQ(records().size(), 1); // the second photo has no description: the job stops
    EXPECT_EQ(str(records()[0], "path"), QStringLiteral("/album42/photos"));
    // The given privacy takes the place of the default, and the album id takes the place of me in
    // the address.
    EXPECT_EQ(FakeServices::partContent(FakeServices::parts(records()[0])[1]),
              QByteArray("{\"value\":\"SELF\"}"));
    EXPECT_FALSE(facebook.UploadToFacebook(QStringLiteral("t"), list({a, a}), QStringLiteral("x#\t#y"), 0));
    // The count goes from 1 to 3, so both photos were sent although the first of them was answered
    // with 400.
    EXPECT_EQ(records().size(), 3);
    EXPECT_FALSE(facebook.UploadToFacebook(QStringLiteral("t"), QString(), QString(), 0));
}

// ---- Flickr -----------------------------------------------------------------

TEST_F(UploadFunctions, FlickrSignsEachPhotoAndSendsItAsJpegWithItsName) {
    start();
    const QString a = photo(QStringLiteral("a.png"), 30, 20, "png");
    const QString b = photo(QStringLiteral("b.jpg"));
    const QString c = photo(QStringLiteral("c.jpg"));
    // The first two descriptions become equal once the blanks around them are trimmed, which the
    // signature comparison at the end relies on.
    const QString desc = QStringLiteral(" same ") + QStringLiteral("#\t#") + QStringLiteral("same") +
                         QStringLiteral("#\t#") + QStringLiteral("K\u00e4se");
    EXPECT_TRUE(flickr.UploadToFlickr(QStringLiteral("flickr-token"), list({a, b, c}), desc, QString(),
                                      QString(), 0));
    const QList<QJsonObject> r = records();
    ASSERT_EQ(r.size(), 3);
    // The checks below reach the parts by position, so this order is compared first for each
    // request.
    const QStringList names{
        QStringLiteral("api_key"),   QStringLiteral("title"), QStringLiteral("description"),
        QStringLiteral("is_public"), QStringLiteral("tag"),   QStringLiteral("auth_token"),
        QStringLiteral("api_sig"),   QStringLiteral("async"), QStringLiteral("photo")};
    const QStringList files{a, b, c};
    QStringList sigs;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(str(r[i], "path"), QStringLiteral("/services/upload/"));
        EXPECT_TRUE(flag(r[i], "api_sig_valid")) << i;
        const QList<QJsonObject> parts = FakeServices::parts(r[i]);
        ASSERT_EQ(parts.size(), 9);
        for (int p = 0; p < 9; ++p) {
            EXPECT_EQ(str(parts[p], "name"), names[p]);
        }
        EXPECT_EQ(FakeServices::partContent(parts[0]), QByteArray(ApiKey));
        EXPECT_EQ(FakeServices::partContent(parts[3]), QByteArray("1"));
        EXPECT_EQ(FakeServices::partContent(parts[5]), QByteArray("flickr-token"));
        EXPECT_EQ(FakeServices::partContent(parts[7]), QByteArray("0"));
        // An MD5 digest has 16 bytes and so 32 hexadecimal digits, sent here in upper case.
        const QByteArray sig = FakeServices::partContent(parts[6]);
        EXPECT_EQ(sig, sig.toUpper());
        EXPECT_EQ(sig.size(), 32);
        sigs.append(QString::fromLatin1(sig));
        EXPECT_EQ(str(parts[8], "filename"), QFileInfo(files[i]).fileName()); // never the folders
        // The PNG is announced as JPEG as well, but its bytes go out unconverted.
        EXPECT_EQ(str(parts[8], "content_type"), QStringLiteral("image/jpeg"));
        EXPECT_EQ(str(parts[8], "transfer_encoding"), QStringLiteral("binary"));
        EXPECT_EQ(FakeServices::partContent(parts[8]), fileBytes(files[i]));
    }
    EXPECT_EQ(FakeServices::partContent(FakeServices::parts(r[2])[2]), QByteArray("K\xc3\xa4se"));
    // The first two photos differ in name and content but have the same signature, so neither
    // takes part in it. The third differs from them by its description, which does.
    EXPECT_EQ(sigs[0], sigs[1]);
    EXPECT_NE(sigs[1], sigs[2]);
}

TEST_F(UploadFunctions, FlickrTagTitleAndFaults) {
    // The first photo is accepted and the last is answered with 500, so both are sent and the call
    // gives false.
    start({QStringLiteral("200"), QStringLiteral("500")});
    const QString a = photo(QStringLiteral("a.jpg"));
    EXPECT_FALSE(flickr.UploadToFlickr(QStringLiteral("t"), list({a, a}), QStringLiteral("x#\t#y"),
                                       QStringLiteral("holiday"), QStringLiteral("Title"), 0));
    ASSERT_EQ(records().size(), 2);
    // The signature has to remain valid when a tag and a title are filled in, since the earlier
    // Flickr test leaves both empty.
    EXPECT_TRUE(flag(records()[0], "api_sig_valid"));
    EXPECT_EQ(FakeServices::partContent(FakeServices::parts(records()[0])[1]), QByteArray("Title"));
    EXPECT_EQ(FakeServices::partContent(FakeServices::parts(records()[0])[4]), QByteArray("holiday"));
    // A description list shorter than the file list stops before the second photo.
    EXPECT_FALSE(flickr.UploadToFlickr(QStringLiteral("t"), list({a, a}), QStringLiteral("x"), QString(),
                                       QString(), 0));
    // Two requests from the first call and one from the second: the photo that has a description
    // was still sent.
    EXPECT_EQ(records().size(), 3);
    // An empty file list gives false, as it does for Dropbox, SkyDrive and Facebook.
    EXPECT_FALSE(flickr.UploadToFlickr(QStringLiteral("t"), QString(), QString(), QString(), QString(), 0));
}
