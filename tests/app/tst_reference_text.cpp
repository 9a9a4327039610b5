// The text rules of a reference being typed, and the suggestion list's rule
// that a slow older fetch never replaces a newer result.
#include "app/editor/ReferenceSuggestions.h"

#include <QtTest>

using namespace lumidex;

class TestReferenceText : public QObject {
    Q_OBJECT
private slots:
    // Offsets count characters before the caret. In "x [[ab]]", caret 7 sits between the two
    // closing brackets and still counts as inside, while caret 8 is past them. A reference closed
    // earlier in the text does not stop a later open one from counting ("[[a]] [[b" at 9).
    void caretInsideOpenReference_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<bool>("inside");
        QTest::newRow("just typed") << "x [[]]" << 4 << true;
        QTest::newRow("typing a name") << "x [[ab]]" << 6 << true;
        QTest::newRow("past the closing") << "x [[ab]]" << 8 << false;
        QTest::newRow("between the closing brackets") << "x [[ab]]" << 7 << true;
        QTest::newRow("no opening") << "x ]] y" << 4 << false;
        QTest::newRow("single bracket") << "x [ab" << 5 << false;
        QTest::newRow("second reference open") << "[[a]] [[b" << 9 << true;
        QTest::newRow("caret at zero") << "[[a]]" << 0 << false;
    }
    // Each row above feeds the text and caret straight into caretInsideOpenReference and expects
    // its boolean unchanged.
    void caretInsideOpenReference() {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(bool, inside);
        QCOMPARE(reference_text::caretInsideOpenReference(text, caret), inside);
    }

    // Equal base and extent mean a caret. Any real selection, a line feed on either side of the
    // caret, a missing closing pair, or -1 for no selection all give no result. A valid empty
    // QVariant keeps "[[]]" apart from that: an empty name is still a result.
    void textInside_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("base");
        QTest::addColumn<int>("extent");
        QTest::addColumn<QVariant>("expected"); // invalid: nothing
        // In "see [[Card A]] ok" the opening brackets are characters 4 and 5, so caret 8 falls
        // inside "Card A" and the whole name comes back.
        QTest::newRow("caret in a reference") << "see [[Card A]] ok" << 8 << 8 << QVariant("Card A");
        QTest::newRow("empty reference") << "[[]]" << 2 << 2 << QVariant("");
        QTest::newRow("selection, not a caret") << "[[Card]]" << 2 << 4 << QVariant();
        QTest::newRow("line feed before the caret") << "[[a\nb]]" << 5 << 5 << QVariant();
        QTest::newRow("line feed after the caret") << "[[a\nb]]" << 3 << 3 << QVariant();
        QTest::newRow("no closing") << "[[abc" << 4 << 4 << QVariant();
        QTest::newRow("no selection") << "[[abc]]" << -1 << -1 << QVariant();
    }
    void textInside() {
        QFETCH(QString, text);
        QFETCH(int, base);
        QFETCH(int, extent);
        QFETCH(QVariant, expected);
        const auto inside = reference_text::textInside(text, {base, extent});
        // Presence is checked first, so an empty name and no result are told apart before the text
        // is compared.
        QCOMPARE(inside.has_value(), expected.isValid());
        if (inside)
            QCOMPARE(*inside, expected.toString());
    }

    // The returned caret lands just after the closing brackets. "see [[" is 6 characters, plus
    // "Chosen" is 12, plus "]]" is 14. For "[[]]" it is 10, the whole new length.
    void replaceAt_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("expectedText"); // empty: nothing replaced
        QTest::addColumn<int>("expectedCaret");
        QTest::newRow("typed name") << "see [[ab]] more" << 8 << "see [[Chosen]] more" << 14;
        QTest::newRow("empty pair") << "[[]]" << 2 << "[[Chosen]]" << 10;
        // An empty expected text stands for no replacement, so the 0 caret on these rows is never
        // compared.
        QTest::newRow("no closing") << "[[ab" << 4 << "" << 0;
        QTest::newRow("no opening") << "ab]]" << 2 << "" << 0;
    }
    void replaceAt() {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QString, expectedText);
        QFETCH(int, expectedCaret);
        const auto replaced = reference_text::replaceAt(text, caret, QStringLiteral("Chosen"));
        QCOMPARE(replaced.has_value(), !expectedText.isEmpty());
        if (replaced) {
            QCOMPARE(replaced->text, expectedText);
            QCOMPARE(replaced->caret, expectedCaret);
        }
    }

    void newestQueryWins() {
        ReferenceSuggestions suggestions;
        // Each delivered card carries only a title, which is all titles() reports.
        const auto card = [](const char* title) { return MetaCard(MetaCard::Init{.title = title}); };
        const quint64 first = suggestions.beginQuery();
        const quint64 second = suggestions.beginQuery();
        // The second query's result is taken although the first query has not answered yet.
        QVERIFY(suggestions.deliver(second, {card("newer")}));
        // Once a newer result is shown, a late answer to an earlier query is refused and leaves
        // the list as it was.
        QVERIFY(!suggestions.deliver(first, {card("older")}));
        QCOMPARE(suggestions.titles(), QStringList{"newer"});
        // An older result that arrives first is shown until the newer one comes.
        const quint64 third = suggestions.beginQuery();
        const quint64 fourth = suggestions.beginQuery();
        // Nothing newer has been shown yet, so the third query's answer is still accepted.
        QVERIFY(suggestions.deliver(third, {card("third")}));
        QVERIFY(suggestions.deliver(fourth, {card("fourth")}));
        QCOMPARE(suggestions.titles(), QStringList{"fourth"});
    }
};

QTEST_GUILESS_MAIN(TestReferenceText)
#include "tst_reference_text.moc"
