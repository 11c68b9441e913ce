// Tests of the JSON reader: the value tree, lenient keys, strings, numbers and malformed input.

#include "foundation/JSON.h"
#include "foundation/cStringBuilder.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <clocale>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// A compact picture of a value tree: {key=value,...}, [value,...], 'text',
// 12 (whole number), 1.5d (double), true, false, null, empty.
QString render(const QVariant& v) {
    // Containers are tested before scalars and their members go back through render, so a nested
    // tree becomes one line: {"o": {"p": [1]}} gives {o={p=[1]}}.
    if (auto d = JSON::asDictionary(v)) {
        QStringList members;
        // Members print in the order entries() yields them, so the expected texts pin the order as
        // well as the content.
        for (const auto& [key, value] : d->entries()) {
            members.append(key + QChar(u'=') + render(value));
        }
        return QChar(u'{') + members.join(QChar(u',')) + QChar(u'}');
    }
    if (auto l = JSON::asList(v)) {
        QStringList items;
        for (const auto& item : l->items()) {
            items.append(render(item));
        }
        return QChar(u'[') + items.join(QChar(u',')) + QChar(u']');
    }
    // Empty and null are separate values here: a place where no value could be read prints as
    // empty, a JSON null as null.
    if (platform::isEmpty(v)) {
        return QStringLiteral("empty");
    }
    if (platform::isNull(v)) {
        return QStringLiteral("null");
    }
    switch (v.metaType().id()) {
    case QMetaType::Int:
        return QString::number(v.toInt());
    case QMetaType::Double:
        // The shortest form keeps just enough digits to read back the same double. The trailing d
        // tells the double 1000d from the whole number 1000, so a change of number type fails a
        // case.
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest) + QChar(u'd');
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::QString:
        return QChar(u'\'') + v.toString() + QChar(u'\'');
    default:
        // An unforeseen type prints its name after a question mark, so the comparison fails with a
        // readable result.
        return QStringLiteral("?") + QString::fromLatin1(v.metaType().name());
    }
}

// An empty result for the whole text becomes "nothing", which keeps it apart from the "empty" that
// render gives a member inside a container.
QString read(const QString& text) {
    const QVariant v = JSON::ReadJson(text);
    return platform::isEmpty(v) ? QStringLiteral("nothing") : render(v);
}

// The pointers carry no length and fromUtf16 stops at the first zero, so a text holding U+0000
// cannot go into a table. Such a case calls read directly.
struct Case {
    const char16_t* input;
    const char16_t* expected;
};

// EXPECT_EQ lets the remaining rows run after a failure. The input is added to the message because
// every row fails at the same source line.
void runCases(std::initializer_list<Case> cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(read(QString::fromUtf16(c.input)), QString::fromUtf16(c.expected))
            << "input: " << QString::fromUtf16(c.input).toStdString();
    }
}

// Counts the containers on the longest path down: a scalar gives 0, [] gives 1 and [[1],2] gives
// 2. It recurses once per level, so its own stack use depends on the reader's bound on nesting.
int depthOf(const QVariant& v) {
    int deepest = 0;
    if (auto d = JSON::asDictionary(v)) {
        for (const auto& e : d->entries()) {
            deepest = std::max(deepest, depthOf(e.second));
        }
        return deepest + 1;
    }
    if (auto l = JSON::asList(v)) {
        for (const auto& item : l->items()) {
            deepest = std::max(deepest, depthOf(item));
        }
        return deepest + 1;
    }
    return 0;
}

} // namespace

// Plain digits give a whole number, even with a plus sign or leading zeros (007 is 7); a point or
// an exponent gives a double, so 1e3 is 1000d and 1e-400 underflows to 0d. The integer row covers
// both ends of the 32-bit range. Reading stops at the bracket that closes the outermost container,
// so text after it has no effect.
TEST(ReadJson, ReadsObjectsAndArraysIntoTheValueTree) {
    runCases({
        {u"  // note\n{a:1}", u"{a=1}"},
        {u"{\"n\": 1.5, \"m\": 2, \"b\": 1e3}", u"{n=1.5d,m=2,b=1000d}"},
        {u"[\"x\", 'y', null, true, false]", u"['x','y',null,true,false]"},
        {u"{}", u"{}"},
        {u"[]", u"[]"},
        {u"[-5, +7, -2147483648, 2147483647]", u"[-5,7,-2147483648,2147483647]"},
        {u"[.5, -1.25e-2, 1E2, 007, 1e-400]", u"[0.5d,-0.0125d,100d,7,0d]"},
        {u"{\"o\": {\"p\": [1, {\"q\": 'r'}]}, \"s\": \"t\"}", u"{o={p=[1,{q='r'}]},s='t'}"},
        {u"['say \"hi\"', \"it's\"]", u"['say \"hi\"','it's']"},
        {u"[1] trailing text", u"[1]"},
    });
}

