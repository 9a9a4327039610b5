/*
 * Unit tests for MetaCard, a card value with an id, title, content, optional created and updated
 * dates, tags and four lists of linked cards. Helpers in the anonymous namespace build local-time
 * dates, id-and-title link cards, a card with every field set, and id lists for comparing link
 * lists in order. Each private slot covers one area: construction, tag and parent edits, copy
 * independence, equality and hashing, conversion to and from database rows, JSON object and text
 * forms, the text form, and derived values such as reference titles and compact content. Each slot
 * ending in _data adds columns and rows, and QtTest runs the matching slot once per row, which
 * reads them with QFETCH.
 */
#include "core/db/Rows.h"
#include "core/model/MetaCard.h"
#include "core/util/Id.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace lumidex;

namespace {

// Passes no zone, so the result is in local time with milliseconds defaulting to 0; expected dates
// are built this way so they match dates the card reads back as local time.
QDateTime local(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

// The linked cards in from, references, referenced and to hold only an id and a title; every other
// field stays empty, and the given id is kept.
MetaCard link(const QString& id, const QString& title) {
    return MetaCard({.id = id, .title = title});
}

// A card with every field set, links included.
MetaCard fullCard() {
    // Every field differs from the defaults, so the equality, copy and JSON tests notice a change
    // to any single field; the two children let tests drop or rename the first one and still see a
    // difference.
    return MetaCard({
        .id = QStringLiteral("card-1"),
        .title = QStringLiteral("Title"),
        .content = QStringLiteral("Body [[Other]]"),
        .createdAt = local(2023, 5, 6, 12, 34, 56, 789),
        .updatedAt = local(2024, 1, 2, 3, 4, 5, 6),
        .tags = {QStringLiteral("x"), QStringLiteral("y")},
        .from = {link(QStringLiteral("p"), QStringLiteral("Parent"))},
        .references = {link(QStringLiteral("r"), QStringLiteral("Other"))},
        .referenced = {link(QStringLiteral("b"), QStringLiteral("Backlink"))},
        .to = {link(QStringLiteral("c1"), QStringLiteral("Child 1")),
               link(QStringLiteral("c2"), QStringLiteral("Child 2"))},
    });
}

// Keeps the list order, so link lists can be checked for order without comparing whole cards.
QStringList idsOf(const QList<MetaCard>& cards) {
    QStringList ids;
    for (const MetaCard& card : cards)
        ids << card.id();
    return ids;
}

} // namespace

namespace lumidex {
// Readable QCOMPARE failures.
char* toString(const MetaCard& card) {
    // QTest frees the returned string with delete[], so it must come from qstrdup; the overload
    // sits in lumidex so argument-dependent lookup finds it for MetaCard arguments.
    return qstrdup(card.toString().toUtf8().constData());
}
} // namespace lumidex

// QtTest runs each private slot as a test function, in declaration order.
class TestMetaCard : public QObject {
    Q_OBJECT

private slots:
    void newCardHasIdAndNothingElse();
    void initSetsEveryFieldAndDropsInvalidDates();
    void tagEdits_data();
    void tagEdits();
    void parentEdits();
    void copiesDetachOnChange();
    void equalityCoversEveryField_data();
    void equalityCoversEveryField();
    void fromRowTakesRowFieldsAndGivenLists();
    void jsonTextHasFieldOrderAndEscapes();
    void jsonRoundTrip();
    void fromJsonReadsMissingKeysAsEmpty();
    void fromJsonDates_data();
    void fromJsonDates();
    void fromJsonBytesRefusesNonObjects();
    void cloneIsDeepAndEqual();
    void toMetaCardRow();
    void toDeletedMetaCardRow_data();
    void toDeletedMetaCardRow();
    void textForm();
    void referenceTitles_data();
    void referenceTitles();
    void compactContent_data();
    void compactContent();
    void simpleDerivedValues();
};

// A default card gets a fresh 21-character id that isValidId accepts, and every other field is
// empty or absent; two separate constructions must produce different ids.
void TestMetaCard::newCardHasIdAndNothingElse() {
    const MetaCard card;
    QCOMPARE(card.id().size(), 21);
    QVERIFY(isValidId(card.id()));
    QVERIFY(card.title().isEmpty());
    QVERIFY(card.content().isEmpty());
    QVERIFY(!card.createdAt());
    QVERIFY(!card.updatedAt());
    QVERIFY(card.tags().isEmpty());
    QVERIFY(card.from().isEmpty() && card.references().isEmpty());
    QVERIFY(card.referenced().isEmpty() && card.to().isEmpty());
    QVERIFY(MetaCard().id() != card.id());

    // Giving only a title still generates a valid id.
    const MetaCard titled({.title = QStringLiteral("T")});
    QVERIFY(isValidId(titled.id()));
    QCOMPARE(titled.title(), QStringLiteral("T"));
}

// Every field given at construction must come back unchanged, with list order kept; invalid dates
// are then checked on their own.
void TestMetaCard::initSetsEveryFieldAndDropsInvalidDates() {
    const MetaCard card = fullCard();
    QCOMPARE(card.id(), QStringLiteral("card-1"));
    QCOMPARE(card.title(), QStringLiteral("Title"));
    QCOMPARE(card.content(), QStringLiteral("Body [[Other]]"));
    QCOMPARE(card.createdAt(), local(2023, 5, 6, 12, 34, 56, 789));
    QCOMPARE(card.updatedAt(), local(2024, 1, 2, 3, 4, 5, 6));
    QCOMPARE(card.tags(), QStringList({QStringLiteral("x"), QStringLiteral("y")}));
    QCOMPARE(idsOf(card.from()), QStringList{QStringLiteral("p")});
    QCOMPARE(idsOf(card.references()), QStringList{QStringLiteral("r")});
    QCOMPARE(idsOf(card.referenced()), QStringList{QStringLiteral("b")});
    QCOMPARE(idsOf(card.to()), QStringList({QStringLiteral("c1"), QStringLiteral("c2")}));

    // An invalid QDateTime given at construction is stored as no date, so the optional reads as
    // empty instead of holding an invalid value.
    MetaCard invalid({.createdAt = QDateTime(), .updatedAt = QDateTime()});
    QVERIFY(!invalid.createdAt());
    QVERIFY(!invalid.updatedAt());
    // The setter follows the same rule: an invalid value clears the date.
    invalid.setUpdatedAt(QDateTime());
    QVERIFY(!invalid.updatedAt());
}

// Each row gives the starting tags, whether to add or remove, the argument and the expected tags.
// addTag trims, ignores blank or empty names, skips a name already present, is case-sensitive and
// appends at the end. removeTag trims as well and removes only the first match.
void TestMetaCard::tagEdits_data() {
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<bool>("add");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("after");

    const QString x = QStringLiteral("x");
    // Example: "  x \t" trims to "x", which is appended to an empty list, giving ["x"].
    QTest::newRow("add trims") << QStringList{} << true << QStringLiteral("  x \t")
                               << QStringList{x};
    QTest::newRow("add present") << QStringList{x} << true << QStringLiteral(" x ")
                                 << QStringList{x};
    QTest::newRow("add blanks") << QStringList{x} << true << QStringLiteral("   ")
                                << QStringList{x};
    QTest::newRow("add empty") << QStringList{} << true << QString() << QStringList{};
    QTest::newRow("add other case")
        << QStringList{x} << true << QStringLiteral("X") << QStringList{x, QStringLiteral("X")};
    QTest::newRow("add appends") << QStringList{QStringLiteral("b")} << true << QStringLiteral("a")
                                 << QStringList{QStringLiteral("b"), QStringLiteral("a")};
    // Example: " x " trims to "x"; the first "x", at index 1, is removed from ["a","x","b","x"],
    // leaving ["a","b","x"].
    QTest::newRow("remove first only")
        << QStringList{QStringLiteral("a"), x, QStringLiteral("b"), x} << false
        << QStringLiteral(" x ") << QStringList{QStringLiteral("a"), QStringLiteral("b"), x};
    QTest::newRow("remove absent")
        << QStringList{x} << false << QStringLiteral("y") << QStringList{x};
    QTest::newRow("remove is case-sensitive")
        << QStringList{x} << false << QStringLiteral("X") << QStringList{x};
}

// Starts from a card holding only the row's tags, applies a single edit, and compares the whole
// list, order included.
void TestMetaCard::tagEdits() {
    QFETCH(QStringList, before);
    QFETCH(bool, add);
    QFETCH(QString, name);
    QFETCH(QStringList, after);

    MetaCard card({.tags = before});
    if (add)
        card.addTag(name);
    else
        card.removeTag(name);
    QCOMPARE(card.tags(), after);
}

// addFrom skips a parent whose id is already present even when its title differs, so the first
// title "P" is kept; a new id is added even with a title already in use. fromIds lists the ids in
// list order.
void TestMetaCard::parentEdits() {
    MetaCard card;
    card.addFrom(link(QStringLiteral("p"), QStringLiteral("P")));
    card.addFrom(link(QStringLiteral("p"), QStringLiteral("renamed P")));
    card.addFrom(link(QStringLiteral("q"), QStringLiteral("P")));
    QCOMPARE(idsOf(card.from()), QStringList({QStringLiteral("p"), QStringLiteral("q")}));
    QCOMPARE(card.from().front().title(), QStringLiteral("P"));
    QCOMPARE(card.fromIds(), QStringList({QStringLiteral("p"), QStringLiteral("q")}));

    // Duplicates that arrived from elsewhere all go; the argument may be one of them.
    card.setFrom({link(QStringLiteral("p"), QStringLiteral("P")),
                  link(QStringLiteral("q"), QStringLiteral("Q")),
                  link(QStringLiteral("p"), QStringLiteral("P again"))});
    // firstParent refers into the very list that removeFrom edits, so the result must not depend
    // on that element surviving the removal; both "p" entries must go and only "q" remains.
    const MetaCard& firstParent = card.from().front();
    card.removeFrom(firstParent);
    QCOMPARE(card.fromIds(), QStringList{QStringLiteral("q")});
    // Matching is by id: a card with an absent id but the title "Q" leaves "q" in place.
    card.removeFrom(link(QStringLiteral("absent"), QStringLiteral("Q")));
    QCOMPARE(card.fromIds(), QStringList{QStringLiteral("q")});
}

// A copy starts equal to its source; edits to the copy's title, tags, parents and first child must
// leave the source's values unchanged, and afterwards the two differ.
void TestMetaCard::copiesDetachOnChange() {
    const MetaCard original = fullCard();
    MetaCard copy = original;
    QCOMPARE(copy, original);

    copy.setTitle(QStringLiteral("Changed"));
    copy.addTag(QStringLiteral("z"));
    copy.removeFrom(copy.from().front());
    // The child is renamed in a separate list and written back with setTo; the test expects the
    // copy to show the new title while the source's first child keeps "Child 1".
    QList<MetaCard> children = copy.to();
    children.front().setTitle(QStringLiteral("Renamed child"));
    copy.setTo(children);

    QCOMPARE(original.title(), QStringLiteral("Title"));
    QCOMPARE(original.tags().size(), 2);
    QCOMPARE(original.from().size(), 1);
    QCOMPARE(original.to().front().title(), QStringLiteral("Child 1"));
    QCOMPARE(copy.to().front().title(), QStringLiteral("Renamed child"));
    QVERIFY(copy != original);
}

// Each row is fullCard with one change, plus whether it should still equal fullCard; the rows
// cover every field, so equality that skipped a field would fail one of them.
void TestMetaCard::equalityCoversEveryField_data() {
    QTest::addColumn<MetaCard>("changed");
    QTest::addColumn<bool>("equal");

    const MetaCard base = fullCard();
    // Copies base before applying the change, so every row starts from the same values and differs
    // in one field only.
    auto with = [&](auto change) {
        MetaCard card = base;
        change(card);
        return card;
    };
    QTest::newRow("same values") << fullCard() << true;
    // Converting createdAt to UTC keeps the same instant; the row expects equality and equal
    // hashes, so dates compare as moments, not by zone.
    QTest::newRow("same instant in UTC")
        << with([](MetaCard& c) { c.setCreatedAt(c.createdAt()->toUTC()); }) << true;
    QTest::newRow("id") << with([](MetaCard& c) {
        // The id is changed by rebuilding the card through the constructor with every other field
        // copied across, so the id is the only difference.
        c = MetaCard({.id = QStringLiteral("other"),
                      .title = c.title(),
                      .content = c.content(),
                      .createdAt = c.createdAt(),
                      .updatedAt = c.updatedAt(),
                      .tags = c.tags(),
                      .from = c.from(),
                      .references = c.references(),
                      .referenced = c.referenced(),
                      .to = c.to()});
    }) << false;
    QTest::newRow("title") << with([](MetaCard& c) { c.setTitle(QStringLiteral("T2")); }) << false;
    QTest::newRow("content") << with([](MetaCard& c) { c.setContent(QString()); }) << false;
    QTest::newRow("createdAt") << with([](MetaCard& c) { c.setCreatedAt(std::nullopt); }) << false;
    // A single millisecond makes the cards unequal, so dates compare at millisecond precision.
    QTest::newRow("updatedAt ms") << with([](MetaCard& c) {
        c.setUpdatedAt(c.updatedAt()->addMSecs(1));
    }) << false;
    // The same tags in a different order count as different: tag order is part of equality.
    QTest::newRow("tags order") << with([](MetaCard& c) {
        c.setTags({QStringLiteral("y"), QStringLiteral("x")});
    }) << false;
    QTest::newRow("from") << with([](MetaCard& c) { c.setFrom({}); }) << false;
    // Same id "r" with a new title is unequal, so linked cards are compared by their fields, not
    // only by id.
    QTest::newRow("references") << with([](MetaCard& c) {
        c.setReferences({link(QStringLiteral("r"), QStringLiteral("Renamed"))});
    }) << false;
    QTest::newRow("referenced") << with([](MetaCard& c) { c.setReferenced({}); }) << false;
    // mid(1) drops the first child and keeps the second.
    QTest::newRow("to") << with([](MetaCard& c) { c.setTo(c.to().mid(1)); }) << false;
}

// Equality must hold in both directions, and equal cards must hash the same under seed 7. The QSet
// lookup uses both the hash and ==, so it contains the changed card exactly when the row expects
// equality.
void TestMetaCard::equalityCoversEveryField() {
    QFETCH(MetaCard, changed);
    QFETCH(bool, equal);

    const MetaCard base = fullCard();
    QCOMPARE(changed == base, equal);
    QCOMPARE(base == changed, equal);
    if (equal)
        QCOMPARE(qHash(changed, 7), qHash(base, 7));

    QSet<MetaCard> set{base};
    QCOMPARE(set.contains(changed), equal);
}

// fromRow takes id, title, content and dates from the row, and tags and links only from its
// optional second argument; without that argument they stay empty.
void TestMetaCard::fromRowTakesRowFieldsAndGivenLists() {
    MetaCardRow row;
    row.id = QStringLiteral("row-id");
    row.title = QStringLiteral("Row title");
    row.content = QStringLiteral("Row content");
    row.createdAt = local(2022, 3, 4, 5, 6, 7);
    row.updatedAt = local(2022, 3, 5, 5, 6, 7);
    // syncStatus is set only to show that a row field outside the card's fields does not disturb
    // the conversion.
    row.syncStatus = 1;

    const MetaCard plain = MetaCard::fromRow(row);
    QCOMPARE(plain.id(), row.id);
    QCOMPARE(plain.title(), row.title);
    QCOMPARE(plain.content(), row.content);
    QCOMPARE(plain.createdAt(), row.createdAt);
    QCOMPARE(plain.updatedAt(), row.updatedAt);
    QVERIFY(plain.tags().isEmpty() && plain.from().isEmpty() && plain.to().isEmpty());

    const MetaCard linked =
        MetaCard::fromRow(row, {.tags = {QStringLiteral("t")},
                                .from = {link(QStringLiteral("p"), QStringLiteral("P"))},
                                .to = {link(QStringLiteral("c"), QStringLiteral("C"))}});
    QCOMPARE(linked.tags(), QStringList{QStringLiteral("t")});
    QCOMPARE(linked.fromIds(), QStringList{QStringLiteral("p")});
    QVERIFY(linked.references().isEmpty() && linked.referenced().isEmpty());
    QCOMPARE(idsOf(linked.to()), QStringList{QStringLiteral("c")});

    MetaCardTrashRow trash;
    trash.id = QStringLiteral("trash-id");
    // fromRow does not decode the trash row's stored tag text: tags come only from the second
    // argument, so "ignored" never appears.
    trash.tags = QStringLiteral("[\"ignored\"]");
    trash.title = QStringLiteral("Deleted");
    trash.content = QStringLiteral("Gone");
    trash.createdAt = local(2021, 1, 1, 0, 0, 0);
    trash.updatedAt = local(2021, 2, 1, 0, 0, 0);
    const MetaCard fromTrash = MetaCard::fromRow(trash, {.tags = {QStringLiteral("decoded")}});
    QCOMPARE(fromTrash.id(), trash.id);
    QCOMPARE(fromTrash.title(), trash.title);
    QCOMPARE(fromTrash.content(), trash.content);
    QCOMPARE(fromTrash.createdAt(), trash.createdAt);
    QCOMPARE(fromTrash.updatedAt(), trash.updatedAt);
    QCOMPARE(fromTrash.tags(), QStringList{QStringLiteral("decoded")});
    QVERIFY(MetaCard::fromRow(trash).tags().isEmpty());
}

void TestMetaCard::jsonTextHasFieldOrderAndEscapes() {
    const MetaCard card({
        .id = QStringLiteral("id1"),
        .title = QStringLiteral("Say \"hi\""),
        .content = QStringLiteral("a\nb\\c\t\u0001"),
        .createdAt = local(2023, 5, 6, 12, 34, 56, 789),
        .tags = {QStringLiteral("x"), QStringLiteral("é")},
        .from = {link(QStringLiteral("p"), QStringLiteral("P"))},
    });
    const QByteArray expected =
        QStringLiteral(R"({"id":"id1","title":"Say \"hi\"","content":"a\nb\\c\t\u0001",)"
                       R"("createdAt":"2023-05-06T12:34:56.789","updatedAt":null,)"
                       R"("tags":["x","é"],"from":[{"id":"p","title":"P","content":"",)"
                       R"("createdAt":null,"updatedAt":null,"tags":[],"from":[],)"
                       R"("references":[],"referenced":[],"to":[]}],"references":[],)"
                       R"("referenced":[],"to":[]})")
            .toUtf8();
    QCOMPARE(card.toJsonBytes(), expected);

