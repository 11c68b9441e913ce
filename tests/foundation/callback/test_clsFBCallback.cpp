// clsFBCallback and the connectivity probe against the fake services: what
// each request carries, the online flag from the probe's replies, the
// offline refusal, failures without a reply, and objects let go mid-request.
#include "fakes/FakeServices.h"
#include "foundation/ProbeInternet.h"
#include "foundation/ProgramState.h"
#include "foundation/clsFBCallback.h"
#include "platform/ui/ModalShow.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"

#include <QCoreApplication>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <gtest/gtest.h>

using platform::msxml::XMLHTTP;
using namespace std::chrono_literals;

namespace {

// One call of a handler, as makeRequest's lambdas saw it. The error handler is given the extra
// data alone, so an Error leaves the response and last action empty and the operation 0.
struct Event {
    QString kind; // "Response" or "Error"
    QString response;
    QString lastAction;
    std::int32_t operation = 0;
    QString extraData;
};

// Every value a record's headers hold for the name (none when absent).
QStringList headerValues(const QJsonObject& record, const QString& name) {
    QStringList values;
    for (const QJsonValue& h : record.value(QStringLiteral("headers")).toArray()) {
        if (h.toArray().at(0).toString().compare(name, Qt::CaseInsensitive) == 0) {
            values.append(h.toArray().at(1).toString());
        }
    }
    return values;
}

// Runs the event loop until the condition holds, at most 20 seconds. Asynchronous requests only
// move on while that loop runs, so a plain sleep here would never see them end.
bool waitFor(const std::function<bool()>& done) {
    return QTest::qWaitFor(done, 20000);
}

// The program state, the probe timeouts, the wait limit and the modal presenter are shared by the
// whole process. SetUp saves or replaces them and TearDown puts them back, so that one test's
// settings do not leak into the next.
class FBCallbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProgramState = ProgramStateRecord{};
        // Tests begin online, because offline a rights query is refused without being sent.
        ProgramState.blnInternetOK = true;
        oldProbe_ = clsFBCallback::probeTimeouts();
        oldWait_ = modMain::probeWaitLimit();
        // Limits short enough that a probe to a silent peer gives up well before waitFor does.
        clsFBCallback::setProbeTimeouts({5s, 500ms, 15s, 16384});
        // Any modal window is recorded and closed at once.
        platform::ui::setModalPresenter([this](QWidget* w) {
            shown.append(w->objectName());
            // A dialog is rejected so that it ends with a result; any other window has none and is
            // just closed. Without this a box would wait for a user.
            if (auto* dialog = qobject_cast<QDialog*>(w)) {
                dialog->reject();
            } else {
                w->close();
            }
        });
    }
    void TearDown() override {
        // The presenter captures this fixture, so it has to be taken out before the fixture is
        // destroyed.
        platform::ui::setModalPresenter({});
        clsFBCallback::setProbeTimeouts(oldProbe_);
        modMain::setProbeWaitLimit(oldWait_);
        // Carries out deletions queued by deleteLater, since no event loop runs between tests to
        // do so. The state is reset after it, which also undoes whatever those deletions change.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ProgramState = ProgramStateRecord{};
    }

    // Writes the settings file that sends ProbeInternet to the fake, so it must run before the
    // probe. With the base ending in a slash the probe asks for /me. Tests that hand Post a full
    // address need it only if they also probe.
    void pointGraphAt(const FakeServices& fake) {
        folder.writeFile(QStringLiteral("data/Korvanti/Zembra/Data/Services.ini"),
                         "[Facebook]\nGraphBase=" + fake.base().toLatin1() + "/\n");
    }

    // A request object whose events land in `events`.
    std::shared_ptr<clsFBCallback> makeRequest(std::int32_t operation) {
        auto request = clsFBCallback::create();
        request->setCurrentOperation(operation);
        // The handlers capture the fixture and not the request. The returned pointer is therefore
        // the test's only hold on the object, and letting go of it really leaves the request to
        // itself.
        request->setResponseHandler([this](const QString& response, const QString& lastAction,
                                           std::int32_t op, const QString& extra) {
            events.append({QStringLiteral("Response"), response, lastAction, op, extra});
        });
        request->setErrorHandler([this](const QString& extra) {
            events.append({QStringLiteral("Error"), {}, {}, 0, extra});
        });
        return request;
    }

    TempProgramFolder folder;
    QStringList shown;
    QList<Event> events;

