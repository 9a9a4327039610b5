#include "support/TestDatabase.h"

#include "core/db/SqliteConnection.h"

#include <QtTest>

using namespace lumidex;
using namespace lumidex::test;

namespace {

// Collects the deliveries of a watched listMetaCards.
struct CardListWatcher : QObject {
    QList<QList<MetaCardRow>> deliveries;
    QList<QThread*> deliveryThreads;
    WatchSubscription subscription;

    explicit CardListWatcher(MyDatabase& db, TableSet tables = Table::MetaCardRows) {
        subscription = db.watch(
            tables, [](DbSession& s) { return s.listMetaCards(); }, this,
            [this](QList<MetaCardRow> rows) {
                deliveries.append(rows);
                deliveryThreads.append(QThread::currentThread());
            });
    }
    bool waitFor(int count) {
        return QTest::qWaitFor([&] { return deliveries.size() >= count; }, 10000);
    }
};

// Lets queued re-runs finish so that "no delivery" can be asserted.
void settle(MyDatabase& db) {
    await(db.barrier());
    await(db.barrier());
    QCoreApplication::processEvents();
    QTest::qWait(20);
}

}  // namespace

class TestWatchedReads : public QObject {
    Q_OBJECT
private slots:
    void statementsRunOnTheDatabaseThreadOnly() {
        TempDatabase t;
        QThread* ran = nullptr;
        t.run([&ran](DbSession& s) {
            s.listMetaCards();
            ran = QThread::currentThread();
        });
        QVERIFY(ran != QThread::currentThread());
        QCOMPARE(ran, t.db->workerThread());
        QCOMPARE(SqliteConnection::lastStatementThread(), t.db->workerThread());

        // A session smuggled out of its thread refuses to run statements.
        DbSession* leaked = nullptr;
        t.run([&leaked](DbSession& s) { leaked = &s; });
        QVERIFY_THROWS_EXCEPTION(WrongThreadError, leaked->listMetaCards());
    }

    void watchedReadReRunsAfterEachKindOfWrite() {
        TempDatabase t;
        CardListWatcher watcher(*t.db);
        QVERIFY(watcher.waitFor(1));
        QVERIFY(watcher.deliveries[0].isEmpty());
        QCOMPARE(watcher.deliveryThreads[0], QThread::currentThread());

        t.run([](DbSession& s) {
            s.createOrUpdateMetaCardRow(cardCompanion(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("[[X]]")));
        });
        QVERIFY(watcher.waitFor(2));
        QCOMPARE(watcher.deliveries[1].size(), 1);

        t.run([](DbSession& s) {
            ReferenceRowsCompanion r;
            r.metaCardId = QStringLiteral("a");
            r.referenceMetaCardId = QStringLiteral("x");
            s.batchCreateOrUpdateReferenceRow({r});
            s.updateReferencedMetaCardsByChangedTitle(QStringLiteral("[[X]]"), QStringLiteral("[[Y]]"),
                                                      QStringLiteral("x"));
        });
        QVERIFY(watcher.waitFor(3));
        QCOMPARE(watcher.deliveries.last()[0].content, QStringLiteral("[[Y]]"));

        t.run([](DbSession& s) { s.deleteMetaCardRowById(QStringLiteral("a")); });
        QVERIFY(watcher.waitFor(4));
        QVERIFY(watcher.deliveries.last().isEmpty());
    }

    void unrelatedWritesAndVacuumDoNotReRun() {
        TempDatabase t;
        CardListWatcher watcher(*t.db);
        QVERIFY(watcher.waitFor(1));
        await(t.db->vacuum());
        t.run([](DbSession& s) {
            TagRowsCompanion tag;
            tag.name = QStringLiteral("t");
            s.batchCreateOrUpdateTagRow({tag});
        });
        settle(*t.db);
        QCOMPARE(watcher.deliveries.size(), 1);
    }

    void explicitNotificationReRuns() {
        TempDatabase t;
        CardListWatcher watcher(*t.db);
        QVERIFY(watcher.waitFor(1));
        t.db->notifyTablesChanged(Table::ConfigRows);
        settle(*t.db);
        QCOMPARE(watcher.deliveries.size(), 1);
        t.db->notifyTablesChanged(Table::MetaCardRows | Table::TagRows);
        QVERIFY(watcher.waitFor(2));
    }