    // The ordered text and the object form say the same.
    QJsonParseError error;
    // Parsing the bytes must give exactly toJson's object, so the two output paths cannot drift
    // apart.
    const QJsonDocument parsed = QJsonDocument::fromJson(card.toJsonBytes(), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(parsed.object(), card.toJson());
    QCOMPARE(card.toJson().value(QStringLiteral("createdAt")).toString(),
             QStringLiteral("2023-05-06T12:34:56.789"));
    QVERIFY(card.toJson().value(QStringLiteral("updatedAt")).isNull());
}

// Content with a newline, quotes, a backslash and an emoji (a surrogate pair in QString) must
// survive both the object path and the byte path unchanged.
void TestMetaCard::jsonRoundTrip() {
    MetaCard card = fullCard();
    card.setContent(QStringLiteral("Line 1\nLine \"2\" \\ 😀"));
    QCOMPARE(MetaCard::fromJson(card.toJson()), card);
    const std::optional<MetaCard> fromText = MetaCard::fromJsonBytes(card.toJsonBytes());
    QVERIFY(fromText);
    QCOMPARE(*fromText, card);

    // A date in UTC is written as local time and reads back as the same instant.
    const QDateTime utc(QDate(2023, 7, 1), QTime(10, 0), Qt::UTC);
    // The expected text holds only where local time on that date is two hours ahead of UTC: 10:00
    // UTC is written as 12:00:00.000 with no zone suffix.
    card.setCreatedAt(utc);
    QCOMPARE(card.toJson().value(QStringLiteral("createdAt")).toString(),
             QStringLiteral("2023-07-01T12:00:00.000"));
    // Reading the zoneless text gives a local QDateTime for the same moment, and QDateTime
    // equality compares instants, so it matches the UTC value.
    QCOMPARE(MetaCard::fromJson(card.toJson()).createdAt(), utc);
}

// An empty object yields a card with a freshly generated valid id, different on each call, and
// every other field empty or absent.
void TestMetaCard::fromJsonReadsMissingKeysAsEmpty() {
    const MetaCard empty = MetaCard::fromJson(QJsonObject());
    QVERIFY(isValidId(empty.id()));
    QVERIFY(empty.title().isEmpty() && empty.content().isEmpty());
    QVERIFY(!empty.createdAt() && !empty.updatedAt());
    QVERIFY(empty.tags().isEmpty() && empty.from().isEmpty() && empty.references().isEmpty());
    QVERIFY(empty.referenced().isEmpty() && empty.to().isEmpty());
    QVERIFY(MetaCard::fromJson(QJsonObject()).id() != empty.id());

    // A nested child given only an id is read the same way, so its title comes back empty.
    const QJsonObject partial{
        {QStringLiteral("title"), QStringLiteral("Only a title")},
        {QStringLiteral("to"),
         QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("c")}}}},
    };
    const MetaCard card = MetaCard::fromJson(partial);
    QVERIFY(isValidId(card.id()));
    QCOMPARE(card.title(), QStringLiteral("Only a title"));
    QCOMPARE(idsOf(card.to()), QStringList{QStringLiteral("c")});
    QVERIFY(card.to().front().title().isEmpty());
}

