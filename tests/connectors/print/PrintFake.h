/*
 * Starts a scripted print service, points the program folder's settings at it, and reads back what
 * it recorded. The service has to run first, because its base address is written into the
 * settings, and both come before a client that is to use them. The two readers below walk the same
 * record list, one by operation and one for complaints.
 */
#pragma once

#include "fakes/FakeServices.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <memory>

// The fake print service of tests/fakes/fake_print.py, with the program
// folder's service settings pointing at it. The user it knows logs in with
// kPrintEmail / kPrintPassword; the files given are compared with what
// arrives.
inline const QString kPrintEmail = QStringLiteral("user+1@example.test");
// The characters &, =, +, %, the blank and the non-ASCII letter would each come out changed if a
// form body were not encoded properly.
inline const QString kPrintPassword = QStringLiteral("p&ss=w\u00f6rd +%");

inline std::unique_ptr<FakeServices> startPrintFake(const TempProgramFolder& folder, const QStringList& files,
                                                    const QStringList& faults = {},
                                                    const QStringList& extra = {}) {
    QStringList args{QStringLiteral("--email"), kPrintEmail, QStringLiteral("--password"), kPrintPassword};
    for (const QString& f : files) {
        // A path that is not a regular file is left out, so a test can give the client a missing
        // photo without announcing it to the service.
        if (QFileInfo(f).isFile()) {
            args << QStringLiteral("--file") << f;
        }
    }
    for (const QString& f : faults) {
        args << QStringLiteral("--fault") << f;
    }
    // The extra arguments go last, which lets a test repeat --email with a value of its own.
    auto fake = std::make_unique<FakeServices>(QStringLiteral("fake_print.py"), args + extra);
    folder.writeFile(QDir(folder.root()).relativeFilePath(folder.programFolder()) +
                         QStringLiteral("/Data/Services.ini"),
                     QStringLiteral("[PrintService]\nServiceBase=%1/svc/\nNamespace=https://print.test/v3/\n"
                                    "DisplayName=Prints\nWebSite=https://prints.test/\nPartnerID=123\n"
                                    "PartnerPassword=pa&s=w+rd\nPartnerSourceID=456\n")
                         .arg(fake->base())
                         .toUtf8());
    return fake;
}

// The records of one operation, and whether any record lists a problem.
inline QList<QJsonObject> printRecords(const FakeServices& fake, const QString& operation) {
    QList<QJsonObject> out;
    for (const QJsonObject& r : fake.records()) {
        if (r.value(QStringLiteral("operation")).toString() == operation) {
            out << r;
        }
    }
    return out;
}

// Gives "operation: problem" texts, so comparing with an empty list prints the complaints when a
// test fails.
inline QStringList printProblems(const FakeServices& fake) {
    QStringList out;
    for (const QJsonObject& r : fake.records()) {
        for (const QJsonValue& p : r.value(QStringLiteral("problems")).toArray()) {
            out << r.value(QStringLiteral("operation")).toString() + QStringLiteral(": ") + p.toString();
        }
    }
    return out;
}
