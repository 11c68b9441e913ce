// Tests of the open-file dialog: filters and the classic forms of its result.

#include "platform/core/RuntimeError.h"
#include "platform/ui/CommonDialog.h"
#include "support/QtPrinters.h"
#include "support/ScriptedPresenter.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using platform::ui::CommonDialog;
namespace Flags = platform::ui::CommonDialogFlags;

namespace {

// This value and SkypeFlags differ in just two bits: 0x200 is set here only, 0x8 there only. The
// tests below expect the multi-file mode from this one and the single-file mode from the other.
constexpr std::int32_t PhotoFlags = 0x381204;
constexpr std::int32_t SkypeFlags = 0x38100C;
const QString PhotoFilter = QStringLiteral("Image Files (*.jpg;*.jpeg;*.gif;*.png)|*.jpg;*.jpeg;*.gif;*.png");

// A failed ASSERT returns from this helper only, so the calling test runs on without its file.
// WriteOnly empties a file that is already there, and the QFile destructor closes it and flushes
// the byte.
void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

// The names the dialog's file list offers (enabled rows), once it has read
// the folder.
QStringList listedNames(QFileDialog* dialog) {
    // Looked up by the object name Qt gives the list in its own widget dialog. Without such a
    // child the result is an empty list, and the caller's comparison is what fails.
    auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
    if (view == nullptr) {
        return {};
    }
    QStringList names;
    // Qt reads a folder in the background, so the rows are polled while the event loop runs, and
    // the list is built afresh at each poll. At least two enabled rows are needed: a folder that
    // offers fewer would wait the full ten seconds and fail.
    const bool loaded = QTest::qWaitFor(
        [&] {
            names.clear();
            QAbstractItemModel* model = view->model();
            const QModelIndex root = view->rootIndex();
            for (int row = 0; row < model->rowCount(root); ++row) {
                const QModelIndex index = model->index(row, 0, root);
                if (model->flags(index) & Qt::ItemIsEnabled) {
                    names.append(index.data().toString());
                }
            }
            return names.size() >= 2;
        },
        10000);
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(loaded);
    // Makes the result independent of the dialog's own order. The sort goes by character code, so
    // "IMG_0001.JPG" comes before "b & c #1.png": capitals precede small letters.
    names.sort();
    return names;
}

} // namespace

TEST(CommonDialog, FilterTextBecomesQtsListForm) {
    struct Case {
        QString filter;
        QStringList expected;
    };
    // A filter is a run of description|patterns pairs. A pattern list in brackets at the end of a
    // description gives way to the real patterns, joined by spaces, and *.* becomes a plain *. An
    // empty description is replaced by its patterns. In the "Odd" row the blanks, the empty piece
    // between the semicolons and the stray bracket drop out of "* .a ;; *.b )", which leaves *.a
    // and *.b. A description without patterns yields no entry.
    const Case cases[] = {
        {PhotoFilter, {QStringLiteral("Image Files (*.jpg *.jpeg *.gif *.png)")}},
        {QStringLiteral("Exe File (*.exe)|*.exe"), {QStringLiteral("Exe File (*.exe)")}},
        {QStringLiteral("Text|*.txt|All Files (*.*)|*.*"),
         {QStringLiteral("Text (*.txt)"), QStringLiteral("All Files (*)")}},
        {QStringLiteral("|*.png"), {QStringLiteral("*.png (*.png)")}},
        {QStringLiteral("Odd ; ( |* .a ;; *.b )"), {QStringLiteral("Odd ; ( (*.a *.b)")}},
        {QStringLiteral("No patterns|"), {}},
        {QStringLiteral("Dangling description"), {}},
        {QString(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter.toStdString());
        EXPECT_EQ(CommonDialog::qtNameFilters(c.filter), c.expected);
    }
}

TEST(CommonDialog, ResultTextInTheClassicForm) {
    EXPECT_EQ(CommonDialog::joinResult({}), QString());
    EXPECT_EQ(CommonDialog::joinResult({QStringLiteral("/p/a b.jpg")}), QStringLiteral("/p/a b.jpg"));
    // Several files become the first one's folder followed by the names, parted by null
    // characters. A file from another folder is written relative to the first folder.
    const QString several = CommonDialog::joinResult(
        {QStringLiteral("/p/a.jpg"), QStringLiteral("/p/b\tc.JPG"), QStringLiteral("/q/d.png")});
    // A null character at the end would show up here as a fifth, empty piece.
    const QStringList pieces = several.split(QChar(u'\0'));
    EXPECT_EQ(pieces, (QStringList{QStringLiteral("/p"), QStringLiteral("a.jpg"), QStringLiteral("b\tc.JPG"),
                                   QStringLiteral("../q/d.png")}));
    // The relative piece must lead back to the file: "/p/../q/d.png" cleans to "/q/d.png".
    EXPECT_EQ(QDir::cleanPath(pieces[0] + QLatin1Char('/') + pieces[3]), QStringLiteral("/q/d.png"));
}

TEST(CommonDialog, SeveralPhotosComeBackAsFolderAndNames) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    touch(folder + QStringLiteral("/IMG_0001.JPG"));
    touch(folder + QStringLiteral("/b & c #1.png"));
    touch(folder + QStringLiteral("/notes.txt"));

    CommonDialog cmdlg;
    cmdlg.DialogTitle = QStringLiteral("Select Photos");
    cmdlg.Filter = PhotoFilter;
    cmdlg.FilterIndex = 1;
    cmdlg.InitDir = folder;
    cmdlg.Flags = PhotoFlags;
    cmdlg.CancelError = true;
    cmdlg.MaxFileSize = 32767;

    QStringList listed;
    ScriptedPresenter script;
    // The fields are object name, class and title. An empty field matches anything: the dialog
    // carries the name CommonDialog, which the next test asks for. The callback runs while
    // ShowOpen is still waiting.
    script.expectWindow(
        {{}, QStringLiteral("QFileDialog"), QStringLiteral("Select Photos")}, [&](QWidget* w) {
            auto* dialog = static_cast<QFileDialog*>(w);
            EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
            // Canonical paths are compared because the temporary folder may be reached through a
            // symbolic link.
            EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(folder).canonicalPath());
            // Has to come before the files are chosen, since choosing ends the dialog. The names
            // are kept outside the callback and compared after ShowOpen has returned.
            listed = listedNames(dialog);
            ScriptedPresenter::chooseFiles(
                {folder + QStringLiteral("/IMG_0001.JPG"), folder + QStringLiteral("/b & c #1.png")})(w);
        });
    cmdlg.ShowOpen();
    script.finish();

    // The camera's capital extension shows under "*.jpg"; the text file does not.
    EXPECT_EQ(listed, (QStringList{QStringLiteral("IMG_0001.JPG"), QStringLiteral("b & c #1.png")}));
    const QStringList pieces = cmdlg.FileName.split(QChar(u'\0'));
    // One folder and two names. ASSERT, because the lines below index into the pieces.
    ASSERT_EQ(pieces.size(), 3);
    EXPECT_EQ(QDir(pieces[0]).canonicalPath(), QDir(folder).canonicalPath());
    EXPECT_EQ(QStringList(pieces.mid(1)),
              (QStringList{QStringLiteral("IMG_0001.JPG"), QStringLiteral("b & c #1.png")}));
    EXPECT_EQ(cmdlg.FilterIndex, 1);
}

