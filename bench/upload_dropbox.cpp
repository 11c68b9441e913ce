// A Dropbox job of 100 photos of about 3 MB at upload size 0 to a local fake
// service, against one curl process sending the same files to the same
// service over one connection, in alternating rounds (bench/Rounds.h).
#include "bench/Rounds.h"
#include "platform/ui/MessageBox.h"
#include "upload_server/clsDropbox.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <cstdio>
#include <sys/resource.h> // ru_maxrss of this process (no fork involved)

namespace {

// The curl range 001-100 and the label peak_after_100 spell this number out, so they must change
// along with it.
constexpr int Photos = 100;

// On Linux ru_maxrss is in kilobytes. It is a high-water mark that does not fall when memory is
// freed, so the moment of each reading matters. RUSAGE_SELF leaves out the child processes, curl
// and the fake service.
long peakKilobytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::ui::setMessageBoxPresenter([](const platform::ui::MessageBoxRequest&) { return 1; });
    const QString work = qEnvironmentVariable("BENCH_WORK", QDir::tempPath()) + QStringLiteral("/dropbox");
    QDir().mkpath(work + QStringLiteral("/photos"));

    // A photo of about 3 MB: fine noise keeps the JPEG large.
    QImage noise(1800, 1150, QImage::Format_RGB32);
    QRandomGenerator rng(11);
    for (int y = 0; y < noise.height(); ++y) {
        // Each pixel of this format takes 32 bits, so one random value per pixel fills a row
        // exactly: 1800 values for 1800 pixels.
        rng.fillRange(reinterpret_cast<quint32*>(noise.scanLine(y)), noise.width());
    }
    QBuffer encoded;
    encoded.open(QIODevice::WriteOnly);
    noise.save(&encoded, "jpeg", 97);
    QByteArray content = encoded.data();
    QStringList files;
    for (int i = 1; i <= Photos; ++i) {
        // The number is padded to three digits, so 1 gives img_001.jpg, the form that the range in
        // the curl command produces.
        const QString path = work + QStringLiteral("/photos/img_%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) {
            return 1;
        }
        f.write(content);
        files.append(path);
    }

    QProcess fake;
    // The key and secrets given here are repeated in the settings file and in the upload calls
    // below, so they must be changed together.
    fake.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral(ZEMBRA_SOURCE_DIR "/tests/fakes/fake_services.py"), QStringLiteral("--log"),
                work + QStringLiteral("/requests.jsonl"), QStringLiteral("--keep-body"), QStringLiteral("0"),
                QStringLiteral("--consumer-key"), QStringLiteral("benchkey"),
                QStringLiteral("--consumer-secret"), QStringLiteral("benchsecret"),
                QStringLiteral("--token-secret"), QStringLiteral("benchtokensecret")});
    QByteArray line;
    // The first line of output is taken as the port number. One read may bring only part of it, so
    // the pieces are joined until a newline arrives, with up to 30 seconds for each wait.
    while (!line.contains('\n') && fake.waitForReadyRead(30000)) {
        line += fake.readAllStandardOutput();
    }
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(line.trimmed().toInt());

    // Set before the first upload, so that a lookup of the user's data folder from then on leads
    // into the work folder.
    qputenv("XDG_DATA_HOME", QFile::encodeName(work + QStringLiteral("/data")));
    const QString ini = work + QStringLiteral("/data/Korvanti/Zembra/Data/Services.ini");
    QDir().mkpath(work + QStringLiteral("/data/Korvanti/Zembra/Data"));
    QFile iniFile(ini);
    if (!iniFile.open(QIODevice::WriteOnly)) {
        return 1;
    }
    iniFile.write(
        QStringLiteral("[Dropbox]\nContentBase=%1\nConsumerKey=benchkey\nConsumerSecret=benchsecret\n")
            .arg(base)
            .toUtf8());
    // iniFile lives until the end of main, so it is closed here to get the buffered text onto disk
    // before the upload starts.
    iniFile.close();

    // A short job first: the memory of the whole job must not grow beyond it.
    clsDropbox dropbox;
    (void)dropbox.UploadToDropBox(QStringLiteral("benchtoken"), QStringLiteral("benchtokensecret"),
                                  files.mid(0, 10).join(QLatin1Char('\t')), 0);
    // Must be read before the rounds: after them the high-water mark would already include the
    // jobs of 100 photos.
    const long afterTen = peakKilobytes();
    const bench::Comparison c = bench::compare(
        5,
        [&] {
            // The job is passed as one string, with the paths separated by tabs.
            if (!dropbox.UploadToDropBox(QStringLiteral("benchtoken"), QStringLiteral("benchtokensecret"),
                                         files.join(QLatin1Char('\t')), 0)) {
                std::fprintf(stderr, "upload failed\n");
                std::exit(1);
            }
        },
        [&] {
            // curl runs inside the photo folder so that the range names bare files. As the URL
            // ends in a slash, curl adds each file name to it.
            QProcess curl;
            curl.setWorkingDirectory(work + QStringLiteral("/photos"));
            curl.start(QStringLiteral("curl"),
                       {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                        QStringLiteral("-T"), QStringLiteral("img_[001-100].jpg"),
                        base + QStringLiteral("/1/files_put/sandbox/")});
            if (!curl.waitForFinished(-1) || curl.exitCode() != 0) {
                std::fprintf(stderr, "curl failed (%d)\n", curl.exitCode());
                std::exit(1);
            }
        });
    const long afterAll = peakKilobytes();
    // Closes the service's standard input, then gives it up to 10 seconds to end. If it is still
    // running when main returns, the QProcess destructor kills it.
    fake.closeWriteChannel();
    fake.waitForFinished(10000);
    bench::print("upload_dropbox_curl", "curl", c);
    std::printf("upload_dropbox_memory: photo=%.1fMB peak_after_10=%.1fMB peak_after_100=%.1fMB\n",
                content.size() / 1048576.0, afterTen / 1024.0, afterAll / 1024.0);
    std::fflush(stdout);
    return 0;
}
