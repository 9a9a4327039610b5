#include "support/TestDatabase.h"

#include <QtTest>

using namespace lumidex;
using namespace lumidex::test;

namespace {

MetaCardRowsCompanion card(const QString& id, const QString& title, const QString& content,
                           qint64 updatedSeconds) {
    MetaCardRowsCompanion c = cardCompanion(id, title, content);
    c.updatedAt = QDateTime::fromSecsSinceEpoch(updatedSeconds);
    return c;
}

ReferenceRowsCompanion reference(const QString& from, const QString& to) {
    ReferenceRowsCompanion r;
    r.metaCardId = from;
    r.referenceMetaCardId = to;
    return r;
}

EdgeRowsCompanion edge(const QString& child, const QString& parent) {
    EdgeRowsCompanion e;
    e.metaCardId = child;
    e.parentMetaCardId = parent;
    return e;
}

TagRowsCompanion tag(const QString& name, qint64 updatedSeconds) {
    TagRowsCompanion t;
    t.name = name;
    t.updatedAt = QDateTime::fromSecsSinceEpoch(updatedSeconds);
    return t;
}

} // namespace

class TestNamedStatements : public QObject {
    Q_OBJECT
private slots:
    void fuzzyCardLookupReturnsTwentyNewestFirst() {
        TempDatabase t;
        const auto result = t.run([](DbSession& s) {
            for (int i = 0; i < 25; ++i)
                s.createOrUpdateMetaCardRow(card(QStringLiteral("id%1").arg(i),
                                                 QStringLiteral("Note %1").arg(i), {}, 1000 + i));
            s.createOrUpdateMetaCardRow(
                card(QStringLiteral("other"), QStringLiteral("Other"), {}, 5000));
            return s.listMetaCardsByFuzzyName(QStringLiteral("%note%"), {});
        });
        QCOMPARE(result.size(), 20);
        QCOMPARE(result.first().title, QStringLiteral("Note 24"));
        QCOMPARE(result.last().title, QStringLiteral("Note 5"));

        const auto excluded = t.run([](DbSession& s) {
            return s.listMetaCardsByFuzzyName(QStringLiteral("%note 2%"),
                                              {QStringLiteral("id24"), QStringLiteral("id23")});
        });
        QStringList titles;
        for (const auto& r : excluded)
            titles << r.title;
        QCOMPARE(titles, (QStringList{"Note 22", "Note 21", "Note 20", "Note 2"}));
    }

    void fuzzyTagLookupExcludesAndLimits() {
        TempDatabase t;
        const auto result = t.run([](DbSession& s) {
            QList<TagRowsCompanion> tags;
            for (int i = 0; i < 60; ++i)
                tags << tag(QStringLiteral("tag%1").arg(i, 2, 10, QLatin1Char('0')), 100 + i);
            s.batchCreateOrUpdateTagRow(tags);
            return s.listTagsByFuzzyName(QStringLiteral("%tag%"), {QStringLiteral("tag59")});
        });
        QCOMPARE(result.size(), 50);
        QCOMPARE(result.first().name, QStringLiteral("tag58"));
        for (const auto& r : result)
            QVERIFY(r.name != QLatin1String("tag59"));
    }

    void listParametersExpandIncludingEmpty() {
        TempDatabase t;
        const auto counts = t.run([](DbSession& s) {
            s.batchCreateOrUpdateTagRow({tag(QStringLiteral("a"), 1), tag(QStringLiteral("b"), 2)});
            return std::tuple{
                s.listTagsByName({}).size(),
                s.listTagsByName({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("zz")})
                    .size(),
                s.listTagsByFuzzyName(QStringLiteral("%"), {}).size()};
        });
        QCOMPARE(std::get<0>(counts), 0); // IN () matches nothing
        QCOMPARE(std::get<1>(counts), 2);
        QCOMPARE(std::get<2>(counts), 2); // NOT IN () matches everything
    }

    void renamingRewritesOnlyReferencingCards() {
        TempDatabase t;
        const auto rows = t.run([](DbSession& s) {
            s.createOrUpdateMetaCardRow(card(QStringLiteral("x"), QStringLiteral("Old"), {}, 1));
            s.createOrUpdateMetaCardRow(card(QStringLiteral("a"), QStringLiteral("A"),
                                             QStringLiteral("[[Old]] and [[Old]]"), 2));
            s.createOrUpdateMetaCardRow(card(QStringLiteral("b"), QStringLiteral("B"),
                                             QStringLiteral("[[Old]] unlinked"), 3));
            s.batchCreateOrUpdateReferenceRow(
                {reference(QStringLiteral("a"), QStringLiteral("x"))});
            s.updateReferencedMetaCardsByChangedTitle(
                QStringLiteral("[[Old]]"), QStringLiteral("[[New]]"), QStringLiteral("x"));
            return std::pair{*s.retrieveMetaCardRowById(QStringLiteral("a")),
                             *s.retrieveMetaCardRowById(QStringLiteral("b"))};
        });
        QCOMPARE(rows.first.content, QStringLiteral("[[New]] and [[New]]"));
        QCOMPARE(rows.second.content, QStringLiteral("[[Old]] unlinked"));
    }

