// Tests of the main window's photo intake: drops, Browse, descriptions and the drop zone's looks.

#include "MainWindowFixture.h"
#include "button/qvButton.h"
#include "foundation/image/cGDIpToken.h"
#include "foundation/modMessages.h"
#include "foundation/windows/frmMsgBox.h"
#include "platform/ui/ctCheck.h"
#include "platform/ui/ctCombo.h"
#include "platform/ui/ctImage.h"
#include "shell/clsTray.h"
#include "shell/unicode/ctlUMultilineTxtBox.h"
#include "shell/walk/frmFilesCount.h"
#include "shell/walk/frmNote.h"
#include "support/ClickButton.h"
#include "support/ScriptedPresenter.h"

#include <QBuffer>
#include <QDir>
#include <QDropEvent>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

// The shade is split over two channels, its low byte into red and the next byte into green, so the
// fill colours stay distinct for shades below 65536. For example, 14453 gives red 117 and green
// 56.
QByteArray jpeg(int shade) {
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(QColor(shade % 256, shade / 256 % 256, 77));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "JPEG"));
    return bytes;
}

// Creates missing parent folders first, so callers can name nested paths directly. The file is
// closed when the function returns, which puts the content on disk before the caller uses the
// path, and returning the path lets the call sit inside uri().
QString writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
    return path;
}