private:
    XMLHTTP::Timeouts oldProbe_;
    std::chrono::milliseconds oldWait_{0};
};

} // namespace

// Sends seven first probes, one for each scripted reply. Only the 400 turns the program online; a
// 200 counts as offline just like an error, a dropped connection or silence.
TEST_F(FBCallbackTest, TheFirstProbeSetsTheOnlineFlagFromItsReply) {
    FakeServices::Options options;
    options.script = {QStringLiteral("400"), QStringLiteral("200"),   QStringLiteral("401"),
                      QStringLiteral("500"), QStringLiteral("close"), QStringLiteral("hang"),
                      QStringLiteral("400")};
    FakeServices fake(options);
    ASSERT_TRUE(fake.started());
    pointGraphAt(fake);
    struct Case {
        const char* reply;
        bool online;
    };
    // The order has to match the script, because each probe uses up one reply.
    const Case cases[] = {{"400", true},    {"200", false},  {"401", false}, {"500", false},
                          {"close", false}, {"hang", false}, {"400", true}};
    for (const Case& c : cases) {
        // A zero here makes ProbeInternet wait for the outcome, so the flag can be read right
        // after it. The flag starts as the opposite of what is expected, so a probe that leaves it
        // alone fails the case.
        ProgramState.bytProbeDone = 0;
        ProgramState.blnInternetOK = !c.online;
        modMain::ProbeInternet();
        EXPECT_EQ(ProgramState.bytProbeDone, 1) << c.reply;
        EXPECT_EQ(ProgramState.blnInternetOK, c.online) << c.reply;
    }
    EXPECT_TRUE(shown.isEmpty());
    // A closed connection leaves no record; every other probe is the same bare GET.
    const QList<QJsonObject> records = fake.records();
    // Seven probes less the closed one. The hanging one does count, since its record is written on
    // arrival.
    ASSERT_EQ(records.size(), 6);
    for (const QJsonObject& r : records) {
        EXPECT_EQ(r.value(QStringLiteral("method")).toString(), QStringLiteral("GET"));
        EXPECT_EQ(r.value(QStringLiteral("path")).toString(), QStringLiteral("/me"));
        EXPECT_EQ(headerValues(r, QStringLiteral("Content-Type")),
                  QStringList{QStringLiteral("application/x-www-form-urlencoded")});
        EXPECT_TRUE(headerValues(r, QStringLiteral("Authorization")).isEmpty());
        EXPECT_TRUE(headerValues(r, QStringLiteral("Cookie")).isEmpty());
        EXPECT_EQ(r.value(QStringLiteral("length")).toInt(), 0);
    }
}

// The caller's pointer dies at the end of the inner block while the reply is still under way. The
// request has to keep itself alive until its handlers have run and the flag is set.
TEST_F(FBCallbackTest, AProbeLetGoRightAfterPostStillCompletes) {
    FakeServices::Options options;
    options.script = {QStringLiteral("400")};
    FakeServices fake(options);
    ASSERT_TRUE(fake.started());
    ProgramState.blnInternetOK = false;
    {
        auto probe = makeRequest(clsFBCallback::OperationProbe);
        // The method is given in lower case and the content type is left empty, which asks for the
        // default type.
        probe->Post(fake.base() + QStringLiteral("/me"), QString(), QStringLiteral("get"), QString(),
                    QStringLiteral("probe"), true, QString());
    }
    ASSERT_TRUE(waitFor([] { return ProgramState.bytProbeDone == 1; }));
    EXPECT_TRUE(ProgramState.blnInternetOK);
    ASSERT_EQ(events.size(), 1);
    // The 400 is a reply like any other, so it comes as a Response with its body and not as an
    // Error.
    EXPECT_EQ(events[0].kind, QStringLiteral("Response"));
    EXPECT_EQ(events[0].response, QStringLiteral("{\"ok\":true}"));
    // 25 is the value of OperationProbe, handed back to the handler as it was set.
    EXPECT_EQ(events[0].operation, 25);
    EXPECT_EQ(events[0].extraData, QStringLiteral("probe"));
}