// Once comments are skipped, the text must open with a brace or a bracket. A scalar that is valid
// JSON by itself, such as 42, still gives an empty result.
TEST(ReadJson, TextNotStartingWithObjectOrArrayGivesNoObject) {
    runCases({{u"", u"nothing"},
              {u"42", u"nothing"},
              {u"\"text\"", u"nothing"},
              {u"// only a comment", u"nothing"}});
}

// Spaces are dropped from keys even inside quotes, so "my key" becomes mykey, while a quoted colon
// stays part of the key. Case matters: Key and key are two members, not a duplicate that would end
// the object.
TEST(ReadJson, KeysFollowTheLenientRules) {
    runCases({
        {u"{\"my key\": 1, \"a:b\": 2, 'single': 3, bare key : 4}", u"{mykey=1,a:b=2,single=3,barekey=4}"},
        {u"{\"a\\\\b\": 1}", u"{a\\\\b=1}"}, // escapes in keys stay as written
        {u"{\"Key\": 1, \"key\": 2}", u"{Key=1,key=2}"},
    });
}

TEST(ReadJson, StringsAndEscapes) {
    runCases({
        {u"[\"\\u00e9\\n\", \"\\q\", \"\\/\\\\\\'\\\"\"]", u"['é\n','q','/\\'\"']"},
        {u"[\"\\b\\f\\r\\t\"]", u"['\b\f\r\t']"},
        {u"[\"\\uD83D\\uDE00\"]", u"['\U0001F600']"},
        {u"['open", u"['open']"},
    });
    // A non-digit ends the number early; reading still passes all four characters.
    EXPECT_EQ(read(QStringLiteral("[\"\\u00zzX\"]")),
              QStringLiteral("['") + QChar(u'\0') + QStringLiteral("X']"));
    // The text ends after one hex digit, and the digits read so far still count: 4 gives U+0004.
    EXPECT_EQ(read(QStringLiteral("[\"\\u4")), QStringLiteral("['\u0004']"));
}

TEST(ReadJson, CommentsParenthesesAndStraySlashesAreSkipped) {
    runCases({
        {u"/* c */ [1 /* x */, 2 // y\n, 3]", u"[1,2,3]"},
        {u"([1,(2)])", u"[1,2]"},
        {u"[1, / 2]", u"[1,2]"},
        {u"[1, */ a line comment\n 2]", u"[1,2]"},
        {u"[1, /* ** still a comment */ 2]", u"[1,2]"},
    });
}

// A value that cannot be read ends its container, and the members before it stay. 3000000000
// exceeds the 32-bit range, so its object ends with no members. In the nested duplicate case the
// inner object stops at the second "a", the outer one goes on and takes c, and the brace after c
// then closes the outer object, so d is not reached.
TEST(ReadJson, FailuresEndTheContainerAndKeepWhatWasRead) {
    runCases({
        {u"{\"big\": 3000000000, \"x\": 1}", u"{}"},
        {u"{\"a\": 1, \"a\": 2, \"c\": 3}", u"{a=1}"},
        {u"[1, tru, 2]", u"[1]"},
        {u"[1, 2", u"[1,empty]"},
        {u"[1,", u"[1]"},
        {u"[1-2, 3]", u"[]"},
        {u"[1, -]", u"[1]"},
        {u"{\"a\":\"x\"", u"{a='x',=empty}"},
        // A word that is not null leaves the position: its characters begin the next key.
        {u"{a: nul, b: 2}", u"{a=empty,nul,b=2}"},
        {u"{a: fals, b: 2}", u"{a=false,fals,b=2}"},
        // An inner object that ends early lets the enclosing one read the rest.
        {u"{\"o\": {\"a\": 1, \"a\": 2, \"c\": 3}, \"d\": 4}", u"{o={a=1},c=3}"},
        {u"[{\"a\": x, \"b\": 1}, 2]", u"[{}]"},
    });
}

