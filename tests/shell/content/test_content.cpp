// The main program's photo content for the Zip and Skype destinations: the
// upload size of the program state, the scaled copy below the resources
// folder only while it is read, and the failure box.
#include "foundation/ProgramState.h"
#include "platform/ui/MessageBox.h"
#include "shell/modMain.h"
#include "support/QtPrinters.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Encodes a single flat colour in memory, so a test holds both the known pixel size and the exact
// bytes of its photo.
QByteArray jpeg(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    img.save(&b, "JPEG");
    return b.data();
}

// Takes the size through QImageReader without decoding the pixels. Bytes that are no image, an
// empty result included, give an invalid QSize, which then fails the comparison.
QSize sizeOf(const QByteArray& bytes) {
    QBuffer b;
    b.setData(bytes);
    b.open(QIODevice::ReadOnly);
    return QImageReader(&b).size();
}

class MainProgramContent : public ::testing::Test {
protected:
    void SetUp() override {
        // The state is global and outlives each test, so it starts from defaults here. The
        // resources path gets its closing slash by hand, as filePath returns none.
        ProgramState = ProgramStateRecord{};
        QDir().mkpath(resources());
        ProgramState.strResourcesPath = resources() + QLatin1Char('/');
        // Records each box and answers OK at once, so no test waits for a user. The lambda holds
        // this fixture, so TearDown must put the previous presenter back before the fixture goes.
        previous = platform::ui::setMessageBoxPresenter([this](const platform::ui::MessageBoxRequest& r) {
            boxes.push_back(r);
            return platform::ui::MsgBoxResult::OK;
        });
    }
    void TearDown() override {
        platform::ui::setMessageBoxPresenter(previous);
        // Runs after each test, so a copy left by a failed conversion is caught as well; the
        // Hidden flag makes dot files count too.
        EXPECT_TRUE(QDir(resources()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            << "no scaled copy stays behind";
    }
    QString resources() const { return dir.filePath(u"Resources"_qs); }
    QString write(const QString& name, const QByteArray& bytes) const {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }

    QTemporaryDir dir;
    std::vector<platform::ui::MessageBoxRequest> boxes;
    platform::ui::MessageBoxPresenter previous;
};

} // namespace

TEST_F(MainProgramContent, ScalesToTheUploadSizeOfTheProgramState) {
    const QByteArray large = jpeg(3000, 2000), small = jpeg(800, 600);
    const QString largePath = write(u"large.jpg"_qs, large), smallPath = write(u"small.jpg"_qs, small);
    ProgramState.lngUploadSize = 1024;
    // The longer side becomes 1024 and the other follows: 2000 * 1024 / 3000 = 682.67, rounded to
    // 683.
    EXPECT_EQ(sizeOf(modMain::GetResizedFileContent(largePath)), QSize(1024, 683));
    // Compares bytes, not sizes: encoding the photo again at 800 by 600 would fail here.
    EXPECT_EQ(modMain::GetResizedFileContent(smallPath), small) << "a photo inside the size is unchanged";
    ProgramState.lngUploadSize = 0;
    EXPECT_EQ(modMain::GetResizedFileContent(largePath), large) << "no upload size: unchanged";
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MainProgramContent, AnUnreadablePhotoShowsTheBoxAndGivesNothing) {
    ProgramState.lngUploadSize = 1024;
    const QString missing = dir.filePath(u"gone.jpg"_qs);
    EXPECT_TRUE(modMain::GetResizedFileContent(missing).isEmpty());
    // Exactly one box must have come; the test stops otherwise, since the next checks index the
    // first.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].prompt, u"0"_qs + missing +
                                   u"Error 53 (File not found) in procedure GetResizedFileContent of Class "
                                   "Module clsFacebook"_qs);
    EXPECT_EQ(boxes[0].style, platform::ui::MsgBoxStyle::OKOnly);
}
