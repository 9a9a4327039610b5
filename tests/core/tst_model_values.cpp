#include "core/db/Rows.h"
#include "core/model/MatchType.h"
#include "core/model/MetaCardReference.h"
#include "core/model/Tag.h"
#include "core/model/TextUtil.h"

#include <QtTest>

using namespace lumidex;

class TestModelValues : public QObject {
    Q_OBJECT

private slots:
    void metaCardReference();
    void tagFromRowAndForms();
    void tagJsonRoundTrip();
    void matchTypeText();
    void split_data();
    void split();
    void humanizedTime_data();
    void humanizedTime();
};

void TestModelValues::metaCardReference() {
    const MetaCardReference reference{QStringLiteral("id1"), QStringLiteral("Title")};
    QCOMPARE(reference, (MetaCardReference{QStringLiteral("id1"), QStringLiteral("Title")}));
    QVERIFY(reference != (MetaCardReference{QStringLiteral("id1"), QStringLiteral("Other")}));
    QVERIFY(reference != (MetaCardReference{QStringLiteral("id2"), QStringLiteral("Title")}));
    QCOMPARE(qHash(reference, 3),
             qHash(MetaCardReference{QStringLiteral("id1"), QStringLiteral("Title")}, 3));

    const QJsonObject json = reference.toJson();
    QCOMPARE(json, (QJsonObject{{QStringLiteral("id"), QStringLiteral("id1")},
                                {QStringLiteral("title"), QStringLiteral("Title")}}));
    QCOMPARE(MetaCardReference::fromJson(json), reference);
    QCOMPARE(reference.toString(), QStringLiteral("MetaCardReference{id: id1, title: Title}"));
}

void TestModelValues::tagFromRowAndForms() {
    TagRow row;
    row.id = QStringLiteral("tag-id");
    row.name = QStringLiteral("books");
    row.createdAt = QDateTime(QDate(2023, 5, 6), QTime(12, 34, 56));
    row.updatedAt = QDateTime(QDate(2023, 12, 24), QTime(8, 0, 1, 250));

    const Tag tag = Tag::fromRow(row, 7);
    QCOMPARE(tag.id, row.id);
    QCOMPARE(tag.name, row.name);
    QCOMPARE(tag.count, 7);
    QCOMPARE(tag.createdAt, row.createdAt);
    QCOMPARE(tag.updatedAt, row.updatedAt);

    QCOMPARE(tag.toString(), QStringLiteral("Tag{id: tag-id, name: books, createdAt: "
                                            "2023-05-06T12:34:56.000, updatedAt: "
                                            "2023-12-24T08:00:01.250}"));
    const QJsonObject json = tag.toJson();
    QCOMPARE(json.value(QStringLiteral("id")).toString(), QStringLiteral("tag-id"));
    QCOMPARE(json.value(QStringLiteral("name")).toString(), QStringLiteral("books"));
    QCOMPARE(json.value(QStringLiteral("count")).toInt(), 7);
    QCOMPARE(json.value(QStringLiteral("createdAt")).toString(),
             QStringLiteral("2023-05-06T12:34:56.000"));
    QCOMPARE(json.value(QStringLiteral("updatedAt")).toString(),
             QStringLiteral("2023-12-24T08:00:01.250"));
    QCOMPARE(json.size(), 5);
}

void TestModelValues::tagJsonRoundTrip() {
    const Tag tag{QStringLiteral("i"), QStringLiteral("标签 \"x\""), 0,
                  QDateTime(QDate(2020, 2, 29), QTime(23, 59, 59, 999)),
                  QDateTime(QDate(2024, 7, 1), QTime(0, 0))};
    QCOMPARE(Tag::fromJson(tag.toJson()), tag);
    QCOMPARE(Tag::fromJson(tag.toJson()).count, 0);
}

void TestModelValues::matchTypeText() {
    QCOMPARE(toText(MatchType::titleOnly), QStringLiteral("MatchType.titleOnly"));
    QCOMPARE(toText(MatchType::contentOnly), QStringLiteral("MatchType.contentOnly"));
    QCOMPARE(toText(MatchType::titleAndContent), QStringLiteral("MatchType.titleAndContent"));
    QCOMPARE(toText(MatchType::miss), QStringLiteral("MatchType.miss"));
}

void TestModelValues::split_data() {
    QTest::addColumn<QString>("text"); // null: absent
    QTest::addColumn<QStringList>("pieces");

    QTest::newRow("pieces kept as written")
        << QStringLiteral(" a, b ,,") << QStringList{QStringLiteral("a"), QStringLiteral(" b ")};
    QTest::newRow("absent") << QString() << QStringList{};
    QTest::newRow("empty") << QStringLiteral("") << QStringList{};
    QTest::newRow("blank") << QStringLiteral("  \t ") << QStringList{};
    QTest::newRow("single") << QStringLiteral("id1") << QStringList{QStringLiteral("id1")};
    QTest::newRow("outer blanks trimmed first")
        << QStringLiteral("  x , y  ") << QStringList{QStringLiteral("x "), QStringLiteral(" y")};
    QTest::newRow("only commas") << QStringLiteral(", ,") << QStringList{};
}

void TestModelValues::split() {
    QFETCH(QString, text);
    QFETCH(QStringList, pieces);
    const std::optional<QString> input = text.isNull() ? std::nullopt : std::optional(text);
    QCOMPARE(lumidex::split(input), pieces);
}

void TestModelValues::humanizedTime_data() {
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<bool>("withYear");
    QTest::addColumn<QString>("text");

    const QDateTime may(QDate(2023, 5, 6), QTime(12, 34, 56));
    QTest::newRow("without year") << may << false << QStringLiteral("05-06 12:34");
    QTest::newRow("with year") << may << true << QStringLiteral("23-05-06 12:34");
    QTest::newRow("new year") << QDateTime(QDate(2024, 1, 1), QTime(0, 5)) << false
                              << QStringLiteral("01-01 00:05");
    QTest::newRow("milliseconds dropped") << QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999))
                                          << true << QStringLiteral("24-12-31 23:59");
    QTest::newRow("UTC shown as local") << QDateTime(QDate(2023, 7, 1), QTime(22, 30), Qt::UTC)
                                        << false << QStringLiteral("07-02 00:30");
    QTest::newRow("invalid") << QDateTime() << false << QString();
}

void TestModelValues::humanizedTime() {
    QFETCH(QDateTime, time);
    QFETCH(bool, withYear);
    QFETCH(QString, text);
    QCOMPARE(lumidex::humanizedTime(time, withYear), text);
    if (!withYear)
        QCOMPARE(lumidex::humanizedTime(time), text);
}

QTEST_APPLESS_MAIN(TestModelValues)
#include "tst_model_values.moc"