TEST(CommonDialog, OneFileComesBackAsItsFullPath) {
    QTemporaryDir dir;
    // The path still lacks its extension. Only Skype.exe is created, so the folder Skype/Phone
    // used below does not exist.
    const QString exe = dir.path() + QStringLiteral("/Skype");
    touch(exe + QStringLiteral(".exe"));

    CommonDialog cmdlg;
    cmdlg.DialogTitle = QStringLiteral("Locate Skype");
    cmdlg.Filter = QStringLiteral("Exe File (*.exe)|*.exe");
    cmdlg.InitDir = dir.path() + QStringLiteral("/Skype/Phone"); // missing: the dialog still opens
    cmdlg.Flags = SkypeFlags;
    cmdlg.CancelError = true;

    ScriptedPresenter script;
    script.expectWindow({QStringLiteral("CommonDialog"), {}, QStringLiteral("Locate Skype")},
                        [&](QWidget* w) {
                            EXPECT_EQ(static_cast<QFileDialog*>(w)->fileMode(), QFileDialog::ExistingFile);
                            ScriptedPresenter::chooseFiles({exe + QStringLiteral(".exe")})(w);
                        });
    cmdlg.ShowOpen();
    EXPECT_EQ(cmdlg.FileName, exe + QStringLiteral(".exe"));
}

TEST(CommonDialog, CancelRaisesOnlyWhenAsked) {
    for (bool cancelError : {true, false}) {
        SCOPED_TRACE(cancelError);
        CommonDialog cmdlg;
        // A value set beforehand shows that a cancelled dialog leaves FileName alone, whether or
        // not it raises.
        cmdlg.FileName = QStringLiteral("/kept");
        cmdlg.CancelError = cancelError;
        cmdlg.Flags = PhotoFlags;
        ScriptedPresenter script;
        script.expectWindow({{}, QStringLiteral("QFileDialog"), {}}, ScriptedPresenter::reject());
        if (cancelError) {
            try {
                cmdlg.ShowOpen();
                // Reached only if ShowOpen returns normally, which would otherwise pass unnoticed.
                ADD_FAILURE() << "no error on cancel";
            } catch (const platform::RuntimeError& e) {
                EXPECT_EQ(e.number(), platform::ui::CommonDialogCancelError);
            }
        } else {
            EXPECT_NO_THROW(cmdlg.ShowOpen());
        }
        EXPECT_EQ(cmdlg.FileName, QStringLiteral("/kept"));
    }
}

TEST(CommonDialog, ChoiceLongerThanTheBufferRaises) {
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/a-rather-long-photo-name.jpg");
    touch(file);
    CommonDialog cmdlg;
    cmdlg.Flags = Flags::FileMustExist;
    // The file name alone has 28 characters, so the choice is too long whatever the temporary
    // folder is called.
    cmdlg.MaxFileSize = 10;
    ScriptedPresenter script;
    script.expectWindow({{}, QStringLiteral("QFileDialog"), {}}, ScriptedPresenter::chooseFiles({file}));
    try {
        cmdlg.ShowOpen();
        ADD_FAILURE() << "no error for a long choice";
    } catch (const platform::RuntimeError& e) {
        EXPECT_EQ(e.number(), platform::ui::CommonDialogBufferTooSmall);
    }
    // FileName was never set, so empty means that no part of the long path was stored.
    EXPECT_TRUE(cmdlg.FileName.isEmpty());
}