// Gives each test its own photo set and its own temporary folder, so neither photos nor files
// carry over between tests. The helpers drive the window through Qt events sent to the drop zone
// and read the results from ProgramState and the window's labels.
class PhotoIntake : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // A fatal failure here makes the test framework skip the test body, so no test goes on to
        // write photos into a folder that was not created.
        ASSERT_TRUE(dir.isValid());
        ProgramState.objGdipToken = std::make_shared<cGDIpToken>();
        ProgramState.objTray = std::make_shared<clsTray>();
    }

    // Sends a drag over the zone and a drop of the uri-list, as the desktop
    // delivers them, then lets the queued intake run.
    Qt::DropAction drop(frmUploadTo& window, const QByteArray& uriList, bool leave = false) {
        // The drag and drop events hold only a pointer to this data, so it has to outlive all of
        // them. It lives on the stack until the function returns.
        QMimeData data;
        data.setData(QStringLiteral("text/uri-list"), uriList);
        QWidget* zone = window.picDropZone();
        const QPoint at = zone->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(zone, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(zone, &move);
        // With leave set, the drag ends outside the zone and nothing is dropped. The result is
        // then the action the window settled on during the move.
        if (leave) {
            QDragLeaveEvent left;
            QCoreApplication::sendEvent(zone, &left);
            return move.dropAction();
        }
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(zone, &dropped);
        // Nothing is added before the drop has returned.
        EXPECT_EQ(ProgramState.objTray->Count(), countBefore(window));
        // The drop handler only queues the intake, so the event queue has to run before a caller
        // can look at the set. Message boxes and other windows raised by the intake also appear
        // during this call, which is why a test sets up its script before calling drop().
        QCoreApplication::processEvents();
        // processEvents() does not carry out deleteLater() requests made outside a running event
        // loop, so they are delivered explicitly. Windows closed during the intake are then really
        // gone when the test checks for them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Read after the handler has run, since the handler may change the action on the event.
        return dropped.dropAction();
    }

    // A drag entering and moving over the zone; true when it was accepted.
    static bool dragOver(frmUploadTo& window, const QMimeData& data) {
        // No leave event follows, so the zone keeps its hover picture and the caller can check it
        // afterwards. Both events must be accepted, because a desktop asks again on each move.
        QWidget* zone = window.picDropZone();
        QDragEnterEvent enter(zone->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(zone, &enter);
        QDragMoveEvent move(zone->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(zone, &move);
        return enter.isAccepted() && move.isAccepted();
    }

    static std::int32_t countBefore(const frmUploadTo&) { return ProgramState.objTray->Count(); }

    // Compares the zone's pixels with the four pictures, numbered from 1. Matching a picture other
    // than the expected one records a failure by itself, so the test also fails if two of the
    // pictures were identical, even though the function then returns true.
    static bool shows(const frmUploadTo& window, int item) {
        const QImage shown = window.picDropZone()->pixmap().toImage();
        for (int i = 1; i <= 4; ++i) {
            if (shown == window.ctImage1()->Item(i).toImage() && i != item) {
                ADD_FAILURE() << "the drop zone shows picture " << i << ", not " << item;
            }
        }
        return shown == window.ctImage1()->Item(item).toImage();
    }

    // Percent-encodes what a URI cannot carry literally: "/café #1.JPG" ends as
    // "/caf%C3%A9%20%231.JPG". Without this, the part after # would be read as a fragment and lost
    // from the file name.
    static QByteArray uri(const QString& path) { return QUrl::fromLocalFile(path).toEncoded(); }

    // Removed with its content when the fixture is destroyed, which happens after TearDown().
    QTemporaryDir dir;
};

// Needs no fixture, because DroppedItems is static and works on the mime data alone.
TEST(DroppedItemsList, TakesLocalItemsAndKeepsOthersAsText) {
    QMimeData data;
    // Six lines carry text and the blank last one is not counted. Only a file URI without a host
    // becomes a local path: the one naming otherhost stays a URL, like the http and smb lines. The
    // folder loses its trailing slash.
    data.setData(QStringLiteral("text/uri-list"), "# a comment\r\nfile:///tmp/caf%C3%A9%20%26%23.jpg\r\n"
                                                  "http://example.test/a.jpg\r\nsmb://host/share/b.jpg\r\n"
                                                  "file://otherhost/c.jpg\r\nfile:///tmp/folder/\r\n\r\n");
    const std::optional<QStringList> items = frmUploadTo::DroppedItems(data);
    // Fatal, because the lines below dereference the optional. An absent value means the data has
    // no uri-list at all, which differs from an empty list.
    ASSERT_TRUE(items.has_value());
    ASSERT_EQ(items->size(), 6);
    // The comment line stays a line of its own (Qt may have re-encoded it).
    EXPECT_TRUE(items->front().startsWith(QLatin1Char('#')));
    EXPECT_EQ(items->mid(1),
              (QStringList{QStringLiteral("/tmp/café &#.jpg"), QStringLiteral("http://example.test/a.jpg"),
                           QStringLiteral("smb://host/share/b.jpg"), QStringLiteral("file://otherhost/c.jpg"),
                           QStringLiteral("/tmp/folder")}));
    // Plain text is no file list, even when it reads like the path of a photo.
    QMimeData text;
    text.setText(QStringLiteral("/tmp/a.jpg"));
    EXPECT_FALSE(frmUploadTo::DroppedItems(text).has_value());
}

TEST_F(PhotoIntake, ADesktopDropAddsItsLocalPhotosAndFolders) {
    frmUploadTo& window = frmUploadTo::Load();
    // The name combines an accent, a space, a # and an upper-case extension, so it is found only
    // if the URI is decoded properly and the extension is matched without regard to case.
    const QString single = writeFile(dir.path() + QStringLiteral("/café #1.JPG"), jpeg(1));
    for (int i = 0; i < 3; ++i) {
        // One photo in each of three subfolders, so the folder has to be searched below its top
        // level.
        writeFile(dir.path() + QStringLiteral("/folder/sub%1/p%1.jpg").arg(i), jpeg(60 + 60 * i));
    }
    writeFile(dir.path() + QStringLiteral("/folder/notes.txt"), "text");
    const QByteArray list = "# dragged from a file manager\r\n" + uri(single) + "\r\n" +
                            "http://example.test/remote.jpg\r\n" +
                            uri(dir.path() + QStringLiteral("/folder")) + "\r\n";
    ScriptedPresenter script;
    EXPECT_EQ(drop(window, list), Qt::CopyAction);
    script.finish();
    // One single photo plus three from the subfolders. The comment line, the web address and
    // notes.txt add nothing, and none of them leads to a message when photos arrive with them.
    EXPECT_EQ(ProgramState.objTray->Count(), 4);
    EXPECT_EQ(ProgramState.objTray->PhotoInfo(0, clsTray::PhotoFilePath), single);
    EXPECT_TRUE(shows(window, 4));
    EXPECT_TRUE(window.lblFileCount()->isVisibleTo(&window));
    EXPECT_EQ(window.lblFileCount()->text(), QStringLiteral("4"));
    EXPECT_TRUE(window.lblTotalSize()->text().startsWith(QStringLiteral("Total Size: ")));
    // The window is usable again, the counting window is gone and the adding flag is cleared, so a
    // second intake can start.
    EXPECT_TRUE(window.isEnabled());
    EXPECT_FALSE(frmFilesCount::IsLoaded());
    EXPECT_FALSE(ProgramState.blnAddingFiles);
    // Dropping the same folder again adds nothing, shows nothing, but grows the total.
    const double total = ProgramState.dblTotalSize;
    drop(window, uri(dir.path() + QStringLiteral("/folder")) + "\r\n");
    EXPECT_EQ(ProgramState.objTray->Count(), 4);
    EXPECT_GT(ProgramState.dblTotalSize, total);
}

TEST_F(PhotoIntake, TheDescriptionGoesWithEveryDroppedOrBrowsedFileNotWithAFoldersPhotos) {
    frmUploadTo& window = frmUploadTo::Load();
    const QString description = QStringLiteral("Beach \u5199\u771f & \"friends\"");
    // Set before the drop, since the intake takes the text from the window. It mixes non-Latin
    // characters, an ampersand and quotes, which must come through unchanged.
    window.WBRemarks()->setText(description);
    const QString a = writeFile(dir.path() + QStringLiteral("/a.jpg"), jpeg(11));
    const QString b = writeFile(dir.path() + QStringLiteral("/b.jpg"), jpeg(22));
    const QString inFolder = writeFile(dir.path() + QStringLiteral("/folder/c.jpg"), jpeg(33));
    const QString browsed = writeFile(dir.path() + QStringLiteral("/d.jpg"), jpeg(44));
    {
        ScriptedPresenter script;
        drop(window,
             uri(a) + "\r\n" + uri(dir.path() + QStringLiteral("/folder")) + "\r\n" + uri(b) + "\r\n");
        script.expectWindow({{}, QStringLiteral("QFileDialog"), QStringLiteral("Select Photos")},
                            ScriptedPresenter::chooseFiles({browsed}));
        // The description box is not filled again after the drop, so the browsed photo gets the
        // description only if the drop left the text in place.
        clickButton(window.btnAddImages());
        script.finish();
    }
    ASSERT_EQ(ProgramState.objTray->Count(), 4);
    // The set follows the order of the dropped list, with the folder's photo in the folder's place
    // between a and b. That photo has an empty description, while the files named directly carry
    // the text.
    const std::pair<QString, QString> expected[] = {
        {a, description}, {inFolder, QString()}, {b, description}, {browsed, description}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ProgramState.objTray->PhotoInfo(i, clsTray::PhotoFilePath), expected[i].first) << i;
        EXPECT_EQ(ProgramState.objTray->PhotoInfo(i, clsTray::PhotoRemarks), expected[i].second) << i;
    }
}

TEST_F(PhotoIntake, DragOverAndLeaveShowTheFourLooks) {
    frmUploadTo& window = frmUploadTo::Load();
    window.show();
    // x.jpg is not written to disk and is not dropped in this test. The looks depend on the kind
    // of data and on whether the set is empty, not on the file.
    const QByteArray list = uri(dir.path() + QStringLiteral("/x.jpg")) + "\r\n";
    // Enter, move and leave with an empty set bring the zone back to picture 1.
    drop(window, list, true);
    EXPECT_TRUE(shows(window, 1));
    EXPECT_FALSE(window.lblFileCount()->isVisibleTo(&window));
    // Over the zone with an empty set.
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"), list);
    dragOver(window, data);
    EXPECT_TRUE(shows(window, 2));
    // Data without a file list is refused and changes nothing.
    QMimeData plain;
    plain.setText(QStringLiteral("hello"));
    EXPECT_FALSE(dragOver(window, plain));
    EXPECT_TRUE(shows(window, 2));

    // Added straight to the set, bypassing the window, so the zone and the count catch up only
    // with the next drag event.
    ASSERT_TRUE(ProgramState.objTray->AddPhoto(writeFile(dir.path() + QStringLiteral("/a.jpg"), jpeg(3))));
    dragOver(window, data);
    EXPECT_TRUE(shows(window, 3));
    EXPECT_TRUE(window.lblFileCount()->isVisibleTo(&window));
    // Leaving with a photo in the set ends in picture 4 instead of picture 1.
    drop(window, list, true);
    EXPECT_TRUE(shows(window, 4));
}

TEST_F(PhotoIntake, OneFileOfAWrongTypeShowsTheMessageOnce) {
    frmUploadTo& window = frmUploadTo::Load();
    const QByteArray notes = uri(writeFile(dir.path() + QStringLiteral("/notes.txt"), "x")) + "\r\n";
    // The content is a real JPEG, so only the tab in the name can be the ground for refusal.
    const QByteArray tabbed = uri(writeFile(dir.path() + QStringLiteral("/tab\tname.jpg"), jpeg(4))) + "\r\n";
    // A NUL in the name: the photo named by the part before it is not read instead.
    const QByteArray nul = uri(writeFile(dir.path() + QStringLiteral("/a"), jpeg(6))) + "%00.jpg\r\n";
    for (const QByteArray& list : {notes, tabbed, nul}) {
        SCOPED_TRACE(list.toStdString());
        ScriptedPresenter script;
        script.expectMessageBox({modMessages::MessageText(385), 64, QStringLiteral("Zembra")},
                                platform::ui::MsgBoxResult::OK);
        drop(window, list);
        script.finish();
        EXPECT_EQ(ProgramState.objTray->Count(), 0);
        EXPECT_TRUE(shows(window, 1));
    }
    // The same message is due when the set already holds a photo, and that photo must survive the
    // refused drop.
    ASSERT_TRUE(ProgramState.objTray->AddPhoto(writeFile(dir.path() + QStringLiteral("/a.jpg"), jpeg(3))));
    ScriptedPresenter script;
    script.expectMessageBox({modMessages::MessageText(385), 64, QStringLiteral("Zembra")},
                            platform::ui::MsgBoxResult::OK);
    drop(window, notes);
    script.finish();
    EXPECT_EQ(ProgramState.objTray->Count(), 1);
    EXPECT_TRUE(window.isEnabled());
}

TEST_F(PhotoIntake, ADropStopsAtTheLimitWithoutAMessage) {
    frmUploadTo& window = frmUploadTo::Load();
    QByteArray list;
    for (int i = 0; i < 150; ++i) {
        // The largest shade is 149 * 97 = 14453, within the range where fill colours stay
        // distinct, so the files are 150 different pictures.
        list += uri(writeFile(dir.path() + QStringLiteral("/p%1.jpg").arg(i), jpeg(i * 97))) + "\r\n";
    }
    ScriptedPresenter script;
    drop(window, list);
    script.finish();
    // The first 100 files are kept and the other 50 are passed over. Browse treats an excess
    // differently and refuses the whole selection.
    EXPECT_EQ(ProgramState.objTray->Count(), 100);
    EXPECT_EQ(window.lblFileCount()->text(), QStringLiteral("100"));
}

TEST_F(PhotoIntake, ClearEmptiesTheSetOnYes) {
    frmUploadTo& window = frmUploadTo::Load();
    drop(window, uri(writeFile(dir.path() + QStringLiteral("/a.jpg"), jpeg(5))) + "\r\n");
    ASSERT_EQ(ProgramState.objTray->Count(), 1);
    // No has to come first: it leaves the photo that the Yes round then clears.
    for (const bool yes : {false, true}) {
        ScriptedPresenter script;
        // Runs while the box is open, and its click on Yes or No is what lets the click on Clear
        // return.
        script.expectWindow({QStringLiteral("frmMsgBox")}, [yes](QWidget* w) {
            auto* box = static_cast<frmMsgBox*>(w);
            EXPECT_TRUE(box->cmdYes()->isVisibleTo(box));
            EXPECT_FALSE(box->cmdCancel()->isVisibleTo(box));
            clickButton(yes ? box->cmdYes() : box->cmdNo());
        });
        clickButton(window.cmdClear());
        script.finish();
        EXPECT_EQ(ProgramState.objTray->Count(), yes ? 0 : 1);
        EXPECT_EQ(window.lblTotalSize()->isVisibleTo(&window), !yes);
    }
    EXPECT_EQ(ProgramState.dblTotalSize, 0.0);
    EXPECT_FALSE(window.lblFileCount()->isVisibleTo(&window));
}

TEST_F(PhotoIntake, BrowseShowsCameraNamesAndRefusesMoreThan100) {
    frmUploadTo& window = frmUploadTo::Load();
    QStringList files;
    for (int i = 0; i < 101; ++i) {
        files << writeFile(dir.path() + QStringLiteral("/IMG_%1.JPG").arg(i), jpeg(i * 53));
    }
    {
        ScriptedPresenter script;
        script.expectWindow({{}, QStringLiteral("QFileDialog"), QStringLiteral("Select Photos")},
                            ScriptedPresenter::chooseFiles(files));
        script.expectMessageBox({QStringLiteral("You cannot zembra more than 100 photos at a time."), 64,
                                 QStringLiteral("Zembra")},
                                platform::ui::MsgBoxResult::OK);
        // One file over the limit refuses the whole choice, so the set stays empty instead of
        // being filled up to 100.
        clickButton(window.btnAddImages());
        script.finish();
        EXPECT_EQ(ProgramState.objTray->Count(), 0);
    }
    ScriptedPresenter script;
    script.expectWindow({{}, QStringLiteral("QFileDialog"), QStringLiteral("Select Photos")},
                        ScriptedPresenter::chooseFiles(files.mid(0, 3)));
    // A smaller choice goes through after the refusal, which shows that the refusal left no state
    // behind that blocks Browse.
    clickButton(window.btnAddImages());
    script.finish();
    EXPECT_EQ(ProgramState.objTray->Count(), 3);
    EXPECT_EQ(window.lblFileCount()->text(), QStringLiteral("3"));
    EXPECT_TRUE(window.isEnabled());
    EXPECT_FALSE(ProgramState.blnModalOpen);
}

// Every file chosen in the dialog counts in the total size, also one the set
// refuses: a file typed in by name past the dialog's pattern, or one whose
// content is no photo.
TEST_F(PhotoIntake, BrowseCountsTheSizeOfEveryChosenFile) {
    frmUploadTo& window = frmUploadTo::Load();
    const QByteArray photo = jpeg(7);
    const QByteArray text(1000, 'x');
    // Has a photo's extension but no image content, so it gets past a check of the name and is
    // refused for its content. The three sizes differ, which makes a file left out of the sum show
    // up in the total.
    const QByteArray fake(3000, 'y');
    const QStringList chosen = {writeFile(dir.path() + QStringLiteral("/a.jpg"), photo),
                                writeFile(dir.path() + QStringLiteral("/notes.txt"), text),
                                writeFile(dir.path() + QStringLiteral("/fake.png"), fake)};
    ScriptedPresenter script;
    script.expectWindow({{}, QStringLiteral("QFileDialog"), QStringLiteral("Select Photos")},
                        ScriptedPresenter::chooseFiles(chosen));
    clickButton(window.btnAddImages());
    script.finish();
    EXPECT_EQ(ProgramState.objTray->Count(), 1);
    // Exact comparison is fine here: the sizes are small whole numbers, which a double holds and
    // adds without rounding.
    EXPECT_EQ(ProgramState.dblTotalSize, double(photo.size() + text.size() + fake.size()));
    EXPECT_EQ(window.lblFileCount()->text(), QStringLiteral("1"));
}

// The count is drawn where the drop zone's picture leaves room for it: over
// the empty set's picture, which Browse keeps, as over the picture of a set
// with photos, it covers nothing drawn (the arrow, the tray, the words), even
// at its widest.
TEST_F(PhotoIntake, TheCountHasRoomOfItsOwnOverEveryPictureItShowsOn) {
    frmUploadTo& window = frmUploadTo::Load();
    window.show();
    // The order matters. The first case needs an empty set, and its photo is still there when the
    // second case drops another. The picture number also serves as file name and shade, so the two
    // photos differ.
    const struct {
        const char* how;
        int picture;
    } cases[] = {{"browsed into an empty set", 1}, {"dropped", 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const QString photo =
            writeFile(dir.path() + QStringLiteral("/%1.jpg").arg(c.picture), jpeg(c.picture));
        ScriptedPresenter script;
        if (c.picture == 1) {
            script.expectWindow({{}, QStringLiteral("QFileDialog"), QStringLiteral("Select Photos")},
                                ScriptedPresenter::chooseFiles({photo}));
            clickButton(window.btnAddImages());
        } else {
            drop(window, uri(photo) + "\r\n");
        }
        script.finish();
        ASSERT_TRUE(window.lblFileCount()->isVisibleTo(&window));
        EXPECT_TRUE(shows(window, c.picture));
        // Converted to a format without transparency, so that white pixels compare equal to
        // qRgb(255, 255, 255) below.
        const QImage picture = window.picDropZone()->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
        const QLabel* count = window.lblFileCount();
        // 100 is the largest count the set reaches, and so the widest text the label has to show.
        for (const QString& text : {count->text(), QStringLiteral("100")}) {
            // Works out where the label draws its text, not the whole label: the text's size is
            // aligned inside the label's contents and then moved into the drop zone's coordinates.
            // Subtracting the two positions holds only while label and zone have the same parent.
            const QRect drawn =
                QStyle::alignedRect(Qt::LeftToRight, count->alignment(),
                                    QFontMetrics(count->font()).size(Qt::TextSingleLine, text),
                                    count->contentsRect())
                    .translated(count->pos() - window.picDropZone()->pos());
            // The picture may be drawn at a multiple of its size.
            const qreal ratio = picture.devicePixelRatio();
            // Converts from logical units to image pixels. At a ratio of 2, a text area at (10,
            // 20) of 18 by 14 becomes one at (20, 40) of 36 by 28.
            const QRect under(
                QRectF(QPointF(drawn.topLeft()) * ratio, QSizeF(drawn.size()) * ratio).toRect());
            // Fatal, because reading a pixel outside the image gives no valid colour.
            ASSERT_TRUE(picture.rect().contains(under)) << text.toStdString();
            int covered = 0;
            // The bounds are inclusive, since a QRect's bottom and right name its last row and
            // column.
            for (int y = under.top(); y <= under.bottom(); ++y) {
                for (int x = under.left(); x <= under.right(); ++x) {
                    // Anything but pure white counts as drawn, including the faint pixels at a
                    // smoothed edge.
                    covered += picture.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
                }
            }
            EXPECT_EQ(covered, 0) << "pixels of the picture under the count " << text.toStdString();
        }
    }
}

TEST_F(PhotoIntake, TheImportantNoteRemembersItsBoxForTheRun) {
    frmUploadTo& window = frmUploadTo::Load();
    window.show();
    platform::ui::ctCombo* sizes = window.cboUploadSize();
    sizes->setFocus();
    // The box is read whichever way the note closes: ticked and answered with No, then unticked
    // and closed by the cross.
    const struct {
        bool tick;
        bool viaCross;
    } cases[] = {{true, false}, {false, true}};
    for (const auto& c : cases) {
        ProgramState.blnDontShowNote = !c.tick;
        // Moves off the first entry, so that the Home key below really changes the selection and
        // brings up the note.
        sizes->setListIndex(2);
        ScriptedPresenter script;
        script.expectWindow({QStringLiteral("frmNote"), {}, QStringLiteral("Important Note")},
                            [c](QWidget* w) {
                                auto* note = static_cast<frmNote*>(w);
                                EXPECT_EQ(note->chkDoNotShowMeAgain()->Caption(),
                                          QStringLiteral("Don't show this message again"));
                                note->chkDoNotShowMeAgain()->setValue(c.tick);
                                if (c.viaCross) {
                                    QTest::mouseClick(note->btnClose(), Qt::LeftButton);
                                } else {
                                    clickButton(note->cmdNo());
                                }
                            });
        // The flag has to be false when the key arrives, otherwise the note would stay away and
        // the script's expected window would not come.
        ProgramState.blnDontShowNote = false;
        QTest::keyClick(sizes, Qt::Key_Home);
        script.finish();
        EXPECT_EQ(ProgramState.blnDontShowNote, c.tick);
        // Deletes the closed note before the next round opens its own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Once ticked, the note stays away.
    ProgramState.blnDontShowNote = true;
    sizes->setListIndex(2);
    ScriptedPresenter none;
    QTest::keyClick(sizes, Qt::Key_Home);
    none.finish();
    // The selection still moves to the first entry, so suppressing the note does not block the
    // change of size.
    EXPECT_EQ(sizes->ListIndex(), 0);
}

} // namespace
