/*
 * Gives the upload tests a common base with photos made in memory, a scripted fake service and a
 * record of message boxes. A test calls start, which launches the fake and writes its address into
 * the settings file, then runs an upload and reads back through records what the fake received.
 * SetUp replaces the global message box presenter and request timeouts, and TearDown puts the
 * earlier ones back, so neither leaks into other tests.
 */
#pragma once

// A program folder whose Services.ini points every service at a local fake,
// photos made in code, and the boxes the server shows.
#include "fakes/FakeServices.h"
#include "platform/msxml/XMLHTTP.h"
#include "platform/ui/MessageBox.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QPainter>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

inline QByteArray photoBytes(int w, int h, const char* format, QColor color = Qt::darkCyan) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(color);
    // The temporary painter ends with this statement, so nothing is still painting on the image
    // when save reads it.
    QPainter(&img).fillRect(0, 0, w / 4, h / 4, Qt::white);
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    img.save(&b, format);
    return b.data();
}

class UploadTest : public ::testing::Test {
protected:
    // Test credentials of the fake services, not of any real application.
    static constexpr auto ConsumerKey = "fakeconsumerkey";
    static constexpr auto ConsumerSecret = "fakeconsumersec";
    static constexpr auto TokenSecret = "fake-token-secret";
    static constexpr auto ApiKey = "0123456789abcdef0123456789abcdef";
    static constexpr auto SharedSecret = "fedcba9876543210";

    // Calling it again replaces the fake, and records then start from nothing. Script entries
    // answer requests in order; tests that keep the single default entry still send several files.
    // A failed ASSERT_TRUE leaves this function but not the test that called it.
    void start(QStringList script = {QStringLiteral("200")}) {
        FakeServices::Options o;
        o.script = std::move(script);
        o.consumerKey = QLatin1String(ConsumerKey);
        o.consumerSecret = QLatin1String(ConsumerSecret);
        o.tokenSecret = QLatin1String(TokenSecret);
        o.sharedSecret = QLatin1String(SharedSecret);
        fake_ = std::make_unique<FakeServices>(o);
        ASSERT_TRUE(fake_->started());
        writeIni(fake_->base());
    }

    void writeIni(const QString& base) {
        // One arg call fills the places together, so a percent sign inside a value is not taken
        // for another marker. Flickr's base alone gets a slash at the end.
        const QString ini =
            QStringLiteral("[Dropbox]\nContentBase=%1\nConsumerKey=%2\nConsumerSecret=%3\n"
                           "[Google]\nUploadBase=%1\n[SkyDrive]\nApiBase=%1\n[Facebook]\nGraphBase=%1\n"
                           "[Flickr]\nUploadBase=%1/\nApiKey=%4\nSharedSecret=%5\n")
                .arg(base, QLatin1String(ConsumerKey), QLatin1String(ConsumerSecret), QLatin1String(ApiKey),
                     QLatin1String(SharedSecret));
        folder_.writeFile(QStringLiteral("data/Korvanti/Zembra/Data/Services.ini"), ini.toUtf8());
    }

    void SetUp() override {
        // The presenter answers OK at once, so a box cannot block the run and tests can check its
        // text afterwards.
        previous_ = platform::ui::setMessageBoxPresenter([this](const platform::ui::MessageBoxRequest& r) {
            boxes_.push_back(r);
            return platform::ui::MsgBoxResult::OK;
        });
        oldTimeouts_ = platform::msxml::XMLHTTP::defaultTimeouts();
        // A peer that never answers ends the request after a second here.
        platform::msxml::XMLHTTP::setDefaultTimeouts({std::chrono::seconds(5), std::chrono::seconds(1)});
    }
    void TearDown() override {
        platform::ui::setMessageBoxPresenter(previous_);
        platform::msxml::XMLHTTP::setDefaultTimeouts(oldTimeouts_);
    }

    QString photo(const QString& name, const QByteArray& bytes) const {
        return folder_.writeFile(QStringLiteral("photos/") + name, bytes);
    }
    QString photo(const QString& name, int w = 64, int h = 48, const char* format = "jpeg") const {
        return photo(name, photoBytes(w, h, format));
    }
    // The upload functions take their files as one text with a tab between paths, so a test name
    // must not contain a tab.
    static QString list(const QStringList& files) { return files.join(QLatin1Char('\t')); }
    [[nodiscard]] QList<QJsonObject> records() const { return fake_->records(); }
    static QString str(const QJsonObject& o, const char* key) {
        return o.value(QLatin1String(key)).toString();
    }
    // A file that cannot be opened gives empty bytes, the same as an empty file.
    static QByteArray fileBytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    TempProgramFolder folder_;
    std::unique_ptr<FakeServices> fake_;
    std::vector<platform::ui::MessageBoxRequest> boxes_;
    platform::ui::MessageBoxPresenter previous_;
    platform::msxml::XMLHTTP::Timeouts oldTimeouts_;
};