// Date text with milliseconds, microseconds or no fraction is read as local time: ".789123" keeps
// 789 ms and a missing fraction gives 0 ms. A null, a missing key, unparsable text or a number
// yields no date, so only strings are read as dates.
void TestMetaCard::fromJsonDates_data() {
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QDateTime>("expected"); // invalid: absent

    QTest::newRow("milliseconds") << QJsonValue(QStringLiteral("2023-05-06T12:34:56.789"))
                                  << local(2023, 5, 6, 12, 34, 56, 789);
    QTest::newRow("microseconds") << QJsonValue(QStringLiteral("2023-05-06T12:34:56.789123"))
                                  << local(2023, 5, 6, 12, 34, 56, 789);
    QTest::newRow("no fraction") << QJsonValue(QStringLiteral("2023-05-06T12:34:56"))
                                 << local(2023, 5, 6, 12, 34, 56);
    // A local time just after midnight on a January date must come back as that same wall time,
    // not shifted by a day or an hour.
    QTest::newRow("winter time") << QJsonValue(QStringLiteral("2024-01-01T00:05:00.000"))
                                 << local(2024, 1, 1, 0, 5, 0);
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << QDateTime();
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << QDateTime();
    QTest::newRow("not a date") << QJsonValue(QStringLiteral("yesterday")) << QDateTime();
    QTest::newRow("number") << QJsonValue(1700000000000.0) << QDateTime();
}