    void existingTagKeepsIdentityOnBatchInsert() {
        TempDatabase t;
        const auto tags = t.run([](DbSession& s) {
            s.batchCreateOrUpdateTagRow({tag(QStringLiteral("work"), 100)});
            const TagRow first = s.listTagRows().first();
            TagRowsCompanion again = tag(QStringLiteral("work"), 999);
            again.id = QStringLiteral("another-id");
            s.batchCreateOrUpdateTagRow({again});
            return std::pair{first, s.listTagRows()};
        });
        QCOMPARE(tags.second.size(), 1);
        QCOMPARE(tags.second.first(), tags.first);
    }

    void upsertUpdatesOnlyPresentColumns() {
        TempDatabase t;
        const auto row = t.run([](DbSession& s) {
            auto first = card(QStringLiteral("c"), QStringLiteral("T"), QStringLiteral("one"), 100);
            first.createdAt = QDateTime::fromSecsSinceEpoch(50);
            s.createOrUpdateMetaCardRow(first);
            MetaCardRowsCompanion change =
                cardCompanion(QStringLiteral("c"), QStringLiteral("T2"), QStringLiteral("two"));
            s.createOrUpdateMetaCardRow(change);
            return *s.retrieveMetaCardRowById(QStringLiteral("c"));
        });
        QCOMPARE(row.title, QStringLiteral("T2"));
        QCOMPARE(row.content, QStringLiteral("two"));
        QCOMPARE(row.createdAt.toSecsSinceEpoch(), 50); // absent: kept, not defaulted
        QCOMPARE(row.updatedAt.toSecsSinceEpoch(), 100);
    }

    void uniqueIndexViolationSurfaces() {
        TempDatabase t;
        bool failed = false;
        try {
            t.run([](DbSession& s) {
                ProjectRowsCompanion p;
                p.name = QStringLiteral("P");
                s.createOrUpdateProjectRow(p);
                p.id = QStringLiteral("second");
                s.createOrUpdateProjectRow(p);
            });
        } catch (const DatabaseError& error) {
            failed = error.code() == 19; // SQLITE_CONSTRAINT
        }
        QVERIFY(failed);
    }

    void edgeJoinWithReverse() {
        TempDatabase t;
        const auto result = t.run([](DbSession& s) {
            for (const char* id : {"A", "P", "C", "Z"})
                s.createOrUpdateMetaCardRow(
                    card(QString::fromLatin1(id), QString::fromLatin1(id), {}, 1));
            s.batchCreateOrUpdateEdgeRow({edge(QStringLiteral("A"), QStringLiteral("P")),
                                          edge(QStringLiteral("C"), QStringLiteral("A")),
                                          edge(QStringLiteral("Z"), QStringLiteral("P")),
                                          edge(QStringLiteral("A"), QStringLiteral("missing"))});
            return std::pair{s.listEdgeRowsWithCardByCardIds({QStringLiteral("A")}),
                             s.listEdgeRowsWithCardByCardIds({QStringLiteral("A")}, true)};
        });
        QCOMPARE(result.first.size(), 1); // the dangling edge drops out
        QCOMPARE(result.first[0].parent.id, QStringLiteral("P"));
        QCOMPARE(result.second.size(), 2);
        QSet<QString> pairs;
        for (const auto& e : result.second)
            pairs << e.child.title + QLatin1Char('>') + e.parent.title;
        QCOMPARE(pairs, (QSet<QString>{"A>P", "C>A"}));
    }

    void referenceJoinAliases() {
        TempDatabase t;
        const auto rows = t.run([](DbSession& s) {
            s.createOrUpdateMetaCardRow(card(QStringLiteral("h"), QStringLiteral("Holder"),
                                             QStringLiteral("[[Target]]"), 1));
            s.createOrUpdateMetaCardRow(card(QStringLiteral("t"), QStringLiteral("Target"), {}, 1));
            s.batchCreateOrUpdateReferenceRow(
                {reference(QStringLiteral("h"), QStringLiteral("t"))});
            return std::pair{s.listReferenceRowsWithCardByCardIds({QStringLiteral("t")}),
                             s.listReferenceRowsWithCardByCardIds({QStringLiteral("t")}, true)};
        });
        QVERIFY(rows.first.isEmpty());
        QCOMPARE(rows.second.size(), 1);
        QCOMPARE(rows.second[0].referenced.title, QStringLiteral("Holder"));
        QCOMPARE(rows.second[0].reference.title, QStringLiteral("Target"));
    }

