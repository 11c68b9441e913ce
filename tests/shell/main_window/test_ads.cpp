// The advertisement request: the maker's page when its server answers 200,
// the local page otherwise, and no request at all without a web address.
#include "MainWindowFixture.h"
#include "fakes/FakeServices.h"
#include "platform/msxml/XMLHTTP.h"

#include <QJsonObject>
#include <QUrl>

namespace {

class MainWindowAds : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        before_ = platform::msxml::XMLHTTP::defaultTimeouts();
        platform::msxml::XMLHTTP::Timeouts quick = before_;
        quick.connect = std::chrono::milliseconds(2000);
        quick.idle = std::chrono::milliseconds(1000);
        platform::msxml::XMLHTTP::setDefaultTimeouts(quick);
    }
    void TearDown() override {
        platform::msxml::XMLHTTP::setDefaultTimeouts(before_);
        MainWindowTest::TearDown();
    }
    [[nodiscard]] static QString localPage() {
        return QUrl::fromLocalFile(ProgramState.strResourcesPath + QStringLiteral("ad.html")).toString();
    }

private:
    platform::msxml::XMLHTTP::Timeouts before_;
};

} // namespace

TEST_F(MainWindowAds, ThePageIsAskedForWithAPlainGetAndShownOn200Only) {
    FakeServices fake(QStringLiteral("fake_advertisement.py"), {});
    ASSERT_TRUE(fake.started());
    const struct {
        const char* path;
        bool remote;
    } cases[] = {
        {"/page", true}, {"/missing", false}, {"/broken", false}, {"/close", false}, {"/hang", false}};
    int requests = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const QString address = fake.base() + QString::fromLatin1(c.path);
        writeMaker("AdvertisementPage=" + address.toUtf8() + "\n");
        frmUploadTo& window = frmUploadTo::Load();
        EXPECT_EQ(window.adsAddress(), c.remote ? address : localPage());
        frmUploadTo::Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        const QList<QJsonObject> records = fake.records();
        ASSERT_EQ(records.size(), ++requests);
        const QJsonObject& r = records.last();
        EXPECT_EQ(r.value(QStringLiteral("method")).toString(), u"GET");
        EXPECT_EQ(r.value(QStringLiteral("path")).toString(), QString::fromLatin1(c.path));
        EXPECT_EQ(r.value(QStringLiteral("body_bytes")).toInt(), 0);
        EXPECT_FALSE(r.value(QStringLiteral("chunked")).toBool());
        const QJsonValue length = r.value(QStringLiteral("content_length"));
        EXPECT_TRUE(length.isNull() || length.toString() == u"0");
    }
}

TEST_F(MainWindowAds, WithoutAWebAddressTheLocalPageShowsAndNothingIsAsked) {
    FakeServices fake(QStringLiteral("fake_advertisement.py"), {});
    ASSERT_TRUE(fake.started());
    const QByteArray settings[] = {
        QByteArray(),
        "AdvertisementPage=\n",
        "AdvertisementPage=file:///etc/passwd\n",
        "AdvertisementPage=javascript:alert(1)\n",
        "AdvertisementPage=127.0.0.1:" + QByteArray::number(fake.port()) + "/page\n",
    };
    for (const QByteArray& setting : settings) {
        SCOPED_TRACE(setting.toStdString());
        writeMaker(setting);
        EXPECT_EQ(frmUploadTo::Load().adsAddress(), localPage());
        frmUploadTo::Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(fake.records().isEmpty());
}