void TestMetaCard::fromJsonDates() {
    QFETCH(QJsonValue, value);
    QFETCH(QDateTime, expected);

    QJsonObject json;
    // An Undefined row means the keys are left out altogether; otherwise both date keys get the
    // same value.
    if (!value.isUndefined()) {
        json.insert(QStringLiteral("createdAt"), value);
        json.insert(QStringLiteral("updatedAt"), value);
    }
    const MetaCard card = MetaCard::fromJson(json);
    // An invalid expected value stands for an absent date, so it becomes nullopt before comparing
    // against the optional getters.
    const std::optional<QDateTime> want =
        expected.isValid() ? std::optional<QDateTime>(expected) : std::nullopt;
    QCOMPARE(card.createdAt(), want);
    QCOMPARE(card.updatedAt(), want);
}

// Only input that parses to a top-level JSON object gives a card; a top-level array, unparsable
// text and empty bytes give nullopt, while "{}" gives a card.
void TestMetaCard::fromJsonBytesRefusesNonObjects() {
    QVERIFY(!MetaCard::fromJsonBytes("[]"));
    QVERIFY(!MetaCard::fromJsonBytes("not json"));
    QVERIFY(!MetaCard::fromJsonBytes(QByteArray()));
    QVERIFY(MetaCard::fromJsonBytes("{}"));
}