TEST(ReadJson, ListsIndexFromOneAndNullIsNotEmpty) {
    // The list is left unclosed on purpose: the 2 runs into the end of the text and leaves an
    // empty fourth item, while the null keeps its place as the second.
    const auto list = JSON::asList(JSON::ReadJson(QStringLiteral("[\"x\", null, 1, 2")));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->Count(), 4);
    EXPECT_EQ(list->Item(1).toString(), QStringLiteral("x"));
    EXPECT_TRUE(platform::isNull(list->Item(2)));
    EXPECT_FALSE(platform::isEmpty(list->Item(2)));
    EXPECT_TRUE(platform::isEmpty(list->Item(4)));
    // A list does not pass as a dictionary, so a caller can tell the two apart by which conversion
    // succeeds.
    EXPECT_FALSE(JSON::asDictionary(JSON::ReadJson(QStringLiteral("[1]"))));
}

TEST(ReadJson, DecimalPointIsAlwaysAFullStop) {
    const QLocale before;
    // Qt's default locale and the C locale are separate settings, and number parsing could depend
    // on either, so both are switched to German.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The pointer from setlocale may be overwritten by the next call, so the name is copied into a
    // string first.
    const std::string cBefore = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8"); // where it exists
    EXPECT_EQ(read(QStringLiteral("{\"n\": 1.5, \"m\": 2, \"b\": 1e3}")),
              QStringLiteral("{n=1.5d,m=2,b=1000d}"));
    // With a decimal comma this would read as the single number 1.5 instead of two items.
    EXPECT_EQ(read(QStringLiteral("[1,5]")), QStringLiteral("[1,5]"));
    // Both settings apply to the whole process; left in place they would change the results of
    // later tests.
    std::setlocale(LC_NUMERIC, cBefore.c_str());
    QLocale::setDefault(before);
}

TEST(ReadJson, DeepNestingIsBoundedAndEndsLikeAFailedValue) {
    // None of the containers is ever closed. The third unit opens two per repeat, so it mixes
    // lists and objects and asks for 200000 levels.
    for (const QString& unit : {QStringLiteral("["), QStringLiteral("{\"a\":"), QStringLiteral("[{\"k\":")}) {
        const QString text = unit.repeated(100000);
        const QVariant tree = JSON::ReadJson(text);
        // The cut happens deep inside, yet the outer containers must still come back as a tree.
        ASSERT_TRUE(JSON::asList(tree) || JSON::asDictionary(tree)) << unit.toStdString();
        EXPECT_LE(depthOf(tree), JSON::MaxDepth) << unit.toStdString();
    }
    // Below the bound nothing is cut.
    const int depth = JSON::MaxDepth;
    // Exactly MaxDepth brackets are used, so the limit itself is allowed and an off-by-one in the
    // reader would show as a smaller depth.
    const QString nested = QStringLiteral("[").repeated(depth) + QStringLiteral("]").repeated(depth);
    EXPECT_EQ(depthOf(JSON::ReadJson(nested)), depth);
}

// Qt's reader as the independent reference for strict JSON.
namespace {

// Walks the reference tree and looks up each part in ours. The scalar branches set why before
// comparing, so it means something only after a false result. Keys are appended as the recursion
// unwinds, innermost first: "number at key b at key a".
bool sameTree(const QVariant& ours, const QJsonValue& ref, QString& why) {
    switch (ref.type()) {
    case QJsonValue::Object: {
        const auto d = JSON::asDictionary(ours);
        const QJsonObject o = ref.toObject();
        // Equal counts, together with finding every reference key, rule out extra members on our
        // side. Order is not compared, since QJsonObject sorts its keys.
        if (!d || d->Count() != o.size()) {
            why = QStringLiteral("object differs");
            return false;
        }
        for (auto it = o.begin(); it != o.end(); ++it) {
            const QVariant* mine = d->find(it.key());
            if (!mine || !sameTree(*mine, it.value(), why)) {
                why += QStringLiteral(" at key ") + it.key();
                return false;
            }
        }
        return true;
    }
    case QJsonValue::Array: {
        const auto l = JSON::asList(ours);
        const QJsonArray a = ref.toArray();
        if (!l || l->Count() != a.size()) {
            why = QStringLiteral("array differs");
            return false;
        }
        for (qsizetype i = 0; i < a.size(); ++i) {
            // Our lists count from 1 and QJsonArray from 0, hence the shift.
            if (!sameTree(l->Item(i + 1), a.at(i), why)) {
                return false;
            }
        }
        return true;
    }
    case QJsonValue::Null:
        why = QStringLiteral("null");
        return platform::isNull(ours);
    case QJsonValue::Bool:
        why = QStringLiteral("bool");
        return ours.metaType().id() == QMetaType::Bool && ours.toBool() == ref.toBool();
    case QJsonValue::Double:
        why = QStringLiteral("number");
        // QJsonValue has a single number type, so Int and Double are both accepted and compared as
        // doubles.
        return (ours.metaType().id() == QMetaType::Int || ours.metaType().id() == QMetaType::Double) &&
               ours.toDouble() == ref.toDouble();
    case QJsonValue::String:
        why = QStringLiteral("string");
        return ours.metaType().id() == QMetaType::QString && ours.toString() == ref.toString();
    default:
        why = QStringLiteral("unexpected");
        return false;
    }
}

} // namespace