TEST_F(FBCallbackTest, LaterProbesReturnRightAfterSending) {
    FakeServices::Options options;
    options.script = {QStringLiteral("hang")};
    FakeServices fake(options);
    ASSERT_TRUE(fake.started());
    pointGraphAt(fake);
    // With a probe already done, ProbeInternet no longer waits. The flag is still true from SetUp
    // when it returns and turns false only later, from the event loop.
    ProgramState.bytProbeDone = 1;
    modMain::ProbeInternet();
    // Not waited for: the silent peer has not been given up on yet.
    EXPECT_TRUE(ProgramState.blnInternetOK);
    // The probe goes on from the event loop and ends at its idle limit.
    ASSERT_TRUE(waitFor([] { return !ProgramState.blnInternetOK; }));
    EXPECT_EQ(fake.records().size(), 1);
}

TEST_F(FBCallbackTest, TheFirstProbesWaitEndsAtItsLimitWithTheProgramOffline) {
    // The request's own limits are far longer than the 300 ms wait set below, so it is the wait
    // that gives up first while the request is still running.
    clsFBCallback::setProbeTimeouts({5s, 60s, 120s, 16384});
    modMain::setProbeWaitLimit(300ms);
    {
        FakeServices::Options options;
        options.script = {QStringLiteral("hang")};
        FakeServices fake(options);
        ASSERT_TRUE(fake.started());
        pointGraphAt(fake);
        modMain::ProbeInternet();
        // The flag was true from SetUp, so running into the wait limit has itself put the program
        // offline. The done mark stays 0 because no probe has finished yet.
        EXPECT_FALSE(ProgramState.blnInternetOK);
        EXPECT_EQ(ProgramState.bytProbeDone, 0);
        // Makes sure the request has reached the peer before the block's end stops it; the broken
        // connection is then what ends the probe.
        ASSERT_TRUE(waitFor([&] { return fake.records().size() == 1; }));
    }
    // The peer is gone: the probe still running ends, and says so.
    ASSERT_TRUE(waitFor([] { return ProgramState.bytProbeDone == 1; }));
    EXPECT_FALSE(ProgramState.blnInternetOK);
}

TEST_F(FBCallbackTest, OfflineARightsQueryIsRefusedBeforePostReturnsAndSendsNothing) {
    FakeServices fake;
    ASSERT_TRUE(fake.started());
    pointGraphAt(fake);
    ProgramState.blnInternetOK = false;
    auto query = makeRequest(clsFBCallback::OperationRights);
    // Both modes must refuse alike, with the Error already delivered when Post returns; no event
    // loop runs before the check.
    for (const bool async : {true, false}) {
        events.clear();
        query->Post(fake.base() + QStringLiteral("/me/permissions"), QString(), QStringLiteral("GET"),
                    QString(), QStringLiteral("rights"), async, QStringLiteral("OAuth token"));
        ASSERT_EQ(events.size(), 1);
        EXPECT_EQ(events[0].kind, QStringLiteral("Error"));
        EXPECT_EQ(events[0].extraData, QStringLiteral("rights"));
    }
    // The probe still goes out, and is the only request the peer ever saw.
    modMain::ProbeInternet();
    QCoreApplication::processEvents();
    const QList<QJsonObject> records = fake.records();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].value(QStringLiteral("path")).toString(), QStringLiteral("/me"));
    EXPECT_EQ(events.size(), 1);
    EXPECT_TRUE(shown.isEmpty());
}

