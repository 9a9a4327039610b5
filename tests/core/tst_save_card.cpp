/*
 * Checks saveCard in two forms: one run inside a fixture transaction at the fixed time kNow, and a
 * future-returning one run against the database. Tests create cards with chosen titles through the
 * fixture and then verify the saved card and what reads back from the store. Covered are settling
 * a title against titles already taken, trimming content, turning a pending tag into a tag,
 * creating referenced cards as children, never linking a card to itself, touching a parent, and
 * writing nothing when a save fails.
 */
#include "support/CardFixture.h"

#include "core/editing/SaveCard.h"
#include "core/model/TextUtil.h"

#include <QtTest>

using namespace lumidex;
using namespace lumidex::test;

namespace {

// A fixed clock makes humanized titles and derived timestamps predictable.
const QDateTime kNow(QDate(2024, 5, 6), QTime(12, 34, 56));

// Runs the transactional form inside the fixture's transaction, always with kNow as the current
// time.
MetaCard saveAt(CardFixture& f, SaveCardRequest request) {
    return f.t.run([request](DbSession& s) { return saveCard(s, request, kNow); });
}

// A new card carrying only a title and content.
MetaCard draft(const QString& title, const QString& content = {}) {
    return MetaCard(MetaCard::Init{.title = title, .content = content});
}

} // namespace

