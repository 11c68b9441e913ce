// json_read: JSON.ReadJson of a 1 MiB folder listing shaped like a cloud
// drive's reply, against nlohmann::json::parse of the same text in the same
// run. The listing is written to $BENCH_WORK and read back; ours reads the
// text as callers hold it (a QString), the peer the same text as UTF-8. A
// round reads the listing ten times on each side (bench/Rounds.h).
#include "bench/Rounds.h"
#include "foundation/JSON.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

namespace {

QByteArray listing() {
    QByteArray out = "{\n \"kind\": \"drive#fileList\",\n \"etag\": \"\\\"k9Qy3pXhM1\\\"\",\n \"items\": [\n";
    for (int i = 0; out.size() < (1 << 20); ++i) {
        if (i > 0) {
            out += ",\n";
        }
        const QByteArray n = QByteArray::number(i);
        out +=
            "  {\n   \"kind\": \"drive#file\",\n   \"id\": \"0B7x" + n +
            "Qm9ZdXpLeWh2T1E\",\n"
            "   \"title\": \"IMG_" +
            n +
            " \\u00e9t\\u00e9 \\/ holiday.jpg\",\n"
            "   \"mimeType\": \"image/jpeg\",\n   \"fileSize\": \"" +
            QByteArray::number(100000 + i * 37) +
            "\",\n"
            "   \"quotaBytesUsed\": " +
            QByteArray::number(100000 + i * 37) +
            ",\n"
            "   \"createdDate\": \"2013-05-0" +
            QByteArray::number(i % 9 + 1) +
            "T10:11:12.000Z\",\n"
            "   \"labels\": {\"starred\": false, \"hidden\": false, \"trashed\": false, \"viewed\": true},\n"
            "   \"parents\": [{\"id\": \"0AKx9root\", \"isRoot\": true}],\n"
            "   \"imageMediaMetadata\": {\"width\": 4000, \"height\": 3000, \"rotation\": 0, \"aperture\": "
            "2.8},\n"
            "   \"editable\": true,\n   \"description\": null\n  }";
    }
    out += "\n ]\n}\n";
    return out;
}

} // namespace

int main() {
    const char* work = std::getenv("BENCH_WORK");
    const QString path = QString::fromLocal8Bit(work ? work : ".") + QStringLiteral("/listing.json");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(listing()) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return 1;
    }
    const QByteArray bytes = file.readAll();
    const QString text = QString::fromUtf8(bytes);
    const std::string utf8(bytes.constData(), std::size_t(bytes.size()));

    // Both readers must see the whole listing.
    const auto root = JSON::asDictionary(JSON::ReadJson(text));
    const auto items = root ? JSON::asList(root->Item(QStringLiteral("items"))) : nullptr;
    const auto reference = nlohmann::json::parse(utf8);
    if (!items || items->Count() != qsizetype(reference["items"].size())) {
        std::fprintf(stderr, "json_read: the readers disagree\n");
        return 1;
    }

    volatile std::size_t sink = 0;
    constexpr int ReadsPerRound = 10;
    const bench::Comparison c = bench::compare(
        9,
        [&] {
            for (int i = 0; i < ReadsPerRound; ++i) {
                sink = sink + JSON::asDictionary(JSON::ReadJson(text))->Count();
            }
        },
        [&] {
            for (int i = 0; i < ReadsPerRound; ++i) {
                sink = sink + nlohmann::json::parse(utf8).size();
            }
        });
    bench::print("json_read", "nlohmann", c);
    return 0;
}