// clone must equal its source down to the linked children; edits to the clone's parents and tags
// must leave the source's values unchanged.
void TestMetaCard::cloneIsDeepAndEqual() {
    const MetaCard original = fullCard();
    MetaCard copy = original.clone();
    QCOMPARE(copy, original);
    QCOMPARE(copy.to().front(), original.to().front());

    QList<MetaCard> parents = copy.from();
    parents.front().setTitle(QStringLiteral("Edited"));
    copy.setFrom(parents);
    copy.addTag(QStringLiteral("new"));
    QCOMPARE(original.from().front().title(), QStringLiteral("Parent"));
    QCOMPARE(original.tags().size(), 2);
}

void TestMetaCard::toMetaCardRow() {
    // before and after bracket the call, so the updated time stamped during the conversion can be
    // checked without controlling the clock.
    const QDateTime before = QDateTime::currentDateTime();
    const MetaCardRowsCompanion row = fullCard().toMetaCardRow();
    const QDateTime after = QDateTime::currentDateTime();

    QCOMPARE(row.id, std::optional(QStringLiteral("card-1")));
    QCOMPARE(row.title, std::optional(QStringLiteral("Title")));
    QCOMPARE(row.content, std::optional(QStringLiteral("Body [[Other]]")));
    QCOMPARE(row.createdAt, std::optional(local(2023, 5, 6, 12, 34, 56, 789)));
    // updatedAt is the current time at conversion, not the card's stored updatedAt; the sync
    // fields are left absent.
    QVERIFY(row.updatedAt);
    QVERIFY(*row.updatedAt >= before && *row.updatedAt <= after);
    QVERIFY(!row.syncStatus);
    QVERIFY(!row.syncedAt);

    // A card with no createdAt gives an absent createdAt column, and empty content is still
    // present as an empty string.
    const MetaCardRowsCompanion fresh = MetaCard({.title = QStringLiteral("New")}).toMetaCardRow();
    QVERIFY(!fresh.createdAt);
    QVERIFY(fresh.updatedAt);
    QCOMPARE(fresh.content, std::optional(QString()));
}

