/*
 * Tests HistoryManager's undo and redo stacks of HistoryEntry values, each a MetaCard snapshot
 * with a TextSelection. push records a state on the undo stack unless the manager is stopped or
 * the title and content match the latest entry. undo and redo both take the live card and
 * selection, put that state on the opposite stack, and return the entry they pop. Pushing after an
 * undo empties the redo stack, clear empties both, and undo or redo on an empty stack throws
 * std::logic_error.
 */
#include "core/markup/HistoryManager.h"

#include <QtTest>

#include <stdexcept>

using namespace lumidex;

namespace {

// Builds a card with only title and content set through MetaCard::Init.
MetaCard card(const QString& title, const QString& content) {
    MetaCard::Init init;
    init.title = title;
    init.content = content;
    return MetaCard(init);
}

// Reduces entries to their content strings, in stack order, so whole stacks compare as string
// lists.
QStringList contents(const QList<HistoryEntry>& entries) {
    QStringList out;
    for (const HistoryEntry& entry : entries)
        out << entry.card.content();
    return out;
}

} // namespace

class TestHistoryManager : public QObject {
    Q_OBJECT

private slots:
    void pushSkipsUnchangedTitleAndContent_data();
    void pushSkipsUnchangedTitleAndContent();
    void pushDoesNothingWhileStopped();
    void undoAndRedoSwapStates();
    void pushAfterUndoEmptiesRedo();
    void entriesAreIndependentOfTheLiveCard();
    void clearEmptiesBothLists();
    void undoAndRedoNeedEntries();
};

void TestHistoryManager::pushSkipsUnchangedTitleAndContent_data() {
    QTest::addColumn<QString>("secondTitle");
    QTest::addColumn<QString>("secondContent");
    QTest::addColumn<bool>("secondTags");
    QTest::addColumn<int>("entries");

    // The second push is compared with the first by title and content only, so a card that differs
    // just in its tags still counts as unchanged and adds no entry.
    QTest::newRow("same title and content") << "T"
                                            << "a" << false << 1;
    QTest::newRow("same title and content, other tags") << "T"
                                                        << "a" << true << 1;
    QTest::newRow("other content") << "T"
                                   << "ab" << false << 2;
    QTest::newRow("other title") << "U"
                                 << "a" << false << 2;
}

void TestHistoryManager::pushSkipsUnchangedTitleAndContent() {
    QFETCH(QString, secondTitle);
    QFETCH(QString, secondContent);
    QFETCH(bool, secondTags);
    QFETCH(int, entries);

    HistoryManager history;
    history.push(card("T", "a"), TextSelection::collapsed(1));
    MetaCard second = card(secondTitle, secondContent);
    if (secondTags)
        second.setTags({"tag"});
    history.push(second, TextSelection::collapsed(2));
    QCOMPARE(history.undoStack().size(), entries);
    // The front is the oldest entry, so in every row it keeps the first push's selection,
    // collapsed at 1.
    QCOMPARE(history.undoStack().front().selection, TextSelection::collapsed(1));
}

void TestHistoryManager::pushDoesNothingWhileStopped() {
    HistoryManager history;
    history.stop();
    QVERIFY(history.isStopped());
    // A push while stopped records nothing; after start the same push is recorded.
    history.push(card("T", "a"), TextSelection::collapsed(0));
    QVERIFY(!history.undoAble());
    history.start();
    history.push(card("T", "a"), TextSelection::collapsed(0));
    QVERIFY(history.undoAble());
}

void TestHistoryManager::undoAndRedoSwapStates() {
    HistoryManager history;
    history.push(card("T", "a"), {0, 1});
    history.push(card("T", "ab"), TextSelection::collapsed(2));
    QVERIFY(history.undoAble());
    QVERIFY(!history.redoAble());

    // With undo stack [a, ab], undo with live "abc" pops and returns "ab" and puts "abc" with
    // caret 3 on redo. A second undo then leaves redo as [abc, ab], and redo pops "ab" and puts
    // "a" back on undo.
    const HistoryEntry undone = history.undo(card("T", "abc"), TextSelection::collapsed(3));
    QCOMPARE(undone.card.content(), QStringLiteral("ab"));
    QCOMPARE(undone.selection, TextSelection::collapsed(2));
    QCOMPARE(contents(history.undoStack()), QStringList{"a"});
    QCOMPARE(contents(history.redoStack()), QStringList{"abc"});
    QCOMPARE(history.redoStack().back().selection, TextSelection::collapsed(3));

    const HistoryEntry again = history.undo(undone.card, undone.selection);
    QCOMPARE(again.card.content(), QStringLiteral("a"));
    QCOMPARE(again.selection, (TextSelection{0, 1}));
    QVERIFY(!history.undoAble());
    QCOMPARE(contents(history.redoStack()), (QStringList{"abc", "ab"}));

    const HistoryEntry redone = history.redo(again.card, again.selection);
    QCOMPARE(redone.card.content(), QStringLiteral("ab"));
    QCOMPARE(redone.selection, TextSelection::collapsed(2));
    QCOMPARE(contents(history.undoStack()), QStringList{"a"});
    QCOMPARE(contents(history.redoStack()), QStringList{"abc"});
}

void TestHistoryManager::pushAfterUndoEmptiesRedo() {
    HistoryManager history;
    history.push(card("T", "a"), TextSelection::collapsed(1));
    history.undo(card("T", "ab"), TextSelection::collapsed(2));
    QVERIFY(history.redoAble());
    // The push lands on the undo stack that the undo emptied, and it drops the "ab" waiting on the
    // redo stack.
    history.push(card("T", "a"), TextSelection::collapsed(1));
    QVERIFY(!history.redoAble());
    QCOMPARE(contents(history.undoStack()), QStringList{"a"});
}

void TestHistoryManager::entriesAreIndependentOfTheLiveCard() {
    HistoryManager history;
    MetaCard live = card("T", "a");
    // push keeps its own copy of the card, so later edits to the live card do not reach the stored
    // entry, while the id still matches.
    history.push(live, TextSelection::collapsed(1));
    live.setContent(QStringLiteral("changed"));
    live.setTitle(QStringLiteral("U"));
    QCOMPARE(history.undoStack().back().card.content(), QStringLiteral("a"));
    QCOMPARE(history.undoStack().back().card.title(), QStringLiteral("T"));
    QCOMPARE(history.undoStack().back().card.id(), live.id());
}

void TestHistoryManager::clearEmptiesBothLists() {
    HistoryManager history;
    history.push(card("T", "a"), TextSelection::collapsed(1));
    history.push(card("T", "b"), TextSelection::collapsed(1));
    // This undo leaves one entry on each stack, so clear has both to empty.
    history.undo(card("T", "c"), TextSelection::collapsed(1));
    history.clear();
    QVERIFY(!history.undoAble());
    QVERIFY(!history.redoAble());
}

void TestHistoryManager::undoAndRedoNeedEntries() {
    HistoryManager history;
    // On empty stacks both calls throw and leave both stacks empty.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, history.undo(card("T", "a"), {}));
    QVERIFY_THROWS_EXCEPTION(std::logic_error, history.redo(card("T", "a"), {}));
    QVERIFY(!history.redoAble());
    QVERIFY(!history.undoAble());
}

QTEST_GUILESS_MAIN(TestHistoryManager)
#include "tst_HistoryManager.moc"