    void failedTransactionRollsBackAndNotifiesNothing() {
        TempDatabase t;
        CardListWatcher watcher(*t.db);
        QVERIFY(watcher.waitFor(1));
        auto future = t.db->transaction([](DbSession& s) {
            s.createOrUpdateMetaCardRow(cardCompanion(QStringLiteral("a"), QStringLiteral("A")));
            // A nested transaction joins the outer one and fails with it.
            s.transaction([&] {
                s.createOrUpdateMetaCardRow(cardCompanion(QStringLiteral("b"), QStringLiteral("B")));
                MetaCardRowsCompanion invalid;
                invalid.id = QStringLiteral("c");
                s.createOrUpdateMetaCardRow(invalid);  // no title: refused
            });
        });
        QVERIFY_THROWS_EXCEPTION(InvalidDataError, await(future));
        settle(*t.db);
        QCOMPARE(watcher.deliveries.size(), 1);
        QCOMPARE(t.run([](DbSession& s) { return s.listMetaCards().size(); }), 0);
    }

    void committedTransactionDeliversOnce() {
        TempDatabase t;
        CardListWatcher watcher(*t.db);
        QVERIFY(watcher.waitFor(1));
        await(t.db->transaction([](DbSession& s) {
            for (int i = 0; i < 10; ++i)
                s.createOrUpdateMetaCardRow(
                    cardCompanion(QStringLiteral("c%1").arg(i), QStringLiteral("T%1").arg(i)));
        }));
        QVERIFY(watcher.waitFor(2));
        settle(*t.db);
        QCOMPARE(watcher.deliveries.size(), 2);
        QCOMPARE(watcher.deliveries.last().size(), 10);
    }

    void lastDeliveryIsTheNewestState() {
        TempDatabase t;
        CardListWatcher watcher(*t.db);
        QVERIFY(watcher.waitFor(1));
        for (int i = 0; i < 30; ++i) {
            t.db->run([i](DbSession& s) {
                s.createOrUpdateMetaCardRow(
                    cardCompanion(QStringLiteral("c%1").arg(i), QStringLiteral("T%1").arg(i)));
            });
        }
        settle(*t.db);
        QVERIFY(watcher.deliveries.size() >= 2);
        QCOMPARE(watcher.deliveries.last().size(), 30);
        for (int i = 1; i < watcher.deliveries.size(); ++i)
            QVERIFY(watcher.deliveries[i].size() >= watcher.deliveries[i - 1].size());
    }

    void droppedSubscriptionStopsDeliveries() {
        TempDatabase t;
        auto watcher = std::make_unique<CardListWatcher>(*t.db);
        QVERIFY(watcher->waitFor(1));
        watcher->subscription.reset();
        t.run([](DbSession& s) {
            s.createOrUpdateMetaCardRow(cardCompanion(QStringLiteral("a"), QStringLiteral("A")));
        });
        settle(*t.db);
        QCOMPARE(watcher->deliveries.size(), 1);
        // Destroying the receiver while a result is in flight is harmless.
        CardListWatcher* second = new CardListWatcher(*t.db);
        delete second;
        settle(*t.db);
    }

    void queuedUpdatesRunInOrderAndSwallowFailures() {
        TempDatabase t;
        t.run([](DbSession& s) {
            s.createOrUpdateMetaCardRow(cardCompanion(QStringLiteral("a"), QStringLiteral("A")));
            TagRowsCompanion tag;
            tag.name = QStringLiteral("old");
            s.batchCreateOrUpdateTagRow({tag});
        });
        const QDateTime when = QDateTime::fromSecsSinceEpoch(1234567);
        t.db->updateMetaCardRowUpdatedAt(QStringLiteral("a"), when);
        t.db->updateTagRowName(QStringLiteral("old"), QString(600, QLatin1Char('x')), when);  // fails
        t.db->updateTagRowName(QStringLiteral("old"), QStringLiteral("new"), when);
        const auto result = t.run([](DbSession& s) {
            return std::pair{s.retrieveMetaCardRowById(QStringLiteral("a"))->updatedAt,
                             s.listTagRows()};
        });
        QCOMPARE(result.first, when);
        QCOMPARE(result.second.size(), 1);
        QCOMPARE(result.second[0].name, QStringLiteral("new"));
    }

    void tablesChangedSignalReportsCommittedTables() {
        TempDatabase t;
        QSignalSpy spy(t.db.get(), &MyDatabase::tablesChanged);
        t.run([](DbSession& s) { s.deleteTagsOfMetaCard(QStringLiteral("x")); });
        // Delivered while run() waited, as a rule: a wait for another signal would time out.
        QTRY_VERIFY_WITH_TIMEOUT(spy.count() > 0, 5000);
        QCOMPARE(spy.first().first().value<TableSet>(), TableSet(Table::MetaCardTagRows));
    }
};

QTEST_GUILESS_MAIN(TestWatchedReads)
#include "tst_watched_reads.moc"