// Tags are stored as JSON array text, with quotes escaped and non-ASCII characters written as is;
// a null expected string means no tags gives an absent column instead of "[]".
void TestMetaCard::toDeletedMetaCardRow_data() {
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<QString>("stored"); // null: absent

    QTest::newRow("no tags") << QStringList{} << QString();
    QTest::newRow("two tags") << QStringList{QStringLiteral("x"), QStringLiteral("y")}
                              << QStringLiteral(R"(["x","y"])");
    QTest::newRow("quotes and unicode")
        << QStringList{QStringLiteral("a \"b\""), QStringLiteral("标签")}
        << QStringLiteral(R"(["a \"b\"","标签"])");
}

// The trash row copies id, title, content and createdAt and stamps updatedAt with the current
// time, just as the plain row does.
void TestMetaCard::toDeletedMetaCardRow() {
    QFETCH(QStringList, tags);
    QFETCH(QString, stored);

    MetaCard card = fullCard();
    card.setTags(tags);
    const QDateTime before = QDateTime::currentDateTime();
    const MetaCardTrashRowsCompanion row = card.toDeletedMetaCardRow();
    const QDateTime after = QDateTime::currentDateTime();

    QCOMPARE(row.id, std::optional(card.id()));
    QCOMPARE(row.title, std::optional(card.title()));
    QCOMPARE(row.content, std::optional(card.content()));
    QCOMPARE(row.tags, stored.isNull() ? std::nullopt : std::optional(stored));
    QCOMPARE(row.createdAt, card.createdAt());
    QVERIFY(row.updatedAt && *row.updatedAt >= before && *row.updatedAt <= after);
    QVERIFY(!row.syncStatus && !row.syncedAt);

    // A default card has no createdAt, so the trash row leaves that column absent.
    QVERIFY(!MetaCard().toDeletedMetaCardRow().createdAt);
}