    void joinLoadersAcceptMoreIdsThanSqliteParameters() {
        TempDatabase t;
        const auto rows = t.run([](DbSession& s) {
            s.createOrUpdateMetaCardRow(card(QStringLiteral("a"), QStringLiteral("A"), {}, 1));
            TagRowsCompanion work = tag(QStringLiteral("work"), 1);
            work.id = QStringLiteral("tag");
            s.batchCreateOrUpdateTagRow({work});
            MetaCardTagRowsCompanion link;
            link.metaCardId = QStringLiteral("a");
            link.tagId = QStringLiteral("tag");
            s.batchCreateOrUpdateMetaCardTagRow({link});
            QStringList ids;
            for (int i = 0; i < 40000; ++i)
                ids << QStringLiteral("n%1").arg(i);
            ids << QStringLiteral("a");
            return s.listMetaCardTagRowsByCardIds(ids);
        });
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].tag.name, QStringLiteral("work"));
        QCOMPARE(rows[0].metaCardTag.metaCardId, QStringLiteral("a"));
    }

    void exactlyOneRowReads() {
        TempDatabase t;
        QVERIFY_THROWS_EXCEPTION(RowCountError, t.run([](DbSession& s) {
            return s.retrieveProjectsById(QStringLiteral("nope"));
        }));
        const bool duplicate = t.run([](DbSession& s) {
            s.createOrUpdateMetaCardRow(card(QStringLiteral("1"), QStringLiteral("1"), {}, 1));
            return s.hasDuplicatedTitle(QStringLiteral("1"), QStringLiteral("1"));
        });
        QVERIFY(!duplicate);
        const bool other = t.run([](DbSession& s) {
            return s.hasDuplicatedTitle(QStringLiteral("1"), QStringLiteral("2"));
        });
        QVERIFY(other);
    }

    // The project row goes first; when removing its memberships fails
    // afterwards, the project must still be there with all of them.
    void deleteProjectWithMembershipsIsOneUnit_data() {
        QTest::addColumn<bool>("membershipDeleteFails");
        QTest::addColumn<qsizetype>("projectsAfter");
        QTest::addColumn<qsizetype>("membershipsAfter");
        QTest::newRow("both statements run") << false << qsizetype(0) << qsizetype(0);
        QTest::newRow("the second statement fails") << true << qsizetype(1) << qsizetype(2);
    }
    void deleteProjectWithMembershipsIsOneUnit() {
        QFETCH(bool, membershipDeleteFails);
        QFETCH(qsizetype, projectsAfter);
        QFETCH(qsizetype, membershipsAfter);
        TempDatabase t;
        const auto counts = t.run([membershipDeleteFails](DbSession& s) {
            ProjectRowsCompanion p;
            p.id = QStringLiteral("p");
            p.name = QStringLiteral("P");
            s.createOrUpdateProjectRow(p);
            MetaCardProjectRowsCompanion m;
            m.metaCardId = QStringLiteral("c");
            m.projectId = QStringLiteral("p");
            MetaCardProjectRowsCompanion other = m;
            other.metaCardId = QStringLiteral("d");
            s.batchCreateOrUpdateMetaCardProjectRow({m, m, other}); // the repeat is ignored
            const qsizetype before = s.listMetaCardsByProjectId(QStringLiteral("p")).size();
            if (membershipDeleteFails)
                s.connection().executeScript(QStringLiteral(
                    "CREATE TEMP TRIGGER refuse_membership_delete BEFORE DELETE ON "
                    "meta_card_project_rows BEGIN SELECT RAISE(ABORT, 'refused by the test'); "
                    "END;"));
            bool failed = false;
            try {
                s.deleteProjectWithMetaCards(QStringLiteral("p"));
            } catch (const std::exception&) {
                failed = true;
            }
            return std::tuple{before, failed, s.listProjectRows().size(),
                              s.listMetaCardsByProjectId(QStringLiteral("p")).size()};
        });
        QCOMPARE(std::get<0>(counts), 2);
        QCOMPARE(std::get<1>(counts), membershipDeleteFails);
        QCOMPARE(std::get<2>(counts), projectsAfter);
        QCOMPARE(std::get<3>(counts), membershipsAfter);
    }
};

QTEST_GUILESS_MAIN(TestNamedStatements)
#include "tst_named_statements.moc"