class TestSaveCard : public QObject {
    Q_OBJECT
private slots:
    // The title is settled again until no other card has it: the rule's
    // first form when it is free, then with the seconds, then a counter.
    void titleIsSettled_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("expected");
        const QString minute = humanizedTime(kNow); // 05-06 12:34
        const QString second = minute + ":56";
        // An empty title becomes the minute form of the time, while a title of blanks is kept as
        // it is.
        QTest::newRow("empty") << "" << QStringList{} << minute;
        QTest::newRow("blanks stay") << "   " << QStringList{} << "   ";
        QTest::newRow("unique") << "idea" << QStringList{} << "idea";
        // A taken title gets "_" plus the minute form, then the seconds form, then a counter.
        QTest::newRow("duplicate") << "idea" << QStringList{"idea"} << "idea_" + minute;
        QTest::newRow("second untitled in one second") << "" << QStringList{minute} << second;
        // Counters start at (2).
        QTest::newRow("third untitled in one second")
            << "" << QStringList{minute, second} << second + " (2)";
        QTest::newRow("fourth untitled in one second")
            << "" << QStringList{minute, second, second + " (2)"} << second + " (3)";
        QTest::newRow("duplicate of a duplicate")
            << "idea" << QStringList{"idea", "idea_" + minute} << "idea_" + second;
        QTest::newRow("and once more")
            << "idea" << QStringList{"idea", "idea_" + minute, "idea_" + second}
            << "idea_" + second + " (2)";
        // The counter takes the first free value from 2 upward, so a hand-made (3) leaves (2) to
        // be used.
        QTest::newRow("a counter taken by hand is skipped")
            << "" << QStringList{minute, second, second + " (3)"} << second + " (2)";
        // A title already in the duplicate form gets the suffix appended again rather than being
        // parsed.
        QTest::newRow("the duplicate rule keeps its first form")
            << "idea_" + minute << QStringList{"idea_" + minute} << "idea_" + minute + "_" + minute;
    }
    void titleIsSettled() {
        QFETCH(QString, title);
        QFETCH(QStringList, taken);
        QFETCH(QString, expected);
        CardFixture f;
        // Creates one existing card per taken title.
        for (const QString& other : taken)
            f.card(other);
        const MetaCard saved = saveAt(f, {draft(title), {}, {}});
        QCOMPARE(saved.title(), expected);
        QCOMPARE((*await(f.repo.retrieveMetaCardById(saved.id()))).title(), expected);
        // One more distinct title than were taken proves the new card's title collides with none
        // of them.
        QCOMPARE(f.scalar(QStringLiteral("select count(distinct title) from meta_card_rows")),
                 taken.size() + 1);
    }

    // Two untitled cards saved together, as two windows or a window and the
    // command line would: the second sees the first one's title.
    void untitledSavesStartedTogetherGetTwoTitles() {
        CardFixture f;
        // Both saves are started before either is awaited, so they run concurrently against the
        // same database.
        QFuture<MetaCard> first = saveCard(f.db(), {draft(QString()), {}, {}});
        QFuture<MetaCard> second = saveCard(f.db(), {draft(QString()), {}, {}});
        QVERIFY(await(first).title() != await(second).title());
        QCOMPARE(f.scalar(QStringLiteral("select count(distinct title) from meta_card_rows")), 2);
    }

    void resavingKeepsItsOwnTitle() {
        CardFixture f;
        const MetaCard saved = saveAt(f, {draft(QStringLiteral("mine")), {}, {}});
        // Saving the same card again keeps its title, because the only card holding it is itself.
        QCOMPARE(saveAt(f, {saved, {}, {}}).title(), QStringLiteral("mine"));
    }

    void contentLosesOnlyTrailingWhiteSpace() {
        CardFixture f;
        const MetaCard saved =
            saveAt(f, {draft(QStringLiteral("t"), QStringLiteral("\n  body \t\n\n  ")), {}, {}});
        // Leading newline and indentation survive; only the trailing spaces, tabs and newlines are
        // removed.
        QCOMPARE(saved.content(), QStringLiteral("\n  body"));
        QCOMPARE((*await(f.repo.retrieveMetaCardById(saved.id()))).content(),
                 QStringLiteral("\n  body"));
    }

    void pendingTagBecomesATag() {
        CardFixture f;
        const MetaCard saved =
            saveAt(f, {draft(QStringLiteral("t")), QStringLiteral("  later "), {}});
        QCOMPARE((*await(f.repo.retrieveMetaCardById(saved.id()))).tags(),
                 QStringList{QStringLiteral("later")});
    }

    void missingReferencesAreCreatedAsChildren() {
        CardFixture f;
        const MetaCard known = f.card(QStringLiteral("known"));
        const MetaCard saved =
            saveAt(f, {draft(QStringLiteral("main"),
                             QStringLiteral("[[known]] and [[fresh]], again [[fresh]]")),
                       {},
                       {}});

        // The returned card lists references in content order, repeats included: known, fresh,
        // fresh.
        QCOMPARE(titlesOf(saved.references()),
                 (QStringList{QStringLiteral("known"), QStringLiteral("fresh"),
                              QStringLiteral("fresh")}));
        const MetaCard fresh = await(f.repo.retrieveMetaCardByTitle(QStringLiteral("fresh")));
        QCOMPARE(titlesOf(fresh.from()), QStringList{QStringLiteral("main")});
        // The created card is stamped two seconds before kNow, and three rows in total show
        // "fresh" was created only once.
        QCOMPARE(*fresh.createdAt(), kNow.addSecs(-2));
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from meta_card_rows")), 3);
        const MetaCard stored = *await(f.repo.retrieveMetaCardById(saved.id()));
        // Stored references are distinct; they are sorted before comparing so that read order does
        // not matter.
        QCOMPARE(sortedTitles(stored.references()),
                 (QStringList{QStringLiteral("fresh"), QStringLiteral("known")}));
        // Only the card created by this save is recorded as a child; "known" is not.
        QCOMPARE(titlesOf(stored.to()), QStringList{QStringLiteral("fresh")});
        QCOMPARE(titlesOf((*await(f.repo.retrieveMetaCardById(known.id()))).referenced()),
                 QStringList{QStringLiteral("main")});
    }

    void neverReferencesItself_data() {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QString>("oldTitle");
        QTest::newRow("new card") << false << "";
        QTest::newRow("existing card") << true << "self";
        // An existing card renamed to the title it links to must not link to itself.
        QTest::newRow("renamed to the referenced title") << true << "before";
    }
    void neverReferencesItself() {
        QFETCH(bool, existing);
        QFETCH(QString, oldTitle);
        CardFixture f;
        MetaCard card = existing ? f.card(oldTitle) : draft(QString());
        card.setTitle(QStringLiteral("self"));
        card.setContent(QStringLiteral("I am [[self]]"));
        const MetaCard saved = saveAt(f, {card, {}, {}});
        // No references are kept, no card is created for the link, and no reference row is
        // written.
        QVERIFY(saved.references().isEmpty());
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from meta_card_rows")), 1);
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from reference_rows")), 0);
    }

    void noReferencesClearsOldOnes() {
        CardFixture f;
        const MetaCard target = f.card(QStringLiteral("target"));
        MetaCard card =
            saveAt(f, {draft(QStringLiteral("c"), QStringLiteral("[[target]]")), {}, {}});
        QCOMPARE(card.references().size(), 1);
        card.setContent(QStringLiteral("nothing"));
        // Saving content without links removes the old link from both cards.
        QVERIFY(saveAt(f, {card, {}, {}}).references().isEmpty());
        QVERIFY((*await(f.repo.retrieveMetaCardById(target.id()))).referenced().isEmpty());
    }

    void addingUnderAParentTouchesIt() {
        CardFixture f;
        const MetaCard parent = f.card(QStringLiteral("parent"));
        MetaCard child = draft(QStringLiteral("child"));
        child.addFrom(link(parent));
        // The third request field names the parent.
        saveAt(f, {child, {}, parent.id()});
        // The parent's updated time becomes five seconds before kNow, and the child is listed
        // among the parent's children.
        QCOMPARE(*(*await(f.repo.retrieveMetaCardById(parent.id()))).updatedAt(), kNow.addSecs(-5));
        QCOMPARE(titlesOf((*await(f.repo.retrieveMetaCardById(parent.id()))).to()),
                 QStringList{QStringLiteral("child")});
    }

    void aFailingSaveWritesNothing() {
        CardFixture f;
        const MetaCard parent = f.card(QStringLiteral("parent"));
        const qint64 parentUpdated =
            f.scalar(QStringLiteral("select updated_at from meta_card_rows"));
        // The referenced card is created first; the too-long tag fails later.
        MetaCard card = draft(QStringLiteral("c"), QStringLiteral("[[created first]]"));
        // A 513-character tag makes the save throw after the referenced card has already been
        // created.
        card.addTag(QString(513, QLatin1Char('x')));
        QVERIFY_THROWS_EXCEPTION(std::exception, saveAt(f, {card, {}, parent.id()}));
        // Only the parent remains, no edge rows exist, and the parent's updated time is unchanged,
        // so the whole transaction was rolled back.
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from meta_card_rows")), 1);
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from edge_rows")), 0);
        QCOMPARE(f.scalar(QStringLiteral("select updated_at from meta_card_rows")), parentUpdated);
    }

    void asyncSaveUsesTheCurrentTime() {
        CardFixture f;
        const QDateTime before = QDateTime::currentDateTime();
        const MetaCard saved = await(saveCard(f.db(), {draft(QString()), {}, {}}));
        const QDateTime after = QDateTime::currentDateTime();
        // The minute may change during the save, so either minute form is accepted.
        QVERIFY(saved.title() == humanizedTime(before) || saved.title() == humanizedTime(after));
    }
};

QTEST_GUILESS_MAIN(TestSaveCard)
#include "tst_save_card.moc"