TEST(ReadJson, PublicTestSuiteReadsAndStrictFilesGiveTheReferenceTrees) {
    const QDir dir(QStringLiteral(ZEMBRA_SHARED_DIR "/testdata/JSONTestSuite/test_parsing"));
    const QStringList files = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    // A missing folder gives an empty list, and the loop would then pass without reading anything.
    ASSERT_GT(files.size(), 300);
    // Strict files whose text these rules read differently, and why.
    const QStringList differ = {
        // A duplicate key ends the object (the reference keeps the last value).
        QStringLiteral("y_object_duplicated_key.json"),
        // Keys keep their escapes as written.
        QStringLiteral("y_object_escaped_null_in_key.json"),
    };
    int compared = 0;
    for (const QString& name : files) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = file.readAll();
        // Invalid UTF-8 turns into replacement characters, so malformed files reach the reader
        // too. The reference parser gets the raw bytes.
        const QString text = QString::fromUtf8(bytes);
        const QVariant ours = JSON::ReadJson(text); // every file: no crash, no hang
        if (!name.startsWith(u"y_") || differ.contains(name)) {
            continue;
        }
        QJsonParseError error;
        const QJsonDocument ref = QJsonDocument::fromJson(bytes, &error);
        if (error.error != QJsonParseError::NoError || !(ref.isObject() || ref.isArray())) {
            continue; // a top-level scalar: no object here
        }
        const QJsonValue root = ref.isObject() ? QJsonValue(ref.object()) : QJsonValue(ref.array());
        QString why;
        EXPECT_TRUE(sameTree(ours, root, why)) << name.toStdString() << ": " << why.toStdString();
        ++compared;
    }
    // The loop skips files in two places; this floor keeps the test from passing with hardly any
    // trees compared.
    EXPECT_GT(compared, 80);
}

TEST(cStringBuilder, GrowsInWholeChunksAndKeepsEverything) {
    cStringBuilder builder;
    EXPECT_EQ(builder.toString(), QString());
    QString expected;
    // 8193 characters take 16386 bytes, two more than one chunk of 16384, so the last append
    // forces the second chunk.
    for (int i = 0; i < 8193; ++i) {
        const QString one(QChar(char16_t(u'a' + i % 26)));
        builder.Append(one);
        expected += one;
    }
    EXPECT_EQ(builder.allocatedBytes(), 32768);
    EXPECT_EQ(builder.usedBytes(), 2 * 8193);
    EXPECT_EQ(builder.toString(), expected);

    cStringBuilder big;
    big.Append(QString(20000, QChar(u'x'))); // 40000 bytes: three chunks at once
    EXPECT_EQ(big.allocatedBytes(), 3 * 16384);
    // Appending a null string must leave the length as it was.
    big.Append(QString());
    EXPECT_EQ(big.toString().size(), 20000);
}

TEST(ReadJson, LargeObjectsKeepOrderAndStopAtADuplicate) {
    QString text = QStringLiteral("{");
    QString expected = QStringLiteral("{");
    for (int i = 0; i < 20; ++i) {
        // One arg call fills both %1 markers, so key and value always match: "k7": 7.
        text += QStringLiteral("\"k%1\": %1, ").arg(i);
        expected += QStringLiteral("k%1=%1,").arg(i);
    }
    text += QStringLiteral("\"k3\": 99, \"after\": 1}");
    // The loop leaves a comma at the end. The text needs it before the next key, but the rendered
    // form has none there.
    expected.chop(1);
    expected += QChar(u'}');
    EXPECT_EQ(read(text), expected);
    const auto d = JSON::asDictionary(JSON::ReadJson(text));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Item(QStringLiteral("k17")).toInt(), 17);
    // Reading ended at the second k3, so the key behind it was never stored.
    EXPECT_FALSE(d->Exists(QStringLiteral("after")));
}