// The text form is "MetaCard{...}" with each field as "name: value". Dates are shown with
// milliseconds or as null, and lists appear in brackets separated by ", ", with linked cards
// nested in full. Empty content leaves nothing after "content: ".
void TestMetaCard::textForm() {
    const MetaCard card({
        .id = QStringLiteral("i"),
        .title = QStringLiteral("T"),
        .content = QStringLiteral("C"),
        .createdAt = local(2023, 5, 6, 12, 34, 56),
        .tags = {QStringLiteral("a"), QStringLiteral("b")},
        .to = {link(QStringLiteral("c"), QStringLiteral("Child"))},
    });
    QCOMPARE(card.toString(),
             QStringLiteral("MetaCard{id: i, title: T, content: C, createdAt: "
                            "2023-05-06T12:34:56.000, updatedAt: null, tags: [a, b], from: [], "
                            "references: [], referenced: [], to: [MetaCard{id: c, title: Child, "
                            "content: , createdAt: null, updatedAt: null, tags: [], from: [], "
                            "references: [], referenced: [], to: []}]}"));
}

// referenceTitles takes the text between each "[[" and the nearest following "]]" on the same
// line, in order. A line break, whether \n, \r, U+2028 or U+2029, ends an attempt; extra brackets
// stay in or around the title.
void TestMetaCard::referenceTitles_data() {
    QTest::addColumn<QString>("content");
    QTest::addColumn<QStringList>("titles");

    // "[[Three\n]]" spans a line break, so only "One" and "Two" are found.
    QTest::newRow("third closes on next line")
        << QStringLiteral("See [[One]] and [[Two]], then [[Three\n]] later")
        << QStringList{QStringLiteral("One"), QStringLiteral("Two")};
    // An empty pair still counts and yields one empty title.
    QTest::newRow("empty pair") << QStringLiteral("[[]]") << QStringList{QString()};
    QTest::newRow("shortest match")
        << QStringLiteral("[[a]] b]]") << QStringList{QStringLiteral("a")};
    // The match starts at the first "[[", so the third bracket is left in the title "[a".
    QTest::newRow("third bracket belongs to title")
        << QStringLiteral("[[[a]]") << QStringList{QStringLiteral("[a")};
    QTest::newRow("extra closing bracket")
        << QStringLiteral("[[a]]]") << QStringList{QStringLiteral("a")};
    // The earliest opening wins and the inner "[[" stays inside the title: "[[a [[b]]" gives "a
    // [[b".
    QTest::newRow("nested opening")
        << QStringLiteral("[[a [[b]]") << QStringList{QStringLiteral("a [[b")};
    // The first opening fails at the newline, then matching resumes and finds "[[closed]]" on the
    // next line.
    QTest::newRow("unclosed then closed on next line")
        << QStringLiteral("[[open\n[[closed]]") << QStringList{QStringLiteral("closed")};
    // \r ends the line just as \n does: "[[a\r]]" gives nothing, but "[[b]]" is still found.
    QTest::newRow("carriage return")
        << QStringLiteral("[[a\r]] [[b]]") << QStringList{QStringLiteral("b")};
    QTest::newRow("line separator") << QStringLiteral("[[a\u2028]]") << QStringList{};
    QTest::newRow("paragraph separator") << QStringLiteral("[[a\u2029]]") << QStringList{};
    // Tabs and non-ASCII text, including a surrogate pair, are kept as they are inside a title.
    QTest::newRow("tab and unicode inside")
        << QStringLiteral("[[a\tb 标题 😀]]") << QStringList{QStringLiteral("a\tb 标题 😀")};
    QTest::newRow("adjacent") << QStringLiteral("[[a]][[b]]")
                              << QStringList{QStringLiteral("a"), QStringLiteral("b")};
    QTest::newRow("closing before opening") << QStringLiteral("]] [[") << QStringList{};
    QTest::newRow("single brackets") << QStringLiteral("[a] [[b]") << QStringList{};
    QTest::newRow("unclosed at end") << QStringLiteral("text [[") << QStringList{};
    QTest::newRow("empty") << QString() << QStringList{};
}