// The echo address sends the request back as JSON, so each case compares what was given to Post
// with what went over the wire. The status 500 shows that even a server error counts as a
// Response.
TEST_F(FBCallbackTest, ARequestCarriesWhatPostWasGivenAndAnyStatusIsAResponse) {
    FakeServices fake;
    ASSERT_TRUE(fake.started());
    struct Case {
        QString contentType;
        QStringList sentType;
        QString auth;
        bool async;
    };
    // An empty content type becomes the form type, and exactly "blank" sends the header with an
    // empty value. "Blank" with a capital is sent as it stands, so the comparison respects case.
    // An empty auth sends no Authorization header at all.
    const Case cases[] = {
        {QString(), {QStringLiteral("application/x-www-form-urlencoded")}, QString(), true},
        {QStringLiteral("blank"), {QString()}, QStringLiteral("OAuth abc"), false},
        {QStringLiteral("application/json"),
         {QStringLiteral("application/json")},
         QStringLiteral("Bearer t"),
         true},
        {QStringLiteral("Blank"), {QStringLiteral("Blank")}, QString(), false},
    };
    // The accented letter shows the body's encoding: it must arrive as the two UTF-8 bytes C3 A9.
    const QString body = QStringLiteral("a=1&b=\u00e9");
    for (const Case& c : cases) {
        events.clear();
        auto query = makeRequest(clsFBCallback::OperationRights);
        // The method goes out as POST, while the handler gets back "post" as it was written here.
        query->Post(fake.base() + QStringLiteral("/echo/status/500"), body, QStringLiteral("post"),
                    c.contentType, QStringLiteral("tag"), c.async, c.auth);
        // A synchronous reply's event has come before Post returns.
        EXPECT_EQ(events.size(), c.async ? 0 : 1) << c.contentType.toStdString();
        // For a synchronous case the event is there already and this returns at once; an
        // asynchronous one needs the loop.
        ASSERT_TRUE(waitFor([&] { return !events.isEmpty(); }));
        ASSERT_EQ(events.size(), 1);
        const Event& e = events[0];
        EXPECT_EQ(e.kind, QStringLiteral("Response"));
        EXPECT_EQ(e.lastAction, QStringLiteral("post"));
        // 31 is the value of OperationRights.
        EXPECT_EQ(e.operation, 31);
        EXPECT_EQ(e.extraData, QStringLiteral("tag"));
        const QJsonObject echo = QJsonDocument::fromJson(e.response.toUtf8()).object();
        EXPECT_EQ(echo.value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
        EXPECT_EQ(FakeServices::body(echo), body.toUtf8());
        EXPECT_EQ(headerValues(echo, QStringLiteral("Content-Type")), c.sentType)
            << c.contentType.toStdString();
        EXPECT_EQ(headerValues(echo, QStringLiteral("Authorization")),
                  c.auth.isEmpty() ? QStringList() : QStringList{c.auth});
    }
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(FBCallbackTest, FailuresWithoutAReplyRaiseErrorOrShowTheConnectionBox) {
    // Nothing is expected to listen on port 1, so the connection is refused without a reply.
    const QString nowhere = QStringLiteral("http://127.0.0.1:1/me?access_token=SECRET");
    // Asynchronous: the completion reports it as Error, no box.
    auto query = makeRequest(clsFBCallback::OperationRights);
    query->Post(nowhere, QString(), QStringLiteral("GET"), QString(), QStringLiteral("rights"), true,
                QString());
    ASSERT_TRUE(waitFor([&] { return !events.isEmpty(); }));
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].kind, QStringLiteral("Error"));
    EXPECT_EQ(events[0].extraData, QStringLiteral("rights"));
    EXPECT_TRUE(shown.isEmpty());
    // Synchronous: the connection-error box, and no event for the request.
    events.clear();
    // The probe gets no special treatment here: failing synchronously it shows the same box, and
    // it does not mark a probe as done.
    for (const std::int32_t operation : {clsFBCallback::OperationRights, clsFBCallback::OperationProbe}) {
        auto request = makeRequest(operation);
        request->Post(nowhere, QString(), QStringLiteral("GET"), QString(), QStringLiteral("x"), false,
                      QString());
    }
    // One box for each of the two operations. The presenter closed them, so Post could return and
    // the modal mark is down again.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("frmInternetConnection"),
                                  QStringLiteral("frmInternetConnection")}));
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(ProgramState.bytProbeDone, 0);
    EXPECT_FALSE(ProgramState.blnModalOpen);
}

// Reusing one object for a second Post must silence the first request for good, even though its
// peer never answered.
TEST_F(FBCallbackTest, ASecondPostDropsTheFirstRequest) {
    FakeServices::Options options;
    options.script = {QStringLiteral("hang")};
    FakeServices fake(options);
    ASSERT_TRUE(fake.started());
    auto query = makeRequest(clsFBCallback::OperationRights);
    query->Post(fake.base() + QStringLiteral("/slow"), QString(), QStringLiteral("GET"), QString(),
                QStringLiteral("first"), true, QString());
    // Waits until the first request is really in flight; otherwise the second might replace one
    // that was never sent.
    ASSERT_TRUE(waitFor([&] { return fake.records().size() == 1; }));
    query->Post(fake.base() + QStringLiteral("/echo/second"), QString(), QStringLiteral("GET"), QString(),
                QStringLiteral("second"), true, QString());
    ASSERT_TRUE(waitFor([&] { return !events.isEmpty(); }));
    // Gives a late event of the dropped request the chance to arrive, so that the count of one
    // means something.
    QCoreApplication::processEvents();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].kind, QStringLiteral("Response"));
    EXPECT_EQ(events[0].extraData, QStringLiteral("second"));
}
