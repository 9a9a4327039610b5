// Turning one snapshot's row order into the next with few model steps.
#include "app/home/ListDiff.h"

#include <QtTest>

using namespace lumidex;

class TestListDiff : public QObject {
    Q_OBJECT
private slots:
    void appliesToTheNewOrder_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("steps");
        const QStringList abcd{"a", "b", "c", "d"};
        QTest::newRow("unchanged") << abcd << abcd << 0;
        QTest::newRow("new card on top") << abcd << QStringList{"n", "a", "b", "c", "d"} << 1;
        QTest::newRow("edited card to top") << abcd << QStringList{"c", "a", "b", "d"} << 1;
        QTest::newRow("deleted card") << abcd << QStringList{"a", "c", "d"} << 1;
        QTest::newRow("two adjacent deleted") << abcd << QStringList{"a", "d"} << 1;
        QTest::newRow("first load") << QStringList{} << abcd << 1;
        QTest::newRow("all removed") << abcd << QStringList{} << 1;
        QTest::newRow("reversed") << abcd << QStringList{"d", "c", "b", "a"} << 3;
        QTest::newRow("mixed") << abcd << QStringList{"x", "d", "a", "y", "z", "c"} << 4;
    }
    void appliesToTheNewOrder() {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(int, steps);
        const auto plan = planListChanges(before, after);
        QVERIFY(plan);
        QCOMPARE(int(plan->size()), steps);
        QStringList rows = before;
        applyListChanges(rows, *plan, after);
        QCOMPARE(rows, after);
    }

    void stepsAreValidModelCalls() {
        // Every step addresses rows that exist at that moment.
        const QStringList before{"a", "b", "c", "d", "e", "f"};
        const QStringList after{"f", "new", "b", "e", "a"};
        const auto plan = planListChanges(before, after);
        QVERIFY(plan);
        int rows = int(before.size());
        for (const ListChange& change : *plan) {
            switch (change.kind) {
            case ListChange::Kind::Remove:
                QVERIFY(change.row >= 0 && change.row + change.count <= rows);
                rows -= change.count;
                break;
            case ListChange::Kind::Insert:
                QVERIFY(change.row >= 0 && change.row <= rows);
                rows += change.count;
                break;
            case ListChange::Kind::Move:
                QVERIFY(change.row > change.to && change.row < rows);
                break;
            }
        }
        QCOMPARE(rows, int(after.size()));
    }

    void manyChangesAskForAReset() {
        QStringList before, after;
        for (int i = 0; i < 200; ++i) {
            before.append(QString::number(i));
            after.prepend(QString::number(i));
        }
        QVERIFY(!planListChanges(before, after, 64));
        QVERIFY(planListChanges(before, after, 1000));
    }
};

QTEST_GUILESS_MAIN(TestListDiff)
#include "tst_list_diff.moc"