void TestMetaCard::referenceTitles() {
    QFETCH(QString, content);
    QFETCH(QStringList, titles);
    QCOMPARE(MetaCard({.content = content}).referenceTitles(), titles);
}

// Each line break, whether \n or \r\n, becomes one space and the result is then trimmed. Example:
// "a\nb\n\nc" gives "a b  c", with two spaces from the blank line; "\n\n" gives an empty string.
void TestMetaCard::compactContent_data() {
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("compact");

    QTest::newRow("line breaks") << QStringLiteral("a\nb\n\nc") << QStringLiteral("a b  c");
    QTest::newRow("windows line breaks") << QStringLiteral("a\r\nb") << QStringLiteral("a b");
    QTest::newRow("trimmed") << QStringLiteral("\n  a b \n") << QStringLiteral("a b");
    QTest::newRow("only breaks") << QStringLiteral("\n\n") << QString();
}

void TestMetaCard::compactContent() {
    QFETCH(QString, content);
    QFETCH(QString, compact);
    QCOMPARE(MetaCard({.content = content}).compactContent(), compact);
}

// hasTitle and hasContent do not trim, so a space or a lone newline counts as present. With no
// updatedAt, humanizedUpdatedAt is empty; otherwise it shows MM-dd HH:mm, and the year variant
// prefixes a two-digit year, as in "23-05-06 12:34".
void TestMetaCard::simpleDerivedValues() {
    const MetaCard empty;
    QVERIFY(!empty.hasTitle());
    QVERIFY(!empty.hasContent());
    QVERIFY(empty.humanizedUpdatedAt().isEmpty());

    const MetaCard blank({.title = QStringLiteral(" "), .content = QStringLiteral("\n")});
    QVERIFY(blank.hasTitle());
    QVERIFY(blank.hasContent());

    const MetaCard dated({.updatedAt = local(2023, 5, 6, 12, 34, 56)});
    QCOMPARE(dated.humanizedUpdatedAt(), QStringLiteral("05-06 12:34"));
    QCOMPARE(dated.humanizedUpdatedAtWithYear(), QStringLiteral("23-05-06 12:34"));
}

// Builds main without an application object; the moc include is needed because the Q_OBJECT test
// class is declared in this .cpp file.
QTEST_APPLESS_MAIN(TestMetaCard)
#include "tst_meta_card.moc"
